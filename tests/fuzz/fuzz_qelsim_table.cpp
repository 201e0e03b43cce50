// Fuzz target: the reader of ILDM table files (fort.93, fort.94), which a
// restart, a start table and the table sensitivities read back.  The arrays
// have the room the reader is told about and not a word more, so that the
// address sanitizer sees any store past the room.

#include <array>
#include <cstdlib>
#include <cstdint>
#include <string>
#include <vector>

#include "harness.h"
#include "qelsim/manifold/manifold.h"

namespace fio = diviva::fortio;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qelkin::fuzz::setup();
  qelkin::fuzz::put_file("fort.94", qelkin::fuzz::as_text(data, size));
  qelkin::fuzz::run([] {
    constexpr int ncell = 24, nvert = 40, nprop = 72, nspec = 12, ncmat = 128, ldim = 3, n2dim = 8;
    const qelsim::TableCapacity room{ncell, nvert, nprop, nspec, ncmat};
    // Every combination the callers use: the caller's own leading
    // dimensions, or none (the file's dimension then).
    for (const int ndim_in : {ldim, 0}) {
      std::vector<int> iy(ldim * ncell), ivert(n2dim * ncell), icord(ldim * nvert), iret(nvert);
      std::vector<double> prop(nprop * nvert), cmat(ncmat);
      std::vector<std::string> names(nprop, std::string(8, ' '));
      int np = nprop, c1 = 0, c2 = 0, nv = 0, nd = ndim_in, ns = 0, nr = 0, mix = 0;
      const int nd_room = ndim_in > 0 ? ndim_in : ldim;
      if (nd_room > ldim) continue;
      fio::open(94, "fort.94", fio::OpenStatus::old);
      qelsim::iogpar(-1, 94, np, c1, c2, nv, nd, n2dim, ns, nr, iy.data(), ivert.data(), icord.data(), iret.data(),
                     prop.data(), names.data(), cmat.data(), mix, 2, &room);
      fio::close(94);
      // A table the reader hands over names only its own vertices.
      for (int c = 0; c < c2 * (1 << nd); ++c) {
        const int v = ivert[static_cast<std::size_t>(c % (1 << nd) + n2dim * (c / (1 << nd)))];
        if (v < 1 || v > nv) std::abort();
      }
    }
  });
  return 0;
}
