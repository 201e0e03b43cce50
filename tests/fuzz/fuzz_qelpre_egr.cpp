// Fuzz target: the preprocessor's files of exhaust-gas recirculation, the
// exhaust file of the previous cycle fort.32 (read, then mixed with the fresh
// charge) and the zone fractions fort.33.  The first byte of the input picks
// the file (and the zone count of fort.33), the rest is the file.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "harness.h"
#include "qelpre/engine.h"

namespace fortio = diviva::fortio;

namespace {

constexpr int ns = 10;

// The hydrogen-air species with heat capacities constant in each range.
struct Species {
  std::array<std::string, ns> names = {"H2      ", "O2      ", "H       ", "O       ", "OH      ",
                                       "H2O     ", "HO2     ", "H2O2    ", "N2      ", "AR      "};
  std::array<double, ns> w = {2.016, 31.999, 1.008, 15.999, 17.007, 18.015, 33.007, 34.015, 28.014, 39.948};
  std::vector<double> hl = std::vector<double>(7 * ns, 0.0), hh = std::vector<double>(7 * ns, 0.0),
                      tlim = std::vector<double>(3 * ns, 0.0);
  Species() {
    for (int i = 0; i < ns; ++i) {
      const double cp = i == 2 || i == 3 || i == 9 ? 2.5 : i < 5 || i == 8 ? 3.5 : 4.5;
      hl[7 * i] = cp;
      hh[7 * i] = cp + 0.5;
      hh[7 * i + 5] = -500.0;  // the same enthalpy at 1000 K
      tlim[3 * i] = 200.0;
      tlim[3 * i + 1] = 1000.0;
      tlim[3 * i + 2] = 6000.0;
    }
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qelkin::fuzz::setup();
  if (size == 0) return 0;
  static const Species sp;
  const int pick = data[0];
  const bool exhaust = pick % 2 == 0;
  qelkin::fuzz::put_file(exhaust ? "fort.32" : "fort.33", qelkin::fuzz::as_text(data + 1, size - 1));
  for (int u : {32, 33})
    if (fortio::is_open(u)) fortio::close(u);
  qelkin::fuzz::run([&] {
    if (exhaust) {
      std::array<double, ns> yegr{};
      double tegr = 0.0, pegr = 0.0, egrm = 0.0;
      int negr = 0;
      qelpre::redegr(ns, sp.names.data(), tegr, pegr, egrm, yegr.data(), negr, 6);
      if (negr != 0) return;
      // A lean hydrogen-air charge at 400 K with a fifth of exhaust gas.
      std::array<double, ns> x = {0.17, 0.17, 0, 0, 0, 0, 0, 0, 0.66, 0};
      double t = 400.0;
      qelpre::mixegr(0.2, sp.w.data(), x.data(), t, ns, sp.names.data(),
                     qelpre::Thermo{sp.hl.data(), sp.hh.data(), sp.tlim.data()}, tegr, yegr.data(), 6);
    } else {
      // Zone count and room of the multi-zone model.
      const int nz = pick / 2 % 12;
      std::vector<double> frac(10);
      qelpre::redmix(ns, static_cast<int>(frac.size()), nz, frac.data(), 6);
    }
  });
  return 0;
}
