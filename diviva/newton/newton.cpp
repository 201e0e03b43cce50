// Damped Newton method for structured algebraic systems f(t, y) = 0: the
// driver `newton` lays out the work arrays and fills its storage descriptor,
// `newit1` iterates with difference Jacobians in the chosen storage type,
// scaled corrections and a halving damping strategy with a natural
// monotonicity test on the simplified correction.

#include "diviva/newton/newton.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>
#include <string>

#include "diviva/fortio/fortio.h"
#include "diviva/linalg/linsol.h"
#include "diviva/linalg/vecops.h"
#include "diviva/newton/nleq1.h"

namespace diviva {

using namespace newsol;  // IOPT words

namespace {

// The driver's own copy of the structured-matrix descriptor.
int newton_imat[imat_words] = {};

void refuse(int luout, const std::string& why) {
  fortio::write(luout, "(1X,' +++++ ',A,' +++++')", {why});
}

// The iterating block solvers return minus their iteration count on success.
void gs_line(int luout, int ifail) {
  // Prints the count without its sign; a positive ifail is shown unchanged.
  fortio::write(luout, "(1H ,I4,' ITERATIONS NEEDED IN GS- METHOD')", {ifail <= 0 ? -ifail : ifail});
}

std::span<const double> vec(const double* p, int n) { return {p, static_cast<std::size_t>(n)}; }

}  // namespace

// Checks the sizes for the chosen storage type, fills the descriptor, cuts rw and iw into the
// arrays of newit1 and passes control on. Every refusal happens before the iteration starts, so y
// is untouched then.
void newton(int n, LimexRight right, double t, double* y, double rtol, double atol, int* iopt, int lrw, double* rw,
            int liw, int* iw, double* rpar, int* ipar, int luout) {
  // Word 1 carries the print level in and the result code out, so the level has to be read before
  // anything is stored there.
  const int iprint = iopt[kIoptResult];
  int* imat = newton_imat;
  // The descriptor outlives the call, so words left from a previous storage type are cleared
  // first.
  for (int& word : newton_imat) word = 0;

  // Descriptor and array lengths of the storage type.
  long long ndj = 0;
  // The lengths are kept in 64 bits because products such as n * n can exceed int long before n
  // does.
  long long ndi = 0;
  std::string refused;
  const int type = iopt[kIoptStorage];
  if (n < 1) {
    refused = "NUMBER OF UNKNOWNS " + std::to_string(n) + " IS NOT POSITIVE";
  } else if (type == kStorageBand) {
    const int ml = iopt[kIoptNd0];
    const int mu = iopt[kIoptNd1];
    // With n = 5 the widths may run from 0 to 4; a width of n would describe diagonals outside the
    // matrix.
    if (ml < 0 || mu < 0 || ml >= n || mu >= n) {
      refused = "BAND WIDTHS ML=" + std::to_string(ml) + ", MU=" + std::to_string(mu) + " DO NOT FIT N=" +
                std::to_string(n);
    } else {
      // The iteration matrix gets ml more rows than the Jacobian, the usual room for fill-in from
      // row exchanges in a band factorisation. For n = 5 and ml = mu = 1 this gives mbj = 3 and
      // mbh = 4, so ndj = 15 and ndi = 20.
      const int mbh = 2 * ml + mu + 1;
      const int mbj = ml + mu + 1;
      imat[imat_type - 1] = kStorageBand;
      imat[imat_order - 1] = n;
      imat[imat_size1 - 1] = ml;
      imat[imat_size2 - 1] = mu;
      imat[imat_size3 - 1] = mbh;
      imat[imat_mbj - 1] = mbj;
      ndj = static_cast<long long>(mbj) * n;
      ndi = static_cast<long long>(mbh) * n;
    }
  } else if (type == kStorageBlockTridiagonal) {
    const int nd0 = iopt[kIoptNd0];
    const int nd1 = iopt[kIoptNd1];
    // The product is formed in 64 bits, so large block sizes cannot wrap around and match n by
    // accident.
    if (nd0 < 1 || nd1 < 2 || static_cast<long long>(nd0) * nd1 != n) {
      refused = "BLOCK SIZES ND0=" + std::to_string(nd0) + ", ND1=" + std::to_string(nd1) + " DO NOT GIVE N=" +
                std::to_string(n) + " WITH ND1>1";
    } else {
      imat[imat_type - 1] = kStorageBlockTridiagonal;
      imat[imat_order - 1] = n;
      imat[imat_size1 - 1] = nd0;
      imat[imat_size2 - 1] = nd1;
      imat[imat_size3 - 1] = n;
      // Three blocks of nd0 * nd0 words for each of the nd1 block rows: nd0 = 2 and nd1 = 3 need
      // 36 words.
      ndj = 3LL * nd0 * nd0 * nd1;
      ndi = ndj;
    }
  } else if (type == kStorageFivePoint || type == kStorageNinePoint) {
    // Two-dimensional grid of ND1 points per line and ND2 lines; the
    // nine-point iteration matrix needs at least two lines.
    const int nd0 = iopt[kIoptNd0];
    const int nd1 = iopt[kIoptNd1];
    const int nd2 = iopt[kIoptNd2];
    const int min_nd2 = type == kStorageNinePoint ? 2 : 1;
    if (nd0 < 1 || nd1 < 2 || nd2 < min_nd2 || static_cast<long long>(nd0) * nd1 * nd2 != n) {
      refused = "GRID SIZES ND0=" + std::to_string(nd0) + ", ND1=" + std::to_string(nd1) + ", ND2=" +
                std::to_string(nd2) + " DO NOT GIVE N=" + std::to_string(n) + " WITH ND1>1, ND2>" +
                std::to_string(min_nd2 - 1);
    } else {
      imat[imat_type - 1] = type;
      imat[imat_order - 1] = n;
      imat[imat_size1 - 1] = nd0;
      imat[imat_size2 - 1] = nd1;
      imat[imat_size3 - 1] = nd2;
      // Counts the gaps between neighbouring lines, but at least one, so a single-line five-point
      // grid still gets a nonzero length for this part.
      const long long nd2m = nd2 == 1 ? 1 : nd2 - 1;
      const long long q = static_cast<long long>(nd0) * nd0;
      // For nd0 = 1 and nd1 = nd2 = 3 there are two gaps: the five-point type needs 2*3*2 + 3*3*3
      // = 39 words, the nine-point type 6*3*2 + 27 = 63.
      ndj = q * ((type == kStorageNinePoint ? 6 : 2) * nd1 * nd2m + 3LL * nd1 * nd2);
      ndi = ndj;
    }
  } else {
    // Any type value not handled above ends up here as dense storage, so an unknown type is not
    // refused.
    imat[imat_type - 1] = kStorageDense;
    imat[imat_order - 1] = n;
    imat[imat_size1 - 1] = n;
    imat[imat_size2 - 1] = n;
    imat[imat_size3 - 1] = n;
    ndj = static_cast<long long>(n) * n;
    ndi = ndj;
  }
  if (refused.empty() && iopt[kIoptAnalyticJac] == 1)
    refused = "NO ANALYTIC JACOBIAN AVAILABLE: SELECT DIFFERENCE QUOTIENTS";
  // Written as a negated comparison so that a NaN tolerance is refused as well. A positive atol
  // also keeps the scaling vector, by which the correction is divided, away from zero.
  if (refused.empty() && !(atol > 0.0)) refused = "ABSOLUTE TOLERANCE MUST BE POSITIVE";
  if (!refused.empty()) {
    refuse(luout, refused);
    iopt[kIoptResult] = newton_input_refused;
    if (iprint > 0) fortio::write(luout, "(/1X,' ### ERROR CODE FROM NEWSOL :',I3,' ###',/)", {iopt[kIoptResult]});
    return;
  }
  // Jacobian, iteration matrix and ten vectors of length n in rw; pivots and perturbation flags in
  // iw. The band example with n = 5 needs 15 + 20 + 50 = 85 real and 10 integer words.
  const long long minrw = ndj + ndi + 10LL * n;
  const long long miniw = 2LL * n;
  constexpr long long int_max = std::numeric_limits<int>::max();
  // Capped so that the descriptor word stays a valid int. A capped length never reaches the
  // solver, because minrw is then larger than any lrw and the call ends in the work-space branch.
  imat[imat_jac_length - 1] = static_cast<int>(std::min(ndj, int_max));
  imat[imat_itmat_length - 1] = static_cast<int>(std::min(ndi, int_max));
  if (iprint > 0)
    fortio::write(luout,
                  "(/1X,' **********************************',/,1X,' *  MINIMAL REQUIRED WORK-SPACE:  *',/,1X,"
                  "' *    REAL ARRAY     RW(',I6,')   *',/,1X,' *    INTEGER ARRAY  IW(',I6,')   *',/,1X,"
                  "' **********************************',/)",
                  {minrw, miniw});

  // The minimal space printed above is enough: the solvers of the storage
  // types offered here need no free space beyond the layout.
  if (lrw >= minrw && liw >= miniw) {
    // lrw is an int and at least minrw here, so neither length can lose digits in the cast.
    const int nj = static_cast<int>(ndj);
    const int ni = static_cast<int>(ndi);
    double* v = rw + nj + ni;
    const auto vector = [&](int k) { return v + static_cast<std::ptrdiff_t>(k) * n; };
    // The layout of rw is Jacobian, iteration matrix, the ten vectors in the order of the
    // parameters yk to yp, then the free rest. iw starts with the n pivots, followed by the n
    // flags and its own free rest. The null pointer is the analytic Jacobian, which was refused
    // above.
    newit1(n, right, nullptr, t, y, rtol, atol, iopt, imat, nj, rw, ni, rw + nj, vector(0), vector(1), vector(2),
           vector(3), vector(4), vector(5), vector(6), vector(7), vector(8), vector(9),
           static_cast<int>(lrw - minrw), rw + minrw, static_cast<int>(liw - miniw), iw + miniw, iw, iw + n, rpar,
           ipar, luout);
  } else {
    iopt[kIoptResult] = newton_work_space;
    // Both shortages are tested separately, so a caller who is short of both sees the two needed
    // sizes in one run.
    if (liw < miniw)
      fortio::write(luout,
                    "(1X,' +++++ INTEGER WORK-SPACE EXHAUSTED +++++',/,1X,' GIVEN SPACE:',I6,'     NEEDED SPACE:',I6)",
                    {liw, miniw});
    if (lrw < minrw)
      fortio::write(luout,
                    "(1X,' +++++ REAL WORK-SPACE EXHAUSTED +++++',/,1X,' GIVEN SPACE:',I6,'     NEEDED SPACE:',I6)",
                    {lrw, minrw});
  }
  if (iopt[kIoptResult] < 0 && iprint > 0)
    fortio::write(luout, "(/1X,' ### ERROR CODE FROM NEWSOL :',I3,' ###',/)", {iopt[kIoptResult]});
}

// Each pass scales the current iterate, evaluates residual and Jacobian there, solves for the
// Newton correction and then searches for an acceptable step length along it. The work goes on in
// yk; y is written only on convergence, so a failure leaves the caller's start values in place.
void newit1(int n, LimexRight right, LimexJac jac, double t, double* y, double rtol, double atol, int* iopt,
            int* imat, int ndj, double* ajac, int ndi, double* e, double* yk, double* ft, double* spare, double* dy,
            double* scal, double* eta, double* fraw, double* w, double* yt, double* yp, int lrw, double* rw, int liw,
            int* iw, int* ipvt, int* iwu, double* rpar, int* ipar, int luout) {
  constexpr double epmach = 1e-10;
  const double epdiff = std::sqrt(epmach);
  constexpr double etadif = 1e-6;
  constexpr double fmin = 0.01;
  constexpr double epmin = 1e-10;
  constexpr int max_iterations = 150;
  constexpr int max_reductions = 30;
  constexpr int max_linear_iterations = 20;
  constexpr double alpha_min = 0.001;
  constexpr double lin_atol = 1e-10;
  constexpr double lin_rtol = 1e-8;

  const int iprint = iopt[kIoptResult];
  const int iana = iopt[kIoptAnalyticJac];
  imat[imat_ijpre - 1] = 0;
  // Storage types above band have no analytic form here. newton has already refused this option,
  // so the test matters for a caller that enters newit1 directly.
  if (iana == 1 && (jac == nullptr || imat[imat_type - 1] > kStorageBand)) {
    refuse(luout, "NO ANALYTIC JACOBIAN AVAILABLE: SELECT DIFFERENCE QUOTIENTS");
    iopt[kIoptResult] = newton_input_refused;
    return;
  }

  // Without a left-hand matrix the residual is f itself.
  constexpr int nzv = 0;
  constexpr int nzvd = 1;
  double bv[1] = {0.0};
  int irv[1] = {0};
  int icv[1] = {0};
  double bc[1] = {0.0};
  int irc[1] = {0};
  int icc[1] = {0};

  for (int i = 0; i < n; ++i) iwu[i] = 0;
  int niter = 0, nfcn = 0, njac = 0, nfcnj = 0, ndec = 0;
  const int nsub = 0;
  for (int i = 0; i < n; ++i) {
    // The increments are set once, before the loop, and the same array is handed to jacob in each
    // pass.
    eta[i] = 1e-6;
    yk[i] = y[i];
    yp[i] = 0.0;
    spare[i] = 0.0;
  }
  if (iprint > 0) {
    fortio::write(luout, "(2X,70('-'),/,3X,'RELATIVE TOLERANCE ',1PE10.3,3X,'ABSOLUTE TOLERANCE',1PE10.3)",
                  {rtol, atol});
    fortio::write(luout, "(/,1X,22X,' ****** VALUES BEFORE ITERATION ****** ',/,1(6(1X,1PE10.3)))", {vec(y, n)});
  }

  int la = ndi;
  for (;;) {
    // Printed at the top of the loop, so the counts cover the passes finished so far; the first
    // block shows zeros.
    if (iprint > 0)
      fortio::write(luout,
                    "(/1X,' ****************  STATISTICS  ****************',/,"
                    "1X,' ****  NUMBER OF ITERATIONS        :',I6,' ****',/,"
                    "1X,' ****  FUNCTION EVALUATIONS        :',I6,' ****',/,"
                    "1X,' ****  JACOBIAN EVALUATIONS        :',I6,' ****',/,"
                    "1X,' ****  FUNCTION EVAL. FOR JACOBIAN :',I6,' ****',/,"
                    "1X,' ****  DECOMPOSITIONS              :',I6,' ****',/,"
                    "1X,' ****  SUBSTITUTIONS               :',I6,' ****',/,"
                    "1X,' **********************************************',/)",
                    {niter, nfcn, njac, nfcnj, ndec, nsub});
    ++niter;
    // The counter is raised before the test, so 150 full passes are allowed and the 151st ends
    // here.
    if (niter > max_iterations) {
      iopt[kIoptResult] = newton_iteration_limit;
      if (iprint > 0) fortio::write(luout, "(1H ,' SOLUTION NOT OBTAINED AFTER ',I4,' ITERATIONS')", {max_iterations});
      return;
    }

    // Scaling and residual of the iterate.
    smset(n, 0.0, atol, yk, scal);
    for (int i = 0; i < n; ++i) iwu[i] = 0;
    int ifcn = (niter == 1) ? -1 : -6;
    const limex::System sys{.n = n, .nzv = nzv, .nzvd = nzvd, .right = right, .jac = jac, .yp = yp, .irv = irv,
                            .icv = icv, .rpar = rpar, .ipar = ipar, .ifcn = ifcn, .iwu = iwu};
    reslim(sys, t, yk, fraw, dy, bv);
    // At the iterate itself there is no step left to shorten, so a failed evaluation ends the run.
    // The same failure at a trial point further down only halves the step.
    if (ifcn > 8) {
      iopt[kIoptResult] = newton_right_failed;
      fortio::write(luout, "(1H ,' TERMINATION DUE TO ERRORS IN USER SUPPLIED ROUTINE ')");
      return;
    }
    // The norm has to be taken now: dy holds the residual only until correction overwrites it with
    // the Newton step.
    const double hk0 = ovnorm(n, dy);
    if (iprint > 0) fortio::write(luout, "(/,1X,'   NORM OF RESIDUAL            (HK0)  :',1PE10.3)", {hk0});
    ++nfcn;
    ++njac;

    // Scaled Jacobian -D^-1 J D and the iteration matrix built from it.
    ifcn = 0;
    // Uses the residual in dy as the base value for the difference quotients, so this must run
    // before dy is turned into the correction.
    jacob(iana, imat, sys, {.t = t, .y = yk, .fzero = dy, .scal = scal},
          {.etadif = etadif, .eta = eta, .epdiff = epdiff, .epmin = epmin, .fmin = fmin}, ft, spare, w, yt, bv, nfcnj,
          ndj, ajac);
    if (ifcn > 8) {
      // A Jacobian from failed evaluations would steer the iteration anywhere.
      iopt[kIoptResult] = newton_right_failed;
      fortio::write(luout, "(1H ,' TERMINATION DUE TO ERRORS IN USER SUPPLIED ROUTINE ')");
      return;
    }
    itmat(imat, n, 1.0, ndj, ajac, scal,
          {.nzv = nzv, .nzvd = nzvd, .bv = bv, .irv = irv, .icv = icv, .nzc = 0, .nzcd = 1, .bc = bc, .irc = irc,
           .icc = icc},
          ndi, e);

    // Correction from the residual v (overwritten) with the iteration matrix,
    // factored by the first (JOB 0) and reused by the later solves (JOB 1):
    // its weighted norm, or a negative value for a singular matrix.
    auto correction = [&](int job, double* v) {
      // Solves in scaled variables: dividing by scal matches the D^-1 in the matrix, and
      // multiplying by it afterwards returns to the units of y. The minus sign in the matrix makes
      // the result the step to add. For f = y - 3 at y = 5 with scal = 5, the residual 2 becomes
      // 0.4, the solve gives -0.4, and the step is -2, which leads to 3.
      for (int i = 0; i < n; ++i) v[i] /= scal[i];
      // Reset for each solve, since the variable is handed to linsol and not the constant.
      int maxit = max_linear_iterations;
      int ifail = 0;
      linsol(job, imat, n, lin_atol, lin_rtol, maxit, spare, w, lrw, rw, liw, iw, ipvt, la, e, v, ifail);
      if (imat[imat_type - 1] > kStorageBlockTridiagonal && iprint > 1) gs_line(luout, ifail);
      if (job == 0) ++ndec;
      // Only a positive ifail is a failure; zero and negative values count as success. The result
      // code is stored here, so the callers just return when they see the negative norm.
      if (ifail > 0) {
        iopt[kIoptResult] = newton_singular;
        fortio::write(luout, "(1H ,' JACOBIAN MATRIX IS SINGULAR ')");
        return -1.0;
      }
      for (int i = 0; i < n; ++i) v[i] *= scal[i];
      return wvnorm(n, v, scal);
    };

    // Ordinary Newton correction.
    const double cor0 = correction(0, dy);
    if (cor0 < 0.0) return;
    if (iprint > 0) fortio::write(luout, "(1X,'   NORM OF ORDINARY CORRECTION (COR0) :',1PE10.3)", {cor0});

    // Damping: halve the step until the simplified correction decreases.
    double alpha = 1.0;
    for (int j = 1;; ++j) {
      // Trial 1 is the full step, trial 2 uses 0.5, trial 3 uses 0.25, always measured from yk and
      // not from the last trial.
      alpha = 1.0 / std::pow(2.0, j - 1);
      // This limit is reached through failed evaluations at the trial points. When they succeed,
      // trial 11 has alpha = 2^-10, about 0.00098, which is below alpha_min, and is accepted
      // whatever its ratio.
      if (j > max_reductions) {
        iopt[kIoptResult] = newton_damping_limit;
        fortio::write(luout, "(1H ,' NUMBER OF REDUCTIONS OF DAMPING FACTOR (',I2,') EXCEEDS MAXIMUM (',I2,')')",
                      {j, max_reductions});
        return;
      }
      // Built in yt so that yk stays the base point for further halving until a trial is accepted.
      for (int i = 0; i < n; ++i) yt[i] = yk[i] + alpha * dy[i];
      ifcn = -7;
      reslim(sys, t, yt, fraw, ft, bv);
      if (ifcn > 8) {
        fortio::write(6, "*", {"ggggggg"});
        continue;
      }
      const double hkj = ovnorm(n, ft);
      if (iprint > 0) fortio::write(luout, "(1X,'   NORM OF RESIDUAL            (HKJ)  :',1PE10.3)", {hkj});
      // Job 1 reuses the factors computed for dy, so each trial costs one evaluation and one solve
      // but no new Jacobian. ft is overwritten, which is why hkj is taken first.
      const double corj = correction(1, ft);
      if (corj < 0.0) return;
      if (iprint > 0) fortio::write(luout, "(1X,'   NORM OF J-TH CORRECTION     (CORJ) :',1PE10.3)", {corj});
      // A zero correction means the iterate no longer moves; the ratio is then set to 0 to avoid
      // the division, and the trial is accepted.
      const double theta = (cor0 > 0.0) ? corj / cor0 : 0.0;
      if (iprint > 0) fortio::write(luout, "(1X,'   RATIO OF CORRECTIONS        (THETA):',1PE10.3)", {theta});
      // A correction already below the tolerance is round-off: its ratio
      // says nothing, and damping it would keep the iteration from ever
      // meeting the full-step convergence test.
      if (theta > 1.0 && alpha > alpha_min && cor0 > rtol) continue;
      for (int i = 0; i < n; ++i) yk[i] = yt[i];
      if (iprint > 0) fortio::write(luout, "(/,1X,'  SOLUTION ACCEPTED IN LOOP NO.:',I3)", {j});
      if (iprint > 1)
        fortio::write(luout, "(/,/,1X,19X,' ****** CURRENT VALUES OF SOLUTION ****** ',/,1(6(1X,1PE10.3)))",
                      {vec(yk, n)});
      break;
    }

    // All three conditions are needed: a small correction, a full step, since a damped one may be
    // short only because of alpha, and a small residual. cor0 and hk0 belong to the point before
    // the step, while y receives the point after it. If the test fails, the next pass starts from
    // the accepted yk with a new Jacobian.
    if (rtol >= cor0 && std::abs(alpha - 1.0) <= 1e-10 && rtol >= hk0) {
      for (int i = 0; i < n; ++i) y[i] = yk[i];
      iopt[kIoptResult] = newton_success;
      return;
    }
  }
}

}  // namespace diviva
