// Linear systems of the PITCON continuation code: the augmented Jacobian
// (Jacobian rows plus the unit row of the continuation index) in dense or
// bordered band storage, difference Jacobians, the Jacobian check and the
// machine precision.

#include <algorithm>
#include <cmath>

#include "diviva/continuation/continuation.h"
#include "diviva/util/array.h"
#include "diviva/fortio/fortio.h"
#include "diviva/util/blas.h"
#include "diviva/linalg/linpack.h"

namespace diviva {

namespace {

// Builds, factorises and solves the augmented linear system of a continuation step: nvar-1
// equation rows plus a last row with a single 1 in column ipc. denslv keeps the matrix dense,
// while banslv keeps a band block with a border column and row. Both take the Jacobian from the
// user routine or from denjac and banjac, which add differences into storage cleared beforehand.
// Factors and pivots stay in the caller's rwork and iwork, so a job 1 call relies on an earlier
// factorising call. Call, factorisation and solve counts accumulate in iwork.
double sign_of(double v) { return v > 0 ? 1.0 : (v < 0 ? -1.0 : 0.0); }

// Lists the difference matrix of the check: largest entry, then (on request)
// every entry.  `entry(i, j, &stored)` returns D(i, j) for the stored part.
void check_header(int lounit, const char* who, double dmax, int irow, int icol) {
  if (who[0] == 'D')
    fortio::write(lounit,
                  "(' DENSLV - Maximum difference between user and estimated'/'          jacobian is ',G14.6,"
                  "' row ',I6,' column ',I6)",
                  {dmax, irow, icol});
  else
    fortio::write(lounit,
                  "(' BANSLV - Maximum difference between user and estimated'/'          jacobian is ',G14.6,"
                  "' row ',I6,' column ',I6)",
                  {dmax, irow, icol});
}

}  // namespace

// Halves an increment and adds it to a sum that starts at 1.5 until an addition is no longer
// exact. With IEEE doubles the sum climbs through 1.75 and 1.875 to 2 - 2^-52, and adding 2^-53
// then rounds to 2, so e stays at 2^-52. The result is cached in a static, and 0 marks it as not
// yet computed.
double reps() {
  static double eps = 0;
  if (eps != 0) return eps;
  // The volatile variables force each sum to be stored as a double; values kept in wider registers
  // or folded algebraically would defeat the exactness tests.
  volatile double a = 1.5, d = 0.5, s = 0, e = 0.5;
  for (int k = 0; k < 100; ++k) {
    d = d / 2;
    s = a + d;
    if (s == a || s - d != a) break;
    e = d;  // the last increment that was added exactly
    a = s;
  }
  // Doubles e until adding and subtracting it around 1 both give back exactly 1; 2^-52 passes at
  // the first try.
  for (;;) {
    volatile double p1 = e + 1.0, m1 = 1.0 - e;
    volatile double r1 = p1 - e, r2 = m1 + e;
    if (r1 == 1.0 && r2 == 1.0) break;
    e = 2 * e;
  }
  eps = e;
  return eps;
}

// Adds a difference Jacobian to fprym column by column, so the caller must clear the matrix first.
// With jac 1 the differences are forward and fxm keeps the residual at xr for all columns; with
// jac 2 they are central and fxm is refilled for each column. xr is perturbed in place and put
// back on every path, including a failed residual call.
void denjac(const PitconProblem& problem, const PitconWork& work, double eps, double* fprym, int& ierror, int ipc,
            int jac, double* xr, double* fxp, double* fxm) {
  const int nvar = problem.nvar;
  Array1<int> iw(work.iwork, kIwFxCalls);  // the words up to the FX-call count
  Array2<double> fp(fprym, nvar, nvar);
  if (jac == 1) {
    ierror = 0;
    problem.residual(xr, fxm, ierror);
    iw(kIwFxCalls) += 1;
    if (ierror != 0) return;
  }
  for (int j = 1; j <= nvar; ++j) {
    const double xsave = xr[j - 1];
    // The step grows with the variable but stays at least eps at zero: for x = 3 it is 4 * eps.
    const double h = (std::fabs(xsave) + 1) * eps;
    double hback = 0;
    xr[j - 1] = xsave + h;
    ierror = 0;
    problem.residual(xr, fxp, ierror);
    iw(kIwFxCalls) += 1;
    if (ierror != 0) {
      xr[j - 1] = xsave;
      return;
    }
    if (jac == 2) {
      xr[j - 1] = xsave - h;
      problem.residual(xr, fxm, ierror);
      iw(kIwFxCalls) += 1;
      hback = -h;
      if (ierror != 0) {
        xr[j - 1] = xsave;
        return;
      }
    }
    xr[j - 1] = xsave;
    // The divisor is h for forward differences, where hback is 0, and 2h for central ones. Row
    // nvar is left out because it belongs to the continuation condition, not to the residual.
    for (int i = 1; i <= nvar - 1; ++i) fp(i, j) += (fxp[i - 1] - fxm[i - 1]) / (h - hback);
  }
  fp(nvar, ipc) += 1;
}

// Job 1 solves with the stored factors, job 2 stops after the factorisation and the determinant
// sign, job 3 compares the user Jacobian with central differences, and other values factorise and
// solve. The solution overwrites y. ierror becomes 1 for short work arrays, 3 for a zero pivot and
// 4 for a missing user Jacobian; a failing user routine passes its own code through.
void denslv(const PitconProblem& problem, const PitconWork& work, double& detsn, int& ierror, int ipc, int job,
            double* xr, double* y) {
  ierror = 0;
  const int nvar = problem.nvar, liw = work.liw, lrw = work.lrw;
  double* const rwork = work.rwork;
  Array1<int> iw(work.iwork, liw);
  const int lpiv = iw(kIwSolverIw), ldf = iw(kIwSolverRw), jac = iw(kIwJacobian), lounit = iw(kIwUnit);
  if (jac != 0 && job == 3) {
    ierror = 4;
    fortio::write(lounit, "*", {"DENSLV - Error!  Jacobian check requested"});
    fortio::write(lounit, "*", {"         but no user Jacobian routine."});
    return;
  }
  const int needi = lpiv + nvar - 1;
  // Differences need two residual vectors behind the matrix: with nvar = 3 and ldf = 1 that makes
  // 15 words instead of 9.
  const int needr = (jac == 0 && job != 3) ? ldf - 1 + nvar * nvar : ldf - 1 + (nvar + 2) * nvar;
  if (liw < needi || lrw < needr) {
    ierror = 1;
    fortio::write(lounit, "(' DENSLV - Need LIW=',I6,', have LIW=',I6)", {needi, liw});
    fortio::write(lounit, "(' DENSLV - Need LRW=',I6,', have LRW=',I6)", {needr, lrw});
    return;
  }
  double* m = rwork + (ldf - 1);
  int* ipvt = work.iwork + (lpiv - 1);
  Array2<double> mm(m, nvar, nvar);
  if (job != 1) {
    // denjac adds to what is stored, so leftovers of an earlier factorisation would corrupt the
    // new matrix.
    std::fill(m, m + nvar * nvar, 0.0);
    if (jac == 0 || job == 3) {
      if (problem.df == nullptr) {
        // No user routine to call (nor to check).
        ierror = 4;
        if (job == 3) {
          fortio::write(lounit, "*", {"DENSLV - Error!  Jacobian check requested"});
          fortio::write(lounit, "*", {"         but no user Jacobian routine."});
        } else {
          fortio::write(lounit, "*", {"DENSLV - Error!  No user Jacobian routine."});
        }
        return;
      }
      problem.jacobian(xr, m, ierror);
      iw(kIwDfCalls) += 1;
      if (ierror != 0) return;
      mm(nvar, ipc) = 1;
    }
    double* fxp = m + nvar * nvar;
    double* fxm = fxp + nvar;
    // The fourth root sets the relative difference step; a stored epsilon of 2^-52 gives 2^-13,
    // about 1.2e-4.
    const double eps = std::pow(Array1<double>(rwork, lrw)(kRwEpsilon), 0.25);
    if (job == 3) {
      // D = FP - DELF: subtract the central difference Jacobian.
      std::vector<double> delf(static_cast<std::size_t>(nvar) * nvar, 0.0);
      denjac(problem, work, eps, delf.data(), ierror, ipc, 2, xr, fxp, fxm);
      if (ierror != 0) return;
      // The unit row is present in both matrices and cancels. Afterwards the storage holds
      // differences, not factors, so a job 1 call needs a new factorisation first.
      for (int k = 0; k < nvar * nvar; ++k) m[k] -= delf[k];
      const int k = blas::idamax(nvar * nvar, m, 1);
      // idamax gives a 1-based position in column order: with nvar = 3, k = 8 decodes to column 3,
      // row 2.
      const int jcol = (k - 1) / nvar + 1, irow = k - (jcol - 1) * nvar;
      check_header(lounit, "D", m[k - 1], irow, jcol);
      if (iw(kIwMode) == -2) {
        fortio::write(lounit, "*", {" "});
        fortio::write(lounit, "*", {"DENSLV - Entire difference matrix:"});
        fortio::write(lounit, "*", {" "});
        for (int i = 1; i <= nvar; ++i) {
          for (int j = 1; j <= nvar; ++j)
            fortio::write(lounit, "(1X,G14.6,' =FP(I,J)-DELF(I,J), I, J=',2I6)", {mm(i, j), i, j});
          fortio::write(lounit, "*", {" "});
        }
      }
      return;
    }
    if (jac == 1 || jac == 2) {
      denjac(problem, work, eps, m, ierror, ipc, jac, xr, fxp, fxm);
      if (ierror != 0) return;
    }
    int info = 0;
    dgefa(m, nvar, nvar, ipvt, info);
    iw(kIwFactorisations) += 1;
    if (info != 0) {
      fortio::write(lounit, "(' DENSLV - Zero pivot, DGEFA returns INFO=',I6)", {info});
      ierror = 3;
      return;
    }
    double det[2] = {0, 0};
    // This vector hides the parameter work until the end of the block, so uses of the caller's
    // work arrays by that name must come before it.
    std::vector<double> work(nvar);
    // Job 10 asks dgedi for the determinant only, which leaves the factors intact for dgesl.
    // det[0] is the mantissa and carries the sign, so the power of ten in det[1] can be ignored.
    dgedi(m, nvar, nvar, ipvt, det, work.data(), 10);
    detsn = sign_of(det[0]);
    if (job == 2) return;
  }
  dgesl(m, nvar, nvar, ipvt, y, 0);
  iw(kIwSolves) += 1;
}

// Forms the band block and the last column by differences, perturbing several columns per residual
// call. Columns ml+mu+1 apart have no row in common, so each residual change belongs to one
// column. With ml = mu = 1 and neqn = 7, the first pass moves variables 1, 4 and 7. Results are
// added to the band storage, and xr itself is not changed because the perturbed point is built in
// dx.
void banjac(const PitconProblem& problem, const PitconWork& work, const PitconBand& band, double eps, int& ierror,
            int ipc, int jac, double* xr, double* dx, double* fxp, double* fxm) {
  Array1<int> iw(work.iwork, kIwFxCalls);  // the words up to the FX-call count
  const int nvar = problem.nvar, neqn = band.neqn;
  const int ml = problem.ipar[0], mu = problem.ipar[1];
  const int mband = ml + mu + 1;
  Array2<double> block(band.fprym, band.nband, std::max(neqn, 1));
  const double xjac = (jac == 2) ? 2.0 : 1.0;
  ierror = 0;
  // Forward differences share this one base residual; central ones overwrite fxm in every pass.
  if (jac != 2) {
    problem.residual(xr, fxm, ierror);
    iw(kIwFxCalls) += 1;
    if (ierror != 0) return;
  }
  for (int kcall = 1; kcall <= mband; ++kcall) {
    if (kcall > neqn) break;
    std::copy(xr, xr + nvar, dx);
    for (int j = kcall; j <= neqn; j += mband) dx[j - 1] = xr[j - 1] + (std::fabs(xr[j - 1]) + 1) * eps;
    problem.residual(dx, fxp, ierror);
    iw(kIwFxCalls) += 1;
    if (ierror != 0) return;
    if (jac == 2) {
      std::copy(xr, xr + nvar, dx);
      for (int j = kcall; j <= neqn; j += mband) dx[j - 1] = xr[j - 1] - (std::fabs(xr[j - 1]) + 1) * eps;
      problem.residual(dx, fxm, ierror);
      iw(kIwFxCalls) += 1;
      if (ierror != 0) return;
    }
    for (int j = kcall; j <= neqn; j += mband) {
      // Column j reaches only from row j-mu to row j+ml, clipped to the block. The diagonal lies
      // in storage row ml+mu+1, and the first ml rows are room for the fill-in of pivoting.
      const int ilo = std::max(j - mu, 1), ihi = std::min(j + ml, neqn);
      for (int i = ilo; i <= ihi; ++i)
        block(i - j + ml + mu + 1, j) += (fxp[i - 1] - fxm[i - 1]) / (eps * xjac * (std::fabs(xr[j - 1]) + 1));
    }
  }
  // The last variable may enter every equation, so its column lies outside the band and takes a
  // perturbation of its own.
  std::copy(xr, xr + nvar, dx);
  dx[nvar - 1] = xr[nvar - 1] + (std::fabs(xr[nvar - 1]) + 1) * eps;
  problem.residual(dx, fxp, ierror);
  iw(kIwFxCalls) += 1;
  if (ierror != 0) return;
  if (jac == 2) {
    dx[nvar - 1] = xr[nvar - 1] - (std::fabs(xr[nvar - 1]) + 1) * eps;
    problem.residual(dx, fxm, ierror);
    iw(kIwFxCalls) += 1;
    if (ierror != 0) return;
  }
  for (int i = 1; i <= neqn; ++i)
    band.dfl[i - 1] += (fxp[i - 1] - fxm[i - 1]) / (eps * xjac * (std::fabs(xr[nvar - 1]) + 1));
  band.rowip[ipc - 1] += 1;
}

// Follows the job values and error codes of denslv, but solves by block elimination: dgbfa factors
// only the band block, and the border column dfl and border row rowip are eliminated by hand. For
// ipc < nvar a factorising call exchanges rows and overwrites dfl, so a later job 1 call must use
// the same ipc.
void banslv(const PitconProblem& problem, const PitconWork& work, double& detsn, int& ierror, int ipc, int job,
            double* xr, double* y) {
  ierror = 0;
  const int nvar = problem.nvar, liw = work.liw, lrw = work.lrw;
  double* const rwork = work.rwork;
  Array1<int> iw(work.iwork, liw);
  const int lounit = iw(kIwUnit), jac = iw(kIwJacobian);
  const int ml = problem.ipar[0], mu = problem.ipar[1], neqn = nvar - 1;
  if (ml < 0 || ml > neqn) {
    ierror = 1;
    fortio::write(lounit, "(' BANSLV - Illegal ML=',I6)", {ml});
    return;
  }
  if (mu < 0 || mu > neqn) {
    ierror = 1;
    fortio::write(lounit, "(' BANSLV - Illegal MU=',I6)", {mu});
    return;
  }
  const int nband = 2 * ml + mu + 1;
  const int lpiv = iw(kIwSolverIw), ldfx = iw(kIwSolverRw);
  const int ldfl = ldfx + nband * neqn, lrowip = ldfl + nvar;
  const int needi = lpiv + nvar - 2;
  // Behind the band lie dfl and rowip, then fxp, fxm and dx when differences are needed. With nvar
  // = 5, ml = mu = 1 and ldfx = 1, rowip starts at 22, and the need is 26 or 41 words.
  const int needr = (jac == 0 && job != 3) ? lrowip + nvar - 1 : lrowip + 4 * nvar - 1;
  if (liw < needi || lrw < needr) {
    ierror = 1;
    fortio::write(lounit, "(' BANSLV - Need LIW=',I6,', have LIW=',I6)", {needi, liw});
    fortio::write(lounit, "(' BANSLV - Need LRW=',I6,', have LRW=',I6)", {needr, lrw});
    return;
  }
  double* bandp = rwork + (ldfx - 1);
  double* dfl = rwork + (ldfl - 1);
  double* rowip = rwork + (lrowip - 1);
  int* ipvt = work.iwork + (lpiv - 1);
  Array2<double> band(bandp, nband, std::max(neqn, 1));
  auto solve_band = [&](double* b) {
    dgbsl(bandp, nband, neqn, ml, mu, ipvt, b, 0);
    iw(kIwSolves) += 1;
  };
  if (job != 1) {
    std::fill(bandp, bandp + nband * neqn + 2 * nvar - 1, 0.0);
    if (jac == 0 || job == 3) {
      if (problem.df != nullptr) {
        problem.jacobian(xr, bandp, ierror);
        iw(kIwDfCalls) += 1;
        if (ierror != 0) return;
        rowip[ipc - 1] = 1;
      } else if (job != 3) {
        ierror = 4;
        fortio::write(lounit, "*", {"BANSLV - Error!  No user Jacobian routine."});
        return;
      }
    }
    const double eps = std::pow(Array1<double>(rwork, lrw)(kRwEpsilon), 0.25);
    double* fxp = rowip + nvar;
    double* fxm = fxp + nvar;
    double* dx = fxm + nvar;
    if (job == 3) {
      const int nstore = nband * neqn + 2 * nvar;
      std::vector<double> delf(static_cast<std::size_t>(nstore), 0.0);
      // delf copies the layout of the work storage, band then column then row, so one loop can
      // subtract everything.
      const PitconBand diff{.nband = nband,
                            .neqn = neqn,
                            .fprym = delf.data(),
                            .dfl = delf.data() + nband * neqn,
                            .rowip = delf.data() + nband * neqn + nvar};
      banjac(problem, work, diff, eps, ierror, ipc, 2, xr, dx, fxp, fxm);
      if (ierror != 0) return;
      for (int k = 0; k < nstore; ++k) bandp[k] -= delf[k];
      const int k = blas::idamax(nstore, bandp, 1);
      int irow = 0, icol = 0;
      if (k <= nband * neqn) {
        icol = (k - 1) / nband + 1;
        // Undoes the band storage: with ml = mu = 1 and nband = 4, k = 11 is the third word of
        // column 3, which is the diagonal entry (3, 3).
        irow = k - (icol - 1) * nband + icol - ml - mu - 1;
      } else if (k - nband * neqn <= nvar) {
        irow = k - nband * neqn;
        icol = nvar;
      } else {
        irow = nvar;
        icol = k - nband * neqn - nvar;
      }
      check_header(lounit, "B", bandp[k - 1], irow, icol);
      if (iw(kIwMode) == -2) {
        fortio::write(lounit, "*", {" "});
        fortio::write(lounit, "*", {"BANSLV - Entire difference matrix:"});
        fortio::write(lounit, "*", {" "});
        for (int i = 1; i <= nvar; ++i) {
          if (i < nvar) {
            for (int j = std::max(i - ml, 1); j <= std::min(i + mu, neqn); ++j)
              fortio::write(lounit, "(1X,G14.6,' =FP(I,J)-DELF(I,J), I, J=',2I6)",
                            {band(i - j + ml + mu + 1, j), i, j});
          }
          fortio::write(lounit, "(1X,G14.6,' =FP(I,J)-DELF(I,J), I, J=',2I6)", {dfl[i - 1], i, nvar});
          fortio::write(lounit, "*", {" "});
        }
      }
      return;
    }
    if (jac == 1 || jac == 2) {
      const PitconBand storage{.nband = nband, .neqn = neqn, .fprym = bandp, .dfl = dfl, .rowip = rowip};
      banjac(problem, work, storage, eps, ierror, ipc, jac, xr, dx, fxp, fxm);
      if (ierror != 0) return;
    }
    // The unit row has its 1 on the diagonal of the block, so the exchange keeps the band shape.
    // The old row ipc becomes the border row.
    if (ipc < nvar) {
      // Exchange row IPC of the band block with the fixing row.
      for (int j = std::max(ipc - ml, 1); j <= std::min(ipc + mu, neqn); ++j)
        std::swap(band(ipc - j + ml + mu + 1, j), rowip[j - 1]);
      const double t = dfl[ipc - 1];
      dfl[ipc - 1] = dfl[nvar - 1];
      // The corner is stored less 1, which lets the final update in the solve treat the last
      // component like the others; every use of the pivot adds the 1 back.
      dfl[nvar - 1] = t - 1;
    }
    int info = 0;
    dgbfa(bandp, nband, neqn, ml, mu, ipvt, info);
    if (info != 0) {
      fortio::write(lounit, "(' BANSLV - Zero pivot, DGBFA returns INFO=',I6,' IPC=',I6)", {info, ipc});
      ierror = 3;
      return;
    }
    iw(kIwFactorisations) += 1;
    double det[2] = {0, 0};
    dgbdi(bandp, nband, neqn, ml, mu, ipvt, det);
    if (ipc == nvar) {
      detsn = sign_of(det[0]);
    } else {
      // The row exchange flips the sign of the determinant, and the sign of the remaining pivot
      // denom is folded in below.
      detsn = -sign_of(det[0]);
      solve_band(dfl);
      // dfl now holds the block inverse times the border column, and its last word becomes the
      // Schur complement less 1. The solve phase relies on both.
      dfl[nvar - 1] -= blas::ddot(neqn, rowip, 1, dfl, 1);
      const double denom = dfl[nvar - 1] + 1;
      if (denom == 0) {
        ierror = 3;
        fortio::write(lounit, "*", {"BANSLV - Algorithm fails, DENOM=0.0"});
        return;
      }
      if (denom < 0) detsn = -detsn;
    }
    if (job == 2) return;
  }
  if (ipc == nvar) {
    // With the unit row last, y[nvar-1] is already the last unknown; its column moves to the
    // right-hand side before the band solve.
    for (int i = 0; i < neqn; ++i) y[i] -= y[nvar - 1] * dfl[i];
    solve_band(y);
  } else {
    // The right-hand side needs the same exchange as the matrix rows.
    std::swap(y[ipc - 1], y[nvar - 1]);
    solve_band(y);
    y[nvar - 1] -= blas::ddot(neqn, rowip, 1, y, 1);
    // c is minus the last unknown. For a reduced value of 6 and a pivot of 3, dfl stores 2 and c
    // is -2, so the loop leaves 6 - 4 = 2 = 6 / 3 in the last place.
    const double c = -y[nvar - 1] / (dfl[nvar - 1] + 1);
    for (int i = 0; i < nvar; ++i) y[i] += c * dfl[i];
  }
}

}  // namespace diviva
