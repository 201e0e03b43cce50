// Mixing point of a state: the state that pure mixing of the inflowing streams
// gives at the state's mixture fractions.

#include <cstddef>
#include <vector>

#include "diviva/fortio/fortio.h"
#include "qelsim/program.h"
#include "diviva/linalg/linpack.h"
#include "qelsim/manifold/dircel.h"

namespace qelsim {

namespace fio = diviva::fortio;

// Computes XMP in one of three ways: a copy of a preset mixing point, the first stream's state
// when MIXFRA is 0, or that state plus the stream differences weighted by mixture fractions. The
// fractions come from projecting Y0 with PMIX. A call with JOB = 0 fills W5 and W6; other values
// of JOB reuse the W5 passed in, so it must still hold the differences for the same N and streams.
void getmp(int job, int n, int mixfra, int ndidum, double* w5, double* w6, const double* pmix, int nc,
           const double* y0, double* xmp) {
  auto sz = [](int i) { return static_cast<std::size_t>(i); };
  if (n < 1 || n > mxhpw) {
    fio::write(iun6, "*", {" GETMP: state length out of range, N =", n});
    abnormal_end();
  }
  // A preset point wins over the stream data, and this exit leaves W5 and W6 untouched even for
  // JOB = 0.
  if (bimixp.ipmix != 0) {
    for (int i = 0; i < n; ++i) xmp[i] = bmix.xmixp[sz(i)];
    return;
  }
  if (bchis.mixfra == 0) {
    fio::write(iun6, "*", {" mixing point must be given for MIXFRA=0"});
    abnormal_end();
  }
  const double* chi1 = bchis.chi.data();
  if (mixfra == 0) {
    for (int i = 0; i < n; ++i) xmp[i] = chi1[i];
    return;
  }
  if (mixfra < 0 || mixfra > 6 || mixfra > ndidum || mixfra > nc) {
    fio::write(iun6, "*", {" GETMP: too many mixture-fraction coordinates, MIXFRA =", mixfra});
    abnormal_end();
  }
  if (job == 0) {
    // Columns of CHI are MXHPW apart but those of W5 only N, so the two offsets differ.
    for (int k = 1; k <= mixfra; ++k)
      for (int i = 0; i < n; ++i)
        w5[sz(i) + sz(n) * sz(k - 1)] = bchis.chi[sz(i) + sz(mxhpw) * sz(k)] - chi1[i];
    const auto m = sz(mixfra);
    std::vector<double> g(m * m), work(m);
    std::vector<int> ipvt(m);
    for (std::size_t a = 0; a < m; ++a)
      for (std::size_t b = 0; b < m; ++b) {
        double s = 0;
        for (int i = 0; i < n; ++i) s += w5[sz(i) + sz(n) * a] * w5[sz(i) + sz(n) * b];
        g[a + m * b] = s;
      }
    // G = W5^T W5 is singular when stream differences are linearly dependent, for example when two
    // streams are equal.
    int info = 0;
    diviva::dgeinv(mixfra, g.data(), work.data(), ipvt.data(), info);
    if (info != 0) {
      fio::write(iun6, "*", {" ERROR in GETMP "});
      abnormal_end();
    }
    // W6 = G^-1 W5^T, stored NDIDUM x N.
    for (std::size_t a = 0; a < m; ++a)
      for (int i = 0; i < n; ++i) {
        double s = 0;
        for (std::size_t b = 0; b < m; ++b) s += g[a + m * b] * w5[sz(i) + sz(n) * b];
        w6[a + sz(ndidum) * sz(i)] = s;
      }
  }
  // Fractions are measured from stream 1, so Y0 equal to CHI1 gives zeros.
  std::vector<double> f(sz(mixfra), 0.0);
  for (int k = 0; k < mixfra; ++k) {
    double s = 0;
    for (int i = 0; i < n; ++i) s += pmix[sz(k) + sz(nc) * sz(i)] * (y0[i] - chi1[i]);
    f[sz(k)] = s;
  }
  // With one fraction, CHI1 = 1, a second stream at 5 and f = 0.25, W5 is 4 and XMP is 2.
  for (int i = 0; i < n; ++i) {
    double s = chi1[i];
    for (int k = 0; k < mixfra; ++k) s += w5[sz(i) + sz(n) * sz(k)] * f[sz(k)];
    xmp[i] = s;
  }
}

}  // namespace qelsim
