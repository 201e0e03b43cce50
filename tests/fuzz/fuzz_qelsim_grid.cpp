// Fuzz target: the table generator's other input files, the starting table
// fort.93 (inpdat), the start grid fort.77 of the relaxation (xxxin) and the
// gradient profiles fort.211 (getgra).  The first byte of the input picks
// the reader and the way it is called, the rest is the file.  The caller's
// arrays have the room the generator gives them.

#include <cstdint>
#include <string>
#include <vector>

#include "harness.h"
#include "qelsim/blocks.h"
#include "qelsim/manifold/genaux.h"
#include "qelsim/manifold/manifold.h"
#include "qelsim/manifold/newgen.h"
#include "qelsim/manifold/xxxin.h"
#include "tests/qelsim/constant_cp_gas.h"

namespace fio = diviva::fortio;

namespace {

constexpr int ns = 2, n = ns + 2;

// A new table of dimension ndim over the state (h, p, two species) with the
// generator's room.
struct NewTable {
  int ndim, n2dim, nprop;
  std::vector<int> iy, ivert, icord, iret;
  std::vector<double> prop;
  std::vector<std::string> names;
  int ncell = 0, nvert = 0, nspec = 0;
  NewTable(int nd, std::vector<std::string> nm)
      : ndim(nd),
        n2dim(1 << nd),
        nprop(static_cast<int>(nm.size())),
        iy(static_cast<std::size_t>(nd * qelsim::mcell)),
        ivert(static_cast<std::size_t>(n2dim * qelsim::mcell)),
        icord(static_cast<std::size_t>(nd * qelsim::mvert)),
        iret(static_cast<std::size_t>(qelsim::mvert)),
        prop(static_cast<std::size_t>(nprop) * qelsim::mvert),
        names(std::move(nm)) {}
};

std::vector<std::string> property_names(int ndim) {
  std::vector<std::string> v;
  for (int k = 1; k <= ndim; ++k) v.push_back("  " + std::to_string(k) + "-Rate");
  for (const char* s : {"H       ", "P       ", "A       ", "B       ", "rH      ", "rP      ", "rA      ",
                        "rB      ", "dH      ", "dP      ", "dA      ", "dB      ", "DIFF    "})
    v.emplace_back(s);
  return v;
}

void start_table(int mode, int ndim) {
  qelsim::ildmop.imode = mode;
  NewTable t(ndim, property_names(ndim));
  qelsim::GeneratorTable g;
  g.ndim = t.ndim;
  g.n2dim = t.n2dim;
  g.n = n;
  g.nc = 2;
  g.nprop = t.nprop;
  g.iy = t.iy;
  g.ivert = t.ivert;
  g.icord = t.icord;
  g.iret = t.iret;
  g.prop = t.prop;
  g.symprp = t.names;
  qelsim::inpdat(g, 1);
}

void start_grid(int info, int ndim) {
  // The smaller room of the hand-over and the generator's own.
  const int mvert = info == 0 ? qelsim::mvert : 400, mcell = info == 0 ? qelsim::mcell : 400;
  NewTable t(ndim, property_names(ndim));
  qelsim::blocor.ilstat = ndim + 1;
  qelsim::TableView grid{.ndim = ndim,
                         .n2dim = 1 << ndim,
                         .nvert = t.nvert,
                         .ncell = t.ncell,
                         .nprop = t.nprop,
                         .prop = t.prop.data(),
                         .icord = t.icord.data(),
                         .iret = t.iret.data(),
                         .iy = t.iy.data(),
                         .ivert = t.ivert.data()};
  qelsim::xxxin(info, 77, n, t.nspec, mvert, mcell, grid, t.names.data() + ndim, 1, 4);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qelkin::fuzz::setup();
  if (size == 0) return 0;
  // Two species of constant heat capacity with transport fits, for the
  // diffusivities of the start grid.
  static const qelsim::testing::ConstCpSpecies gas({0.002, 0.032}, {29.1, 29.4});
  const int pick = data[0] % 6;
  const char* file = pick < 3 ? "fort.93" : pick < 5 ? "fort.77" : "fort.211";
  qelkin::fuzz::put_file(file, qelkin::fuzz::as_text(data + 1, size - 1));
  for (int u : {77, 93, 211})
    if (fio::is_open(u)) fio::close(u);
  qelsim::bscfac.scfac = 1.0;
  qelkin::fuzz::run([pick] {
    switch (pick) {
      case 0: start_table(1, 2); break;  // a line as the bottom layer of a surface
      case 1: start_table(2, 2); break;  // a surface taken over
      case 2: start_table(2, 1); break;  // a line taken over
      case 3: start_grid(0, 1); start_grid(1, 1); break;
      case 4: start_grid(0, 2); break;
      default: qelsim::getgra(0, n); break;
    }
  });
  return 0;
}
