// NLEQ1 kernels: scaling vector, row scaling, factorisation and solve,
// levels, the weighted norm and the difference-quotient Jacobians.

#include <algorithm>
#include <cmath>

#include "diviva/fortio/fortio.h"
#include "diviva/linalg/linpack.h"
#include "diviva/newton/nleq1.h"
#include "diviva/util/array.h"

namespace diviva {

using namespace nleq;  // IOPT, IWK and RWK words

namespace {

constexpr double kSmall = 4.94e-32;

// |a| with the sign of b, positive for b = 0.
double signed_increment(double a, double b) { return b < 0.0 ? -std::fabs(a) : std::fabs(a); }

}  // namespace

void n1scal(int n, const double* x, const double* xa, const double* xscal, double* xw, int iscal, bool /*qinisc*/,
            const int* iopt, int /*lrwk*/, double* /*rwk*/) {
  for (int i = 0; i < n; ++i) {
    if (iscal == 1)
      xw[i] = xscal[i];
    else
      xw[i] = std::max({(std::fabs(x[i]) + std::fabs(xa[i])) * 0.5, xscal[i], kSmall});
  }
  const int mprmon = iopt[kIoptMprmon];
  if (mprmon >= 6) {
    const int lumon = iopt[kIoptLumon];
    fortio::write(lumon, "*", {" "});
    fortio::write(lumon, "*", {" ++++++++++++++++++++++++++++++++++++++++++"});
    fortio::write(lumon, "*", {"      X-components   Scaling-components    "});
    for (int i = 0; i < n; ++i) fortio::write(lumon, "('  ',D18.10,'  ',D18.10)", {x[i], xw[i]});
    fortio::write(lumon, "*", {" ++++++++++++++++++++++++++++++++++++++++++"});
    fortio::write(lumon, "*", {" "});
  }
}

void n1scrf(int n, int m, double* ap, double* fw) {
  Array2<double> a(ap, n, m);
  for (int k = 1; k <= n; ++k) {
    double s1 = 0.0;
    for (int j = 1; j <= m; ++j) s1 = std::max(s1, std::fabs(a(k, j)));
    if (s1 > 0.0) {
      const double s2 = 1.0 / s1;
      fw[k - 1] = s2;
      for (int j = 1; j <= m; ++j) a(k, j) *= s2;
    } else {
      fw[k - 1] = 1.0;
    }
  }
}

void n1scrb(int n, int lda, int ml, int mu, double* ap, double* fw) {
  Array2<double> a(ap, lda, n);
  const int m2 = ml + mu + 1;
  for (int k = 1; k <= n; ++k) {
    const int l1 = std::max(1, k - ml);
    const int l2 = std::min(n, k + mu);
    double s1 = 0.0;
    for (int l = l1; l <= l2; ++l) s1 = std::max(s1, std::fabs(a(m2 + k - l, l)));
    if (s1 > 0.0) {
      const double s2 = 1.0 / s1;
      fw[k - 1] = s2;
      for (int l = l1; l <= l2; ++l) a(m2 + k - l, l) *= s2;
    } else {
      fw[k - 1] = 1.0;
    }
  }
}

void n1fact(int n, int lda, int ml, int mu, double* a, const int* iopt, int& ifail, int liwk, int* iwk, int& laiwk,
            int /*lrwk*/, double* /*rwk*/, int& larwk) {
  laiwk = n;
  larwk = 0;
  if (liwk < laiwk) {
    ifail = 10;
    if (iopt[kIoptMprerr] > 0)
      fortio::write(iopt[kIoptLuerr],
                    "(/,' Insuffient workspace for linear solver,',' at least needed more needed : ',/,' ',A,"
                    "' workspace : ',I4)",
                    {"Integer", laiwk - liwk});
    return;
  }
  int info = 0;
  if (iopt[kIoptMstor] == 1) {
    dgbfa(a, lda, n, ml, mu, iwk, info);
    fortio::write(6, "*", {"gggggggggggggggg", info});
  } else {
    dgefa(a, lda, n, iwk, info);
  }
  ifail = info != 0 ? 1 : 0;
}

void n1solv(int n, int lda, int ml, int mu, const double* a, double* b, const int* iopt, int& ifail, int /*liwk*/,
            int* iwk, int& laiwk, int /*lrwk*/, double* /*rwk*/, int& larwk) {
  laiwk = n;
  larwk = 0;
  if (iopt[kIoptMstor] == 1)
    dgbsl(a, lda, n, ml, mu, iwk, b, 0);
  else
    dgesl(a, lda, n, iwk, b, 0);
  ifail = 0;
}

void n1lvls(int n, const double* dx1, const double* xw, const double* f, double* dxq, double& conv, double& sumx,
            double& dlevf, int mprmon, bool qdscal) {
  if (qdscal)
    for (int i = 0; i < n; ++i) dxq[i] = dx1[i] * xw[i];
  conv = 0.0;
  sumx = 0.0;
  for (int i = 0; i < n; ++i) {
    conv = std::max(conv, std::fabs(dx1[i]));
    sumx += dx1[i] * dx1[i];
  }
  if (mprmon >= 2) {
    double sumf = 0.0;
    for (int i = 0; i < n; ++i) sumf += f[i] * f[i];
    dlevf = std::sqrt(sumf / n);
  }
}

double wnorm(int n, const double* z, const double* xw) {
  double s = 0.0;
  for (int i = 0; i < n; ++i) s += (z[i] / xw[i]) * (z[i] / xw[i]);
  return std::sqrt(s / n);
}

// A failing FCN call inside a difference Jacobian ends the Jacobian with its
// IFAIL; the perturbed components are put back first so that the caller's
// iterate stays intact.

void n1jac(const Nleq1System& sys, int lda, double* x, const double* fx, double* ap, const double* xw, double ajdel,
           double ajmin, int& nfcn, double* fu, int& ifail) {
  const int n = sys.n;
  Array2<double> a(ap, lda, n);
  ifail = 0;
  for (int k = 1; k <= n; ++k) {
    const double w = x[k - 1];
    const double u = signed_increment(std::max({std::fabs(x[k - 1]), ajmin, xw[k - 1]}) * ajdel, x[k - 1]);
    x[k - 1] = w + u;
    ifail = 1;
    sys.fcn(n, x, fu, sys.rpar, sys.ipar, ifail);
    ++nfcn;
    x[k - 1] = w;
    if (ifail != 0) return;
    for (int i = 1; i <= n; ++i) a(i, k) = (fu[i - 1] - fx[i - 1]) / u;
  }
}

void n1jacb(const Nleq1System& sys, int lda, int ml, double* x, const double* fx, double* ap, const double* xw,
            double ajdel, double ajmin, int& nfcn, double* fu, double* u, double* w, int& ifail) {
  const int n = sys.n;
  Array2<double> a(ap, lda, n);
  ifail = 0;
  const int mu = lda - 2 * ml - 1;
  const int ldab = ml + mu + 1;
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= ldab; ++i) a(i, j) = 0.0;
  for (int jj = 1; jj <= ldab; ++jj) {
    for (int k = jj; k <= n; k += ldab) {
      w[k - 1] = x[k - 1];
      u[k - 1] = signed_increment(std::max({std::fabs(x[k - 1]), ajmin, xw[k - 1]}) * ajdel, x[k - 1]);
      x[k - 1] = w[k - 1] + u[k - 1];
    }
    ifail = 1;
    sys.fcn(n, x, fu, sys.rpar, sys.ipar, ifail);
    ++nfcn;
    for (int k = jj; k <= n; k += ldab) x[k - 1] = w[k - 1];
    if (ifail != 0) return;
    for (int k = jj; k <= n; k += ldab) {
      const int i1 = std::max(1, k - mu);
      const int i2 = std::min(n, k + ml);
      for (int i = i1; i <= i2; ++i) a(mu + 1 + i - k, k) = (fu[i - 1] - fx[i - 1]) / u[k - 1];
    }
  }
}

void n1jcf(const Nleq1System& sys, int lda, double* x, const double* fx, double* ap, const double* xw,
           const Nleq1Feedback& fb, int& nfcn, double* fu, int& ifail) {
  const int n = sys.n;
  double* const eta = fb.eta;
  Array2<double> a(ap, lda, n);
  ifail = 0;
  for (int k = 1; k <= n; ++k) {
    bool adapted = false;
    bool qfine = false;
    while (!qfine) {
      const double w = x[k - 1];
      const double u = signed_increment(eta[k - 1] * xw[k - 1], x[k - 1]);
      x[k - 1] = w + u;
      ifail = 1;
      sys.fcn(n, x, fu, sys.rpar, sys.ipar, ifail);
      ++nfcn;
      x[k - 1] = w;
      if (ifail != 0) return;
      double sumd = 0.0;
      for (int i = 1; i <= n; ++i) {
        const double hg = std::max(std::fabs(fx[i - 1]), std::fabs(fu[i - 1]));
        const double fhi = fu[i - 1] - fx[i - 1];
        if (hg != 0.0) sumd += (fhi / hg) * (fhi / hg);
        a(i, k) = fhi / u;
      }
      sumd = std::sqrt(sumd / n);
      qfine = true;
      if (sumd != 0.0 && !adapted) {
        eta[k - 1] = std::min(fb.etamax, std::max(fb.etamin, std::sqrt(fb.etadif / sumd) * eta[k - 1]));
        adapted = true;
        qfine = fb.conv < 0.1 || sumd >= fb.etamin;
      }
    }
  }
}

void n1jcfb(const Nleq1System& sys, int lda, int ml, double* x, const double* fx, double* ap, const double* xw,
            const Nleq1Feedback& fb, int& nfcn, double* fu, double* u, double* w, int& ifail) {
  const int n = sys.n;
  double* const eta = fb.eta;
  Array2<double> a(ap, lda, n);
  ifail = 0;
  const int mu = lda - 2 * ml - 1;
  const int ldab = ml + mu + 1;
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= ldab; ++i) a(i, j) = 0.0;
  for (int jj = 1; jj <= ldab; ++jj) {
    bool adapted = false;
    bool qfine = false;
    while (!qfine) {
      for (int k = jj; k <= n; k += ldab) {
        w[k - 1] = x[k - 1];
        u[k - 1] = signed_increment(eta[k - 1] * xw[k - 1], x[k - 1]);
        x[k - 1] = w[k - 1] + u[k - 1];
      }
      ifail = 1;
      sys.fcn(n, x, fu, sys.rpar, sys.ipar, ifail);
      ++nfcn;
      for (int k = jj; k <= n; k += ldab) x[k - 1] = w[k - 1];
      if (ifail != 0) return;
      for (int k = jj; k <= n; k += ldab) {
        const int i1 = std::max(1, k - mu);
        const int i2 = std::min(n, k + ml);
        double sumd = 0.0;
        for (int i = i1; i <= i2; ++i) {
          const double hg = std::max(std::fabs(fx[i - 1]), std::fabs(fu[i - 1]));
          const double fhi = fu[i - 1] - fx[i - 1];
          if (hg != 0.0) sumd += (fhi / hg) * (fhi / hg);
          a(mu + 1 + i - k, k) = fhi / u[k - 1];
        }
        sumd = std::sqrt(sumd / n);
        qfine = true;
        if (sumd != 0.0 && !adapted) {
          eta[k - 1] = std::min(fb.etamax, std::max(fb.etamin, std::sqrt(fb.etadif / sumd) * eta[k - 1]));
          adapted = true;
          qfine = fb.conv < 0.1 || sumd >= fb.etamin;
        }
      }
    }
  }
}

void smset(int n, double /*rdum*/, double thresh, const double* x, double* xscal) {
  for (int i = 0; i < n; ++i) xscal[i] = std::max(std::fabs(x[i]), thresh);
}

}  // namespace diviva
