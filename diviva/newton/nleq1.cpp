// NLEQ1 driver, input checks and the damped Newton iteration.

#include "diviva/newton/nleq1.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <string>

#include "diviva/fortio/fortio.h"
#include "diviva/util/array.h"

namespace diviva {

using namespace nleq;  // IOPT, IWK and RWK words

namespace {

constexpr double kEpmach = 2.220446049250313e-16;  // 2^-52
// Floor for XSCAL entries and the limit below which a difference parameter in RWK counts as not
// set. The convergence-order monitor also puts it in place of a zero correction norm, so that its
// quotients and logarithms stay defined.
constexpr double kSmall = 4.94e-32;
constexpr int kVersion = 21112300;
// Length of the fixed part of IWK. The driver demands at least this much, and the linear solver's
// integer area begins right behind it.
constexpr int kIntegerSpace = 50;

// Timing-monitor parts.
enum Part { kPartFcn = 1, kPartJac = 2, kPartFact = 3, kPartSolve = 4, kPartOutput = 5 };

// What the driver hands the iteration: sizes, switches and the work layout.
struct Run {
  int n = 0;
  Nleq1Fcn fcn = nullptr;
  Nleq1Jac jac = nullptr;
  double* x = nullptr;
  double* xscal = nullptr;
  double* rtol = nullptr;
  int* iopt = nullptr;
  int liwk = 0;
  int* iwk = nullptr;
  int lrwk = 0;
  double* rwk = nullptr;
  double* rpar = nullptr;
  int* ipar = nullptr;
  int nitmax = 50;
  int nonlin = 3;
  // Row counts of the Jacobian storage: M1 is the leading dimension of A with room for fill-in, M2
  // the rows that the Jacobian itself occupies. Both equal N in full mode. NBROY is the number of
  // columns in DXSAVE.
  int m1 = 0, m2 = 0, nbroy = 1;
  int mstor = 0;
  bool qbdamp = false;
  int mprerr = 0, luerr = 6, mprmon = 0, lumon = 6, mprsol = 0, lusol = 6, mprtim = 0;
  int nrw = 0;
  // 1-based positions in RWK of the layout arrays.
  int la = 0, ldxs = 0, ldx = 0, ldxq = 0, lxa = 0, lf = 0, lfw = 0, lxwa = 0, lfa = 0, leta = 0, lxw = 0,
      ldxqa = 0, lt1 = 0, lt2 = 0, lt3 = 0;
};

// Iteration state that lives on between calls (successive and stepwise calls).
struct IterState {
  // FC is the damping factor in use and FCA the one that the last estimate was based on. FCKEEP is
  // FC of the last accepted step and FCK2 the FCA that belongs to it; both are needed to restart a
  // rejected rank-1 step.
  double fcnump = 0, fcdnm = 0, fcnumk = 0, fcpri = 0, dmypri = 0, dmycor = 0, fcmin = 0, fcmin2 = 0, sigma = 0,
         sigma2 = 0, fcbnd = 0, fc = 0, fca = 0, fckeep = 0, fck2 = 0, fccor = 0, rsmall = 0;
  double sumx = 0, sumxa = 0, sumxk = 0, dlevf = 0, dlevfn = 0, dlevxa = 0, conv = 0, conva = 0, dxanrm = 0,
         dxnrm = 0;
  double ajdel = 0, ajmin = 0, etadif = 0, etaini = 0, etamax = 0, etamin = 0;
  // Convergence-order monitor.
  double fcmon = 0, sumxa0 = 0, sumxa1 = 0, sumxa2 = 0, clin0 = 0, clin1 = 0, alphae = 0, alphak = 0, alphaa = 0,
         calpha = 0, calphk = 0, sumxte = 0;
  // Order seen so far: 0 while damped, 1 once undamped, 2 for superlinear, 3 for quadratic.
  int iconv = 0;
  // Set when convergence has slowed down after it was already superlinear; the next failed
  // monotonicity test then ends the run.
  bool qmstop = false;
  bool qgenj = true;
  // Number of rank-1 updates since the last Jacobian. Zero means that the current correction comes
  // straight from a matrix solve.
  int newj = 0;
  int ifail = 0;
};

// One state for the whole program. A stepwise or successive call continues from it, so a second
// problem must not be started between two steps of the first, and two threads must not iterate at
// once.
IterState st;

// Range tables of the option checks, by IOPT word.
struct OptionBounds {
  std::array<int, kIoptWords> lower{};
  std::array<int, kIoptWords> upper{};
  // Words that are not listed keep the range 0 to 0, so within the checked part of IOPT they must
  // be zero. ML and MU are the exception: n1pchk sets their upper limits on each call that gets
  // past the N check.
  OptionBounds() {
    for (int w : {kIoptLuerr, kIoptLumon, kIoptLusol, kIoptLutim}) lower[w] = 1;
    const std::array<std::pair<int, int>, 13> up{{{kIoptQsucc, 1},
                                                  {kIoptMode, 1},
                                                  {kIoptJacgen, 3},
                                                  {kIoptMstor, 1},
                                                  {kIoptIscal, 1},
                                                  {kIoptMprerr, 3},
                                                  {kIoptLuerr, 99},
                                                  {kIoptMprmon, 6},
                                                  {kIoptLumon, 99},
                                                  {kIoptMprsol, 3},
                                                  {kIoptLusol, 99},
                                                  {kIoptMprtim, 1},
                                                  {kIoptLutim, 99}}};
    for (auto [w, v] : up) upper[w] = v;
  }
};

OptionBounds bounds;

void timing_on(const Run& r, int part) {
  if (r.mprtim != 0) monon(part);
}
void timing_off(const Run& r, int part) {
  if (r.mprtim != 0) monoff(part);
}

// Turns a 1-based RWK position of the layout into a pointer.
double* rw(const Run& r, int pos) { return r.rwk + (pos - 1); }

void n1int(Run& r, int& ierr);

}  // namespace

// Repairs what can be repaired (RTOL out of range, zero, tiny or huge XSCAL) and reports the rest
// through IERR. Checking goes on after an error, so several messages may appear while IERR keeps
// the last code: a nonpositive RTOL (21) together with a bad option ends as 30.
void n1pchk(int n, const double* /*x*/, double* xscal, double& rtol, int* iopt, int& ierr) {
  ierr = 0;
  // Upper limit for the scale, kept below the square root of the largest double so that the square
  // of a scale value cannot overflow.
  const double great = std::sqrt(DBL_MAX / 10.0);
  // The unit has to be valid before the first message below is written to it.
  if (iopt[kIoptLuerr] < 1 || iopt[kIoptLuerr] > 99) iopt[kIoptLuerr] = 6;
  const int mprerr = iopt[kIoptMprerr];
  const int luerr = iopt[kIoptLuerr];
  if (n <= 0) {
    if (mprerr >= 1)
      fortio::write(luerr,
                    "(/,' Error: Bad input to dimensional parameter N supplied',/,8X,'choose N positive, your "
                    "input is: N = ',I5)",
                    {n});
    ierr = 20;
  }
  // The default must be in place before the XSCAL loop, which chooses the substitute for zero
  // entries by NONLIN.
  if (iopt[kIoptNonlin] == 0) iopt[kIoptNonlin] = 3;
  const int nonlin = iopt[kIoptNonlin];
  if (rtol <= 0.0) {
    if (mprerr >= 1) fortio::write(luerr, "(/,A)", {" Error: Nonpositive RTOL supplied"});
    ierr = 21;
  } else if (n > 0) {
    // The smallest tolerance grows with N: for N = 100 it is 10 * 100 * 2.22e-16, about 2.2e-13. A
    // smaller RTOL is raised in the caller's variable, so the caller sees the value really used.
    const double tolmin = kEpmach * 10.0 * n;
    if (rtol < tolmin) {
      rtol = tolmin;
      if (mprerr >= 2)
        fortio::write(luerr, "(/,' Warning: User prescribed RTOL ',A,'to ','reasonable ',A,' value RTOL = ',D11.2)",
                      {"increased ", "smallest", rtol});
    }
    const double tolmax = 1.0e-1;
    if (rtol > tolmax) {
      rtol = tolmax;
      if (mprerr >= 2)
        fortio::write(luerr, "(/,' Warning: User prescribed RTOL ',A,'to ','reasonable ',A,' value RTOL = ',D11.2)",
                      {"decreased ", "largest", rtol});
    }
  }
  // Without a positive N there is no XSCAL to walk through and no bandwidth limit to derive.
  if (n <= 0) return;
  for (int i = 1; i <= n; ++i) {
    double& xs = xscal[i - 1];
    if (xs < 0.0) {
      if (mprerr >= 1) fortio::write(luerr, "(/,' Error: Negative value in XSCAL(',I5,') supplied')", {i});
      ierr = 22;
    }
    // Zero means "not set". For linear and mildly nonlinear problems the scale becomes 1,
    // otherwise RTOL. This runs before the check for tiny values, so a substituted RTOL is subject
    // to the same floor.
    if (xs == 0.0) xs = (nonlin == 1 || nonlin == 2) ? 1.0 : rtol;
    if (xs > 0.0 && xs < kSmall) {
      if (mprerr >= 2)
        fortio::write(luerr, "(/,' Warning: XSCAL(',I5,') = ',D9.2,' too small, ','increased to',D9.2)",
                      {i, xs, kSmall});
      xs = kSmall;
    }
    if (xs > great) {
      if (mprerr >= 2)
        fortio::write(luerr, "(/,' Warning: XSCAL(',I5,') = ',D9.2,' too big, ','decreased to',D9.2)",
                      {i, xs, great});
      xs = great;
    }
  }
  // Bandwidth limits depend on the storage mode; they stay in the tables.
  bounds.upper[kIoptMl] = iopt[kIoptMstor] == 1 ? n - 1 : 0;
  bounds.upper[kIoptMu] = iopt[kIoptMstor] == 1 ? n - 1 : 0;
  // The first 30 words have ranges; the message gives the word's position.
  for (int w = 0; w < 30; ++w) {
    const int v = iopt[w];
    if (v < bounds.lower[w] || v > bounds.upper[w]) {
      ierr = 30;
      if (mprerr >= 1)
        fortio::write(luerr,
                      "(' Invalid option specified: IOPT(',I2,')=',I12,';',/,3X,'range of permitted values is ',I8,"
                      "' to ',I8)",
                      {w + 1, v, bounds.lower[w], bounds.upper[w]});
    }
  }
}

// Driver: fills in defaults, checks the input, divides RWK into arrays and hands the iteration to
// n1int. Defaults are written back to IOPT, IWK and RWK because n1int reads many of them from
// there. N and the options that shape the layout must stay the same between successive calls,
// since the old iterate, the corrections and the factored matrix are found again by position.
void nleq1(int n, Nleq1Fcn fcn, Nleq1Jac jac, double* x, double* xscal, double& rtol, int* iopt, int& ierr, int liwk,
           int* iwk, int lrwk, double* rwk, double* rpar, int* ipar) {
  ierr = 0;
  // Version query.
  if (liwk > kIwkVersion && iwk[kIwkVersion] < 0) {
    iwk[kIwkVersion] = kVersion;
    return;
  }
  if (liwk > kIwkVersion) iwk[kIwkVersion] = kVersion;

  Run r;
  r.n = n;
  r.fcn = fcn;
  r.jac = jac;
  r.x = x;
  r.xscal = xscal;
  r.rtol = &rtol;
  r.iopt = iopt;
  r.liwk = liwk;
  r.iwk = iwk;
  r.lrwk = lrwk;
  r.rwk = rwk;
  r.rpar = rpar;
  r.ipar = ipar;

  r.mprerr = iopt[kIoptMprerr];
  // A zero unit is replaced before n1pchk runs, whose range check demands 1 to 99. LUMON is
  // handled more generously: any value out of range becomes 6, whereas LUSOL = 120 is left alone
  // and ends as error 30.
  if (iopt[kIoptLuerr] == 0) iopt[kIoptLuerr] = 6;
  r.luerr = iopt[kIoptLuerr];
  r.mprmon = iopt[kIoptMprmon];
  if (iopt[kIoptLumon] < 1 || iopt[kIoptLumon] > 99) iopt[kIoptLumon] = 6;
  r.lumon = iopt[kIoptLumon];
  r.mprsol = iopt[kIoptMprsol];
  if (iopt[kIoptLusol] == 0) iopt[kIoptLusol] = 6;
  r.lusol = iopt[kIoptLusol];
  r.mprtim = iopt[kIoptMprtim];
  if (iopt[kIoptLutim] == 0) iopt[kIoptLutim] = 6;
  const int lutim = iopt[kIoptLutim];

  const bool qsucc = iopt[kIoptQsucc] == 1;
  // A continuing call prints no settings again.
  const bool print_settings = r.mprmon >= 1 && !qsucc;
  if (print_settings)
    fortio::write(r.lumon,
                  "('   N L E Q 1  *****  V e r s i o n  ','2 . 3 ***',//,1X,'Newton-Method ','for the solution of "
                  "nonlinear systems',//)");

  n1pchk(n, x, xscal, rtol, iopt, ierr);
  if (ierr != 0) return;
  // n1pchk may have moved the error unit.
  r.luerr = iopt[kIoptLuerr];

  // Storage mode.
  r.mstor = iopt[kIoptMstor];
  int ml = 0, mu = 0;
  if (r.mstor == 0) {
    r.m1 = n;
    r.m2 = n;
  } else {
    ml = iopt[kIoptMl];
    mu = iopt[kIoptMu];
    // The factorization of a band matrix with row exchanges fills up to ML further diagonals,
    // hence ML extra rows. With ML = 1 and MU = 2, M1 is 5 and M2 is 4.
    r.m1 = 2 * ml + mu + 1;
    r.m2 = ml + mu + 1;
  }
  int jacgen = iopt[kIoptJacgen];
  // Written back as well, because n1int takes JACGEN from IOPT and not from the Run record.
  if (jacgen == 0) jacgen = iopt[kIoptJacgen] = 2;
  const bool qrank1 = iopt[kIoptQrank1] == 1;
  int nbroy = 0;
  if (qrank1) {
    nbroy = liwk > kIwkNbroy ? iwk[kIwkNbroy] : 0;
    // NBROY columns of length N are reserved for the saved corrections. When they are used up,
    // n1int asks for a new Jacobian, so a larger value trades memory for fewer Jacobians.
    if (nbroy == 0) nbroy = std::max(r.m2, 10);
    if (liwk > kIwkNbroy) iwk[kIwkNbroy] = nbroy;
  }
  const bool qsimpl = iopt[kIoptQsimpl] == 1;

  // Work layout behind the 60 fixed positions.
  int pos = 61;
  // Hands out consecutive stretches of RWK. A length of zero yields the start of the next array,
  // so such a position must not be used; this is the case for ETA unless JACGEN is 3.
  auto take = [&pos](int len) {
    const int p = pos;
    pos += len;
    return p;
  };
  r.la = take(n * r.m1);
  r.ldxs = take(n * nbroy);
  r.ldx = take(n);
  r.ldxq = take(n);
  r.lxa = take(n);
  r.lf = take(n);
  r.lfw = take(n);
  r.lxwa = take(n);
  r.lfa = take(n);
  r.leta = take(jacgen == 3 ? n : 0);
  r.lxw = take(n);
  r.ldxqa = take(n);
  r.lt1 = take(n);
  r.lt2 = take(n);
  r.lt3 = take(n);
  // Last position used. For N = 2, full storage, JACGEN 2 and no rank-1 updates, A takes 4 words
  // and twelve vectors take 24, so NRW is 60 + 28 = 88. The linear solver's real area follows
  // behind.
  r.nrw = pos - 1;

  // Tested before anything is written to the layout arrays; only then may the fixed IWK words
  // below be set without a length check.
  if (lrwk < r.nrw || liwk < kIntegerSpace) {
    ierr = 10;
    if (r.mprerr > 0) {
      fortio::write(r.luerr, "(//,' ',20('*'),'Workspace Error',20('*'))");
      if (lrwk < r.nrw)
        fortio::write(r.luerr, "(/,' Real Workspace dimensioned as',1X,I9,1X,'must be enlarged at least up to ',I9,//)",
                      {lrwk, r.nrw});
      if (liwk < kIntegerSpace)
        fortio::write(r.luerr,
                      "(/,' Integer Workspace dimensioned as ',I9,' must be enlarged at least up ','to ',I9,//)",
                      {liwk, kIntegerSpace});
    }
    return;
  }
  iwk[kIwkNiwkfr] = 51;
  iwk[kIwkLxw] = r.lxw;

  if (print_settings) {
    fortio::write(r.lumon,
                  "(' Real    Workspace declared as ',I9,' is used up to ',I9,' (',F5.1,' percent)',//,' Integer "
                  "Workspace declared as ',I9,' is used up to ',I9,' (',F5.1,' percent)',//)",
                  {lrwk, r.nrw, 100.0 * r.nrw / lrwk, liwk, kIntegerSpace,
                   100.0 * kIntegerSpace / static_cast<double>(liwk)});
    fortio::write(r.lumon, "(/,' N =',I4,//,' Prescribed relative ','precision',D10.2,/)", {n, rtol});
    const char* how = jacgen == 1   ? "a user subroutine"
                      : jacgen == 2 ? "numerical differentiation (without feedback strategy)"
                                    : "numerical differentiation (feedback strategy included)";
    fortio::write(r.lumon, "(' The Jacobian is supplied by ',A)", {how});
    fortio::write(r.lumon, "(' The Jacobian will be stored in ',A,' mode')", {r.mstor == 0 ? "full" : "banded"});
    if (r.mstor == 1) fortio::write(r.lumon, "(' Lower bandwidth : ',I3,'   Upper bandwidth : ',I3)", {ml, mu});
    fortio::write(r.lumon, "(' Automatic row scaling of the Jacobian is ',A,/)",
                  {iopt[kIoptQnscal] == 1 ? "inhibited" : "allowed"});
  }

  r.nonlin = iopt[kIoptNonlin];
  const int ibdamp = iopt[kIoptIbdamp];
  // Bounded damping is on when requested, and by default only for extremely nonlinear problems. It
  // limits the change of the damping factor to a ratio of FCBND, which therefore must be at least
  // 1.
  r.qbdamp = ibdamp == 1 || (ibdamp == 0 && r.nonlin == 4);
  if (r.qbdamp && rwk[kRwkFcbnd] < 1.0) rwk[kRwkFcbnd] = 10.0;

  if (print_settings) {
    fortio::write(r.lumon, "(' Rank-1 updates are ',A)", {qrank1 ? "allowed" : "inhibited"});
    static const char* const kinds[] = {"linear", "mildly nonlinear", "highly nonlinear", "extremely nonlinear"};
    if (r.nonlin >= 1 && r.nonlin <= 4)
      fortio::write(r.lumon, "(' Problem is specified as being ',A)", {kinds[r.nonlin - 1]});
    if (r.qbdamp)
      fortio::write(r.lumon, "(' Bounded damping strategy is ',A,:,/,' Bounding factor is ',D10.3)",
                    {"active", rwk[kRwkFcbnd]});
    else
      fortio::write(r.lumon, "(' Bounded damping strategy is ',A,:,/,' Bounding factor is ',D10.3)", {"off"});
    if (iopt[kIoptOrdinary] == 1)
      fortio::write(r.lumon, "(' Special mode: ',A,' Newton iteration will be done')", {"Ordinary"});
    if (qsimpl) fortio::write(r.lumon, "(' Special mode: ',A,' Newton iteration will be done')", {"Simplified"});
  }

  r.nitmax = iwk[kIwkNitmax];
  if (r.nitmax <= 0) r.nitmax = iwk[kIwkNitmax] = 50;
  if (print_settings) fortio::write(r.lumon, "(' Maximum permitted number of iteration steps : ',I6)", {r.nitmax});

  // Damping defaults.
  const bool fc_given = rwk[kRwkFcstart] > 0.0;
  if (!fc_given) rwk[kRwkFcstart] = r.nonlin == 4 ? 1.0e-4 : 1.0e-2;
  double fcmin = rwk[kRwkFcmin];
  if (fcmin <= 0.0) fcmin = r.nonlin == 4 ? 1.0e-8 : 1.0e-4;
  rwk[kRwkFcmin] = fcmin;
  if (rwk[kRwkSigma] < 1.0) rwk[kRwkSigma] = 3.0;
  // SIGMA decides when a rank-1 update may replace a Jacobian. Without rank-1 updates it has no
  // say, since the decision in n1int then falls on a new Jacobian anyway.
  if (!qrank1) rwk[kRwkSigma] = 10.0 / fcmin;
  // With FCMIN = 1e-4 this gives 1e5, and SIGMA2 * FC is at least 10 for any FC not below FCMIN.
  // The corrector estimate is capped at 1, so by default it never raises the damping factor within
  // a step.
  if (rwk[kRwkSigma2] < 1.0) rwk[kRwkSigma2] = 10.0 / fcmin;
  // Linear and mildly nonlinear problems start undamped unless the user gave a starting factor.
  double fc = (r.nonlin == 3 || r.nonlin == 4 || fc_given) ? rwk[kRwkFcstart] : 1.0;
  if (iopt[kIoptOrdinary] == 1 || qsimpl) {
    fc = 1.0;
    // Simplified Newton is run as a special case of the ordinary iteration: no damping and no
    // monotonicity test. n1int relies on this flag being set in IOPT.
    iopt[kIoptOrdinary] = 1;
  }
  rwk[kRwkFcstart] = fc;
  if (r.mprmon >= 2 && !qsucc)
    fortio::write(r.lumon,
                  "(//,' Internal parameters:',//,' Starting value for damping factor FCSTART = ',D9.2,/,' Minimum "
                  "allowed damping factor FCMIN = ',D9.2,/,' Rank-1 updates decision parameter SIGMA = ',D9.2)",
                  {rwk[kRwkFcstart], fcmin, rwk[kRwkSigma]});

  // These words hold the count of occupied entries, which is also the 0-based offset of the first
  // free one. n1int derives the solver's areas from them, so they have to be reset before each
  // call.
  iwk[kIwkLiwka] = kIntegerSpace;
  iwk[kIwkLrwka] = r.nrw;
  if (!qsucc && r.mprtim != 0) {
    monini(" NLEQ1", lutim);
    mondef(0, "NLEQ1");
    mondef(kPartFcn, "FCN");
    mondef(kPartJac, "Jacobi");
    mondef(kPartFact, "Lin-Fact");
    mondef(kPartSolve, "Lin-Sol");
    mondef(kPartOutput, "Output");
    monsrt();
  }

  // Stays -1 only when n1int returns after a single step in stepwise mode. It tells the caller to
  // call again, and holds back the statistics and the end of the timing below.
  ierr = -1;
  r.nbroy = nbroy == 0 ? 1 : nbroy;
  n1int(r, ierr);

  if (r.mprtim != 0 && ierr != -1 && ierr != 10) monend();
  // Rank-1 and simplified iterations reserve N further integer words beyond the fixed 50, so the
  // first free position moves from 51 to N + 51.
  iwk[kIwkNiwkfr] = (qrank1 || qsimpl) ? n + 51 : 51;
  iwk[kIwkLxw] = r.lxw;
  if (r.mprmon >= 1 && ierr != -1 && ierr != 10)
    fortio::write(r.lumon,
                  "(/,'   ******  Statistics * ',A8,' *******',/,'   ***  Newton iterations : ',I7,'  ***',/,'   "
                  "***  Corrector steps   : ',I7,'  ***',/,'   ***  Rejected rk-1 st. : ',I7,'  ***',/,'   ***  "
                  "Jacobian eval.    : ',I7,'  ***',/,'   ***  Function eval.    : ',I7,'  ***',/,'   ***  ...  "
                  "for Jacobian : ',I7,'  ***',/,'   *************************************',/)",
                  {"NLEQ1   ", iwk[kIwkNiter], iwk[kIwkNcorr], iwk[kIwkNrejr1], iwk[kIwkNjac], iwk[kIwkNfcn],
                   iwk[kIwkNfcnj]});
}

namespace {

// The damped Newton iteration.
void n1int(Run& r, int& ierr) {
  const int n = r.n;
  int* const iopt = r.iopt;
  int* const iwk = r.iwk;
  double* const rwk = r.rwk;
  double& rtol = *r.rtol;
  double* x = r.x;
  double* a = rw(r, r.la);
  Array2<double> dxsave(rw(r, r.ldxs), n, r.nbroy);
  double* dx = rw(r, r.ldx);
  double* dxq = rw(r, r.ldxq);
  double* xa = rw(r, r.lxa);
  double* f = rw(r, r.lf);
  double* fw = rw(r, r.lfw);
  double* xwa = rw(r, r.lxwa);
  double* fa = rw(r, r.lfa);
  double* eta = rw(r, r.leta);
  double* xw = rw(r, r.lxw);
  double* dxqa = rw(r, r.ldxqa);
  double* t1 = rw(r, r.lt1);
  double* t2 = rw(r, r.lt2);
  double* t3 = rw(r, r.lt3);
  // The counters are references into IWK, so the caller sees current numbers however the run ends.
  int& niter = iwk[kIwkNiter];
  int& ncorr = iwk[kIwkNcorr];
  int& nfcn = iwk[kIwkNfcn];
  int& njac = iwk[kIwkNjac];
  int& nfcnj = iwk[kIwkNfcnj];
  int& nrejr1 = iwk[kIwkNrejr1];
  int& newj = st.newj;
  IterState& s = st;
  const Nleq1System sys{.fcn = r.fcn, .n = n, .rpar = r.rpar, .ipar = r.ipar};

  // Start of every call.
  s.fcmon = 0.0;
  s.dlevfn = 0.0;
  s.calpha = 0.0;
  const bool qsucc = iopt[kIoptQsucc] == 1;
  const bool qscale = iopt[kIoptQnscal] != 1;
  const bool qordi = iopt[kIoptOrdinary] == 1;
  const bool qsimpl = iopt[kIoptQsimpl] == 1;
  const bool qrank1 = iopt[kIoptQrank1] == 1;
  int iormon = iopt[kIoptIormon];
  if (iormon == 0) iormon = 2;
  const int iscal = iopt[kIoptIscal];
  const int mode = iopt[kIoptMode];
  const int jacgen = iopt[kIoptJacgen];
  const bool qmixio = r.lumon == r.lusol && r.mprmon != 0 && r.mprsol != 0;
  const int m1 = r.m1, m2 = r.m2;
  // Recovers the bandwidths from the row counts: M1 = 5 and M2 = 4 give ML = 1 and MU = 4 - 1 - 1
  // = 2.
  const int ml = r.mstor == 1 ? m1 - m2 : 0;
  const int mu = r.mstor == 1 ? m2 - 1 - ml : 0;
  const int nonlin = r.nonlin;
  const int mprmon = r.mprmon, lumon = r.lumon;
  const int mprsol = r.mprsol, lusol = r.lusol;
  const int mprerr = r.mprerr, luerr = r.luerr;
  const int nbroy = r.nbroy;

  s.fcmin = rwk[kRwkFcmin];
  s.fcmin2 = s.fcmin * s.fcmin;
  s.sigma = rwk[kRwkSigma];
  s.sigma2 = rwk[kRwkSigma2];
  // Bound for the ordinary correction in the convergence test, much weaker than RTOL: for RTOL =
  // 1e-5 it is 1e-2.
  s.rsmall = std::sqrt(10.0 * rtol);
  s.fc = rwk[kRwkFcstart];
  if (s.fc < s.fcmin) s.fc = s.fcmin;
  if (s.fc > 1.0) s.fc = 1.0;
  s.fcbnd = r.qbdamp ? rwk[kRwkFcbnd] : 0.0;
  if (jacgen == 2) {
    s.ajdel = rwk[kRwkAjdel];
    // The default relative difference is about 4.7e-8, near the square root of the machine
    // precision, which balances truncation against rounding error.
    if (s.ajdel <= kSmall) s.ajdel = std::sqrt(10.0 * kEpmach);
    s.ajmin = rwk[kRwkAjmin];
  } else if (jacgen == 3) {
    s.etadif = rwk[kRwkEtadif];
    if (s.etadif <= kSmall) s.etadif = 1.0e-6;
    s.etaini = rwk[kRwkEtaini];
    if (s.etaini <= kSmall) s.etaini = 1.0e-6;
    const double epdiff = std::sqrt(10.0 * kEpmach);
    // Limits for the feedback-controlled differences: ETAMAX is about 2.2e-4 and ETAMIN about
    // 1.0e-11.
    s.etamax = std::sqrt(epdiff);
    s.etamin = epdiff * s.etamax;
  }

  // Linear-solver space (taken once per call).
  bool solver_space_taken = false;
  int* liwk_free = nullptr;
  int liwk_len = 0;
  double* lrwk_free = nullptr;
  int lrwk_len = 0;
  // Marks as they were before the solver took its space; a stepwise return puts them back.
  const int iwk18_base = iwk[kIwkLiwka], iwk19_base = iwk[kIwkLrwka];

  // First call of a run. A continuing call skips this and relies on the static state, on the
  // counters in IWK and on F and the old iterate in RWK.
  if (!qsucc) {
    niter = ncorr = nfcn = njac = nfcnj = nrejr1 = 0;
    s.qgenj = true;
    newj = 0;
    s.fckeep = s.fca = s.fcpri = s.fck2 = s.fc;
    s.conv = 0.0;
    if (jacgen == 3)
      for (int i = 0; i < n; ++i) eta[i] = s.etaini;
    // The first scaling call receives both X and XA, so XA needs a defined value.
    std::copy(x, x + n, xa);
    s.iconv = 0;
    s.alphae = s.sumxa0 = s.sumxa1 = s.clin0 = 0.0;
    s.qmstop = false;
    if (mprmon >= 2 && !qmixio) {
      fortio::write(lumon, "(///,2X,66('*'))");
      fortio::write(lumon, "(/,8X,'It',7X,'Normf ',10X,'Normx ',8X,'Damp.Fct.',3X,'New')");
    }
    timing_on(r, kPartFcn);
    s.ifail = 0;
    r.fcn(n, x, f, r.rpar, r.ipar, s.ifail);
    timing_off(r, kPartFcn);
    ++nfcn;
    // There is no earlier point to retreat to, so any nonzero code ends the run here, even those
    // that merely shorten a step later on.
    if (s.ifail != 0) {
      ierr = 82;
    }
  }

  enum class Exit { none, solution, final_, stepwise };
  Exit exit = ierr == 82 ? Exit::final_ : Exit::none;
  bool repeat_rank1 = false;  // the step is redone after a rejected rank-1 step

  auto order_monitor_name = [&]() { return s.iconv == 2 ? "superlinear" : "quadratic"; };
  // Solves for T1 in place with the current factors; false ends the run.
  auto solve_t1 = [&]() {
    int laiwk = 0, larwk = 0;
    timing_on(r, kPartSolve);
    n1solv(n, m1, ml, mu, a, t1, r.iopt, s.ifail, liwk_len, liwk_free, laiwk, lrwk_len, lrwk_free, larwk);
    timing_off(r, kPartSolve);
    if (s.ifail == 0) return true;
    ierr = 81;
    exit = Exit::final_;
    return false;
  };
  // The values that a later call continues from.
  auto keep_state = [&]() {
    rwk[kRwkConv] = s.conv;
    rwk[kRwkDlevf] = s.dlevf;
    // The next call reads this word back as its first damping factor. The other decisions of that
    // call draw on the static state.
    rwk[kRwkFcstart] = s.fc;
    rwk[kRwkFckeep] = s.fckeep;
    rwk[kRwkFca] = s.fca;
    rwk[kRwkFcpri] = s.fcpri;
    rwk[kRwkDmycor] = s.dmycor;
    iwk[kIwkNew] = newj;
  };

  while (exit == Exit::none) {
    // 1. Scaling and 2. a-posteriori estimate.
    if (!repeat_rank1) {
      n1scal(n, x, xa, r.xscal, xw, iscal, !qsucc && niter == 0, r.iopt, r.lrwk, r.rwk);
      if (niter > 0) {
        // DXQA keeps the simplified correction of the finished step; the a-priori estimate
        // compares the new DX with it.
        std::copy(dxq, dxq + n, dxqa);
        if (!qordi) {
          s.fcnump = 0.0;
          for (int i = 0; i < n; ++i) s.fcnump += (dx[i] / xw[i]) * (dx[i] / xw[i]);
          // DXQA + (FC - 1) * DX is what remains of the simplified correction after taking out the
          // part a linear problem would leave behind, which is (1 - FC) * DX. Its size measures
          // the nonlinearity along the step.
          const double th = s.fc - 1.0;
          s.fcdnm = 0.0;
          for (int i = 0; i < n; ++i) {
            const double v = (dxqa[i] + th * dx[i]) / xw[i];
            s.fcdnm += v * v;
          }
          if (s.fc == s.fcpri) {
            // A rank-1 update is allowed only after undamped steps with a corrector value well
            // above FC, and while a column is free. With NEWJ = 8 the next pass has NEWJ = 9 and
            // writes column 10; at NBROY = 10 one update more would leave the array, so NEWJ = 9
            // forces a new Jacobian.
            s.qgenj = s.fc < 1.0 || s.fca < 1.0 || s.dmycor <= s.fc * s.sigma || !qrank1 || newj + 2 > nbroy;
            s.fca = s.fc;
          } else {
            s.qgenj = true;
            // With FCA = 0.5, FCNUMP = 4 and FCDNM = 0.25 this gives 0.25 * 0.5 * 4 = 0.5. FCCOR
            // is then 0.5, or 0.25 for an extremely nonlinear problem.
            s.dmycor = s.fca * s.fca * 0.5 * std::sqrt(s.fcnump / s.fcdnm);
            s.fccor = nonlin <= 3 ? std::min(1.0, s.dmycor) : std::min(1.0, 0.5 * s.dmycor);
            s.fca = std::max(std::min(s.fc, s.fccor), s.fcmin);
            if (mprmon >= 5)
              fortio::write(lumon,
                            "(/,' +++ aposteriori estimate +++',/,' FCCOR  = ',D18.10,'  FC     = ',D18.10,/,' "
                            "DMYCOR = ',D18.10,'  FCNUMP = ',D18.10,/,' FCDNM  = ',D18.10,/,' "
                            "++++++++++++++++++++++++++++',/)",
                            {s.fccor, s.fc, s.dmycor, s.fcnump, s.fcdnm});
          }
          s.fck2 = s.fca;
          double fcnmp2 = 0.0;
          for (int i = 0; i < n; ++i) fcnmp2 += (dxqa[i] / xw[i]) * (dxqa[i] / xw[i]);
          // From here on FCNUMP is the product of the squared norms of the last DX and DXQA, the
          // numerator of the a-priori estimate. It must not be recomputed when a step is redone.
          s.fcnump *= fcnmp2;
        }
      }
    }
    repeat_rank1 = false;

    // 3. Jacobian (new, or a rank-1 update below).
    const bool qmatref = !qsimpl || niter == 0;
    if (!s.qgenj) {
      if (!qsimpl) ++newj;
    } else {
      newj = 0;
      if (qmatref) {
        timing_on(r, kPartJac);
        if (jacgen == 1) {
          s.ifail = -1;
          r.jac(n, m1, x, a, r.rpar, r.ipar, s.ifail);
        } else if (jacgen == 2) {
          if (r.mstor == 0)
            n1jac(sys, m1, x, f, a, xw, s.ajdel, s.ajmin, nfcnj, t1, s.ifail);
          else
            n1jacb(sys, m1, ml, x, f, a, xw, s.ajdel, s.ajmin, nfcnj, t1, t2, t3, s.ifail);
        } else {
          const Nleq1Feedback fb{
              .eta = eta, .etamin = s.etamin, .etamax = s.etamax, .etadif = s.etadif, .conv = s.conv};
          if (r.mstor == 0)
            n1jcf(sys, m1, x, f, a, xw, fb, nfcnj, t1, s.ifail);
          else
            n1jcfb(sys, m1, ml, x, f, a, xw, fb, nfcnj, t1, t2, t3, s.ifail);
        }
        timing_off(r, kPartJac);
        ++njac;
        if (jacgen == 1 && s.ifail < 0) {
          ierr = 83;
          exit = Exit::final_;
          break;
        }
        if (jacgen != 1 && s.ifail != 0) {
          ierr = 82;
          exit = Exit::final_;
          break;
        }
      }
    }

    // 4. Matrix preparation: column scaling by -XW, row scaling.
    Array2<double> am(a, m1, n);
    if (newj == 0 && qmatref) {
      // The factors below contain this scale. XW changes from step to step, so solutions found
      // with old factors have to be scaled back with XWA.
      std::copy(xw, xw + n, xwa);
      if (r.mstor == 1) {
        // Moves the band down by ML rows to free the top rows for fill-in. It runs from the bottom
        // row upwards, since otherwise rows would be overwritten before they are moved.
        for (int k = 1; k <= n; ++k)
          for (int i = m2; i >= 1; --i) am(i + ml, k) = am(i, k);
      }
      for (int k = 1; k <= n; ++k) {
        // The minus sign turns J * DX = -F into a system with F itself on the right, whose
        // solution is the correction in units of XW.
        const double s1 = -xw[k - 1];
        if (r.mstor == 0) {
          for (int i = 1; i <= n; ++i) am(i, k) *= s1;
        } else {
          // Only rows that lie inside the matrix are touched. After the shift the diagonal sits in
          // row M2, so column 1 starts there and column N ends there.
          const int l2 = std::max(1 + ml, m2 + 1 - k);
          const int l3 = std::min(m1, n + m2 - k);
          for (int i = l2; i <= l3; ++i) am(i, k) *= s1;
        }
      }
      if (qscale) {
        if (r.mstor == 0)
          n1scrf(n, n, a, fw);
        else
          n1scrb(n, m1, ml, mu, a, fw);
      } else {
        // The right-hand side is multiplied by FW in either case, so FW must be 1 when row scaling
        // is off.
        std::fill(fw, fw + n, 1.0);
      }
    }

    // 5. Right-hand side.
    std::copy(f, f + n, fa);
    for (int i = 0; i < n; ++i) t1[i] = f[i] * fw[i];

    // 6. Linear-solver space.
    if (!solver_space_taken) {
      liwk_free = r.iwk + iwk[kIwkLiwka];
      liwk_len = r.liwk - iwk[kIwkLiwka];
      lrwk_free = r.rwk + iwk[kIwkLrwka];
      lrwk_len = r.lrwk - iwk[kIwkLrwka];
    }

    // 7. Newton correction.
    if (newj == 0) {
      if (qmatref) {
        int laiwk = 0, larwk = 0;
        timing_on(r, kPartFact);
        n1fact(n, m1, ml, mu, a, r.iopt, s.ifail, liwk_len, liwk_free, laiwk, lrwk_len, lrwk_free, larwk);
        timing_off(r, kPartFact);
        if (s.ifail != 0) {
          // Code 1 of the solver stands for a singular matrix and gets its own IERR; other codes
          // become 80 and are passed on in IWK.
          ierr = s.ifail == 1 ? 1 : 80;
          exit = Exit::final_;
          break;
        }
        if (!solver_space_taken) {
          iwk[kIwkLiwka] += laiwk;
          iwk[kIwkLrwka] += larwk;
          solver_space_taken = true;
        }
      }
      if (!solve_t1()) break;
    } else {
      double alfa1 = 0.0, alfa2 = 0.0;
      for (int i = 0; i < n; ++i) {
        alfa1 += dx[i] * dxq[i] / (xw[i] * xw[i]);
        alfa2 += dx[i] * dx[i] / (xw[i] * xw[i]);
      }
      // Rank-1 update without touching the matrix: the new correction follows from the last DX and
      // DXQ alone. ALFA is the part of DXQ along DX, measured in the scaled inner product.
      const double alfa = alfa1 / alfa2;
      const double beta = 1.0 - alfa;
      for (int i = 0; i < n; ++i) t1[i] = (dxq[i] + (s.fca - 1.0) * alfa * dx[i]) / beta;
      // Column 1 takes the correction that began the series. This has to happen before DX is
      // overwritten just below.
      if (newj == 1)
        for (int i = 1; i <= n; ++i) dxsave(i, 1) = dx[i - 1];
      for (int i = 1; i <= n; ++i) {
        // Column NEWJ + 1 holds the correction of update NEWJ. The damping loop replays these
        // columns in order to correct solutions found with the old factors.
        dxsave(i, newj + 1) = t1[i - 1];
        dx[i - 1] = t1[i - 1];
        t1[i - 1] /= xw[i - 1];
      }
    }

    // 8. Levels, 9. keep the old iterate.
    n1lvls(n, t1, qsimpl ? xwa : xw, f, dx, s.conv, s.sumx, s.dlevf, mprmon, newj == 0);
    std::copy(x, x + n, xa);
    s.sumxa = s.sumx;
    s.dlevxa = std::sqrt(s.sumxa / n);
    s.conva = s.conv;
    s.dxanrm = wnorm(n, dx, xw);

    // 10. A-priori estimate of the damping factor.
    if (niter > 0 && nonlin != 1 && newj == 0 && !qordi) {
      s.fcdnm = 0.0;
      for (int i = 0; i < n; ++i) {
        const double v = (dx[i] - dxqa[i]) / xw[i];
        s.fcdnm += v * v;
      }
      s.fcdnm *= s.sumx;
      // Besides choosing the case, the test protects the division: either condition can hold only
      // if FCDNM is positive. If neither holds, the estimate would be large and an undamped step
      // is taken.
      if (s.fcdnm > s.fcnump * s.fcmin2 || (nonlin == 4 && s.fcnump * s.fca * s.fca < 4.0 * s.fcdnm)) {
        s.dmypri = s.fca * std::sqrt(s.fcnump / s.fcdnm);
        s.fcpri = nonlin <= 3 ? std::min(s.dmypri, 1.0) : std::min(0.5 * s.dmypri, 1.0);
      } else {
        s.fcpri = 1.0;
        s.dmypri = -1.0;
      }
      if (mprmon >= 5)
        fortio::write(lumon,
                      "(/,' +++ apriori estimate +++',/,' FCPRI  = ',D18.10,'  FC     = ',D18.10,/,' FCA    = ',"
                      "D18.10,'  DMYPRI = ',D18.10,/,' FCNUMP = ',D18.10,'  FCDNM  = ',D18.10,/,' "
                      "++++++++++++++++++++++++',/)",
                      {s.fcpri, s.fc, s.fca, s.dmypri, s.fcnump, s.fcdnm});
      s.fc = std::max(s.fcpri, s.fcmin);
      if (r.qbdamp) {
        // Example with FCBND = 10 and FCA = 0.02: the new factor is held between 0.002 and 0.2.
        const double fcbh = s.fca * s.fcbnd;
        if (s.fc > fcbh) {
          s.fc = fcbh;
          if (mprmon >= 4) fortio::write(lumon, "*", {" *** incr. rest. act. (a prio) ***"});
        }
        const double fcbl = s.fca / s.fcbnd;
        if (s.fc < fcbl) {
          s.fc = fcbl;
          if (mprmon >= 4) fortio::write(lumon, "*", {" *** decr. rest. act. (a prio) ***"});
        }
      }
    }

    // 11. Convergence-order monitor.
    if (iormon >= 2) {
      s.sumxa2 = s.sumxa1;
      s.sumxa1 = s.sumxa0;
      s.sumxa0 = s.dlevxa == 0.0 ? kSmall : s.dlevxa;
      // The monitor needs two steps in a row with FC = 1. Damping in either one resets the order,
      // as does a reduction inside the damping loop.
      s.fcmon = std::min(s.fc, s.fcmon);
      if (s.fcmon < 1.0) {
        s.iconv = 0;
        s.alphae = 0.0;
      }
      if (s.fcmon == 1.0 && s.iconv == 0) s.iconv = 1;
      if (niter >= 1) {
        s.clin1 = s.clin0;
        s.clin0 = s.sumxa0 / s.sumxa1;
      }
      if (s.iconv >= 1 && niter >= 2) {
        s.alphak = s.alphae;
        // Order estimate from three correction norms. For 1e-1, 1e-2 and 1e-4, CLIN1 is 0.1 and
        // CLIN0 is 0.01, so ALPHAE is 2. When CLIN1 exceeds 0.95 its logarithm is too close to
        // zero, or positive, and no order is derived.
        s.alphae = s.clin1 <= 0.95 ? std::log(s.clin0) / std::log(s.clin1) : 0.0;
        if (s.alphak != 0.0) s.alphak = 0.5 * (s.alphae + s.alphak);
        // The smaller of the latest and the averaged order counts, so a single good step does not
        // yet prove fast convergence.
        s.alphaa = std::min(s.alphak, s.alphae);
        s.calphk = s.calpha;
        s.calpha = s.alphae != 0.0 ? s.sumxa1 / std::pow(s.sumxa2, s.alphae) : 0.0;
        s.sumxte = std::sqrt(s.calpha * s.calphk) * std::pow(s.sumxa1, s.alphak) - s.sumxa0;
        if (s.alphaa >= 1.2 && s.iconv == 1) s.iconv = 2;
        if (s.alphaa > 1.8) s.iconv = 3;
        if (mprmon >= 4)
          fortio::write(lumon,
                        "(' ** ICONV: ',I1,'  ALPHA: ',D9.2,'  CONST-ALPHA: ',D9.2,'  CONST-LIN: ',D9.2,' **',/,' "
                        "**',11X,'ALPHA-POST: ',D9.2,' CHECK: ',D9.2,25X,'**')",
                        {s.iconv, s.alphae, s.calpha, s.clin0, s.alphak, s.sumxte});
        if (s.iconv >= 2 && s.alphaa < 0.9) {
          // With IORMON = 3 the slowdown ends the run at once, before X is moved. Otherwise it is
          // only noted, and the iteration goes on until a monotonicity test fails.
          if (iormon == 3) {
            ierr = 4;
            exit = Exit::solution;
            break;
          }
          s.qmstop = true;
        }
      }
    }
    s.fcmon = s.fc;

    // 12. Iteration line.
    s.fcnumk = s.sumx;
    if (mprmon >= 2) {
      timing_on(r, kPartOutput);
      n1prv1(s.dlevf, s.dlevxa, s.fckeep, niter, newj, mprmon, lumon, qmixio);
      timing_off(r, kPartOutput);
    }

    // 13. Damping loop.
    int nred = 0;
    // Set once FC has been changed within this step. It blocks a later increase, so that the loop
    // cannot swing between raising and lowering FC.
    bool qrep = false;
    bool accepted = false;
    bool rejected_rank1 = false;
    while (true) {
      // Always starts from XA, so repeated trials do not add up.
      for (int i = 0; i < n; ++i) x[i] = xa[i] + s.fc * dx[i];
      // For a linear problem one step is the answer; F is not evaluated at the new point.
      if (nonlin == 1) {
        ierr = 0;
        exit = Exit::solution;
        break;
      }
      timing_on(r, kPartFcn);
      s.ifail = 0;
      r.fcn(n, x, f, r.rpar, r.ipar, s.ifail);
      timing_off(r, kPartFcn);
      ++nfcn;
      if (s.ifail < 0) {
        ierr = 82;
        exit = Exit::final_;
        break;
      }
      if (s.ifail == 1 || s.ifail == 2) {
        if (qordi) {
          ierr = 82;
          exit = Exit::final_;
          break;
        }
        double fcredu = 0.5;
        // With code 2 the user function puts its own reduction factor into F(1), which must lie
        // strictly between 0 and 1. For FC = 0.4 and F(1) = 0.25 the next trial uses 0.1. Code 1
        // halves FC.
        if (s.ifail == 2) {
          fcredu = f[0];
          if (fcredu <= 0.0 || fcredu >= 1.0) {
            ierr = 82;
            exit = Exit::final_;
            break;
          }
        }
        if (mprmon >= 2)
          fortio::write(lumon, "(8X,I2,' FCN could not be evaluated  ',8X,F7.5,4X,I2)", {niter, s.fc, newj});
        const double fch = s.fc;
        s.fc *= fcredu;
        // A factor above the minimum is first brought down to FCMIN itself. Only a failure at
        // FCMIN lets FC drop below it and ends the run.
        if (fch > s.fcmin) s.fc = std::max(s.fc, s.fcmin);
        if (r.qbdamp) {
          const double fcbh = fch / s.fcbnd;
          if (s.fc < fcbh) {
            s.fc = fcbh;
            if (mprmon >= 4) fortio::write(lumon, "*", {" *** decr. rest. act. (FCN redu.) ***"});
          }
        }
        if (s.fc < s.fcmin) {
          ierr = 3;
          exit = Exit::final_;
          break;
        }
        continue;
      }
      if (qordi) {
        // The ordinary iteration judges convergence by the ordinary correction alone and does
        // without the second solve.
        if (rtol >= s.dxanrm) {
          ierr = 0;
          exit = Exit::solution;
        } else {
          accepted = true;
        }
        break;
      }
      // Simplified Newton correction with the existing factors.
      for (int i = 0; i < n; ++i) t1[i] = f[i] * fw[i];
      if (!solve_t1()) break;
      if (newj > 0) {
        // The old factors give a correction in the scale XWA. It is unscaled here, adjusted for
        // each rank-1 update made since the factorization, and finally expressed in the current
        // scale.
        for (int i = 0; i < n; ++i) dxq[i] = t1[i] * xwa[i];
        for (int j = 1; j <= newj; ++j) {
          double num = 0.0, den = 0.0;
          for (int i = 1; i <= n; ++i) {
            num += dxq[i - 1] * dxsave(i, j) / (xw[i - 1] * xw[i - 1]);
            den += (dxsave(i, j) / xw[i - 1]) * (dxsave(i, j) / xw[i - 1]);
          }
          // Each update adds the next saved correction, weighted by the projection of DXQ on the
          // one before. The columns must be applied in ascending order because each projection
          // uses the DXQ already changed.
          const double c = num / den;
          for (int i = 1; i <= n; ++i) dxq[i - 1] += c * dxsave(i, j + 1);
        }
        for (int i = 0; i < n; ++i) t1[i] = dxq[i] / xw[i];
      }
      n1lvls(n, t1, qsimpl ? xwa : xw, f, dxq, s.conv, s.sumx, s.dlevfn, mprmon, true);
      s.dxnrm = wnorm(n, dxq, xw);
      // Convergence needs a small simplified correction, a moderately small ordinary one and an
      // undamped step. The exact comparison with 1 works because the estimates are capped with min
      // at exactly 1.0.
      if (s.dxnrm <= rtol && s.dxanrm <= s.rsmall && s.fc == 1.0) {
        ierr = 0;
        exit = Exit::solution;
        break;
      }
      // Corrector estimate of the damping factor.
      s.fca = s.fc;
      s.fcdnm = 0.0;
      const double th = s.fc - 1.0;
      for (int i = 0; i < n; ++i) {
        const double v = (dxq[i] + th * dx[i]) / xw[i];
        s.fcdnm += v * v;
      }
      // A zero denominator means that the step behaved exactly linearly; the large substitute
      // makes FCCOR equal to 1.
      s.dmycor = s.fcdnm > 0.0 ? s.fca * s.fca * 0.5 * std::sqrt(s.fcnumk / s.fcdnm) : 1.0e35;
      s.fccor = nonlin <= 3 ? std::min(1.0, s.dmycor) : std::min(1.0, 0.5 * s.dmycor);
      if (mprmon >= 5)
        fortio::write(lumon,
                      "(/,' +++ corrector computation +++',/,' FCCOR  = ',D18.10,'  FC     = ',D18.10,/,' DMYCOR = ',"
                      "D18.10,'  FCNUMK = ',D18.10,/,' FCDNM  = ',D18.10,'  FCA    = ',D18.10,/,' "
                      "+++++++++++++++++++++++++++++',/)",
                      {s.fccor, s.fc, s.dmycor, s.fcnumk, s.fcdnm, s.fca});
      // Natural monotonicity test.
      if (s.sumx <= s.sumxa) {
        if (!qrep && s.fccor > s.sigma2 * s.fc) {
          if (mprmon >= 3) {
            timing_on(r, kPartOutput);
            n1prv2(s.dlevfn, std::sqrt(s.sumx / n), s.fc, niter, mprmon, lumon, qmixio, '+');
            timing_off(r, kPartOutput);
          }
          s.fc = s.fccor;
          if (mprmon >= 5)
            fortio::write(lumon, "(/,' +++ corrector setting 2 +++',/,' FC     = ',D18.10,/,' +++++++++++++++++++++++++++',/)",
                          {s.fc});
          qrep = true;
          continue;
        }
        accepted = true;
        break;
      }
      // Test failed.
      if (mprmon >= 3) {
        timing_on(r, kPartOutput);
        n1prv2(s.dlevfn, std::sqrt(s.sumx / n), s.fc, niter, mprmon, lumon, qmixio, '*');
        timing_off(r, kPartOutput);
      }
      if (s.qmstop) {
        ierr = 4;
        exit = Exit::solution;
        break;
      }
      // At least halves the factor: FC = 0.5 with FCCOR = 0.1 gives 0.1, with FCCOR = 0.4 it gives
      // 0.25. At FCMIN the result falls below the limit, which ends the reductions unless bounded
      // damping lifts it again.
      const double fch = std::min(0.5 * s.fc, s.fccor);
      s.fc = s.fc > s.fcmin ? std::max(fch, s.fcmin) : fch;
      if (r.qbdamp) {
        const double fcbh = s.fca / s.fcbnd;
        if (s.fc < fcbh) {
          s.fc = fcbh;
          if (mprmon >= 4) fortio::write(lumon, "*", {" *** decr. rest. act. (a post) ***"});
        }
      }
      s.fcmon = s.fc;
      if (mprmon >= 5)
        fortio::write(lumon, "(/,' +++ corrector setting 1 +++',/,' FC     = ',D18.10,/,' +++++++++++++++++++++++++++',/)",
                      {s.fc});
      ++ncorr;
      ++nred;
      // With a fresh Jacobian the reductions go on down to FCMIN. After a rank-1 update only one
      // reduced trial is made; a second failure blames the update and calls for a new Jacobian.
      if (s.fc >= s.fcmin && (newj == 0 || nred < 2)) {
        qrep = true;
        continue;
      }
      if (newj > 0) {
        rejected_rank1 = true;
      } else {
        ierr = 3;
        exit = Exit::final_;
      }
      break;
    }
    if (exit != Exit::none) break;

    if (rejected_rank1) {
      // 14. Back to the old iterate; the step is redone with a new Jacobian.
      ++nrejr1;
      std::copy(xa, xa + n, x);
      std::copy(fa, fa + n, f);
      if (mprmon >= 2)
        fortio::write(lumon, "(8X,I2,' Not accepted damping factor ',8X,F7.5,4X,I2)", {niter, s.fc, newj});
      // FC and FCA return to their values from before the rejected trials, so that the a-priori
      // estimate with the new Jacobian starts from the last accepted step.
      s.fc = s.fckeep;
      s.fca = s.fck2;
      if (niter == 0) s.fc = s.fcmin;
      s.qgenj = true;
      repeat_rank1 = true;
      continue;
    }

    if (accepted) {
      // 15. Accepted step.
      if (mprmon >= 3 && !qordi) {
        timing_on(r, kPartOutput);
        n1prv2(s.dlevfn, std::sqrt(s.sumx / n), s.fc, niter + 1, mprmon, lumon, qmixio, '*');
        timing_off(r, kPartOutput);
      }
      rwk[kRwkSumx] = s.sumxa;
      if (mprsol >= 2 && niter != 0) {
        timing_on(r, kPartOutput);
        n1sout(n, xa, 2, r.iopt, r.rwk, r.lrwk, r.iwk, r.liwk, mprsol, lusol);
        timing_off(r, kPartOutput);
      } else if (mprsol >= 1 && niter == 0) {
        timing_on(r, kPartOutput);
        n1sout(n, xa, 1, r.iopt, r.rwk, r.lrwk, r.iwk, r.liwk, mprsol, lusol);
        timing_off(r, kPartOutput);
      }
      ++niter;
      s.dlevf = s.dlevfn;
      // Checked ahead of the stepwise return, so the limit also holds across a series of
      // single-step calls.
      if (niter >= r.nitmax) {
        ierr = 2;
        exit = Exit::final_;
        break;
      }
      s.fckeep = s.fc;
      if (mode == 1) {
        // Gives back the solver's space in the books only. The next call hands the solver the same
        // areas, where a rank-1 or simplified step needs to find the factors.
        iwk[kIwkLiwka] = iwk18_base;
        iwk[kIwkLrwka] = iwk19_base;
        // Makes the next call a continuation. IERR is still -1 here.
        iopt[kIoptQsucc] = 1;
        exit = Exit::stepwise;
        break;
      }
    }
  }

  if (exit == Exit::stepwise) {
    keep_state();
    return;
  }

  if (exit == Exit::solution) {
    if (nonlin == 1) {
      if (mprmon >= 1)
        fortio::write(lumon,
                      "(///' Solution of linear system ','of equations obtained by NLEQ1',//,' No estimate ',"
                      "'available for the achieved relative accuracy')");
    } else {
      if (!qordi) {
        if (ierr == 0) {
          // The simplified correction that passed the test is already known, so adding it improves
          // X at no further cost.
          for (int i = 0; i < n; ++i) x[i] += dxq[i];
        } else if (ierr == 4 && s.alphaa > 0.0 && iormon == 3) {
          // With IORMON = 3 the monitor left before the damping loop, so X is still the old
          // iterate and the ordinary correction is added in full.
          for (int i = 0; i < n; ++i) x[i] += dx[i];
        }
        if (mprmon >= 2) {
          if (ierr == 0) {
            n1prv2(s.dlevfn, std::sqrt(s.sumx / n), s.fc, niter + 1, mprmon, lumon, qmixio, '*');
          } else if (ierr == 4 && iormon == 3) {
            n1prv1(s.dlevfn, std::sqrt(s.sumxa / n), s.fc, niter, newj, mprmon, lumon, qmixio);
          }
        }
        // The corrections met RTOL, but the order never rose above 1. The result is kept and IERR
        // = 5 warns that the error estimate rests on less.
        if (iormon >= 2 && s.iconv <= 1 && s.alphae != 0.0 && s.alphak != 0.0) ierr = 5;
      }
      if (mprmon >= 1) {
        // In the normal case the added simplified correction counts as one more step and supplies
        // the accuracy. The ordinary iteration and IERR = 4 report the ordinary correction
        // instead.
        const bool plain = qordi || ierr == 4;
        fortio::write(lumon,
                      "(///' Solution of nonlinear system ','of equations obtained within ',I3,' iteration steps',"
                      "//,' Achieved relative accuracy',D10.3)",
                      {plain ? niter : niter + 1, plain ? std::sqrt(s.sumxa / n) : std::sqrt(s.sumx / n)});
      }
    }
  }

  // Final processing.
  if (mprerr >= 1) {
    switch (ierr) {
      case 1:
        fortio::write(luerr, "(/,' Iteration terminates due to ','singular jacobian matrix',/)");
        break;
      case 2:
        fortio::write(luerr, "(/,' Iteration terminates after NITMAX ','=',I3,'  Iteration steps')", {r.nitmax});
        break;
      case 3:
        fortio::write(luerr, "(/,' Damping factor has become too ','small: lambda =',D10.3,2X,/)", {s.fc});
        break;
      case 4:
        if (s.qmstop)
          fortio::write(luerr,
                        "(/,' Warning: Monotonicity test failed after ',A,' convergence was already checked;',/,' "
                        "RTOL requirement may be too stringent',/)",
                        {order_monitor_name()});
        else
          fortio::write(luerr,
                        "(/,' Warning: ',A,' convergence slowed down;',/,' RTOL requirement may be too stringent',/)",
                        {order_monitor_name()});
        break;
      case 5:
        fortio::write(luerr,
                      "(/,' Warning: No quadratic or superlinear convergence ','established yet',/,10X,'your "
                      "solution may perhaps may be less accurate ',/,10X,'as indicated by the standard error "
                      "estimate')");
        break;
      case 80:
        fortio::write(luerr, "(/,' Error ',I5,' signalled by linear solver N1FACT')", {s.ifail});
        break;
      case 81:
        fortio::write(luerr, "(/,' Error ',I5,' signalled by linear solver N1SOLV')", {s.ifail});
        break;
      case 82:
        fortio::write(luerr, "(/,' Error ',I5,' signalled by user function FCN')", {s.ifail});
        break;
      case 83:
        fortio::write(luerr, "(/,' Error ',I5,' signalled by user function JAC')", {s.ifail});
        break;
      default:
        break;
    }
    if ((ierr == 82 || ierr == 83) && niter <= 1)
      fortio::write(luerr, "(' Try to find a better initial guess for the solution')");
  }
  // For failures from the solver or the user functions the underlying code goes to the caller as
  // well, since IERR names only the source.
  if (ierr >= 80 && ierr <= 83) iwk[kIwkIfail] = s.ifail;
  if (mprerr >= 3 && ierr != 0 && ierr != 4 && nonlin != 1)
    fortio::write(luerr, "(/,'    Achieved relative accuracy',D10.3,2X)", {s.conva});
  rwk[kRwkSumx] = s.sumxa;
  if (mprsol >= 2 && niter != 0) {
    n1sout(n, xa, qordi ? 3 : 2, r.iopt, r.rwk, r.lrwk, r.iwk, r.liwk, mprsol, lusol);
  } else if (mprsol >= 1 && niter == 0) {
    n1sout(n, xa, 1, r.iopt, r.rwk, r.lrwk, r.iwk, r.liwk, mprsol, lusol);
  }
  if (!qordi) {
    if (ierr != 4) ++niter;
    s.dlevf = s.dlevfn;
    if (mprsol >= 1) n1sout(n, x, ierr == 0 ? 3 : 4, r.iopt, r.rwk, r.lrwk, r.iwk, r.liwk, mprsol, lusol);
  }
  // The caller's XSCAL receives the scale last used. A stepwise return leaves earlier and does not
  // do this.
  std::copy(xw, xw + n, r.xscal);
  keep_state();
}

}  // namespace
}  // namespace diviva
