// Kernels of the ALCON1 continuation: Gauss-Newton corrector, Jacobian by
// adaptive difference quotients (or the analytic manifold Jacobian), QR
// decomposition with column pivoting and rank decision, minimum-norm solve,
// tangent with determinant, and the determinant with one column removed.

#include <algorithm>
#include <cmath>
#include <span>

#include "diviva/continuation/continuation.h"
#include "diviva/fortio/fortio.h"
#include "diviva/util/array.h"

namespace diviva {

// Solves the linear and nonlinear subproblems of one continuation step for n equations in n+1
// scaled unknowns, tau being the last. gnqel corrects a point: deriv fills work.dfy, deccon
// factors it and solcon turns the residual into a correction. tandet factors the Jacobian at a
// finished point and leaves the tangent data in work.v and work.d; dethes reuses those factors for
// the determinant without another column. Results travel through shared work arrays, so a new
// factorization overwrites the one before. Failures come back in info[kAlcLastResult] or as a low
// rank.
Aunit aunit;
Vals vals;
Meth meth;
Count count;
Egvsc egvsc;

// Forms the Jacobian without differences: minus the identity for the n state columns and
// egvsc.dfdtau for tau. That array must hold at least n entries beforehand; otherwise ifc becomes
// 9 and dfy stays as it was.
void alcjac(int n, int n1, double* /*scratch*/, const double* /*y*/, const double* /*f*/, const double* yw,
            double* dfy, double* /*rpar*/, int* /*ipar*/, int& ifc) {
  if (static_cast<int>(egvsc.dfdtau.size()) < n) {
    // The manifold code has not stored the parameter derivative.
    fortio::write(aunit.lunit, "(' ALCJAC - DERIVATIVE WITH RESPECT TO TAU NOT AVAILABLE',2I6)",
                  {static_cast<int>(egvsc.dfdtau.size()), n});
    ifc = 9;
    return;
  }
  Array2<double> j(dfy, n, n1);
  for (int k = 1; k <= n; ++k)
    for (int i = 1; i <= n; ++i) j(i, k) = i == k ? -1.0 : 0.0;
  for (int i = 1; i <= n; ++i) j(i, n1) = egvsc.dfdtau[static_cast<std::size_t>(i - 1)];
  // Corrections and tangents are computed for the scaled unknowns y/yw, so each column carries its
  // weight, as the difference quotients in deriv do.
  for (int k = 1; k <= n1; ++k)
    for (int i = 1; i <= n; ++i) j(i, k) *= yw[k - 1];
}

// Fills work.dfy column by column, tau last. work.f is overwritten with the residual at y, and y
// is perturbed in place but restored after each evaluation. The step sizes in work.eta persist
// between calls, so each Jacobian starts from steps tuned by the one before.
void deriv(const AlconProblem& problem, const AlconWork& work, double* y, int* info) {
  const AlconFcn fcn = problem.fcn;
  double* const rpar = problem.rpar;
  int* const ipar = problem.ipar;
  const int n = problem.n, n1 = n + 1;
  double* const f = work.f;
  double* const fh = work.fh;
  const double* yw = work.yw;
  double* const eta = work.eta;
  double* const dfy = work.dfy;
  int ifc = 0;
  fcn(n, y, y[n1 - 1], f, rpar, ipar, ifc);
  if (info[kAlcAnalyticJac] == 1) {
    ifc = 0;
    alcjac(n, n1, fh, y, f, yw, dfy, rpar, ipar, ifc);
    // A failure of the analytic Jacobian is reported through INFO(9) = 8.
    if (ifc == 9) info[kAlcLastResult] = 8;
    return;
  }
  // With epmach 1e-16, etad is about 3.2e-8, the relative residual change a step aims at. epdiff
  // is 1e-13, both the smallest step and the change below which a column is repeated.
  const double etad = std::sqrt(10 * machin.epmach), epdiff = 1000 * machin.epmach;
  Array2<double> j(dfy, n, n1);
  for (int k = 1; k <= n1; ++k) {
    bool repeated = false;
    for (;;) {
      double eta_k = eta[k - 1];
      // Stepping away from zero keeps the sign of the perturbed value.
      if (y[k - 1] < 0) eta_k = -eta_k;
      const double ysave = y[k - 1];
      y[k - 1] = ysave + yw[k - 1] * eta_k;
      ifc = 1;
      fcn(n, y, y[n1 - 1], fh, rpar, ipar, ifc);
      count.nfcn += 1;
      y[k - 1] = ysave;
      double su = 0;
      for (int i = 1; i <= n; ++i) {
        const double df = fh[i - 1] - f[i - 1];
        j(i, k) = df / eta_k;
        const double h = std::max(std::fabs(f[i - 1]), std::fabs(fh[i - 1]));
        if (h != 0) su += (df / h) * (df / h);
      }
      su = std::sqrt(su / n1);
      if (su == 0 || repeated) break;
      // A change su of 3.2e-6 is 100 times etad, so the next step is sqrt(1/100) = 0.1 of this
      // one. If su was below epdiff, the column is computed once more with the new step; otherwise
      // that step waits for the next Jacobian.
      eta[k - 1] = std::max(std::sqrt(etad / su) * eta[k - 1], epdiff);
      if (su >= epdiff) break;
      repeated = true;
    }
  }
}

// On entry irank and cond are the largest rank and condition allowed; on return they hold the rank
// found and a condition estimate. D receives the diagonal of R, A the rest of R above its diagonal
// and the Householder vectors on and below it. The first mcon rows are eliminated ahead of the
// others. With kred < 0 the factors already in A are kept and only the part beyond the rank is
// computed.
void deccon(double* a, int nrow, int ncol, int mcon, int m, int n, int& irank, double& cond, double* d, int* pivot,
            int kred, double* ah, double* v) {
  Array2<double> A(a, nrow, n);
  Array2<double> AH(ah, ncol, ncol);
  Array1<double> D(d, n), V(v, n);
  Array1<int> P(pivot, n);
  irank = std::min({irank, m, n});
  // A single element is stored without a reflection; solcon tests for the same case and skips its
  // reflections.
  if (m == 1 && n == 1) {
    P(1) = 1;
    D(1) = A(1, 1);
    cond = 1;
    return;
  }
  const double sm = std::sqrt(10 * 2.2e-16);
  double rejected = -1;  // norm of a rejected column, when the rank was decided that way
  bool to_irank = false;
  if (kred >= 0) {
    for (int j = 1; j <= n; ++j) P(j) = j;
    int mh = mcon == 0 ? m : mcon;
    int level = 1;  // 1: norms due
    double hmax = 0, dd = 0;
    int k = 1;
    bool first_of_phase = true;
    while (k <= n) {
      if (k < n) {
        int jj = k;
        for (;;) {
          if (level == 1) {
            for (int j = k; j <= n; ++j) {
              double s = 0;
              for (int l = k; l <= mh; ++l) s += A(l, j) * A(l, j);
              D(j) = s;
            }
          }
          jj = k;
          for (int j = k + 1; j <= n; ++j)
            if (D(j) > D(jj)) jj = j;
          // D holds squared norms that are only downdated between steps. Once the largest falls
          // below hmax, about 4.7e-8 of the last fresh maximum, all are summed again.
          if (level == 1) {
            hmax = sm * D(jj);
            level = 0;
            break;
          }
          if (D(jj) >= hmax) break;
          level = 1;  // downdated norms lost accuracy: compute afresh
        }
        if (jj != k) {
          // The whole column moves, so the finished rows of R above row k stay matched to it.
          for (int l = 1; l <= m; ++l) std::swap(A(l, k), A(l, jj));
          std::swap(P(k), P(jj));
          std::swap(D(k), D(jj));
        }
      }
      double h = 0;
      for (int l = k; l <= mh; ++l) h += A(l, k) * A(l, k);
      double t = std::sqrt(h);
      if (first_of_phase) {
        // The first pivot of a phase sets the rank threshold: 100 with cond 1e16 rejects pivots up
        // to 1e-14.
        dd = t / cond;
        first_of_phase = false;
      }
      if (t > dd) {
        const double s = A(k, k);
        // Giving t the sign opposite to s avoids cancellation in s - t. A column (3, 4) has h = 25
        // and t = -5; the vector becomes (8, 4) and tp = 1/(25 + 15) = 1/40.
        if (s > 0) t = -t;
        D(k) = t;
        A(k, k) = s - t;
        if (k == n) {
          to_irank = (k == irank);
          break;
        }
        const double tp = 1 / (h - s * t);
        for (int j = k + 1; j <= n; ++j) {
          double p = 0;
          for (int l = k; l <= mh; ++l) p += A(l, k) * A(l, j);
          p *= tp;
          for (int l = k; l <= m; ++l) A(l, j) -= p * A(l, k);
          D(j) -= A(k, j) * A(k, j);
        }
        if (k == irank) {
          to_irank = true;
          break;
        }
        if (k == mcon) {
          mh = m;
          level = 1;
          first_of_phase = true;
        }
        ++k;
      } else {
        // Beyond the constraint rows a rejected column fixes the rank. Within them it only shows
        // that they are dependent: mcon shrinks and step k is repeated over all rows.
        if (k > mcon) {
          irank = k - 1;
          // Saved separately because the loop over the columns beyond the rank reuses D(k).
          rejected = std::fabs(t);
          break;
        }
        mcon = k - 1;
        mh = m;
        level = 1;
        first_of_phase = true;
      }
    }
  } else {
    to_irank = true;
  }
  if (irank == 0) {
    // Every column rejected: nothing to invert.
    return;
  }
  // Pseudo-inverse part of the columns beyond the rank.
  for (int j = irank + 1; j <= n; ++j) {
    // Solves R11 * V = R12 for one column beyond the rank.
    for (int i = irank; i >= 1; --i) {
      double s = A(i, j);
      for (int l = i + 1; l <= irank; ++l) s -= A(i, l) * V(l);
      V(i) = s / D(i);
      AH(i, j) = V(i);
    }
    // Extends a Cholesky factor of I + W'W, where W holds the columns solved above; its diagonal
    // goes into D. For the single row (3, 4) the pivot is 4, giving D(1) = -4, A(1,2) = -3, V(1) =
    // 0.75 and D(2) = sqrt(1.5625) = 1.25.
    for (int i = irank + 1; i <= j; ++i) {
      double s = 0;
      for (int l = 1; l <= i - 1; ++l) s += AH(l, i) * V(l);
      if (i < j) {
        V(i) = -s / D(i);
        AH(i, j) = -V(i);
      } else {
        D(j) = std::sqrt(s + 1);
      }
    }
  }
  const double t = to_irank ? D(irank) : (rejected >= 0 ? rejected : D(irank));
  if (t != 0) cond = std::fabs(D(1) / t);
}

// Applies the factors of one deccon call to b and returns the shortest solution in x, in the
// original column order. b is overwritten and v is scratch for n values, so callers pass copies of
// what they still need. Rank 0 gives x = 0.
void solcon(const double* a, int nrow, int ncol, int mcon, int m, int n, double* x, double* b, int irank,
            const double* d, const int* pivot, int kred, const double* ah, double* v) {
  Array2<const double> A(a, nrow, n);
  Array2<const double> AH(ah, ncol, ncol);
  if (irank < 1) {
    std::fill(x, x + n, 0.0);
    return;
  }
  if (!(m == 1 && n == 1) && kred >= 0) {
    int mh = mcon == 0 ? m : mcon;
    for (int j = 1; j <= irank; ++j) {
      double s = 0;
      for (int l = j; l <= mh; ++l) s += A(l, j) * b[l - 1];
      // The divisor is minus the 1/tp of deccon, hence the plus sign in the update.
      s = s / (d[j - 1] * A(j, j));
      for (int l = j; l <= m; ++l) b[l - 1] += s * A(l, j);
      if (j == mcon) mh = m;
    }
  }
  for (int i = irank; i >= 1; --i) {
    double s = b[i - 1];
    for (int l = i + 1; l <= irank; ++l) s -= A(i, l) * v[l - 1];
    v[i - 1] = s / d[i - 1];
  }
  if (irank < n) {
    // The two sweeps remove the null-space part of the solution. For the row (3, 4) and b = 10, v
    // starts at 2.5 and ends as (1.6, 1.2), which unpivots to x = (1.2, 1.6).
    for (int i = irank + 1; i <= n; ++i) {
      double s = 0;
      for (int l = 1; l <= i - 1; ++l) s += AH(l, i) * v[l - 1];
      v[i - 1] = -s / d[i - 1];
    }
    for (int j = n; j >= 1; --j) {
      double s = 0;
      for (int l = std::max(j + 1, irank + 1); l <= n; ++l) s += AH(j, l) * v[l - 1];
      if (j > irank)
        v[j - 1] = -(s + v[j - 1]) / d[j - 1];
      else
        v[j - 1] -= s;
    }
  }
  for (int j = 1; j <= n; ++j) x[pivot[j - 1] - 1] = v[j - 1];
}

// Factors the full n by n+1 Jacobian at y. The determinant belongs to the matrix without column
// iwork[n1-1], the one pivoting left for last. On a rank below n, det is not set; an analytic
// Jacobian failure returns irank 0.
void tandet(const AlconProblem& problem, const AlconWork& work, int& icgn, double* y, double& cond, double& det,
            int* info, int& irank) {
  const int n = problem.n, n1 = n + 1;
  const double* d = work.d;
  const int* iwork = work.iwork;
  int ifc = 0;
  problem.fcn(n, y, y[n1 - 1], work.f, problem.rpar, problem.ipar, ifc);
  count.nfcn += 1;
  icgn = 1;
  const int info9 = info[kAlcLastResult];
  info[kAlcLastResult] = 0;
  deriv(problem, work, y, info);
  if (info[kAlcLastResult] == 8) {
    irank = 0;
    return;
  }
  info[kAlcLastResult] = info9;
  std::copy(work.dfy, work.dfy + static_cast<std::ptrdiff_t>(n) * n1, work.a);
  irank = n;
  cond = 1 / machin.epmach;
  deccon(work.a, n, n1, 0, n, n1, irank, cond, work.d, work.iwork, 0, work.ah, work.v);
  count.ndec += 1;
  if (irank >= n) {
    double p = 1;
    for (int i = 0; i < n; ++i) p *= d[i];
    // Each inversion among the kept columns flips the sign, which refers the determinant to
    // ascending column order. The n reflections add a constant factor (-1)^n, harmless where only
    // signs and ratios are compared.
    for (int i = 0; i < n; ++i)
      for (int j = i + 1; j < n; ++j)
        if (iwork[j] < iwork[i]) p = -p;
    det = p;
  }
}

// Determinant with column ic left out, from the factors tandet left in a, d and iwork. It
// overwrites ah but not v or d, so the tangent can still be formed afterwards. A column not found
// in iwork gives 0.
void dethes(int n, int n1, const double* a, double* ah, const double* d, int ic, const int* iwork, double& det) {
  Array2<const double> A(a, n, n1);
  Array2<double> AH(ah, n1, n1);
  int q = 0;
  for (int i = 1; i <= n1; ++i)
    if (iwork[i - 1] == ic) q = i;
  if (q == 0) {
    det = 0;
    return;
  }
  double p = 1;
  for (int i = 1; i <= q - 1; ++i) p *= d[i - 1];
  if (q < n1) {
    for (int j = q + 1; j <= n1; ++j) AH(q, j) = A(q, j);
    double x = A(q, q + 1);
    // Without column q, R has one subdiagonal, made of the later d values. Each rotation folds one
    // of them into the diagonal; rotations have determinant 1, so p only collects the lengths r.
    for (int i = q + 1; i <= n; ++i) {
      const double r = std::hypot(x, d[i - 1]);
      const double c = r != 0 ? x / r : 1.0, s = r != 0 ? d[i - 1] / r : 0.0;
      p *= r;
      for (int j = i + 1; j <= n1; ++j) AH(i, j) = c * A(i, j) - s * AH(i - 1, j);
      x = AH(i, i + 1);
    }
    p *= x;
  }
  for (int i = 1; i <= n1; ++i) {
    if (i == q) continue;
    for (int j = i + 1; j <= n1; ++j) {
      if (j == q) continue;
      if (iwork[j - 1] < iwork[i - 1]) p = -p;
    }
  }
  det = p;
}

namespace {

void write_y(int n1, const double* y) {
  fortio::write(aunit.lunit, "(18X,'   Y=',5(D14.6,6X)/9(23X,5(D14.6,6X)/))",
                {std::span<const double>(y, static_cast<std::size_t>(n1))});
}

}  // namespace

// Alternates two passes. The first takes a step with a new Jacobian; the second evaluates the
// residual there, solves with the old factors and compares the two correction lengths. Mode 2
// frees all n1 unknowns, modes 1 and 3 hold tau. sumy and sumyq return the squared lengths of the
// first comparison, or of the failing one, and stay untouched if the first correction already
// converges.
void gnqel(const AlconProblem& problem, const AlconWork& work, int& icgn, double* y, int* info, double& sumy,
           double& sumyq) {
  const int n = problem.n, n1 = n + 1;
  const double eps = problem.eps;
  int* const iwork = work.iwork;
  double* const v = work.v;
  double* const d = work.d;
  double* const a = work.a;
  double* const w = work.w;
  double* const f = work.f;
  double* const dyq = work.dyq;
  const int kprint = info[kAlcPrint];
  const int mode = info[kAlcMode];
  const int itmax = info[kAlcIterLimit];
  const int nq = mode == 2 ? n1 : n;
  // Mode 1 accepts any correction that does not grow; the other modes demand contraction by
  // thetab.
  const double thmax2 = mode == 1 ? 1.0 : vals.thetab * vals.thetab;
  int iter = 0;
  bool phase_j = true;
  bool first_test = true;
  bool first_dec = true;
  double sumyl = 0;
  int irank = n;
  double cond = 1 / machin.epmach;
  info[kAlcIterations] = 0;
  if (kprint > 2) write_y(n1, y);
  bool evaluate = true;
  for (;;) {
    if (evaluate) {
      int ifc = 0;
      problem.fcn(n, y, y[n1 - 1], f, problem.rpar, problem.ipar, ifc);
      count.nfcn += 1;
      icgn = 1;
      if (ifc == 9) {
        info[kAlcLastResult] = 8;
        if (kprint > 1) fortio::write(aunit.lunit, "(' TERMINATION DUE TO ERROR IN USER SUPPLIED FY  ')");
        return;
      }
    }
    evaluate = true;
    if (phase_j) {
      info[kAlcLastResult] = 0;
      deriv(problem, work, y, info);
      if (info[kAlcLastResult] == 8) {
        if (kprint > 1) fortio::write(aunit.lunit, "(' TERMINATION DUE TO ERROR IN USER SUPPLIED FY  ')");
        return;
      }
      Array2<double> A(a, n, n1), DF(work.dfy, n, n1);
      // The minus sign makes the solution of A * dyq = f the Newton correction itself.
      for (int k = 1; k <= nq; ++k)
        for (int i = 1; i <= n; ++i) A(i, k) = -DF(i, k);
      irank = n;
      cond = 1 / machin.epmach;
      deccon(a, n, n1, 0, n, nq, irank, cond, d, iwork, 0, work.ah, w);
      count.ndec += 1;
      if (irank < n) {
        info[kAlcLastResult] = 3;
        if (kprint > 1) fortio::write(aunit.lunit, "(' RANK DEFICIENT JACOBIAN')");
        return;
      }
      if (first_dec && mode == 2) {
        // Saves the unit tangent at the starting point in original column order. This must happen
        // before solcon reuses w.
        for (int i = 1; i <= n; ++i) v[iwork[i - 1] - 1] = -w[i - 1] / d[n1 - 1];
        v[iwork[n1 - 1] - 1] = 1 / d[n1 - 1];
      }
      first_dec = false;
    }
    std::copy(f, f + n, work.u);
    solcon(a, n, n1, 0, n, nq, dyq, work.u, irank, d, iwork, 0, work.ah, w);
    count.nsol += 1;
    if (!phase_j) {
      double s = 0;
      for (int l = 0; l < nq; ++l) s += dyq[l] * dyq[l];
      // The floor keeps the contraction ratio above zero when the second correction vanishes.
      const double sq = std::max(s, machin.small * sumyl);
      if (first_test) {
        sumy = sumyl;
        sumyq = sq;
        first_test = false;
      }
      if (sq > thmax2 * sumyl) {
        info[kAlcLastResult] = 2;
        if (kprint > 1)
          fortio::write(aunit.lunit, "(' TERMINATION SINCE RESTRICTED MONOTONICITY TEST WAS ','VIOLATED')");
        sumy = sumyl;
        sumyq = sq;
        return;
      }
      ++iter;
      info[kAlcIterations] = iter;
      if (kprint > 1) {
        if (iter == 1)
          fortio::write(aunit.lunit,
                        "(4X,'ITER',5X,'LEVELX',6X,'LEVELXQ',6X,'NEW',2X,'RANK',5X,'COND',7X,'SENS',9X,'PIVOTS')");
        fortio::write(aunit.lunit, "(5X,I2,4X,D10.4,3X,D10.4,4X,I2,4X,I2,4X,D8.2,3X,D8.2,3X,20I3)",
                      {iter, sumyl, sq, 0, irank, cond, std::fabs(d[0]),
                       std::span<const int>(iwork, static_cast<std::size_t>(nq))});
      }
      if (kprint > 2) write_y(n1, y);
      if (y[n1 - 1] < problem.taumin || y[n1 - 1] > problem.taumax) {
        info[kAlcLastResult] = 4;
        if (kprint > 1) fortio::write(aunit.lunit, "(' TERMINATION SINCE TAUMIN OR TAUMAX WAS CROSSED')");
        return;
      }
      if (iter >= itmax) {
        info[kAlcLastResult] = 1;
        if (kprint > 1) fortio::write(aunit.lunit, "(' TERMINATION AFTER ITMAX ITERATIONS')");
        return;
      }
      phase_j = true;
      // The residual at this y is already in f; only the Jacobian is new in the next pass.
      evaluate = false;
      continue;
    }
    double conv = 0;
    for (int l = 0; l < nq; ++l) conv = std::max(conv, std::fabs(dyq[l]));
    for (int l = 0; l < nq; ++l) {
      work.ya[l] = y[l];
      y[l] += dyq[l] * work.yw[l];
    }
    // Tested after the update, so the returned y includes the last correction. A first correction
    // within eps leaves the iteration count at 0.
    if (conv <= eps) {
      info[kAlcIterations] = iter;
      info[kAlcLastResult] = 0;
      return;
    }
    sumyl = 0;
    for (int l = 0; l < nq; ++l) sumyl += dyq[l] * dyq[l];
    std::copy(dyq, dyq + nq, work.dy);
    phase_j = false;
  }
}

}  // namespace diviva
