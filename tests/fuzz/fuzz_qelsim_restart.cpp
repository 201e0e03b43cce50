// Fuzz target: a table file as a restart of the table generator uses it.
// The table is read into arrays with exactly the room the reader is told
// about, then walked by the routines that index memory with its numbers:
// the direction vectors of every cell (dircel), the lattice neighbours of
// every vertex (chknei), the Tecplot view (xtpout) and the deletion passes
// of LaLoop -4 and -6 (delcel), which renumber vertices and cells.  The
// address sanitizer sees any index the reader let through.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "harness.h"
#include "qelsim/manifold/dircel.h"
#include "qelsim/manifold/manifold.h"
#include "qelsim/manifold/newgen.h"

namespace fio = diviva::fortio;

namespace {

constexpr int ncell_room = 24, nvert_room = 40, nprop_room = 72, nspec_room = 12, ldim = 2, n2dim = 4;

struct Read {
  // NDIM 0 on entry: the arrays take the file's dimension.
  int nprop = nprop_room, ncel1 = 0, ncell = 0, nvert = 0, ndim = 0, nspec = 0, nreac = 0, mix = 0;
  std::vector<int> iy = std::vector<int>(ldim * ncell_room), ivert = std::vector<int>(n2dim * ncell_room),
                   icord = std::vector<int>(ldim * nvert_room), iret = std::vector<int>(nvert_room);
  std::vector<double> prop = std::vector<double>(nprop_room * nvert_room), cmat = std::vector<double>(1);
  std::vector<std::string> names = std::vector<std::string>(nprop_room, std::string(8, ' '));
};

void walk(Read t) {
  const int n2 = 1 << t.ndim, n = t.nspec + 2, ista = t.ndim + 1;
  if (ista + n - 1 > t.nprop) return;  // no state group in the rows
  // The vertex lists with the leading dimension 2**NDIM of the routines.
  for (int c = 0; c < t.ncell * n2; ++c)
    t.ivert[static_cast<std::size_t>(c)] = t.ivert[static_cast<std::size_t>(c % n2 + n2dim * (c / n2))];
  std::vector<int> iunit(static_cast<std::size_t>(ldim * n2dim)), ipair(iunit.size());
  qelsim::uniset(t.ndim, n2, iunit.data(), ipair.data());
  std::vector<double> v(static_cast<std::size_t>(n) * (t.ndim + 1));
  for (int k = 1; k <= t.ncell; ++k) {
    int nfail = 0;
    for (int mode : {1, 2})
      qelsim::dircel(mode, -1, 0,
                     {.ndim = t.ndim, .n2dim = n2, .nprop = t.nprop, .prop = t.prop.data(), .icord = t.icord.data(),
                      .iret = t.iret.data()},
                     ista, t.ivert.data() + n2 * (k - 1), ipair.data(), n, v.data(), 6, nfail);
  }
  std::vector<int> neigh(static_cast<std::size_t>(2 * t.ndim));
  for (int p = 1; p <= t.nvert; ++p) {
    int ierr = 0;
    qelsim::chknei(p, t.nvert, t.ndim, t.icord.data(), neigh.data(), ierr, t.iret.data(), 0);
    for (const int q : neigh)
      if (q < 0 || q > t.nvert) std::abort();
  }
  {
    fio::open(85, "fort.85", fio::OpenStatus::replace);
    qelsim::xtpout(85, t.nprop, t.names.data(), t.nvert, t.nprop, t.prop.data(), t.icord.data(), t.ndim, n2, t.ncell,
                   t.ivert.data());
    fio::close(85);
  }
  for (const int iidel : {2, 4}) {
    qelsim::GeneratorTable d;
    d.n = n;
    d.ndim = t.ndim;
    d.n2dim = n2;
    d.nprop = t.nprop;
    d.ncell = t.ncell;
    d.nvert = t.nvert;
    d.iy = t.iy;
    d.ivert = t.ivert;
    d.icord = t.icord;
    d.iret = t.iret;
    d.prop = t.prop;
    int i = 0;
    while (i < d.ncell) {
      ++i;
      int ncelln = 0, nvertn = 0;
      qelsim::delcel(d, iidel, i, ista, d.nprop, static_cast<double>(0.4f), ncelln, nvertn, 6);
      if (ncelln != d.ncell) --i;
      d.ncell = ncelln;
      d.nvert = nvertn;
      for (int c = 0; c < d.ncell * n2; ++c) {
        const int w = d.ivert[static_cast<std::size_t>(c)];
        if (w < 1 || w > d.nvert) std::abort();  // a deletion left a dangling vertex number
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qelkin::fuzz::setup();
  qelkin::fuzz::put_file("fort.94", qelkin::fuzz::as_text(data, size));
  qelkin::fuzz::run([] {
    const qelsim::TableCapacity room{ncell_room, nvert_room, nprop_room, nspec_room, 1};
    Read t;
    fio::open(94, "fort.94", fio::OpenStatus::old);
    qelsim::iogpar(-1, 94, t.nprop, t.ncel1, t.ncell, t.nvert, t.ndim, n2dim, t.nspec, t.nreac, t.iy.data(),
                   t.ivert.data(), t.icord.data(), t.iret.data(), t.prop.data(), t.names.data(), t.cmat.data(), t.mix,
                   0, &room);
    fio::close(94);
    if (t.ncell > 0) walk(t);
  });
  return 0;
}
