// LIMEX: extrapolated linearly implicit Euler method for B(t,y)·y' = f(t,y)
// with order and step-size control, a stage iteration for a state-dependent
// B, sensitivities, and structured storage of the Jacobian.  One accepted
// step per call.

#include <immintrin.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <vector>

#include "diviva/fortio/fortio.h"
#include "diviva/limex/limex.h"
#include "diviva/limex/limstruct.h"
#include "diviva/linalg/linsol.h"
#include "diviva/util/array.h"
#include "diviva/util/cpu.h"
#include "diviva/util/util.h"

namespace diviva {

namespace {

namespace fio = fortio;
using namespace limex;  // IOPT words and storage types

// ---- Messages -----------------------------------------------------------------

constexpr const char* kFmtMinSpace =
    "(/1X,' **********************************',/,1X,' *  MINIMAL REQUIRED WORK-SPACE:  *',/,1X,"
    "' *    REAL ARRAY    RW(',I8,')  *',/,1X,' *    INTEGER ARRAY IW(',I8,')  *',/,1X,"
    "' **********************************',/)";
constexpr const char* kFmtIntSpace =
    "(1X,' +++++ INTEGER WORK-SPACE EXHAUSTED +++++',/,1X,' GIVEN SPACE:',I8,'     NEEDED SPACE:',I8)";
constexpr const char* kFmtRealSpace =
    "(1X,' +++++ REAL WORK-SPACE EXHAUSTED +++++',/,1X,' GIVEN SPACE:',I8,'     NEEDED SPACE:',I8)";
constexpr const char* kFmtStatistics =
    "(/1X,' **********  STATISTICS  **********',/,1X,' ****    TIME      :',F6.2,5X,'****',/,1X,"
    "' ****    STEPS     :',I6,'     ****',/,1X,' ****    F.-EV     :',I6,'     ****',/,1X,"
    "' ****    F.-EV(J)  :',I6,'     ****',/,1X,' ****    DECOMP.   :',I6,'     ****',/,1X,"
    "' ****    SUBST.    :',I6,'     ****',/,1X,' **********************************',/)";
constexpr const char* kFmtErrorLine = "(/1X,' ### ERROR CODE FROM LIMEX :',I3,' ###',/)";
constexpr const char* kFmtAlgebraic = "('  PROBLEM IS AN ALGEBRAIC EQUATION, LIMEX NOT SUITABLE',/)";
constexpr const char* kFmtRhsvg =
    "('  SUBROUTINE RHSVG NOT YET DESIGNED TO HANDEL OTHER ',/,'  THAN DENSE MATRIX                                 ',/)";

// Input refused at entry (code -10).
constexpr const char* kFmtBadCounts =
    "('  INVALID PROBLEM SIZE: N =',I8,'  NZC =',I8,'  NZV =',I8,'  NSENS =',I8,/)";
constexpr const char* kFmtBadType = "('  INVALID STORAGE TYPE IOPT(3) =',I8,/)";
constexpr const char* kFmtAnalytic = "('  ANALYTIC JACOBIAN (IOPT(2)=1) ONLY FOR DENSE OR BAND STORAGE',/)";
constexpr const char* kFmtBadBand = "('  INVALID BANDWIDTHS: ML =',I8,'  MU =',I8,/)";
constexpr const char* kFmtBadBlocks =
    "('  INVALID BLOCK STRUCTURE: N =',I8,'  ND0 =',I8,'  ND1 =',I8,' (NEED ND0*ND1 = N, ND1 > 1)',/)";
constexpr const char* kFmtBadCyclic =
    "('  INVALID CYCLIC BLOCK STRUCTURE: N =',I8,'  ND0 =',I8,'  ND1 =',I8,' (NEED ND0*ND1 = N, ND1 > 3)',/)";
// The last item is the required minimum of ND2 less one, so the nine-point type prints ND2 > 1 and
// the five-point type ND2 > 0.
constexpr const char* kFmtBadGrid =
    "('  INVALID GRID STRUCTURE: N =',I8,'  ND0 =',I8,'  ND1 =',I8,'  ND2 =',I8,/,"
    "'  (NEED ND0*ND1*ND2 = N, ND1 > 1, ND2 >',I2,')',/)";
// The index tells which ATOL entry was refused. A bad RTOL is reported together with the first
// entry.
constexpr const char* kFmtBadTol = "('  TOLERANCES MUST BE POSITIVE: RTOL =',1PE10.3,'  ATOL(',I8,') =',1PE10.3,/)";
constexpr const char* kFmtBadTolS = "('  SENSITIVITY TOLERANCE MUST BE POSITIVE: ATOLS =',1PE10.3,/)";
constexpr const char* kFmtSensStateB =
    "('  SENSITIVITIES NOT AVAILABLE FOR A STATE-DEPENDENT LEFT-HAND MATRIX (NZV > 0)',/)";
constexpr const char* kFmtNoStart = "('  NO INTEGRATION IN PROGRESS: START WITH ICALL = 0 OR 1',/)";
constexpr const char* kFmtBadEntry =
    "('  ENTRY OF THE LEFT-HAND MATRIX OUTSIDE THE STORAGE STRUCTURE: ROW',I8,'  COLUMN',I8,/)";

// Step routine.
constexpr const char* kFmtHeader =
    "(2X,70('-'),/,3X,'REL.PREC. ',1PE10.3,3X,'ABS.PREC.',1PE10.3,3X,'MAX. COL. ',I3,/,2X,70('-'),/)";
constexpr const char* kFmtInitial = "(1X,' *** INITIAL VALUES *** ',/(1X,4D18.9))";
constexpr const char* kFmtColumnHeader =
    "(/,3X,'STEP',5X,'F-CALLS',10X,'T',14X,'H',10X,'USED/AIMED COLUMN',/)";
constexpr const char* kFmtStepHeader = "(/,5X,'STEP',8X,'T')";
constexpr const char* kFmtStepLine = "(/1X,I7,2X,D15.5)";
constexpr const char* kFmtColumnLine = "(/1X,I5,2X,I9,3X,D15.5,2X,D15.5,I9,I9)";
constexpr const char* kFmtSolution = "(/1X,' *** SOLUTION AT T =',D18.9,' ***',/(1X,4D18.9))";
constexpr const char* kFmtCurrent = "(/,1X,' --- CURRENT VALUES --- ',/(1X,4D18.9),/)";
constexpr const char* kFmtJStarts = "(/,' J =',I2,' STARTS:')";
constexpr const char* kFmtMaxError =
    "('  MAXIMUM ERROR DETECTED FOR COMPONENT NO.',I4,' (',1PE9.2,')',/,'  OLD VALUE WAS ',1PE9.2,"
    "'  CURRENT VALUE IS ',1PE9.2)";
constexpr const char* kFmtReduction = "(/1X,I3,'.REDUCTION, STEPSIZE REDUCTION FACTOR ',D10.3)";
constexpr const char* kFmtJrmax =
    "(1X,' MORE THAN JRMAX=',I3,' STEPSIZE REDUCTIONS DUE TO EXTRAPOLATION TABLEAU')";
constexpr const char* kFmtNstmax = "(1X,' MORE THAN NSTMAX=',I4,' INTEGRATION STEPS'//)";
constexpr const char* kFmtTooSmall = "(/1X,' STEPSIZE REDUCTION FAILED TO SUCCEED '//)";
constexpr const char* kFmtSingular = "(/1X,' THE MATRIX-PENCIL B-H*A IS SINGULAR ',/)";
constexpr const char* kFmtNilpotency =
    "(1X,' PROBLEM NOT SOLVABLE WITH LIMEX, PROBABLE REASON:',/1X,' NILPOTENCY OF THE SYSTEM GREATER THAN ONE',/)";
constexpr const char* kFmtInconsistent =
    "(1X,' PROBLEM NOT SOLVABLE WITH LIMEX, PROBABLE REASON:',/1X,"
    "' INITIAL DATA INCONSISTENT OR NILPOTENCY OF THE SYSTEM GREATER THAN ONE',/)";
// Stages.
constexpr const char* kFmtGs = "(1H ,I4,' ITERATIONS NEEDED IN GS- METHOD')";
constexpr const char* kFmtDirect = "(5X,'FOR K=',I1,': DIRECT SOLUTION; IFAIL =',I2)";
constexpr const char* kFmtStartIter = "(5X,'  ERROR IN STARTING STEP OF ITERATION')";
constexpr const char* kFmtIterResult =
    "(5X,'FOR K=',I1,': ITER=',I2,' ITFAIL=',I1,/,20X,'THETA=',D13.3,'  DELTA0=',D13.3)";
constexpr const char* kFmtIterHeader = "(10X,' ####       ITER           ERROR      ####')";
constexpr const char* kFmtIterLine = "(10X,' ####      ',I4,7X,D12.4,'    ####')";

// ---- Constants of the step routine ---------------------------------------------

constexpr double kRo = 0.25;
// The stiffness monitor divides by one minus the ratio of two correction norms. Below this value
// the quotient would say nothing, so no estimate is made.
constexpr double kEpkap = 0.03;
// One per cent margin: another order must be cheaper by this much to be chosen, and a step that
// ends this close to TEND is fitted to it.
constexpr double kOne1 = 1.01;
// Floor of the step factor. The new step is H divided by that factor, so one step can grow at most
// a hundredfold.
constexpr double kFmin = 0.01;
constexpr double kEpmin = 1e-10;
constexpr double kEtadif = 1e-6;
// Extra halving after a failed error test, and after a failed linear solve with dense, band or
// block tridiagonal storage.
constexpr double kSafe = 0.5;
constexpr double kSafein = 0.02;
// A rejected step shrinks by at least ten per cent, even if the error estimate asks for less.
constexpr double kRmin = 0.9;
constexpr double kQuart = 0.25;
// Bounds for the ratio of the first corrections of columns 1 and 2 in the consistency check;
// kThresh leaves out components that are small beside the largest one.
constexpr double kEx1 = 0.6;
constexpr double kEx2 = 1.5;
constexpr double kThresh = 0.1;
constexpr double kTen = 10.0;
// Largest contraction rate of the simplified Newton iteration at which the Jacobian is carried
// over to the next step.
constexpr double kKeepJacobian = 0.005;
constexpr double kSrtol = 1e-8;
constexpr double kSatol = 1e-10;
constexpr int kMaxit = 100;
constexpr int kItopt = 4;

// iter2 receives its limit from StepState and not from this constant, so the two are tied together
// at compile time.
static_assert(StepState{}.itopt == kItopt);

// ---- Arguments of one step call --------------------------------------------------

// Built by name in xlimex from the caller's arguments and the partition of
// the integration.
struct StepArgs {
  // T, H and HMAX below are references as well: what the step routine assigns to them reaches the
  // caller's variables directly.
  LimexIntegration& run;  // partition, step state and counters of this integration
  int n, lj, le, nzc, nzcd, nzv, nzvd, km, km1;
  LimexLeft left;
  LimexRight right;
  LimexJac jac;
  double& t;
  double* y;
  double* yp;
  double tend;
  int nsens, nsensd, ny;
  double rtol;
  const double* atol;
  double rtols, atols;
  double& hmax;
  double& h;
  int* iopt;
  int icall;
  int* imat;
  // Integer work.
  int *ipivot, *nj, *incr, *nred, *irc, *icc, *irv, *icv, *konvs, *iwu;
  // Real work.
  double *e, *ajac, *bc, *bv, *bv1, *ytab, *yptab, *coef, *alpha, *aj, *yy, *ypx, *dy, *fy, *scal, *eta, *w1, *w2,
      *w3, *w4;
  double* ftd;  // time derivative of the residual at the step start (IOPT(18) = 1), else null
  double* rpar;
  int* ipar;
  int leftiw;
  int* iwrest;
  int leftrw;
  double* rwrest;
};


inline double sq(double x) { return x * x; }

// Aitken-Neville extrapolation in difference form for one component: c is
// the new value of column j, tab(·,1..j) the stored differences of the row.
// Returns the extrapolated value; u receives the last correction.
inline double extrapolate(Array2<double>& tab, int row, int j, double c, const Array2<double>& coef, double& u) {
  double d = tab(row, 1);
  tab(row, 1) = c;
  double s = c;
  u = 0.0;
  for (int k = 2; k <= j; ++k) {
    const double b = coef(j, j + 1 - k);
    u = (c - d) / (b - 1.0);
    d = tab(row, k);
    tab(row, k) = u;
    c = b * u;
    s += u;
  }
  return s;
}

// extrapolate for the rows row0+1..row0+nrows at once: C(r) holds the new
// value of row row0+1+r and receives the extrapolated one, U(r) the last
// correction.  Every row gets the operations of extrapolate, in its order.
void extrapolate_rows_plain(Array2<double>& tab, int row0, int nrows, int j, const Array2<double>& coef, double* c,
                            double* u) {
  for (int r = 0; r < nrows; ++r) c[r] = extrapolate(tab, row0 + 1 + r, j, c[r], coef, u[r]);
}

// Four rows per instruction (no multiply-add: the roundings of the plain loop).
__attribute__((target("avx2"))) void extrapolate_rows_avx2(Array2<double>& tab, int row0, int nrows, int j,
                                                           const Array2<double>& coef, double* c, double* u) {
  // Four rows are loaded from consecutive addresses, so the first index of the tableau must run
  // fastest in memory.
  double* const t1 = &tab(row0 + 1, 1);
  // The distance between two columns is taken from their addresses. This needs a tableau with at
  // least two columns; xlimex sets up five or seven.
  const std::ptrdiff_t ld = &tab(1, 2) - &tab(1, 1);
  int r = 0;
  for (; r + 4 <= nrows; r += 4) {
    double* q = t1 + r;
    __m256d cv = _mm256_loadu_pd(c + r);
    __m256d d = _mm256_loadu_pd(q);
    // The old difference has to be loaded into d before the new value replaces it.
    _mm256_storeu_pd(q, cv);
    __m256d sv = cv;
    __m256d uv = _mm256_setzero_pd();
    for (int k = 2; k <= j; ++k) {
      const double b = coef(j, j + 1 - k);
      const __m256d bv = _mm256_set1_pd(b);
      uv = _mm256_div_pd(_mm256_sub_pd(cv, d), _mm256_set1_pd(b - 1.0));
      double* qk = q + (k - 1) * ld;
      d = _mm256_loadu_pd(qk);
      _mm256_storeu_pd(qk, uv);
      cv = _mm256_mul_pd(bv, uv);
      sv = _mm256_add_pd(sv, uv);
    }
    _mm256_storeu_pd(c + r, sv);
    _mm256_storeu_pd(u + r, uv);
  }
  // The remaining rows, at most three, take the plain loop: of 10 rows, 8 are done above and 2
  // here.
  extrapolate_rows_plain(tab, row0 + r, nrows - r, j, coef, c + r, u + r);
}

// The AVX2 variant is compiled for that instruction set whatever the build options are, so it may
// be entered only behind this processor check.
void extrapolate_rows(Array2<double>& tab, int row0, int nrows, int j, const Array2<double>& coef, double* c,
                      double* u) {
  if (vector_build() >= VectorBuild::avx2)
    extrapolate_rows_avx2(tab, row0, nrows, j, coef, c, u);
  else
    extrapolate_rows_plain(tab, row0, nrows, j, coef, c, u);
}

// Stage iteration with the kept factors of E0 = D^-1(B0 - G·J)D for the
// matrix with the current state-dependent entries BV1: corrects DY in place.
void iter2(const StepArgs& a, int lev, int& itfail, double& theta, double& delta, int iest, int& iter, int itopt) {
  const int n = a.n;
  const double rtol = a.rtol;
  iter = 1;
  theta = 0.0;
  delta = 0.0;
  // With ITOPT = 4, eight solves are allowed before code 5.
  const int itmax = 2 * itopt;
  double delmax = 0.5, thtmax = 0.5;
  // The first later stage of column 2 is judged more strictly, since it decides early whether the
  // iteration pays off in this attempt.
  if (iest == 1) delmax = thtmax = 0.25;
  const int lu = a.run.unit.luout;
  if (lev > 4 && iest == 1) fio::write(lu, kFmtIterHeader);
  // The corrections are kept in scaled form, while the entries of B act on unscaled values; hence
  // the multiplication here and the division after the product.
  for (int i = 0; i < n; ++i) a.w2[i] = a.w1[i] * a.scal[i];
  for (;;) {
    for (int i = 0; i < n; ++i) a.w1[i] = 0.0;
    for (int k = 0; k < a.nzv; ++k) {
      const int ir = a.irv[k], ic = a.icv[k];
      if (ir < 1 || ir > n || ic < 1 || ic > n) continue;
      a.w1[ir - 1] += (a.bv[k] - a.bv1[k]) * a.w2[ic - 1];
    }
    for (int i = 0; i < n; ++i) a.w1[i] /= a.scal[i];
    int ill = 0;
    int maxit = kMaxit;
    int la = a.le;
    // The right-hand side lies in W1 here, so W4 takes the place that Stepper::solve gives to W1.
    // W2 need not survive the call, as it is rebuilt from W1 before the next pass.
    linsol(1, a.imat, n, kSatol, kSrtol, maxit, a.w4, a.w2, a.leftrw, a.rwrest, a.leftiw, a.iwrest, a.ipivot, la,
           a.e, a.w1, ill);
    if (a.imat[imat_type - 1] > kBlockTridiagonal && lev > 2) fio::write(lu, kFmtGs, {ill});
    if (ill > 0) {
      itfail = 6;
      return;
    }
    ++a.run.itera.nsol;
    double err = 0.0;
    for (int i = 0; i < n; ++i) err += sq(a.w1[i]);
    err = std::sqrt(err / n);
    if (iter == 1) {
      if (err > delmax) {
        itfail = 2;
        return;
      }
      delta = err;
    } else if (iter == 2) {
      theta = delta > 0.0 ? err / delta : 0.0;
      if (theta > thtmax) {
        itfail = 3;
        return;
      }
      if (iest != 0) {
        // Forecast of the correction after further passes. With theta = delta = 0.25 and ITOPT = 4
        // it is 0.25^7 = 6.1e-5, which passes for RTOL = 1e-3 (limit 1e-4) and fails for RTOL =
        // 1e-4 (limit 1e-5).
        const double zz = std::pow(theta, itopt + 2) * delta;
        if (zz > 0.1 * rtol) {
          itfail = 4;
          return;
        }
      }
    }
    if (lev > 4 && iest == 1) fio::write(lu, kFmtIterLine, {iter, err});
    if (err <= 0.1 * rtol) {
      for (int i = 0; i < n; ++i) a.dy[i] += a.w1[i];
      // The slow case still delivers a valid DY; the code merely tells the caller to solve the
      // following stages directly.
      itfail = (iest == 1 && iter > itopt) ? 1 : 0;
      return;
    }
    ++iter;
    for (int i = 0; i < n; ++i) {
      a.dy[i] += a.w1[i];
      a.w2[i] = a.w1[i] * a.scal[i];
    }
    if (iter > itmax) {
      itfail = 5;
      return;
    }
  }
}

// First entry of a coordinate list that lies outside the storage structure,
// or -1.
int misplaced_entry(const int* imat, int n, int nz, const int* ir, const int* ic) {
  for (int m = 0; m < nz; ++m)
    if (!limex_detail::entry_fits(imat, n, ir[m], ic[m])) return m;
  return -1;
}

// One call of the step routine: at most one accepted step.
class Stepper {
 public:
  // The arrays are views of the caller's work space, not copies. A continuation call skips start
  // and relies on the step numbers, coefficients, scales and Jacobian left there, so RW and IW
  // must stay untouched between calls.
  explicit Stepper(StepArgs& a)
      : a_(a),
        n_(a.n),
        lu_(a.run.unit.luout),
        nj_(a.nj, a.km),
        incr_(a.incr, a.km),
        nred_(a.nred, std::max(a.km1, 1)),
        ytab_(a.ytab, a.ny, a.km),
        yptab_(a.yptab, a.n, a.km),
        coef_(a.coef, a.km, a.km),
        alpha_(a.alpha, a.km, a.km),
        aj_(a.aj, a.km) {}

  void run();

 private:
  // next asks for another column. reduce_error_test halves the reduction factor once more and
  // reports the worst component, reduce_stiff uses the factor set by the stiffness monitor,
  // failed_stage stands for a failed solve or right-hand side, and error means that the call has
  // already been ended.
  enum class Outcome { next, accept, reduce_error_test, reduce_stiff, failed_stage, error };

  void start();
  void error_exit(int code, const char* fmt, std::initializer_list<fio::OutArg> items = {});
  bool check_entries(int nz, const int* ir, const int* ic);
  Outcome column(int j);
  Outcome later_stage(int j, int kk, double g);
  int solve_blocks(double* v);
  int solve(int mode, double* b);
  void set_fcn_failure(const char* item1, const char* item2, const char* item3 = nullptr);
  bool failed_at_start(std::initializer_list<fio::OutArg> items);
  // B with the state-dependent values BV (the step start's, or BV1).
  LeftMatrix left_matrix(const double* bv) const {
    return {.nzv = a_.nzv, .nzvd = a_.nzvd, .bv = bv, .irv = a_.irv, .icv = a_.icv,
            .nzc = a_.nzc, .nzcd = a_.nzcd, .bc = a_.bc, .irc = a_.irc, .icc = a_.icc};
  }

  StepArgs& a_;
  const int n_;
  const int lu_;
  Array1<int> nj_, incr_, nred_;
  Array2<double> ytab_, yptab_, coef_, alpha_;
  Array1<double> aj_;

  int lev_ = 0;  // print level at entry
  // In order: the error the step control aims at (a quarter of RTOL), the squared-norm threshold
  // of the stiffness monitor, the relative difference increment, the distance left to TEND, and
  // HMAX as it was at entry.
  double eph_ = 0, toln_ = 0, epdiff_ = 0, h1_ = 0, hmaxu_ = 0;
  int nstep_ = 0, nfcn_ = 0, ndec_ = 0, nfcnj_ = 0, kmh_ = 0, jmh_ = 0, koh_ = 0, joh_ = 0;
  int jred_ = 0, ising_ = 0;
  // Failure flag of the user's right-hand side. It is set to zero before evaluations and compared
  // with kRightFailed after them. It must be declared ahead of sys_, whose initialiser uses it.
  int ifcn_ = 0;
  // The user's system as the residual, Jacobian and sensitivity routines see it.
  const System sys_{.n = a_.n,
                    .nzv = a_.nzv,
                    .nzvd = a_.nzvd,
                    .right = a_.right,
                    .jac = a_.jac,
                    .yp = a_.yp,
                    .irv = a_.irv,
                    .icv = a_.icv,
                    .rpar = a_.rpar,
                    .ipar = a_.ipar,
                    .ifcn = ifcn_,
                    .iwu = a_.iwu,
                    .parameters = a_.run.parameters};
  // Attempt state.
  double g_ = 0;  // substep size of the current column
  // fcm_ and fcmy_ are lower bounds of the step factor, from HMAX and from the stiffness monitor.
  // delt0_ is the norm of the latest first-stage correction, delm_ the largest component of that
  // of column 1.
  double tn_ = 0, fcm_ = 0, fcmy_ = 0, delt0_ = 0, delm_ = 0, red_ = 1;
  bool qdm_ = false;
  int linfail_ = 0;  // result code of the failed linear solve, 0 for other failures
  double errmax_ = 0;
  int lmax_ = 1;
  bool done_ = false;  // the call ends (error or return)
};

// Ends the call with a negative code. H = 0 marks the integration as stopped, HMAX gets its entry
// value back, and done_ makes run return.
void Stepper::error_exit(int code, const char* fmt, std::initializer_list<fio::OutArg> items) {
  a_.iopt[kIoptPrintOrError] = code;
  if (fmt != nullptr) fio::write(lu_, fmt, items);
  a_.h = 0.0;
  a_.hmax = hmaxu_;
  done_ = true;
}

// Unlike error_exit this leaves H alone. The code -10 also makes xlimex clear its started flag, so
// a continuation is refused until a new start succeeds.
bool Stepper::check_entries(int nz, const int* ir, const int* ic) {
  const int m = misplaced_entry(a_.imat, n_, nz, ir, ic);
  if (m < 0) return true;
  a_.iopt[kIoptPrintOrError] = -10;
  fio::write(lu_, kFmtBadEntry, {ir[m], ic[m]});
  a_.hmax = hmaxu_;
  done_ = true;
  return false;
}

void Stepper::set_fcn_failure(const char* item1, const char* item2, const char* item3) {
  if (item3 != nullptr)
    fio::write(lu_, "*", {item1, item2, item3});
  else
    fio::write(lu_, "*", {item1, item2});
  // The code is provisional: the attempt is repeated with a smaller step, and acceptance puts the
  // print level back into this word.
  a_.iopt[kIoptPrintOrError] = -12;
  // Zero keeps this failure from being counted as a singular matrix.
  linfail_ = 0;
}

// RIGHT failed at the start of the call (at the state, for the
// sensitivities, the time derivative or the Jacobian): the call ends with
// -11 and the items of the message.
bool Stepper::failed_at_start(std::initializer_list<fio::OutArg> items) {
  // done_ is not set here, so the caller has to return from run when this yields true.
  if (ifcn_ != kRightFailed) return false;
  a_.iopt[kIoptPrintOrError] = -11;
  fio::write(lu_, "*", items);
  return true;
}

// Mode 0 decomposes the matrix in E and solves, mode 1 solves with the factors left there by the
// last mode 0 call. The solution replaces b, and a positive result means failure. W1 and W2 are
// handed over too, so b must be another array.
int Stepper::solve(int mode, double* b) {
  int ifail = 0;
  int maxit = kMaxit;
  int la = a_.le;
  linsol(mode, a_.imat, n_, kSatol, kSrtol, maxit, a_.w1, a_.w2, a_.leftrw, a_.rwrest, a_.leftiw, a_.iwrest,
         a_.ipivot, la, a_.e, b, ifail);
  return ifail;
}

// Work model, extrapolation coefficients and the initial order.
void Stepper::start() {
  StepState& s = a_.run.step;
  const int km = a_.km;
  std::fill(a_.e, a_.e + a_.le, 0.0);
  s.omjo = 0.0;
  for (int i = 8; i <= 12; ++i) a_.iopt[i - 1] = 0;
  for (int i = 0; i < n_; ++i) a_.eta[i] = kEtadif;
  // With ICALL = 1 the caller's YP is kept as the starting derivative.
  if (a_.icall == 0)
    for (int i = 0; i < n_; ++i) a_.yp[i] = 0.0;
  s.hr = a_.h;
  s.jgood = 0;
  s.ldir = 0;
  s.iest = 0;
  s.konvqs = 0;
  s.tet0 = 1.0;
  s.tet1 = 0.0;
  if (a_.nzc != 0) {
    // The constant part of B is fetched once per integration and stays in the work space for all
    // later calls.
    a_.left(a_.nzc, a_.bc, a_.irc, a_.icc);
    if (!check_entries(a_.nzc, a_.irc, a_.icc)) return;
  }
  for (int j = 1; j <= km; ++j) {
    // Column j uses j substeps.
    nj_(j) = j;
    for (int i = 1; i <= a_.ny; ++i) ytab_(i, j) = 0.0;
    for (int i = 1; i <= n_; ++i) yptab_(i, j) = 0.0;
    incr_(j) = 0;
  }
  for (int j = 1; j <= km - 1; ++j) nred_(j) = 0;
  // Provisional work numbers (in AJ) for the order-window factors.
  aj_(1) = nj_(1);
  // Column j adds NJ(j) - 1 evaluations, because its first stage shares the one at the step start:
  // 1, 2, 4, 7, 11 for five columns. These numbers must enter ALPHA before the Jacobian cost is
  // added to AJ below.
  for (int j = 2; j <= km; ++j) aj_(j) = aj_(j - 1) + nj_(j) - 1;
  for (int j = 2; j <= km; ++j)
    for (int k = 1; k <= j - 1; ++k) coef_(j, k) = static_cast<double>(nj_(j)) / nj_(k);
  // ALPHA(j,k) relates the step factor of order k to that of order j. For RTOL = 4e-3 the aimed
  // error is 1e-3, and ALPHA(2,1) has the exponent (2 - 4) / (2 * (4 - 1)) = -1/3, which gives 10.
  // Entries with k >= j are not set.
  for (int j = 2; j <= km - 1; ++j)
    for (int k = 1; k <= j - 1; ++k)
      alpha_(j, k) = std::pow(eph_, (aj_(k + 1) - aj_(j + 1)) / ((k + 1) * (aj_(j + 1) - nj_(1))));
  const int* imat = a_.imat;
  switch (imat[imat_type - 1]) {
    // Cost of one Jacobian, counted in evaluations of the right-hand side. It makes the first
    // column expensive and so favours higher orders.
    case kDense: s.costj = n_; break;
    case kBand: s.costj = imat[imat_size1 - 1] + imat[imat_size2 - 1] + 1; break;
    case kBlockTridiagonal: s.costj = 3.0 * imat[imat_size1 - 1]; break;
    case kFivePoint:
    case kNinePoint: s.costj = 10.0 * imat[imat_size1 - 1]; break;
    case kCyclic: s.costj = 7.77 * imat[imat_size1 - 1]; break;
    default: break;
  }
  aj_(1) = s.costj + nj_(1);
  for (int j = 2; j <= km; ++j) aj_(j) = aj_(j - 1) + nj_(j) - 1;
  // The order rises while the next column costs less than the step gain it promises. For a dense
  // system with N = 10 and RTOL = 4e-3, AJ is 11, 12, 14, 17, 21 and ALPHA along the way about 10,
  // 3.2 and 2, so the loop ends at order 4, the highest that five columns allow.
  int koh = 1;
  while (koh + 1 < km && kOne1 * aj_(koh + 2) <= aj_(koh + 1) * alpha_(koh + 1, koh)) ++koh;
  const int joh = koh + 1;
  a_.iopt[kIoptKmh] = koh;  // the largest order is the first one aimed at
  a_.iopt[kIoptJmh] = joh;
  a_.iopt[kIoptKoh] = koh;
  a_.iopt[kIoptJoh] = joh;
  // run advances INCR just up to KMH, one below this column. The counter therefore stays negative,
  // and acceptance at the last column cannot aim at an order beyond the tableau.
  incr_(joh) = -1;
  s.k = 0;
  s.ko = koh;
  s.jo = joh;
  s.fco = 1.0;
  if (lev_ > 0) fio::write(lu_, kFmtHeader, {a_.rtol, a_.atol[0], koh});
  if (lev_ > 4) fio::write(lu_, kFmtInitial, {std::span<const double>(a_.y, n_)});
  if (lev_ > 2) fio::write(lu_, kFmtColumnHeader);
  if (lev_ == 2) fio::write(lu_, kFmtStepHeader);
}

// Evaluates the residual and Jacobian once at (T, Y), then tries steps from there with decreasing
// H until one is accepted or an error ends the call. Y is overwritten at acceptance alone, so a
// repeated attempt starts from the same state.
void Stepper::run() {
  StepState& s = a_.run.step;
  StepArgs& a = a_;
  const int n = n_;
  double* const y = a.y;
  double* const scal = a.scal;

  // A. Entry.
  eph_ = kRo * a.rtol;
  // The monitor compares this with a sum of squares over N components, so the threshold
  // corresponds to a root mean square of RTOL.
  toln_ = n * a.rtol * a.rtol;
  epdiff_ = std::sqrt(machin.epmach);
  h1_ = a.tend - a.t;
  lev_ = a.iopt[kIoptPrintOrError];
  if (a.icall != 2) s.jgood = 0;
  a.hmax = std::abs(a.hmax);
  hmaxu_ = a.hmax;

  // B. Start of an integration.
  if (a.icall <= 1) {
    start();
    if (done_) return;
  }

  // C. Preparation.
  nstep_ = a.iopt[kIoptSteps];
  nfcn_ = a.iopt[kIoptFcn];
  ndec_ = a.iopt[kIoptDecompositions];
  a.run.itera.nsol = a.iopt[kIoptSolutions];
  nfcnj_ = a.iopt[kIoptJacFcn];
  kmh_ = a.iopt[kIoptKmh];
  jmh_ = a.iopt[kIoptJmh];
  koh_ = a.iopt[kIoptKoh];
  joh_ = a.iopt[kIoptJoh];
  const double epmach = machin.epmach;

  auto store_counters = [&] {
    a.iopt[kIoptSteps] = nstep_;
    a.iopt[kIoptFcn] = nfcn_;
    a.iopt[kIoptDecompositions] = ndec_;
    a.iopt[kIoptSolutions] = a.run.itera.nsol;
    a.iopt[kIoptJacFcn] = nfcnj_;
  };

  // TEND is reached up to rounding: no step is made, and H returns the size saved before the last
  // step was fitted to TEND, so a following interval does not begin with a cut-off step.
  if (std::abs(h1_) <= kTen * epmach * std::abs(a.t) || std::abs(h1_) <= epmach * std::abs(a.h)) {
    a.h = s.hr;
    a.hmax = hmaxu_;
    store_counters();
    a.iopt[kIoptJacobianGood] = s.jgood != 0 ? 1 : 0;
    if (lev_ == 2) fio::write(lu_, kFmtStepLine, {nstep_, a.t});
    if (lev_ > 2) fio::write(lu_, kFmtColumnLine, {nstep_, nfcn_, a.t, a.h, s.k, s.ko});
    if (lev_ > 4) fio::write(lu_, kFmtSolution, {a.t, std::span<const double>(y, n)});
    return;
  }
  if (lev_ == 2) fio::write(lu_, kFmtStepLine, {nstep_, a.t});
  if (lev_ > 2) fio::write(lu_, kFmtColumnLine, {nstep_, nfcn_, a.t, a.h, s.k, koh_});
  if (lev_ > 5 && nstep_ > 0) fio::write(lu_, kFmtCurrent, {std::span<const double>(y, n)});

  auto fit_to_end = [&] {
    // With H = 0.1 and 0.1005 left, the step is stretched to 0.1005 instead of leaving a remainder
    // of 0.0005. With less than H left it is shortened.
    if (std::abs(h1_) < kOne1 * std::abs(a.h)) {
      s.hr = a.h;
      a.h = h1_;
    }
  };
  fit_to_end();

  jred_ = 0;
  ising_ = 0;
  // Steps since the last reduction are counted here; a negative INCR blocks a rise to that order.
  for (int k = 1; k <= kmh_; ++k) incr_(k) += 1;
  a.hmax = std::min(std::abs(h1_), hmaxu_);

  // Scale vector; with a kept Jacobian the ratio new/old scale in W4.
  if (s.jgood != 0)
    for (int i = 0; i < n; ++i) a.w4[i] = scal[i];
  // The old scale must be saved in W4 before this call overwrites it, since the stored Jacobian is
  // expressed in that scale.
  scaset(n, a.iopt[kIoptAtolVector], a.atol, y, scal);
  if (s.jgood != 0)
    for (int i = 0; i < n; ++i) a.w4[i] = scal[i] / a.w4[i];

  // Right-hand side and residual at (T, Y).
  ifcn_ = 0;
  std::fill(a.iwu, a.iwu + n, 0);
  // YY receives the residual, which the time derivative and the Jacobian below use as their base
  // value. column overwrites YY, so both have to be finished before the first attempt.
  reslim(sys_, a.t, y, a.fy, a.yy, a.bv);
  if (failed_at_start({" Initial values lead to error in user", " supplied subroutine FCN"})) return;
  ++nfcn_;
  if (!check_entries(a.nzv, a.irv, a.icv)) return;

  if (a.nsens > 0) {
    std::fill(a.konvs, a.konvs + a.nsens, 0);
    s.konvqs = 0;
    rhsvg(sys_, a.imat, a.ny, a.nsens, a.nsensd, a.t, y, a.fy, a.w1, a.w2, a.bv, scal, a.eta, a.konvs);
    if (failed_at_start({" Initial values lead to error in user", " supplied subroutine FCN"})) return;
  }

  // Time derivative of the residual f - Bv·YP at (T, Y), the time column of
  // the Jacobian of the system with t as a state.  Without it every stage
  // meets a prescribed motion only at its own start: the first stage of a
  // column does not move with time at all, the algebraic equations lag one
  // substep behind, and the columns differ by amounts that do not shrink
  // with the step (a moving engine volume then needed steps of 1e-7 s).
  if (a.ftd != nullptr) {
    // About 3.2e-8 times the larger of |T| and the distance to TEND. The second term keeps dt from
    // vanishing at T = 0, and the exit above has excluded the case that both are zero.
    const double dt = epdiff_ * std::max(std::abs(a.t), std::abs(a.tend - a.t));
    ifcn_ = 0;
    // The shifted evaluation writes its entries of B to BV1, because BV must keep those of the
    // step start.
    reslim(sys_, a.t + dt, y, a.w1, a.w2, a.bv1);
    if (failed_at_start({" Initial values lead to error in user", " supplied subroutine FCN"})) return;
    ++nfcnj_;
    for (int i = 0; i < n; ++i) a.ftd[i] = (a.w2[i] - a.yy[i]) / dt;
  }

  // Jacobian: rescaled if kept, else new.
  if (s.jgood != 0) {
    // No evaluation is spent: the kept matrix is just converted from the old scale to the new one.
    scajac(1, a.imat, n, a.w4, a.lj, a.ajac);
  } else {
    const JacobianPoint at{.t = a.t, .y = y, .fzero = a.yy, .scal = scal};
    const DifferenceIncrements inc{.etadif = kEtadif, .eta = a.eta, .epdiff = epdiff_, .epmin = kEpmin, .fmin = kFmin};
    jacob(a.iopt[kIoptAnalyticJac], a.imat, sys_, at, inc, a.dy, a.w1, a.w2, a.w3, a.bv1, nfcnj_, a.lj, a.ajac);
    if (failed_at_start({" Values lead to error in user", " supplied subroutine FCN during computation",
                         " of the Jacobian"}))
      return;
  }
  ifcn_ = 0;

  for (int b = 0; b <= a.nsens; ++b) {
    // Done once per call and outside the attempt loop, so a repeated attempt does not scale FY
    // twice.
    double* f = a.fy + static_cast<std::ptrdiff_t>(b) * n;
    for (int i = 0; i < n; ++i) f[i] /= scal[i];
  }

  // Initial step size (also for a start with given derivative).
  if (a.icall <= 1 && a.h == 0.0) {
    double anorm1 = 0.0;
    int ierr = 0;
    matnor(3, a.imat, n, a.lj, a.ajac, anorm1, ierr);
    if (anorm1 == 0.0) anorm1 = 1.0;
    // A norm of 1000 gives a first step of 2e-5, a zero norm counts as 1 and gives 0.02. The
    // distance to TEND limits the size and supplies the sign.
    a.h = std::copysign(std::min(kSafein / anorm1, std::abs(h1_)), h1_);
    fit_to_end();
  }

  // D. Step attempts.
  for (;;) {
    tn_ = a.t + a.h;
    s.ldir = 0;
    qdm_ = false;
    delt0_ = 0.0;
    // Acceptance divides H by a factor not below this one, so the next step cannot exceed HMAX: H
    // = 0.1 with HMAX = 0.5 gives 0.2 and a new step of at most 0.5.
    fcm_ = std::max(std::abs(a.h) / a.hmax, kFmin);
    fcmy_ = fcm_;
    if (a.nsens > 0) std::fill(a.konvs, a.konvs + a.nsens, 0);
    s.konvqs = 0;
    a.imat[imat_ijpre - 1] = 0;
    linfail_ = 0;

    Outcome out = Outcome::reduce_error_test;
    int jacc = 0;
    for (int j = 1; j <= jmh_; ++j) {
      const Outcome o = column(j);
      if (done_) return;
      if (o == Outcome::next) continue;
      out = o;
      if (o == Outcome::accept) jacc = j;
      break;
    }

    if (out == Outcome::accept) {
      // G. Acceptance.
      const int j = jacc, k = j - 1;
      // Tests whether one order more would pay, though its column was not computed; its factor is
      // estimated through ALPHA. With aimed error 1e-3, N = 10 dense, j = 3, FCO = 0.5 and OMJO =
      // 7, fc is 0.5 / 3.16 = 0.158 and the work 1.01 * 0.158 * 17 = 2.7, so the order is raised.
      if (s.ko >= k && incr_(j) >= 0 && j < a.km) {
        if (nred_(s.ko) > 0) nred_(s.ko) -= 1;
        const double fc = std::max({s.fco / alpha_(j, k), fcm_, fcmy_});
        if (kOne1 * fc * aj_(j + 1) <= s.omjo) {
          s.fco = fc;
          s.ko = s.jo;
          s.jo = s.jo + 1;
        }
      }
      a.t = tn_;
      h1_ = a.tend - a.t;
      // NY covers the state and the sensitivity blocks behind it.
      std::copy(a.yy, a.yy + a.ny, y);
      std::copy(a.ypx, a.ypx + n, a.yp);
      ++nstep_;
      if (nstep_ > a.run.param.nstmax) {
        error_exit(-2, kFmtNstmax, {a.run.param.nstmax});
        return;
      }
      // FCO below 1 enlarges the step, above 1 it shrinks the next one although this one was
      // accepted.
      a.h = a.h / s.fco;
      // The contraction rate is expected to grow with the step. A rate of 0.002 is below the
      // limit, but with FCO = 0.25 the next step is four times as long, 0.008 would result, and
      // the Jacobian is dropped.
      if (s.tet1 / s.tet0 > kKeepJacobian * s.fco) {
        s.jgood = 0;
        if (lev_ > 1) fio::write(lu_, "*", {" +++  JACOBIAN WILL NOT BE KEPT"});
      }
      s.k = k;
      koh_ = s.ko;
      joh_ = s.ko + 1;
      a.iopt[kIoptKmh] = kmh_;
      a.iopt[kIoptJmh] = jmh_;
      a.iopt[kIoptKoh] = koh_;
      a.iopt[kIoptJoh] = joh_;
      store_counters();
      // A failed evaluation that was overcome does not stay as error code.
      if (a.iopt[kIoptPrintOrError] == -12) a.iopt[kIoptPrintOrError] = lev_;
      // T and Y have already been advanced at this point; the error concerns the size proposed for
      // the next step.
      if (std::abs(a.h) > kTen * epmach * std::abs(a.t)) return;
      error_exit(-3, kFmtTooSmall);
      return;
    }

    bool count_window = true;  // step E3 applies
    if (out == Outcome::failed_stage) {
      // F. Failed stage.
      if (linfail_ > 0 && a.iopt[kIoptColumns] == 0) {
        // Counted per call: the sixth failed solve ends it, as MAXSING is 5. Failures of the
        // right-hand side have linfail_ = 0 and do not count.
        ++ising_;
        if (ising_ > a.run.param.maxsing) {
          error_exit(-4, kFmtSingular);
          return;
        }
      }
      if (nstep_ == 0 && jred_ > 2) {
        error_exit(-7, kFmtInconsistent);
        return;
      }
      s.jgood = 0;
      // NJ(1) is 1, so the new step is a quarter of the failing substep. For H = 0.3 in column 3
      // the substep is 0.1 and the new H 0.025. HMAX is lowered with it and bounds the growth
      // after the retry.
      a.hmax = kQuart * std::abs(g_) * nj_(1);
      if (linfail_ > 0 && a.imat[imat_type - 1] >= kDense && a.imat[imat_type - 1] <= kBlockTridiagonal)
        a.hmax *= kSafe;
      red_ = a.hmax / std::abs(a.h);
      a.h = std::copysign(a.hmax, a.h);
      // After a failed stage the order window is touched on the first reduction of the call and
      // not again.
      count_window = jred_ <= 0;
    } else {
      if (out == Outcome::reduce_error_test) {
        // E1.
        red_ = kSafe * red_;
        if (lev_ > 3) fio::write(lu_, kFmtMaxError, {lmax_, errmax_, y[lmax_ - 1], a.yy[lmax_ - 1]});
      }
      // E2.
      red_ = std::min(red_, kRmin);
      a.h = a.h * red_;
    }
    // E3.
    if (count_window && nstep_ != 0) {
      // Two further calls must pass before the counter is back at zero and a rise to this order is
      // allowed again.
      incr_(koh_) = -2;
      nred_(koh_) += 1;
    }
    // E4.
    ++jred_;
    if (lev_ > 1) fio::write(lu_, kFmtReduction, {jred_, red_});
    // JRMAX = 20 admits twenty reductions in one call; the next one ends it with -1.
    if (jred_ > a.run.param.jrmax) {
      error_exit(-1, kFmtJrmax, {a.run.param.jrmax});
      return;
    }
  }
}

// Solves the sensitivity blocks behind the state block with the factors already in E. Converged
// blocks are skipped, and the first failure stops the loop.
int Stepper::solve_blocks(double* v) {
  for (int k = 1; k <= a_.nsens; ++k) {
    if (a_.konvs[k - 1] != 0) continue;
    const int ifail = solve(1, v + static_cast<std::ptrdiff_t>(k) * n_);
    if (ifail > 0) return ifail;
  }
  return 0;
}

// Column j of the extrapolation tableau: NJ(j) linearly implicit Euler
// substeps of size H/NJ(j), then extrapolation and the error test.
Stepper::Outcome Stepper::column(int j) {
  StepState& s = a_.run.step;
  StepArgs& a = a_;
  const int n = n_;
  double* const scal = a.scal;
  if (lev_ > 3) fio::write(lu_, kFmtJStarts, {j});
  const int m = nj_(j);
  const double g = a.h / m;
  g_ = g;
  // The matrix depends on the substep size, and the decomposition replaces it in E, so it is built
  // anew for each column. BV, the entries at the step start, is used for all columns.
  itmat(a.imat, n, g, a.lj, a.ajac, scal, left_matrix(a.bv), a.le, a.e);

  // First stage: decompose and solve.
  for (int b = 0; b <= a.nsens; ++b) {
    if (b > 0 && a.konvs[b - 1] != 0) continue;
    const std::ptrdiff_t o = static_cast<std::ptrdiff_t>(b) * n;
    for (int i = 0; i < n; ++i) {
      a.yy[o + i] = a.y[o + i];
      a.dy[o + i] = g * a.fy[o + i];
    }
  }
  // Treating t as a further state adds the substep size times the time derivative to f, hence the
  // square of g. FTD is unscaled, unlike FY, and is divided here.
  if (a.ftd != nullptr)
    for (int i = 0; i < n; ++i) a.dy[i] += g * g * a.ftd[i] / scal[i];
  int ifail = solve(0, a.dy);
  if (a.imat[imat_type - 1] > kBlockTridiagonal && lev_ > 2) fio::write(lu_, kFmtGs, {ifail});
  if (ifail > 0) {
    fio::write(lu_, "*", {" IFAIL ", ifail});
    linfail_ = ifail;
    return Outcome::failed_stage;
  }
  ++ndec_;
  ++a.run.itera.nsol;
  ifail = solve_blocks(a.dy);
  if (ifail > 0) {
    linfail_ = ifail;
    return Outcome::failed_stage;
  }

  // Consistency check of the initial data on the first two columns.
  if (a.iopt[kIoptColumns] != 1 && j <= 2 && nstep_ <= 2) {
    // A component that follows a smooth solution has a correction proportional to the substep, so
    // the ratio of column 1 to column 2 is near 2. W3 carries the values of column 1 over to
    // column 2.
    if (j == 1) {
      delm_ = 0.0;
      for (int i = 0; i < n; ++i) {
        a.w3[i] = std::abs(a.dy[i]);
        delm_ = std::max(delm_, a.w3[i]);
      }
    } else {
      for (int i = 0; i < n; ++i) {
        const double ad = std::abs(a.dy[i]);
        // Left out to avoid dividing by zero or by a negligible number.
        if (a.dy[i] == 0.0 || ad < machin.small) continue;
        const double r = a.w3[i] / ad;
        a.w3[i] = r;
        // Corrections of 0.04 and 0.04 give a ratio of 1 and lead to -7, while 0.02 and 0.04 give
        // 0.5 and lead to -6. The verdict needs more than two earlier reductions, so that a merely
        // oversized first step is not blamed on the problem.
        if (std::abs(r) <= kEx2 && ad * r > kThresh * delm_ && jred_ > 2) {
          if (r < kEx1)
            error_exit(-6, kFmtNilpotency);
          else
            error_exit(-7, kFmtInconsistent);
          return Outcome::error;
        }
      }
    }
  }

  for (int b = 0; b <= a.nsens; ++b) {
    if (b > 0 && a.konvs[b - 1] != 0) continue;
    const std::ptrdiff_t o = static_cast<std::ptrdiff_t>(b) * n;
    for (int i = 0; i < n; ++i) a.yy[o + i] += a.dy[o + i] * scal[i];
  }

  // Stiffness monitor.
  {
    // Estimates x = H * mu for a growing solution y' = mu * y from the ratio of the first
    // corrections of columns 1 and 2. A ratio of 0.2 gives x = 0.3 * 2 / 0.8 = 0.75: the attempt
    // goes on, but the next step is held to H / 1.5. A ratio of 0.05 gives 0.947, above 0.9, and H
    // is cut by 0.5 / 0.947 = 0.53. Decaying solutions have ratios above 0.5 and are not
    // restricted.
    const double cmymax = 0.9 * nj_(1), cmyred = 0.5 * nj_(1);
    double dmy = 0.0;
    for (int i = 0; i < n; ++i) dmy += sq(a.dy[i]);
    const double delt0a = delt0_;
    delt0_ = std::sqrt(dmy);
    const bool qdma = qdm_;
    qdm_ = dmy >= toln_;
    if (j == 2 && qdma) {
      const double ckq = static_cast<double>(nj_(1)) / nj_(2);
      const double ckap = delt0_ / delt0a;
      const double c = 1.0 - ckap;
      if (c > kEpkap) {
        const double cmyh = (ckq - ckap) * nj_(2) / c;
        const double cmy = cmyh / a.h;
        if (cmy >= machin.small) fcmy_ = cmyh / cmyred;
        if (cmyh >= cmymax) {
          red_ = cmyred / cmyh;
          return Outcome::reduce_stiff;
        }
      }
    }
  }

  // Later stages with the kept factors.
  if (m > 1) {
    // Column 2 is the first one with a later stage, so the stricter test of the stage iteration is
    // made there.
    s.iest = j == 2 ? 1 : 0;
    for (int kk = 1; kk <= m - 1; ++kk) {
      const Outcome o = later_stage(j, kk, g);
      if (o != Outcome::next) return o;
    }
  }

  // Second Newton correction of the first column: contraction estimate that
  // decides whether the Jacobian may be kept for the next step.  The
  // state-dependent entries at the end of the column go to BV1: BV keeps the
  // entries at the start of the step, which the first stage of every column
  // must use for the columns to stay consistent discretisations.
  if (j == 1) {
    ifcn_ = 0;
    reslim(sys_, a.t, a.yy, a.w1, a.w2, a.bv1);
    if (ifcn_ == kRightFailed) {
      set_fcn_failure(" Values lead to error in user", " supplied subroutine FCN during",
                      " computation of the second newton correction");
      return Outcome::failed_stage;
    }
    // Right-hand side of the second correction: g * f at the new state minus B times the first
    // correction. The values are unscaled until the division below, and W4 is used because solve
    // takes W1 and W2.
    for (int i = 0; i < n; ++i) a.w4[i] = g * a.w1[i];
    for (int k = 0; k < a.nzv; ++k) {
      const int ir = a.irv[k], ic = a.icv[k];
      if (ir < 1 || ir > n || ic < 1 || ic > n) continue;
      a.w4[ir - 1] -= a.bv1[k] * scal[ic - 1] * a.dy[ic - 1];
    }
    // These positions were checked in start when the constant part was fetched, and are not
    // refilled afterwards.
    for (int k = 0; k < a.nzc; ++k) {
      const int ir = a.irc[k], ic = a.icc[k];
      a.w4[ir - 1] -= a.bc[k] * scal[ic - 1] * a.dy[ic - 1];
    }
    for (int i = 0; i < n; ++i) a.w4[i] /= scal[i];
    ifail = solve(1, a.w4);
    if (ifail > 0) {
      linfail_ = ifail;
      return Outcome::failed_stage;
    }
    double t1 = 0.0;
    for (int i = 0; i < n; ++i) t1 += sq(a.w4[i]);
    s.tet1 = std::sqrt(t1);
    // The lower bound keeps the quotient defined when the first correction is zero.
    s.tet0 = std::max(delt0_, machin.small);
    if (lev_ > 1) {
      fio::write(lu_, "*", {"DEL0 =", s.tet0});
      fio::write(lu_, "*", {"DEL1 =", s.tet1});
      fio::write(lu_, "*", {"THETA=", s.tet1 / s.tet0});
    }
    // This takes effect at the next call, as the Jacobian is set up before the attempts.
    // Acceptance may still withdraw it if the step grows.
    s.jgood = s.tet1 / s.tet0 <= kKeepJacobian ? 1 : 0;
    if (s.jgood != 0 && lev_ > 1) fio::write(lu_, "*", {" +++++  JACOBIAN WILL BE KEPT (IF POSSIBLE) ++++"});
  }

  // Derivative at the end of the step, extrapolated.
  a.run.corrections.resize(static_cast<std::size_t>(n));
  // The buffer belongs to the integration and keeps its capacity between calls. It is shared by
  // the three extrapolations below, so the error sums must be formed before the next one
  // overwrites it.
  double* const u = a.run.corrections.data();
  for (int i = 0; i < n; ++i) {
    // YP holds the unextrapolated derivative of the last substep; acceptance replaces it by the
    // extrapolated YPX.
    a.yp[i] = a.dy[i] * scal[i] / g;
    a.ypx[i] = a.yp[i];
  }
  extrapolate_rows(yptab_, 0, n, j, coef_, a.ypx, u);
  // State, with the scaled error of the last correction.
  double err = 0.0;
  errmax_ = 0.0;
  lmax_ = 1;
  extrapolate_rows(ytab_, 0, n, j, coef_, a.yy, u);
  if (j >= 2) {
    for (int i = 1; i <= n; ++i) {
      // The correction is measured against the larger of scale and new value, so a component that
      // grows during the step is judged by its new size.
      const double e = u[i - 1] / std::max(scal[i - 1], std::abs(a.yy[i - 1]));
      if (std::abs(e) > errmax_) {
        errmax_ = std::abs(e);
        lmax_ = i;
      }
      err += e * e;
    }
  }
  // Sensitivities: extrapolated and tested on their own.
  if (a.nsens > 0) {
    for (int k = 1; k <= a.nsens; ++k) {
      if (a.konvs[k - 1] != 0) continue;
      double errq = 0.0;
      // A block that passes its test is skipped from then on. Its extrapolated values stay in YY
      // until acceptance copies them to Y. The state error alone decides about the step.
      extrapolate_rows(ytab_, k * n, n, j, coef_, a.yy + static_cast<std::ptrdiff_t>(k) * n, u);
      if (j >= 2)
        for (int i = 1; i <= n; ++i) errq += sq(u[i - 1] / std::max(a.atols, std::abs(a.yy[k * n + i - 1])));
      if (j >= 2 && std::sqrt(errq / n) <= a.rtols) a.konvs[k - 1] = 1;
    }
    if (j >= 2) s.konvqs = static_cast<int>(std::count(a.konvs, a.konvs + a.nsens, 1));
  }
  if (j == 1) return Outcome::next;

  err = std::sqrt(err / n);
  const bool konv = err <= a.rtol;
  const int k = j - 1;
  // Step factor that would bring the error to the aimed quarter of RTOL. In column 2 an error of
  // four times that aim gives 2, a halved step; an error of a quarter of it gives 0.5, a doubled
  // one. The two bounds then apply.
  const double fc = std::max({std::pow(err / eph_, 1.0 / j), fcm_, fcmy_});
  // Work per unit of step length; the order with the smallest value becomes the candidate for the
  // next step. Column 2 replaces the old optimum unconditionally, since that one belongs to an
  // earlier attempt.
  const double omj = fc * aj_(j);
  if ((j <= 2 || kOne1 * omj <= s.omjo) && k <= joh_) {
    s.fco = fc;
    s.ko = k;
    s.jo = j;
    s.omjo = omj;
  }
  // Below the aimed window no decision is taken, even if the error is already small. The first
  // step of an integration is the exception and may stop at any column from 2 on.
  if (j >= koh_ || nstep_ == 0) {
    if (konv) return Outcome::accept;
    red_ = 1.0 / s.fco;
    const int jk = std::min(kmh_, joh_);
    // No further column is available in the window, so failure is certain.
    if (k >= jk) return Outcome::reduce_error_test;
    // The factor found for a lower order is converted to the aimed order, which tolerates a longer
    // step.
    if (s.ko < koh_) red_ *= alpha_(koh_, s.ko);
    // If even the last column of the window is not expected to converge at this step size, the
    // attempt is given up now and the cost of the remaining columns saved.
    if (s.fco > alpha_(jk, s.ko)) return Outcome::reduce_error_test;
  }
  return Outcome::next;
}

// Later stage kk of column j: solved with the kept factors, corrected by the
// stage iteration when B has changed, or solved directly.
Stepper::Outcome Stepper::later_stage(int j, int kk, double g) {
  StepState& s = a_.run.step;
  StepArgs& a = a_;
  const int n = n_;
  double* const scal = a.scal;
  const double th = a.t + kk * g;
  auto fcn_failed = [&] {
    set_fcn_failure(" Values lead to error in user", " supplied subroutine FCN during K-loop");
    return Outcome::failed_stage;
  };
  for (;;) {
    ifcn_ = 0;
    // DY receives the right-hand side and is overwritten by the solution below. That is why a
    // repeated pass has to evaluate again.
    sys_.call_right(th, a.yy, a.dy, a.bv1);
    if (ifcn_ == kRightFailed) return fcn_failed();
    ++nfcn_;
    if (a.nsens > 0 && a.nsens != s.konvqs) {
      rhsvg(sys_, a.imat, a.ny, a.nsens, a.nsensd, th, a.yy, a.dy, a.w1, a.w2, a.bv1, scal, a.eta, a.konvs);
      if (ifcn_ == kRightFailed) return fcn_failed();
    }
    // Measured at the first later stage of a column and used for the others too. The factor NJ - 1
    // extends the change over one substep to the whole column.
    if (kk == 1 && s.ldir == 0) {
      s.diffb = 0.0;
      if (a.nzv != 0) {
        double sum = 0.0;
        for (int k = 0; k < a.nzv; ++k) {
          const int ir = a.irv[k], ic = a.icv[k];
          if (ir < 1 || ir > n || ic < 1 || ic > n) continue;
          sum += sq((a.bv1[k] - a.bv[k]) * scal[ic - 1] / scal[ir - 1]);
        }
        s.diffb = (nj_(j) - 1) * std::sqrt(sum / a.nzv);
      }
    }
    // Added before the multiplication by g, this yields the same g * g term as in the first stage.
    if (a.ftd != nullptr)
      for (int i = 0; i < n; ++i) a.dy[i] += g * a.ftd[i];
    for (int b = 0; b <= a.nsens; ++b) {
      if (b > 0 && a.konvs[b - 1] != 0) continue;
      const std::ptrdiff_t o = static_cast<std::ptrdiff_t>(b) * n;
      for (int i = 0; i < n; ++i) a.dy[o + i] = a.dy[o + i] * g / scal[i];
    }

    if (s.ldir == 1) {
      // The new factors replace the kept ones in E. This does no harm, as ldir stays 1 until the
      // next attempt and a new column builds its own matrix.
      itmat(a.imat, n, g, a.lj, a.ajac, scal, left_matrix(a.bv1), a.le, a.e);
      int ifail = solve(0, a.dy);
      if (ifail <= 0) {
        const int fb = solve_blocks(a.dy);
        if (fb > 0) ifail = fb;
      }
      if (a.imat[imat_type - 1] > kBlockTridiagonal && lev_ > 2) fio::write(lu_, kFmtGs, {ifail});
      if (lev_ > 3) fio::write(lu_, kFmtDirect, {kk, ifail});
      if (ifail > 0) {
        linfail_ = ifail;
        return Outcome::failed_stage;
      }
      ++ndec_;
      ++a.run.itera.nsol;
      break;
    }

    int itfail = 0;
    const int ifail = solve(1, a.dy);
    if (a.imat[imat_type - 1] > kBlockTridiagonal && lev_ > 2) fio::write(lu_, kFmtGs, {ifail});
    if (ifail > 0) {
      itfail = 9;
      fio::write(lu_, kFmtStartIter);
    } else {
      ++a.run.itera.nsol;
      if (solve_blocks(a.dy) > 0) {
        itfail = 9;
        fio::write(lu_, kFmtStartIter);
      } else if (a.nzv != 0 && s.diffb > 0.01 * a.rtol) {
        // iter2 expects the first solution in W1 and adds its corrections to DY. Smaller changes
        // of B are ignored and the kept-factor solution stands.
        std::copy(a.dy, a.dy + n, a.w1);
        int iter = 0;
        double theta = 0.0, delta = 0.0;
        iter2(a, lev_, itfail, theta, delta, s.iest, iter, s.itopt);
        s.iest = 0;
        if (lev_ > 3) fio::write(lu_, kFmtIterResult, {kk, iter, itfail, theta, delta});
      }
    }
    if (itfail > 0) {
      s.ldir = 1;
      // Code 1 means that DY has converged and is used as it is; just the following stages switch
      // to the direct solution.
      if (itfail != 1) continue;
    }
    break;
  }
  s.iest = 0;
  for (int b = 0; b <= a.nsens; ++b) {
    if (b > 0 && a.konvs[b - 1] != 0) continue;
    const std::ptrdiff_t o = static_cast<std::ptrdiff_t>(b) * n;
    for (int i = 0; i < n; ++i) a.yy[o + i] += a.dy[o + i] * scal[i];
  }
  return Outcome::next;
}

// Sizes of the work arrays, computed wide so that absurd requests cannot
// overflow.
struct Partition {
  // One-based start positions of the ten integer and twenty real sub-arrays. The extra last
  // element is the position behind the end, which gives the total length.
  long long iw[11];
  long long rw[21];
};

long long clamp_int(long long v) { return std::min<long long>(v, INT_MAX); }

}  // namespace

void xlimex(int n, int nzc, int nzv, LimexLeft left, LimexRight right, LimexJac jac, double& t, double* y,
            double* yp, double tend, double rtol, const double* atol, double rtols, double atols, double& hmax,
            double& h, int* iopt, int lrw, double* rw, int liw, int* iw, int icall, double* rpar, int* ipar) {
  // Calls through this form share one state, so a continuation resumes whichever integration was
  // started last this way. Interleaved integrations need the overload below with a
  // LimexIntegration of their own.
  static LimexIntegration shared;
  xlimex(shared, n, nzc, nzv, left, right, jac, t, y, yp, tend, rtol, atol, rtols, atols, hmax, h, iopt, lrw, rw, liw,
         iw, icall, rpar, ipar);
}

void xlimex(LimexIntegration& run, int n, int nzc, int nzv, LimexLeft left, LimexRight right, LimexJac jac,
            double& t, double* y, double* yp, double tend, double rtol, const double* atol, double rtols,
            double atols, double& hmax, double& h, int* iopt, int lrw, double* rw, int liw, int* iw, int icall,
            double* rpar, int* ipar) {
  // These settings are assigned at every call, so values placed in run.param by a caller do not
  // survive.
  run.unit.luout = 6;
  machin.epmach = 1e-15;
  machin.small = 1e-35;
  run.param.nstmax = 4000;
  run.param.jrmax = 20;
  run.param.maxsing = 5;
  const int lu = run.unit.luout;
  Limloc& L = run.limloc;

  auto refuse = [&](int code, const char* fmt, std::initializer_list<fio::OutArg> items) {
    iopt[kIoptPrintOrError] = code;
    fio::write(lu, fmt, items);
    fio::write(lu, kFmtErrorLine, {iopt[kIoptPrintOrError]});
  };

  if (icall > 1) {
    if (!L.started) {
      refuse(-10, kFmtNoStart, {});
      return;
    }
  } else {
    // Cleared before the checks, so that a refused start cannot be continued with the partition of
    // an earlier integration.
    L.started = false;
    if (n < 1 || nzc < 0 || nzv < 0 || iopt[kIoptNsens] < 0) {
      refuse(-10, kFmtBadCounts, {n, nzc, nzv, iopt[kIoptNsens]});
      return;
    }
    // Seven columns give orders up to 6, five columns orders up to 4.
    L.km = iopt[kIoptColumns] == 1 ? 7 : 5;
    L.km1 = L.km - 1;
    // At least one element is reserved even when there are no entries, so no sub-array has length
    // zero.
    L.nzvd = std::max(nzv, 1);
    L.nzcd = std::max(nzc, 1);
    if (nzc + nzv == 0) {
      refuse(-9, kFmtAlgebraic, {});
      return;
    }
    L.nsens = iopt[kIoptNsens];
    if (L.nsens > 0 && iopt[kIoptStorage] > 1) {
      refuse(-11, kFmtRhsvg, {});
      return;
    }
    if (L.nsens > 0 && nzv > 0) {
      refuse(-10, kFmtSensStateB, {});
      return;
    }
    L.nsensd = std::max(L.nsens, 1);
    L.ny = (L.nsens + 1) * n;

    // Storage type, its sizes and the options that go with it.
    const int type = iopt[kIoptStorage];
    if (type < kDense || type > kCyclic) {
      refuse(-10, kFmtBadType, {type});
      return;
    }
    if (iopt[kIoptAnalyticJac] == 1 && type > kBand) {
      refuse(-10, kFmtAnalytic, {});
      return;
    }
    const long long nn = n;
    long long lj = 0, le = 0;
    int* imat = L.imat;
    std::fill(imat, imat + imat_words, 0);
    imat[imat_type - 1] = type;
    imat[imat_order - 1] = n;
    if (type == kDense) {
      lj = le = nn * nn;
      imat[imat_size1 - 1] = imat[imat_size2 - 1] = imat[imat_size3 - 1] = n;
    } else if (type == kBand) {
      const int ml = iopt[kIoptNd0], mu = iopt[kIoptNd1];
      if (ml < 0 || mu < 0 || ml >= n || mu >= n) {
        refuse(-10, kFmtBadBand, {ml, mu});
        return;
      }
      lj = (static_cast<long long>(ml) + mu + 1) * nn;
      // The decomposition needs ML more diagonals than the Jacobian, for the fill caused by row
      // interchanges. N = 100, ML = 2, MU = 1 gives 400 words for the Jacobian and 600 here.
      le = (2LL * ml + mu + 1) * nn;
      imat[imat_size1 - 1] = ml;
      imat[imat_size2 - 1] = mu;
      imat[imat_size3 - 1] = 2 * ml + mu + 1;
      imat[imat_mbj - 1] = ml + mu + 1;
    } else if (type == kBlockTridiagonal || type == kCyclic) {
      // Block tridiagonal; the cyclic type adds six corner blocks, distinct
      // from the three block diagonals only from four blocks on.
      const int nd0 = iopt[kIoptNd0], nd1 = iopt[kIoptNd1];
      const int min_nd1 = type == kCyclic ? 4 : 2;
      if (nd0 < 1 || nd1 < min_nd1 || static_cast<long long>(nd0) * nd1 != nn) {
        refuse(-10, type == kCyclic ? kFmtBadCyclic : kFmtBadBlocks, {n, nd0, nd1});
        return;
      }
      // Blocks of order 3 in 10 rows take 3 * 9 * 10 = 270 words; the corner blocks of the cyclic
      // type add 54.
      lj = le = 3LL * nd0 * nd0 * nd1 + (type == kCyclic ? 6LL * nd0 * nd0 : 0);
      imat[imat_size1 - 1] = nd0;
      imat[imat_size2 - 1] = nd1;
      imat[imat_size3 - 1] = n;
    } else {
      // Two-dimensional grid of ND1 points per line and ND2 lines.  The
      // nine-point iteration matrix (nine block diagonals in natural order)
      // needs at least two lines.
      const int nd0 = iopt[kIoptNd0], nd1 = iopt[kIoptNd1], nd2 = iopt[kIoptNd2];
      const int min_nd2 = type == kNinePoint ? 2 : 1;
      if (nd0 < 1 || nd1 < 2 || nd2 < min_nd2 || static_cast<long long>(nd0) * nd1 * nd2 != nn) {
        refuse(-10, kFmtBadGrid, {n, nd0, nd1, nd2, min_nd2 - 1});
        return;
      }
      const long long q = static_cast<long long>(nd0) * nd0 * nd1, nd2m = nd2 == 1 ? 1 : nd2 - 1;
      // Three blocks per point couple within a line, and 2 or 6 more count for each pair of
      // neighbouring lines. ND0 = 2, ND1 = 3, ND2 = 4 gives 12 * 18 = 216 words for five points
      // and 12 * 30 = 360 for nine.
      const long long f = (type == kNinePoint ? 6 : 2) * nd2m + 3LL * nd2;
      // Lengths beyond any work array are only compared, never used: cap
      // them so that the partition sums cannot overflow.
      constexpr long long kHuge = 1000000000000000000LL;
      // The product is tested in floating point first, because the integer product itself could
      // overflow.
      lj = le = static_cast<double>(q) * static_cast<double>(f) > 1e18 ? kHuge : q * f;
      imat[imat_size1 - 1] = nd0;
      imat[imat_size2 - 1] = nd1;
      imat[imat_size3 - 1] = nd2;
    }
    imat[imat_jac_length - 1] = static_cast<int>(clamp_int(lj));
    imat[imat_itmat_length - 1] = static_cast<int>(clamp_int(le));

    // Tolerances: every scale must stay positive.
    if (!(rtol > 0.0)) {
      refuse(-10, kFmtBadTol, {rtol, 1, atol[0]});
      return;
    }
    const int natol = iopt[kIoptAtolVector] == 0 ? 1 : n;
    for (int i = 0; i < natol; ++i) {
      // Written as a negation so that a NaN is refused as well.
      if (!(atol[i] > 0.0)) {
        refuse(-10, kFmtBadTol, {rtol, i + 1, atol[i]});
        return;
      }
    }
    if (L.nsens > 0 && !(atols > 0.0)) {
      refuse(-10, kFmtBadTolS, {atols});
      return;
    }

    // Partition of the work arrays.
    const long long km = L.km, ny = L.ny;
    // The order of these lengths fixes the indices passed to iwp and rwp below. A new sub-array
    // must be entered in both places.
    const long long iwlen[10] = {nn, km, km, km - 1, L.nzcd, L.nzcd, L.nzvd, L.nzvd, L.nsensd, nn};
    const long long rwlen[20] = {le,      lj,      L.nzcd, L.nzvd, L.nzvd, ny * km, nn * km, km * km, km * km, km,
                                 ny,      nn,      ny,     ny,     nn,     nn,      nn,      nn,      nn,      nn};
    Partition p{};
    p.iw[0] = 1;
    // With N = 3 and five columns the integer positions begin 1, 4, 9, 14, 18.
    for (int i = 0; i < 10; ++i) p.iw[i + 1] = p.iw[i] + iwlen[i];
    p.rw[0] = 1;
    for (int i = 0; i < 20; ++i) p.rw[i + 1] = p.rw[i] + rwlen[i];
    // The time derivative of option 18 lies behind the sub-arrays.
    L.ltd = iopt[kIoptTimeDerivative] == 1 ? n : 0;
    const long long miniw = p.iw[10] - 1, minrw = p.rw[20] - 1 + L.ltd;
    L.lj = static_cast<int>(clamp_int(lj));
    L.le = static_cast<int>(clamp_int(le));
    for (int i = 0; i <= 10; ++i) L.iws[i] = static_cast<int>(clamp_int(p.iw[i]));
    for (int i = 0; i <= 20; ++i) L.rws[i] = static_cast<int>(clamp_int(p.rw[i]));
    const int miniw_i = static_cast<int>(clamp_int(miniw)), minrw_i = static_cast<int>(clamp_int(minrw));
    if (iopt[kIoptPrintOrError] > 0) fio::write(lu, kFmtMinSpace, {minrw_i, miniw_i});
    // The comparison uses the wide sums. The clamped values serve for messages and for storage in
    // int.
    if (lrw < minrw || liw < miniw) {
      iopt[kIoptPrintOrError] = -8;
      if (liw < miniw) fio::write(lu, kFmtIntSpace, {liw, miniw_i});
      if (lrw < minrw) fio::write(lu, kFmtRealSpace, {lrw, minrw_i});
      fio::write(lu, kFmtErrorLine, {iopt[kIoptPrintOrError]});
      return;
    }
    L.started = true;
  }

  // A continuation arrives here without any size check and takes the partition from the start
  // call, so N and the lengths of the work arrays must be the same as then.
  const int miniw = L.iws[10] - 1, minrw = L.rws[20] - 1 + L.ltd;
  auto iwp = [&](int i) { return iw + (L.iws[i] - 1); };
  auto rwp = [&](int i) { return rw + (L.rws[i] - 1); };
  StepArgs a{.run = run,
             .n = n,
             .lj = L.lj,
             .le = L.le,
             .nzc = nzc,
             .nzcd = L.nzcd,
             .nzv = nzv,
             .nzvd = L.nzvd,
             .km = L.km,
             .km1 = L.km1,
             .left = left,
             .right = right,
             .jac = jac,
             .t = t,
             .y = y,
             .yp = yp,
             .tend = tend,
             .nsens = L.nsens,
             .nsensd = L.nsensd,
             .ny = L.ny,
             .rtol = rtol,
             .atol = atol,
             .rtols = rtols,
             .atols = atols,
             .hmax = hmax,
             .h = h,
             .iopt = iopt,
             .icall = icall,
             .imat = L.imat,
             .ipivot = iwp(0),
             .nj = iwp(1),
             .incr = iwp(2),
             .nred = iwp(3),
             .irc = iwp(4),
             .icc = iwp(5),
             .irv = iwp(6),
             .icv = iwp(7),
             .konvs = iwp(8),
             .iwu = iwp(9),
             .e = rwp(0),
             .ajac = rwp(1),
             .bc = rwp(2),
             .bv = rwp(3),
             .bv1 = rwp(4),
             .ytab = rwp(5),
             .yptab = rwp(6),
             .coef = rwp(7),
             .alpha = rwp(8),
             .aj = rwp(9),
             .yy = rwp(10),
             .ypx = rwp(11),
             .dy = rwp(12),
             .fy = rwp(13),
             .scal = rwp(14),
             .eta = rwp(15),
             .w1 = rwp(16),
             .w2 = rwp(17),
             .w3 = rwp(18),
             .w4 = rwp(19),
             .ftd = L.ltd > 0 ? rwp(20) : nullptr,
             .rpar = rpar,
             .ipar = ipar,
             .leftiw = liw - miniw,
             .iwrest = iw + miniw,
             .leftrw = lrw - minrw,
             .rwrest = rw + minrw};
  Stepper(a).run();
  // A start refused by the step routine (entries of B outside the storage
  // structure) leaves nothing to continue.
  if (iopt[kIoptPrintOrError] == -10) L.started = false;

  if (iopt[kIoptPrintOrError] > 0)
    fio::write(
        lu, kFmtStatistics,
        {0.0, iopt[kIoptSteps], iopt[kIoptFcn], iopt[kIoptJacFcn], iopt[kIoptDecompositions], iopt[kIoptSolutions]});
  if (iopt[kIoptPrintOrError] < 0) fio::write(lu, kFmtErrorLine, {iopt[kIoptPrintOrError]});
}

}  // namespace diviva
