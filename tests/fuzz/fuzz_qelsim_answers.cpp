// Fuzz target: the answers of the manifold stages' dialogues on standard
// input: ZETA, DELTAT and NSTMAX of the relaxation, omega and the two grid
// points of the trajectory manifold.  The first byte of the input picks the
// dialogue, the rest is standard input.  Every answer taken must lie in its
// accepted range; anything else has to end the run.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "harness.h"
#include "qelsim/manifold/inertm.h"
#include "qelsim/manifold/simman.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qelkin::fuzz::setup();
  if (size == 0) return 0;
  qelkin::fuzz::put_file("answers", qelkin::fuzz::as_text(data + 1, size - 1));
  if (!std::freopen("answers", "r", stdin)) std::abort();
  const int pick = data[0] % 2;
  qelkin::fuzz::run([pick] {
    if (pick == 0) {
      double zeta = 0, deltat = 0;
      qelsim::ask_zeta_deltat(zeta, deltat);
      if (!(std::abs(zeta) <= 1e10) || !(deltat > 0.0 && deltat <= 1e10)) std::abort();
      const int nstmax = qelsim::ask_nstmax();
      if (nstmax < 0 || nstmax > 1000000) std::abort();
    } else {
      for (int pass = 0; pass < 4; ++pass) {
        double omega = 0;
        std::array<double, 3> c{}, cm{};
        if (!qelsim::ask_trajectory(omega, c, cm)) break;
        if (!(omega >= 0.0 && omega <= 1e10)) std::abort();
        for (int k = 0; k < 3; ++k)
          if (!(std::abs(c[k]) <= 1e10) || !(std::abs(cm[k]) <= 1e10)) std::abort();
      }
    }
  });
  if (!std::freopen("/dev/null", "r", stdin)) std::abort();
  return 0;
}
