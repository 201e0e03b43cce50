// ALCON1: continuation of F(x, tau) = 0 with tangent predictor, Gauss-Newton
// corrector and adaptive step length; turning and bifurcation points are
// located between the ends of an accepted step.

#include <algorithm>
#include <cmath>
#include <span>

#include "diviva/continuation/continuation.h"
#include "diviva/fortio/fortio.h"
#include "diviva/util/array.h"

namespace diviva {

namespace {

// Advances along the curve until tau reaches a bound. alcon1 predicts a point, has gnqel correct
// it, compares the signs of tangents and determinants, and accepts the step or shortens it. A
// reversal of tau calls turn, a sign change of the determinant calls bifurc, and a search that
// fails can take the step back. Both searches use SpecialPointSearch and overwrite the step's
// factors, so alcon1 copies what it needs first. Points are unscaled, while tangents and step
// lengths are in units of the weights yw. Zero counts as positive in the sign tests.
double sgn1(double v) { return v >= 0 ? 1.0 : -1.0; }

constexpr const char* kStars = "(' ',79('*'))";
constexpr const char* kDashes = "(' ',132('-'))";

void point_record(int n, const double* y) {
  fortio::write(aunit.lunit, "(' TAU=',1PD14.6,'      X=',4(1D10.3,2X)/9(27X,4(1PD10.3,2X)/))",
                {y[n], std::span<const double>(y, static_cast<std::size_t>(n))});
}

void found_record(int n, const double* yh) {
  fortio::write(aunit.lunit, "(' TAU=',D14.6,'      X=',4(D14.6,4X)/9(27X,4(D14.6,4X)/))",
                {yh[n], std::span<const double>(yh, static_cast<std::size_t>(n))});
}

// Blocks of the work array.
struct Blocks {
  // All blocks lie in the caller's rwork. y is the start of the current step, yq the newest
  // accepted point, yd the trial point and ydh its uncorrected prediction. dyt is the tangent at
  // yq, dyta its copy for taking a step back, and dyth the start tangent in the updated weights.
  // yh, w1 and w2 serve the searches.
  double *y, *yq, *yd, *ydh, *yh, *dyt, *dyta, *dyth, *v, *d, *yw, *eta, *dfy, *a, *ah, *ya, *dy, *dyq, *w, *f, *fh,
      *u, *w1, *w2;
};

// Tangent from the decomposition: t(IWORK(i)) = -V_i/D_N1, t(IWORK(N1)) = 1/D_N1.
void tangent(int n, int n1, const int* iwork, const double* v, const double* d, double* t) {
  // The null vector (-V, 1) divided by D_N1 has length 1. For the row (3, 4), V = 0.75 and D_N1 =
  // 1.25 with column 2 as first pivot, so t = (0.8, -0.6). Its direction along the curve is
  // arbitrary and is settled by the caller.
  for (int i = 1; i <= n; ++i) t[iwork[i - 1] - 1] = -v[i - 1] / d[n1 - 1];
  t[iwork[n1 - 1] - 1] = 1 / d[n1 - 1];
}

// The texts of a search for a special point.  Each search writes its trial
// points in a record of its own: five values on the first line, then four
// per line (turn) or five (bifurc).
struct SearchTexts {
  const char* detected;
  const char* trial;
  const char* itmax;
  const char* corrector_failed;
  const char* strategy_failed;
  const char* required;
};
constexpr SearchTexts kTurnTexts{
    "(' POSSIBLY TURNING POINT DETECTED')",
    "(18X,'   Y=',5(D14.6,6X)/9(23X,4(D14.6,6X)/))",
    "(/' TURN TERMINATED AFTER ITMAX ITERATIONS')",
    "(/' TURN TERMINATED SINCE GAUSS-NEWTON METHOD FAILED')",
    "(/' TURN TERMINATED SINCE ITERATION STRATEGY FAILED')",
    "(/' TURN REQUIRED',I3,' GAUSS-NEWTON-CALLS'/)"};
constexpr SearchTexts kBifurcTexts{
    "(' POSSIBLY BIFURCATION POINT DETECTED')",
    "(18X,'   Y=',5(D14.6,6X)/9(23X,5(D14.6,6X)/))",
    "(/' BIFURC TERMINATED AFTER ITMAX ITERATIONS')",
    "(/' BIFURC TERMINATED SINCE GAUSS-NEWTON METHOD FAILED')",
    "(/' BIFURC TERMINATED SINCE ITERATION STRATEGY FAILED')",
    "(/' BIFURC REQUIRED',I3,' GAUSS-NEWTON-CALLS'/)"};

// What became of a trial point of a search: corrected onto the curve with a
// tangent in W, or the step of the correction that failed.
enum class Trial { corrected, corrector_failed, corrector_rank, rank_deficient, outside };

// What the searches for turning and bifurcation points share: the opening
// lines, the correction of a trial point, the point found, and the end of
// the search with its result in
// INFO(9): 0 found, -1 not searched or no tangent, 1 iteration limit,
// 2 corrector failed, 3 iteration strategy failed.  The corrector calls of a
// search are silent (print level 0 until finish).
class SpecialPointSearch {
 public:
  // Announces the point even if the caller then finds that no search was requested. Every way out
  // of a search has to go through finish, which restores the print level and stores the result.
  SpecialPointSearch(const SearchTexts& texts, int* info) : texts_(texts), info_(info), kprint_(info[kAlcPrint]) {
    info_[kAlcLastResult] = -1;
    if (kprint_ > 0) {
      fortio::write(lu_, kDashes);
      fortio::write(lu_, texts_.detected);
    }
  }
  int kprint() const { return kprint_; }
  int unit() const { return lu_; }
  void silence_corrector() { info_[kAlcPrint] = 0; }
  // One iteration's correction of the trial point YH: written before and
  // after it (above print level 2), corrected with all N1 values free
  // (mode 2), decomposed there, kept inside the bracket of W1 and YD (width
  // DEL in the scaled coordinate P), and its tangent put into WORK.w.
  Trial correct(const AlconProblem& problem, const AlconWork& work, int& icgn, double* yh, int p, double del,
                const double* w1, const double* yd, double& det) const {
    const int n = problem.n, n1 = n + 1;
    const double* yw = work.yw;
    if (kprint_ > 2) write_trial(n1, yh);
    info_[kAlcMode] = 2;
    double sumy = 0, sumyq = 0;
    // The correction lengths go into locals, so the values alcon1 keeps for its next step length
    // survive a search. The iteration count in info does not, which is why alcon1 holds its own
    // copy.
    gnqel(problem, work, icgn, yh, info_, sumy, sumyq);
    if (info_[kAlcLastResult] == 3) return Trial::corrector_rank;
    if (info_[kAlcLastResult] != 0) return Trial::corrector_failed;
    double cond = 0;
    int irank = 0;
    // Replaces the factors in work.a, work.d, work.v and iwork by those at the trial point; bifurc
    // passes them on to dethes.
    tandet(problem, work, icgn, yh, cond, det, info_, irank);
    if (irank < n) return Trial::rank_deficient;
    if (kprint_ > 2) write_trial(n1, yh);
    // Being within one bracket width of both ends means lying between them. With ends 1 and 3 the
    // width is 2: 2.5 passes, while 3.5 is 2.5 away from the first end and is refused.
    if (std::fabs(yh[p - 1] - w1[p - 1]) > del * yw[p - 1] || std::fabs(yh[p - 1] - yd[p - 1]) > del * yw[p - 1])
      return Trial::outside;
    tangent(n, n1, work.iwork, work.v, work.d, work.w);
    return Trial::corrected;
  }
  void report(int iter, int n, const double* yh) const {
    if (kprint_ > 0) {
      fortio::write(lu_, texts_.required, {iter});
      found_record(n, yh);
    }
  }
  void write_trial(int n1, const double* yh) const {
    fortio::write(lu_, texts_.trial, {std::span<const double>(yh, static_cast<std::size_t>(n1))});
  }
  // Codes 0 and -1 add no failure text. alcon1 reads the code from info and treats only positive
  // ones as a reason to repeat the step.
  void finish(int code) {
    if (kprint_ > 0) {
      if (code == 1) fortio::write(lu_, texts_.itmax);
      if (code == 2) fortio::write(lu_, texts_.corrector_failed);
      if (code == 3) fortio::write(lu_, texts_.strategy_failed);
      fortio::write(lu_, kDashes);
      fortio::write(lu_, "(/)");
    }
    info_[kAlcPrint] = kprint_;
    info_[kAlcLastResult] = code;
  }

 private:
  const SearchTexts& texts_;
  int* info_;
  int kprint_;
  int lu_ = aunit.lunit;
};

}  // namespace

// Finds the point where tau stops changing along the curve. The bracket runs from w1, a copy of y,
// to yd, with tangents dyth and w2 at its ends. Each pass puts a cubic through both ends, corrects
// its extremum onto the curve and replaces one end. yd and dyth are changed, so the caller needs
// its own copy of the accepted point.
void turn(const AlconProblem& problem, const AlconWork& work, int& icgn, int ipiva, int* info, const double* y,
          double* w1, double* yd, double* yh, const double* dyt, double* dyth, double* w2) {
  const int n = problem.n, n1 = n + 1;
  const double eps = problem.eps;
  const int* iwork = work.iwork;
  const double* yw = work.yw;
  double* const w = work.w;
  SpecialPointSearch search(kTurnTexts, info);
  const int kprint = search.kprint();
  const int lu = search.unit();
  auto finish = [&](int code) { search.finish(code); };
  // Special value 1 asks for turning points only and 3 for both kinds; bifurc accepts 2 and above.
  if (info[kAlcSpecial] != 1 && info[kAlcSpecial] != 3) {
    finish(-1);
    return;
  }
  // At a turning point tau cannot serve as the curve parameter, so the last pivot of the current
  // factors replaces it if ipiva is tau.
  const int p = ipiva == n1 ? iwork[n1 - 1] : ipiva;
  std::copy(y, y + n1, w1);
  std::copy(dyt, dyt + n1, w2);
  if (dyth[p - 1] == 0 || w2[p - 1] == 0) {
    finish(3);
    return;
  }
  // Slopes d tau / d y(p) at the two ends, in scaled coordinates.
  double f0p = dyth[n1 - 1] / dyth[p - 1];
  double f1p = w2[n1 - 1] / w2[p - 1];
  search.silence_corrector();
  int iter = 0;
  double x0 = w1[p - 1] / yw[p - 1], x1 = yd[p - 1] / yw[p - 1];
  double h = x1 - x0, del = std::fabs(h);
  for (;;) {
    const double f0 = w1[n1 - 1] / yw[n1 - 1], f1 = yd[n1 - 1] / yw[n1 - 1];
    // Coefficients of the derivative of the cubic Hermite interpolant of tau over z from 0 to 1.
    // With equal tau at both ends, h = 1 and slopes 1 and -1, qa = 0, qb = -2 and qc = 1, so z =
    // 0.5.
    const double qa = 6 * (f0 - f1) + 3 * h * (f0p + f1p);
    const double qb = -6 * (f0 - f1) - 2 * h * (f1p + 2 * f0p);
    const double qc = h * f0p;
    double z = 0;
    const double disc = qb * qb - 4 * qa * qc;
    if (qa == 0) {
      if (qb == 0) {
        finish(3);
        return;
      }
      z = -qc / qb;
    } else {
      if (disc < 0) {
        finish(3);
        return;
      }
      // This root is formed without cancellation. If it falls outside [0, 1], the other one
      // follows from the product of the roots, qc/qa.
      z = ((-qb >= 0 ? 1.0 : -1.0) * std::sqrt(disc) - qb) / (2 * qa);
      if ((z < 0 || z > 1) && z != 0) z = (qc / qa) / z;
    }
    yh[p - 1] = w1[p - 1] + h * z * yw[p - 1];
    // The other unknowns get the same kind of cubic at z, which gives the corrector a start close
    // to the curve.
    for (int i = 1; i <= n1; ++i) {
      if (i == p) continue;
      const double f0h = w1[i - 1] / yw[i - 1], f1h = yd[i - 1] / yw[i - 1];
      const double g0 = dyth[i - 1] / dyth[p - 1], g1 = w2[i - 1] / w2[p - 1];
      const double ca = 2 * (f0h - f1h) + h * (g0 + g1);
      const double cb = -3 * (f0h - f1h) - h * (2 * g0 + g1);
      const double cc = h * g0;
      yh[i - 1] = yw[i - 1] * (((ca * z + cb) * z + cc) * z + f0h);
    }
    ++iter;
    if (iter > vals.itmaxs) {
      finish(1);
      return;
    }
    double det = 0;
    const Trial trial = search.correct(problem, work, icgn, yh, p, del, w1, yd, det);
    if (trial == Trial::outside) {
      finish(3);
      return;
    }
    if (trial != Trial::corrected) {
      finish(2);
      return;
    }
    if (w[p - 1] == 0) {
      finish(3);
      return;
    }
    // The slope at the corrected point picks the end to replace: the same sign as at w1 moves w1,
    // otherwise yd moves. dq is taken before the copy, as the distance from the end being
    // replaced.
    const double fq = w[n1 - 1] / w[p - 1];
    double dq = 0;
    if (fq * f0p > 0) {
      f0p = fq;
      dq = std::fabs(yh[p - 1] - w1[p - 1]);
      std::copy(yh, yh + n1, w1);
      std::copy(w, w + n1, dyth);
    } else {
      f1p = fq;
      dq = std::fabs(yh[p - 1] - yd[p - 1]);
      std::copy(yh, yh + n1, yd);
      std::copy(w, w + n1, w2);
    }
    x0 = w1[p - 1] / yw[p - 1];
    x1 = yd[p - 1] / yw[p - 1];
    h = x1 - x0;
    del = std::fabs(h);
    if (kprint > 0) {
      if (iter == 1) fortio::write(lu, "(/4X,'IGNC',7X,'YHIT',8X,'DELTAX',8X,'DERIV',6X,'ITER')");
      fortio::write(lu, "(5X,I2,4X,D11.4,3X,D10.4,3X,D11.4,4X,I2)", {iter, yh[p - 1], del, fq, info[kAlcIterations]});
    }
    // Stops on an exactly flat tau, a bracket narrower than eps, or a trial point within eps of
    // the end it replaced.
    if (fq == 0 || del < eps || dq / yw[p - 1] < eps) {
      search.report(iter, n, yh);
      finish(0);
      return;
    }
  }
}

// Finds a zero of the determinant without column ipiva by Brent's method, using coordinate ipiva
// as the abscissa. Each function value costs a correction onto the curve and a factorization.
// detfa belongs to y and detfh to yd; they must refer to the same left-out column for their signs
// to bracket a zero. yd is moved during the search.
void bifurc(const AlconProblem& problem, const AlconWork& work, int& icgn, int ipiva, int* info, const double* y,
            double* w1, double* yd, double* yh, double detfh, double detfa) {
  const int n = problem.n, n1 = n + 1;
  const double eps = problem.eps;
  const int* iwork = work.iwork;
  const double* yw = work.yw;
  SpecialPointSearch search(kBifurcTexts, info);
  const int kprint = search.kprint();
  const int lu = search.unit();
  auto finish = [&](int code) { search.finish(code); };
  auto report = [&](int iter) { search.report(iter, n, yh); };
  if (info[kAlcSpecial] < 2) {
    finish(-1);
    return;
  }
  const int p = ipiva;
  double fa = detfa, fb = detfh;
  double da = fa, db = fb;
  std::copy(y, y + n1, w1);
  search.silence_corrector();
  int iter = 0;
  double ax = w1[p - 1] / yw[p - 1], bx = yd[p - 1] / yw[p - 1];
  double del = std::fabs(bx - ax);
  for (;;) {
    // Restarts the opposite end c from a. The inner loop comes back here when b and c no longer
    // differ in sign.
    double cx = ax, fc = fa;
    double dstep = bx - ax, e = bx - ax;
    for (;;) {
      // Keeps the smaller determinant at b, the current best estimate.
      if (std::fabs(fc) < std::fabs(fb)) {
        ax = bx;
        bx = cx;
        cx = ax;
        fa = fb;
        fb = fc;
        fc = fa;
      }
      const double m = (cx - bx) / 2;
      if (std::fabs(cx - bx) <= eps && iter >= 1) {
        report(iter);
        finish(0);
        return;
      }
      // Interpolates by a secant when only two distinct points exist, else by an inverse
      // quadratic. The step is taken only if it stays well inside the bracket and shrinks fast
      // enough; otherwise the bracket is halved.
      if (std::fabs(e) >= eps && std::fabs(fb) < std::fabs(fa)) {
        const double e0 = e;
        const double s = fb / fa;
        double pp = 0, qq = 0;
        if (cx != ax) {
          const double q = fa / fc, r = fb / fc;
          pp = s * ((cx - bx) * q * (q - r) - (bx - ax) * (r - 1));
          qq = (q - 1) * (r - 1) * (s - 1);
        } else {
          pp = s * (cx - bx);
          qq = 1 - s;
        }
        if (pp > 0) qq = -qq;
        pp = std::fabs(pp);
        if (2 * pp < 3 * m * qq && 2 * pp < std::fabs(e0 * qq) && qq != 0) {
          e = dstep;
          dstep = pp / qq;
        } else {
          dstep = m;
          e = m;
        }
      } else {
        dstep = m;
        e = m;
      }
      ax = bx;
      fa = fb;
      // Moves by at least eps/2, so the search cannot stall beside the zero.
      const double move = std::fabs(dstep) <= eps / 2 ? (m >= 0 ? eps / 2 : -eps / 2) : dstep;
      bx = bx + move;
      // Guards the division below against a bracket of zero width.
      if (cx == ax) {
        finish(3);
        return;
      }
      // Turns the abscissa into a fraction of the chord from w1 to yd. If a is the yd end, z
      // counts from there and is reversed: a = 2, c = 1, b = 1.25 gives 0.75, hence 0.25 from w1.
      // The exact comparison works because both values are copies of one determinant.
      double z = (bx - ax) / (cx - ax);
      if (fa == db) z = 1 - z;
      for (int i = 0; i < n1; ++i) yh[i] = w1[i] + z * (yd[i] - w1[i]);
      ++iter;
      if (iter > vals.itmaxs) {
        finish(1);
        return;
      }
      double dt = 0;
      const Trial trial = search.correct(problem, work, icgn, yh, p, del, w1, yd, dt);
      // Losing rank is what a bifurcation point does to the Jacobian, so the trial point is
      // reported as the point found. Code -1 then lets alcon1 keep the step instead of repeating
      // it.
      if (trial == Trial::corrector_rank) {
        report(iter);
        finish(-1);
        return;
      }
      if (trial == Trial::corrector_failed) {
        finish(2);
        return;
      }
      if (trial == Trial::rank_deficient) {
        report(iter);
        if (kprint > 0) fortio::write(lu, "(/' NO TANGENT AT SOLUTION AVAILABLE')");
        finish(-1);
        return;
      }
      if (trial == Trial::outside) {
        finish(3);
        return;
      }
      // The determinant from tandet leaves out the last pivot column. The search compares values
      // without column p, so it is recomputed when the two differ.
      if (iwork[n1 - 1] != p) dethes(n, n1, work.a, work.ah, work.d, p, iwork, dt);
      // A sign like the one at w1 moves w1; a change of sign, or zero, moves yd.
      if (dt * da <= 0) {
        db = dt;
        std::copy(yh, yh + n1, yd);
      } else {
        da = dt;
        std::copy(yh, yh + n1, w1);
      }
      del = std::fabs(yd[p - 1] - w1[p - 1]) / yw[p - 1];
      if (kprint > 0) {
        if (iter == 1) fortio::write(lu, "(/4X,'IGNC',7X,'YHIT',8X,'DELTAX',8X,'DETER',6X,'ITER')");
        fortio::write(lu, "(5X,I2,4X,D11.4,3X,D10.4,3X,D11.4,4X,I2)", {iter, yh[p - 1], del, dt, info[kAlcIterations]});
      }
      fb = dt;
      if (fb * fc > 0) break;
    }
  }
}

// Returns its outcome in info[kAlcResult]: 0 bound reached, 1 step limit, 2 step length too small,
// 3 rank lost, 4 start not usable, 6 workspace too small, 7 illegal input. With 6 and 7, x and tau
// are unchanged. The settings and counters are globals reset here, so two runs must not overlap.
void alcon1(const AlconProblem& problem, double* x, const double* xw, double& tau, int* info, double* rwork, int lrw,
            int* iwork, int liw) {
  const int n = problem.n;
  const double taumin = problem.taumin, taumax = problem.taumax, eps = problem.eps;
  aunit = Aunit{6, 0};
  machin.epmach = 1e-16;
  machin.small = 1e-30;
  vals = Vals{};
  meth = Meth{};
  const int lu = aunit.lunit;
  const int kprint = info[kAlcPrint];
  const int n1 = n + 1;
  // The sum of the blocks taken below: 18 vectors of n1, 3 of n, 2 matrices of n*n1 and one of
  // n1*n1. For n = 2 that is 54 + 6 + 12 + 9 = 81. Adding a block means changing this formula too.
  const int needr = 3 * n * n + 25 * n + 19, needi = n + 1;
  if (n < 1 || lrw < needr || liw < needi) {
    info[kAlcResult] = 6;
    if (kprint > 0) {
      fortio::write(lu, "(///)");
      if (lrw < needr || n < 1)
        fortio::write(lu, "('   REAL  WORKSPACE NOT SUFFICIENT',4X,'AT LEAST',I5,' LOCATIONS NEEDED')", {needr});
      if (liw < needi || n < 1)
        fortio::write(lu, "(' INTEGER WORKSPACE NOT SUFFICIENT',4X,'AT LEAST',I5,' LOCATIONS NEEDED')", {needi});
      fortio::write(lu, "(///)");
    }
    return;
  }
  // Written as a negation so that a NaN bound is refused as well; the weight test below does the
  // same.
  if (!(taumin < taumax) || eps <= 0) {
    // Bounds that leave no interval, or no tolerance, cannot be followed.
    info[kAlcResult] = 7;
    if (kprint > 0) fortio::write(lu, "(' ALCON1 - ILLEGAL INPUT: TAUMIN, TAUMAX OR EPS',3D14.6)", {taumin, taumax, eps});
    return;
  }
  for (int i = 0; i < n; ++i) {
    if (!(xw[i] > 0)) {
      info[kAlcResult] = 7;
      if (kprint > 0) fortio::write(lu, "(' ALCON1 - ILLEGAL INPUT: WEIGHT XW(',I5,') NOT POSITIVE')", {i + 1});
      return;
    }
  }
  const int nn1 = n * n1, n1q = n1 * n1;
  Blocks b{};
  double* p = rwork;
  auto take = [&](int len) {
    double* q = p;
    p += len;
    return q;
  };
  b.y = take(n1);
  b.yq = take(n1);
  b.yd = take(n1);
  b.ydh = take(n1);
  b.yh = take(n1);
  b.dyt = take(n1);
  b.dyta = take(n1);
  b.dyth = take(n1);
  b.v = take(n1);
  b.d = take(n1);
  b.yw = take(n1);
  b.eta = take(n1);
  b.dfy = take(nn1);
  b.a = take(nn1);
  b.ah = take(n1q);
  b.ya = take(n1);
  b.dy = take(n1);
  b.dyq = take(n1);
  b.w = take(n1);
  b.f = take(n);
  b.fh = take(n);
  b.u = take(n);
  b.w1 = take(n1);
  b.w2 = take(n1);
  const AlconWork work{.iwork = iwork,
                       .v = b.v,
                       .d = b.d,
                       .yw = b.yw,
                       .eta = b.eta,
                       .dfy = b.dfy,
                       .a = b.a,
                       .ah = b.ah,
                       .ya = b.ya,
                       .dy = b.dy,
                       .dyq = b.dyq,
                       .w = b.w,
                       .f = b.f,
                       .fh = b.fh,
                       .u = b.u};
  std::fill(rwork, rwork + needr, 0.0);
  std::copy(x, x + n, b.y);
  b.y[n1 - 1] = tau;
  std::copy(xw, xw + n, b.yw);
  // tau is scaled by its larger bound in magnitude, 3 for the range -1 to 3. As taumin < taumax,
  // this weight cannot be zero.
  b.yw[n1 - 1] = std::max(std::fabs(taumin), std::fabs(taumax));

  // ---- continuation core ----
  Array1<double> Y(b.y, n1), YQ(b.yq, n1), YD(b.yd, n1), YDH(b.ydh, n1), DYT(b.dyt, n1), DYTA(b.dyta, n1),
      DYTH(b.dyth, n1), V(b.v, n1), D(b.d, n1), YW(b.yw, n1), W(b.w, n1);
  int icgn = 0;
  // First relative difference step, about 3.2e-7; deriv adapts it column by column from then on.
  for (int i = 1; i <= n1; ++i) b.eta[i - 1] = std::sqrt(1000 * machin.epmach);
  count = Count{};
  bool armed = false;
  double yhalt = 0;
  // 0 until a step has needed corrector iterations or a reduction. Only while it is 0 is a
  // prediction that needs no iteration repeated with a new step length instead of accepted.
  int runflag = 0;
  info[kAlcIterLimit] = vals.itmaxc;
  double sumyh = 0, sumyqh = 0;

  // Hands back b.y, so a path that is to return the newest point must first copy yq, or its
  // equivalent, into y.
  auto end_run = [&]() {
    std::copy(b.y, b.y + n, x);
    tau = b.y[n1 - 1];
  };
  auto t4 = [&]() {
    info[kAlcResult] = 4;
    if (kprint > 0) {
      fortio::write(lu, kStars);
      fortio::write(lu, "(/)");
      fortio::write(lu,
                    "(' TERMINATION SINCE INITIAL GUESS TOO FAR AWAY FROM',' A REGULAR POINT OF THE CONTINUATION "
                    "PATH'/' USE NONLINEAR EQUATION SOLVER FOR BETTER INITIAL DATA'//)");
    }
    end_run();
  };
  // S2..S6
  if (kprint > 0) {
    fortio::write(lu, kStars);
    fortio::write(lu, "(' STEP  0       CHECK FOR CONSISTENCY OF INITIAL VALUES'/)");
  }
  if (kprint > 2) {
    point_record(n, b.y);
    fortio::write(lu, "(/)");
  }
  // The start is corrected at the given tau. Failure here means no regular point lies close enough
  // to begin from.
  info[kAlcMode] = 1;
  gnqel(problem, work, icgn, b.y, info, sumyh, sumyqh);
  if (info[kAlcLastResult] != 0) {
    t4();
    return;
  }
  double cond = 0, detfa = 0, dethma = 0, detf = 0, dethm = 0, detfh = 0;
  int irank = 0;
  tandet(problem, work, icgn, b.y, cond, detfa, info, irank);
  if (irank < n) {
    t4();
    return;
  }
  // Pivoting leaves the least suitable column for elimination until last, and that unknown is the
  // local curve parameter. detfa is the determinant without it, dethma the one without the tau
  // column.
  int ipivs = iwork[n1 - 1];
  dethma = detfa;
  if (ipivs != n1) dethes(n, n1, b.a, b.ah, b.d, n1, iwork, dethma);
  if (kprint > 0) {
    fortio::write(lu, "(/' GAUSS-NEWTON METHOD REQUIRED',I3,' ITERATIONS'//)", {info[kAlcIterations]});
    point_record(n, b.y);
    fortio::write(lu, kStars);
    fortio::write(lu, "(/)");
  }
  count.nstep = 1;
  if (kprint > 0) {
    fortio::write(lu, kStars);
    fortio::write(lu, "(' STEP',I4/)", {count.nstep});
  }
  std::copy(b.y, b.y + n1, b.yq);
  tangent(n, n1, iwork, b.v, b.d, b.dyt);
  double sigma = vals.sigma0;
  // The sign of info[kAlcDirection] chooses which way tau moves first.
  if (info[kAlcDirection] * DYT(n1) <= 0)
    for (int i = 1; i <= n1; ++i) DYT(i) = -DYT(i);
  int ipiva = ipivs;
  bool last_ok = true;  // the last corrector call of the core succeeded
  const double rho = vals.rho;

  // In a pass, step means a new prediction at the top of the loop and acceptance of YD further
  // down. The later blocks are tested in order, so a state set in one block is handled below it in
  // the same pass.
  enum class Go { step, final_value, final_correct, reduce, retry, rank_end };
  Go go = Go::step;
  double r = 0.7;
  int its = 0;
  double c = 1;
  double sigmin = 0, sigmax = 0;
  for (;;) {
    bool final_point = false;
    if (go == Go::step || go == Go::final_value) {
      // L1..L4
      sigmin = sigmax = 0;
      // Step lengths at which the straight prediction meets the bounds. With tau = 0.5, range 0 to
      // 2, direction 0.6 and weight 2, sigmax = 1.5/1.2 = 1.25, while sigmin is negative and
      // ignored. A longer sigma is cut to 1.25, and the equality test below recognizes the copied
      // value.
      if (DYT(n1) != 0) {
        sigmax = (taumax - YQ(n1)) / (DYT(n1) * YW(n1));
        sigmin = (taumin - YQ(n1)) / (DYT(n1) * YW(n1));
        if (sigmax > 0 && sigmax < sigma) sigma = sigmax;
        if (sigmin > 0 && sigmin < sigma) sigma = sigmin;
      }
      // Has to come before the weights change, since DYT is measured in the old ones. YDH keeps
      // the prediction for the step length formula.
      for (int i = 1; i <= n1; ++i) YD(i) = YDH(i) = YQ(i) + sigma * DYT(i) * YW(i);
      if (last_ok) {
        for (int i = 1; i <= n1; ++i) {
          // Weights can only grow. DYTH restates the tangent in the new weights, because the
          // tangent at the end of the step will use them and turn compares both.
          const double t = std::max(YW(i), (std::fabs(Y(i)) + std::fabs(YQ(i))) / 2);
          DYTH(i) = DYT(i) * YW(i) / t;
          YW(i) = t;
        }
        std::copy(b.yq, b.yq + n1, b.y);
      }
      if (kprint > 0)
        fortio::write(lu,
                      "(' SCALED STEPLENGTH',D11.4,' CONTINUATION PARAMETER',I4,/,' sigmin=',1pd12.5,' sigmax=',"
                      "1pd12.5)",
                      {sigma, ipiva, sigmin, sigmax});
      if (sigma == sigmin || sigma == sigmax) {
        // F1: hit the bound exactly.
        YD(n1) = sigma == sigmin ? taumin : taumax;
        if (kprint > 0) fortio::write(lu, "*", {" TRYING TO HIT FINAL VALUE, TAU=", YD(n1)});
        go = Go::final_correct;
      } else {
        if (kprint > 2) {
          point_record(n, b.yd);
          fortio::write(lu, "(/)");
        }
        info[kAlcMode] = 2;
        gnqel(problem, work, icgn, b.yd, info, sumyh, sumyqh);
        its = info[kAlcIterations];
        last_ok = info[kAlcLastResult] == 0;
        const int code = info[kAlcLastResult];
        if (code == 3 || code == 8) {
          go = Go::rank_end;
        } else if (code == 1 || code == 2) {
          if (kprint > 0) fortio::write(lu, "(/' GAUSS-NEWTON METHOD FAILED'/' ',132('.')/)");
          // Shortens by the measured contraction: theta equal to 4*thetab gives sqrt(1/8) = 0.35,
          // and thetab itself gives 0.71, cut to 0.7. The lower clamp stops one bad iteration from
          // shrinking the step by more than ten.
          const double theta = sumyh > 0 ? std::sqrt(sumyqh / sumyh) : 1.0;
          r = theta > 0 ? std::clamp(std::sqrt(vals.thetab / (2 * theta)), 0.1, 0.7) : 0.7;
          go = Go::reduce;
        } else if (code == 4) {
          // The corrector left the tau range, so tau is put on the bound crossed and held there by
          // the final correction.
          YD(n1) = std::clamp(YD(n1), taumin, taumax);
          go = Go::final_correct;
          // the correction of F2 follows
          runflag = 2;
        } else if (its == 0 && runflag == 0) {
          sigma = sigma / std::sqrt(rho);
          go = Go::step;
          continue;
        } else {
          runflag = 1;
          c = 0;
          // Cosine-like product of the step's direction and the tangent at the predicted point.
          // gnqel left that tangent in V, and tandet overwrites it next.
          for (int i = 1; i <= n1; ++i) c += DYT(i) * V(i);
          tandet(problem, work, icgn, b.yd, cond, detf, info, irank);
          ipivs = iwork[n1 - 1];
          if (irank < n) {
            go = Go::rank_end;
          } else {
            if (kprint > 0) fortio::write(lu, "(/' GAUSS-NEWTON METHOD REQUIRED',I3,' ITERATIONS'//)", {its});
            go = Go::step;  // accept below
          }
        }
      }
    }
    if (go == Go::final_correct) {
      // F2
      if (kprint > 2) {
        point_record(n, b.yd);
        fortio::write(lu, "(/)");
      }
      runflag = 2;
      // Mode 3 holds tau on the bound but, unlike mode 1, keeps the strict contraction test. If it
      // fails, the step is shortened and the bound is approached again.
      info[kAlcMode] = 3;
      gnqel(problem, work, icgn, b.yd, info, sumyh, sumyqh);
      its = info[kAlcIterations];
      last_ok = info[kAlcLastResult] == 0;
      const int code = info[kAlcLastResult];
      if (code == 0) {
        tandet(problem, work, icgn, b.yd, cond, detf, info, irank);
        ipivs = iwork[n1 - 1];
        if (irank < n) {
          go = Go::rank_end;
        } else {
          if (kprint > 0) fortio::write(lu, "(/' GAUSS-NEWTON METHOD REQUIRED',I3,' ITERATIONS'//)", {its});
          final_point = true;
          go = Go::step;
        }
      } else if (code == 3 || code == 8) {
        go = Go::rank_end;
      } else {
        if (kprint > 0) fortio::write(lu, "(/' GAUSS-NEWTON METHOD FAILED'/' ',132('.')/)");
        const double theta = sumyh > 0 ? std::sqrt(sumyqh / sumyh) : 1.0;
        r = theta > 0 ? std::clamp(std::sqrt(vals.thetab / (2 * theta)), 0.1, 0.7) : 0.7;
        go = Go::reduce;
      }
    }
    if (go == Go::rank_end) {
      info[kAlcResult] = 3;
      if (kprint > 0) point_record(n, b.yd);
      // The trial point is only printed; the last accepted point is returned.
      std::copy(b.yq, b.yq + n1, b.y);
      if (kprint > 0) {
        fortio::write(lu, kStars);
        fortio::write(lu, "(/)");
        fortio::write(lu, "(' TERMINATION SINCE JACOBIAN RANK DEFICIENT'//)");
      }
      end_run();
      return;
    }
    if (go == Go::step) {
      // A1..A11: acceptance of YD.
      dethm = detf;
      if (ipivs != n1) dethes(n, n1, b.a, b.ah, b.d, n1, iwork, dethm);
      detfh = detf;
      // detfa was taken without column ipiva at the start of the step, so the new value must leave
      // out the same column to be comparable. Both dethes calls need the factors tandet made at
      // YD, hence their place before the searches.
      if (ipivs != ipiva) dethes(n, n1, b.a, b.ah, b.d, ipiva, iwork, detfh);
      if (kprint > 1)
        fortio::write(lu, "(/' DET WRT ACTUAL CON PARM',2D17.7/' DET WRT  REAL  CON PARM',2D17.7/)",
                      {detfa, detfh, dethma, dethm});
      tangent(n, n1, iwork, b.v, b.d, b.w);
      // Orients the new tangent along the move just made, read from the coordinate that now
      // parametrizes the curve.
      if (sgn1(YD(ipivs) - Y(ipivs)) * W(ipivs) <= 0)
        for (int i = 1; i <= n1; ++i) W(i) = -W(i);
      bool refuse = false;
      if (sigma > 10 * eps) {
        const double dd = DYT(n1) * W(n1);
        const double z1 = sgn1(dethma) * sgn1(dethm), z2 = sgn1(detfh) * sgn1(detfa);
        // Three sign patterns pass: nothing changes; tau reverses together with the tau
        // determinant only, as at a turning point; or both determinants change while tau goes on,
        // as at a bifurcation. Other patterns suggest a jump to another branch. The sum 2*n1 means
        // tau was the parameter at both ends and so cannot reverse. Steps of at most 10*eps skip
        // the test.
        refuse = (dd <= 0 && z1 > 0) || (dd <= 0 && ipivs + ipiva == 2 * n1) || (dd > 0 && z1 < 0 && z2 > 0) ||
                 (z2 <= 0 && z1 > 0) || (dd <= 0 && z1 <= 0 && z2 <= 0) || DYT(ipivs) * W(ipivs) < 0 ||
                 DYT(ipiva) * W(ipiva) < 0;
      }
      if (refuse) {
        if (kprint > 0) fortio::write(lu, "(/' CONFLICT IN SIGNS'/' ',132('.')/)");
        r = 0.7;
        go = Go::reduce;
      } else {
        // The old tangent is saved before it is replaced, so that the retry state can restore it;
        // y still holds the old point.
        std::copy(b.dyt, b.dyt + n1, b.dyta);
        std::copy(b.w, b.w + n1, b.dyt);
        std::copy(b.yd, b.yd + n1, b.yq);
        bool retry = false;
        if (DYTA(n1) * DYT(n1) <= 0) {
          turn(problem, work, icgn, ipiva, info, b.y, b.w1, b.yd, b.yh, b.dyt, b.dyth, b.w2);
          if (info[kAlcLastResult] > 0 && sigma >= 10 * eps) retry = true;
        }
        if (!retry && sgn1(detfh) * sgn1(detfa) <= 0) {
          // turn may have moved yd, so the bracket end is restored from yq.
          std::copy(b.yq, b.yq + n1, b.yd);
          bifurc(problem, work, icgn, ipiva, info, b.y, b.w1, b.yd, b.yh, detfh, detfa);
          if (info[kAlcLastResult] > 0) retry = true;
        }
        if (retry) {
          go = Go::retry;
        } else {
          if (kprint > 0) {
            point_record(n, b.yq);
            fortio::write(lu, kStars);
            fortio::write(lu, "(/)");
          }
          if (final_point) {
            info[kAlcResult] = 0;
            if (kprint > 0) fortio::write(lu, "(' ALCON1 REQUIRED',I5,' FUNCTION EVALUATIONS'//)", {count.nfcn});
            std::copy(b.yq, b.yq + n1, b.y);
            end_run();
            return;
          }
          // A determinant shrinking without a sign change is extrapolated linearly to zero. If it
          // falls from 4 to 2 while the coordinate goes from 1 to 2, s = 0.5 and yhalt = (2 -
          // 0.5)/0.5 = 3.
          if (sgn1(detfa) == sgn1(detfh) && std::fabs(detfh) < std::fabs(detfa) && meth.iextra == 1) {
            const double s = detfh / detfa;
            yhalt = (YQ(ipiva) - s * Y(ipiva)) / (1 - s);
            armed = true;
          } else {
            armed = false;
          }
          // The next step compares against the determinant without ipivs, which matches the new
          // ipiva set below.
          detfa = detf;
          dethma = dethm;
          count.nstep += 1;
          if (count.nstep > info[kAlcMaxSteps]) {
            info[kAlcResult] = 1;
            if (kprint > 0) fortio::write(lu, "(' TERMINATION AFTER INFO(2) CONTINUATION STEPS'//)");
            end_run();
            return;
          }
          if (kprint > 0) {
            fortio::write(lu, kStars);
            fortio::write(lu, "(' STEP',I4/)", {count.nstep});
          }
          if (its == 0) {
            sigma = sigma / std::sqrt(rho);
          } else {
            // The new length balances alpha, the correction length allowed by thetab, against
            // beta, the observed contraction times the distance between prediction and corrected
            // point. beta = 4*alpha halves the step. The floor rho*alpha limits the factor to
            // 1/sqrt(rho), the same factor used when no iteration was needed.
            const double theta = sumyh > 0 ? std::sqrt(sumyqh / sumyh) : 0.0;
            const double cabs = std::max(std::fabs(c), machin.small);
            const double alpha = (vals.thetab / 2) * std::sqrt(sumyh) / cabs;
            double dist = 0;
            for (int i = 1; i <= n1; ++i) {
              const double t = (YDH(i) - YQ(i)) / YW(i);
              dist += t * t;
            }
            double beta = theta * std::sqrt(dist);
            if (beta < rho * alpha) beta = rho * alpha;
            if (beta > 0) sigma = sigma * std::sqrt(alpha / beta);
          }
          // Keeps the next step from running far past the expected zero. yhalt is a value of the
          // old parameter, so ipiva is updated only afterwards.
          if (armed && DYT(ipiva) * YW(ipiva) != 0) {
            const double sigq = (yhalt - YQ(ipiva)) * meth.fextra / (DYT(ipiva) * YW(ipiva));
            if (10 * eps < sigq && sigq < sigma) {
              sigma = sigq;
              if (kprint > 1) fortio::write(lu, "(' STEPLENGTH REDUCED BY EXTRAPOLATED STEPLENGTH BOUND')");
            }
          }
          ipiva = ipivs;
          go = Go::step;
          continue;
        }
      }
    }
    if (go == Go::retry) {
      // Undoes the acceptance: point and tangent return to the start of the step before it is
      // shortened.
      std::copy(b.y, b.y + n1, b.yq);
      std::copy(b.dyta, b.dyta + n1, b.dyt);
      if (kprint > 0) fortio::write(lu, "(/' STEP RETRIED WITH REDUCED STEPLENGTH'/' ',132('.')/)");
      r = 0.7;
      go = Go::reduce;
    }
    if (go == Go::reduce) {
      // Checked before the reduction. The run ends at the last accepted point once the step has
      // fallen below eps.
      if (sigma < eps) {
        info[kAlcResult] = 2;
        if (kprint > 0) {
          fortio::write(lu, kStars);
          fortio::write(lu, "(/)");
          fortio::write(lu, "(' TERMINATION SINCE STEPLENGTH TOO SMALL'//)");
        }
        std::copy(b.yq, b.yq + n1, b.y);
        end_run();
        return;
      }
      sigma = r * sigma;
      runflag = 1;
      go = Go::step;
    }
  }
}

}  // namespace diviva
