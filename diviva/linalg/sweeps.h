#pragma once
// What the iterative block solvers (cyclic, line-wise and nine-point) share:
// the change of the iterate over one sweep, its line in the listing and the
// test of their progress against the first sweep.

#include <cmath>
#include <cstddef>

#include "diviva/fortio/fortio.h"

namespace diviva::linalg_detail {

// Change of the iterate over one sweep, component by component.
struct SweepChange {
  double absmax = 0.0;      // largest component
  double sumsq = 0.0;       // sum of the squares
  std::ptrdiff_t imax = 0;  // position of the largest (0-based)
  void add(std::ptrdiff_t i, double d) {
    sumsq += d * d;
    // A change that is not a number counts as the largest (the first one
    // kept), so that the sweep line and the dump of a failure show it.
    const double a = std::abs(d);
    if (a > absmax || (std::isnan(a) && !std::isnan(absmax))) {
      absmax = a;
      imax = i;
    }
  }
  // Root mean square over the N components.
  double rms(int n) const { return std::sqrt(sumsq / n); }
};

// Listing line of a sweep: the largest change with its component, point and
// line (ND0 components per point, ND1 points per line), and the root mean
// square ABSEUK.
inline void write_sweep_line(int nd0, int nd1, const SweepChange& c, double abseuk) {
  const int kblk = static_cast<int>(c.imax / nd0) + 1;
  const int kkk = (kblk - 1) / nd1 + 1;
  fortio::write(6, "(1X,' MAX. ERR.: ',1PE9.2,1X,'(',I2,',',I2,',',I2,')',4X,1X,' EUK. ERR.: ',1PE9.2)",
                {c.absmax, static_cast<int>(c.imax % nd0) + 1, kblk - (kkk - 1) * nd1, kkk, abseuk});
}

// Progress of the sweeps against the first one.
class SweepProgress {
 public:
  // After sweep NITER with the largest change ABSMAX and the root mean square
  // ABSEUK: 2 when the largest change has grown beyond 1000 times that of
  // the first sweep or is not a number (the sweeps cannot recover from a
  // NaN), -NITER when both fell below RTOL times those of the first sweep
  // or, from the second sweep on, below ATOL; else 0.
  int after(int niter, double absmax, double abseuk, double rtol, double atol) {
    if (niter == 1) {
      absma0_ = absmax;
      abseu0_ = abseuk;
    }
    if (std::isnan(absmax) || std::isnan(abseuk)) return 2;
    if (absmax > 1000.0 * absma0_) return 2;
    if ((absmax < rtol * absma0_ && abseuk < rtol * abseu0_) || (absmax < atol && abseuk < atol && niter >= 2))
      return -niter;
    return 0;
  }

 private:
  double absma0_ = 0.0;
  double abseu0_ = 0.0;
};

}  // namespace diviva::linalg_detail
