// Triangulation of a two-dimensional solution manifold of NVAR-2 equations in
// NVAR unknowns by an advancing front of nearly equilateral triangles; new
// points come from a tangent-plane predictor and a chord Newton projection
// with the QR factors of the transposed Jacobian.

#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

#include "diviva/continuation/continuation.h"
#include "diviva/continuation/detail.h"
#include "diviva/fortio/fortio.h"
#include "diviva/linalg/linpack.h"
#include "diviva/util/array.h"

namespace diviva {

// Grows a triangulated patch of the manifold outwards from one start point. pitman validates the
// settings, divides up the workspace, builds a hexagon of six triangles around the start, then
// scans the nodes in number order and completes the triangle fan of each one still on the front.
// For each centre, tang supplies a factorisation and tangent basis, pntnxt steps along that basis,
// and hfproj pulls the step back onto the manifold. chkbnd marks points that crossed a bounding
// hyperplane, and addsim records triangles while keeping node fans ordered. The centre factors
// must be refreshed before any step from a new centre, and the file-level settings are reloaded
// once per pitman call.
Bicou bicou;

namespace {

// Settings that the point and projection routines take from the first call
// of a triangulation run.
struct RunSettings {
  int run = 0;  // incremented by every pitman call
  int pnt_run = -1;
  double pnt_eps = 0, pnt_abs = 0, pnt_rel = 0, pnt_hmin = 0;
  int prj_run = -1;
  int prj_neq = 0;
  double prj_epsate = 0, prj_absate = 0;
};
RunSettings settings;

// The last argument selects the mode: 2 measures between two vectors, while the calls with 1 and a
// null second vector take the norm of the first.
double dist(int n, const double* x, const double* y) { return ddist2(n, x, 1, y, 1, 2); }

}  // namespace

// Leaves two results in qr.dfx: the QR factors of the transposed Jacobian in columns 1 to n-2, and
// an orthonormal basis of the tangent plane in columns n-1 and n. The work array needs n entries.
// Callers preset ierr to a negative value, so the Jacobian routine has to set it to zero to report
// success.
void tang(const PitmanProblem& problem, const double* x, const TangentQr& qr, double* work, int& ierr) {
  const int n = problem.nvar;
  double* dfx = qr.dfx;
  problem.jac(n, x, dfx, problem.upar1, problem.upar2, ierr);
  if (ierr != 0) {
    ierr = 9;
    return;
  }
  Array2<double> a(dfx, n, n);
  // Transposes in place so that each equation's gradient becomes a column. Only rows 1 to n-2 hold
  // equations, so the loop stops there. A zero in jpvt leaves that column free to be pivoted.
  for (int i = 1; i <= n - 2; ++i) {
    qr.jpvt[i - 1] = 0;
    for (int j = i + 1; j <= n; ++j) std::swap(a(i, j), a(j, i));
  }
  dqrdc(dfx, n, n, n - 2, qr.qraux, qr.jpvt, work, 1);
  // Applying Q to the unit vectors e(n-1) and e(n) yields the last two columns of Q, which are
  // orthogonal to every gradient and so span the tangent plane. Writing them over columns n-1 and
  // n is harmless to the factors, since those occupy the first n-2 columns.
  for (int j = n - 1; j <= n; ++j) {
    std::fill(work, work + n, 0.0);
    work[j - 1] = 1;
    int info = 0;
    dqrsl(dfx, n, n, n - 2, qr.qraux, work, a.at(1, j), nullptr, nullptr, nullptr, nullptr, 10000, info);
  }
  ierr = 0;
}

// Chord Newton iteration: the factors in qr stay fixed while only the function is re-evaluated, so
// they should come from a point near x. job 0 starts at xc, job 1 at xc plus the tangent step a,
// and any other value at the x passed in. On return idid is 0 for convergence, 1 for a hard error
// and -1 for divergence or too many steps; pntnxt relies on that sign to decide whether a shorter
// step is worth trying.
void hfproj(const PitmanProblem& problem, const double* a, double* x, const double* xc, const TangentQr& qr,
            double* f, double* w, double epmach, double abserr, double relerr, int lutlog, int job, int& idid,
            int& ierr) {
  const int n = problem.nvar;
  const double* dfx = qr.dfx;
  const double* qraux = qr.qraux;
  const int* jpvt = qr.jpvt;
  if (settings.prj_run != settings.run) {
    settings.prj_run = settings.run;
    settings.prj_neq = n - 2;
    settings.prj_epsate = 8 * epmach;
    settings.prj_absate = abserr;
  }
  const int neq = settings.prj_neq;
  const int maxit = 50;
  const double epsate = settings.prj_epsate, absate = settings.prj_absate;
  Array2<const double> r(dfx, n, n);
  ierr = 0;
  if (job == 0) {
    if (x != xc) std::copy(xc, xc + n, x);
  } else if (job == 1) {
    for (int i = 1; i <= n; ++i) x[i - 1] = xc[i - 1] + a[0] * r(i, n - 1) + a[1] * r(i, n);
  }
  auto evaluate = [&]() {
    // The negative preset means a function routine that never sets ierr is treated as failed.
    ierr = -7;
    problem.fct(n, x, f, problem.upar1, problem.upar2, ierr);
    if (ierr != 0) {
      ierr = 8;
      idid = 1;
      fortio::write(lutlog, "(' ERROR= ',I4,' HFPROJ found error in FCT')", {ierr});
      return false;
    }
    return true;
  };
  auto converged = [&]() {
    ierr = 0;
    idid = 0;
    fortio::write(6, "*", {" i got here"});
  };
  if (!evaluate()) return;
  // f holds the residual here but receives the full correction later, so it needs n entries
  // although only the first neq are residuals.
  double fnrm = ddist2(neq, f, 1, nullptr, 0, 1);
  if (fnrm <= abserr / 2) {
    converged();
    return;
  }
  // The step tolerance scales with the norm of xc but never uses a scale below 1, so points near
  // the origin do not demand tiny steps. For a norm of 50, relerr 1e-8 and abserr 1e-9, tol is
  // 5e-7.
  const double tol = std::max(std::max(ddist2(n, xc, 1, nullptr, 0, 1), 1.0) * relerr, abserr);
  const double tolate = 8 * tol;
  double fmp = 2, step = 0;
  for (int k = 1; k <= maxit; ++k) {
    // Forward substitution with the transpose of R, taking the residuals in pivot order through
    // jpvt. The last two entries of w are zeroed so that Q times w has no tangent component: the
    // correction is the shortest one solving the linear system and moves x at right angles to the
    // tangent plane.
    for (int i = 1; i <= n; ++i) {
      if (i > neq) {
        w[i - 1] = 0;
        continue;
      }
      double s = f[jpvt[i - 1] - 1];
      for (int j = 1; j < i; ++j) s -= r(j, i) * w[j - 1];
      // A zero diagonal means the gradients were linearly dependent where the factors were taken,
      // so the division below cannot be done and a shorter step from the same centre would not
      // help.
      if (r(i, i) == 0) {
        ierr = 15;
        idid = 1;
        fortio::write(lutlog, "(' HFPROJ-ERROR= ',I4,' Zero pivot detected')", {ierr});
        return;
      }
      w[i - 1] = s / r(i, i);
    }
    int info = 0;
    dqrsl(dfx, n, n, neq, qraux, w, f, nullptr, nullptr, nullptr, nullptr, 10000, info);
    if (info != 0) {
      ierr = info;
      idid = 1;
      fortio::write(lutlog, "(' DQRSL-ERROR= ',I4,' HFPROJ found error in DQRSL')", {info});
      return;
    }
    for (int i = 0; i < n; ++i) x[i] -= f[i];
    const double stepl = step;
    step = ddist2(n, f, 1, nullptr, 0, 1);
    if (!evaluate()) return;
    const double fnrml = fnrm;
    fnrm = ddist2(neq, f, 1, nullptr, 0, 1);
    bool conv = (fnrm <= abserr && step <= tol) || fnrm <= epsate || step <= epsate;
    // From the second step on, history can also prove convergence: two small residuals in a row
    // allow a step up to 8 times tol, and two small steps in a row accept a residual within
    // absate.
    if (k >= 2)
      conv = conv || (std::max(fnrm, fnrml) <= abserr && step <= tolate) ||
             (fnrm <= absate && std::max(stepl, step) <= tol);
    if (conv) {
      converged();
      return;
    }
    // The first pass lets the residual double, because the predictor may start outside the
    // fast-converging region. Later passes allow 5 percent growth in the residual or the step;
    // abserr is added so that rounding noise near the solution is not taken for divergence.
    if (fnrm > fmp * fnrml + abserr || (k >= 2 && step > abserr + fmp * stepl)) {
      ierr = 14;
      idid = -1;
      fortio::write(lutlog, "(' HFPROJ-ERROR= ',I4,' divergence detected')", {ierr});
      return;
    }
    fmp = 1.05;
  }
  ierr = 13;
  idid = -1;
  fortio::write(lutlog, "(' HFPROJ-ERROR= ',I4,' maximum number of steps')", {ierr});
}

// Computes the signed distance of x from each hyperplane, positive on the side the normal points
// to. The scan stops at the first distance that is zero or negative; otherwise the smallest
// positive one wins. Distances 0.3, 0.1, 0.2 give mhyp 2 and dism 0.1, while 0.3, -0.05, -0.4 give
// mhyp 2 and dism -0.05. With no hyperplanes mhyp is 0.
void chkbnd(const PitmanProblem& problem, int nbnd, const double* x, int& mhyp, double& dism, double* bnorm,
            double* xhyp, int lutlog, int& ierr) {
  const int nvar = problem.nvar;
  mhyp = 0;
  dism = 0;
  ierr = 0;
  if (nbnd <= 0) return;
  double best = 0;
  int ibest = 0;
  for (int i = 1; i <= nbnd; ++i) {
    ierr = 0;
    problem.bnd(nvar, nbnd, i, bnorm, xhyp, problem.upar1, problem.upar2, ierr);
    if (ierr != 0) {
      ierr = 9;
      fortio::write(lutlog, "(' ERROR= ',I5,' CHKBND found error in function routine')", {ierr});
      return;
    }
    const double b = ddist2(nvar, bnorm, 1, nullptr, 0, 1);
    if (b == 0) {
      ierr = 10;
      fortio::write(lutlog, "(' CHKBND-ERROR= ',I5,' normal of hyperplane ',I5,' zero')", {ierr, i});
      return;
    }
    double d = 0;
    for (int k = 0; k < nvar; ++k) d += (x[k] - xhyp[k]) * bnorm[k];
    d /= b;
    if (d <= 0) {
      mhyp = i;
      dism = d;
      return;
    }
    if (ibest == 0 || d < best) {
      best = d;
      ibest = i;
    }
  }
  dism = best;
  mhyp = ibest;
}

// Adds the triangle np, ne, nf across the edge np-ne of simplex isimp. isimf is the simplex
// holding edge np-nf, or 0 when nf is a new node with an empty fan. In nodtab, columns 1 to 6 list
// a node's simplices in fan order, column 7 its type and column 8 their count. All checks come
// before the first write, so a rejected call leaves the tables and nsim unchanged.
void addsim(int maxnod, int maxsim, int* nodtab, int* simtab, int& nsim, int isimp, int isimf, int np, int ne, int nf,
            int lutlog, int& ierr) {
  Array2<int> nod(nodtab, maxnod, 8);
  Array2<int> sim(simtab, maxsim, 3);
  auto report = [&](int code) {
    ierr = code;
    fortio::write(lutlog, "(' ADDSIM-ERROR= ',I5,' Node with illegal simplex number')", {code});
  };
  auto node_ok = [&](int k) { return k >= 1 && k <= maxnod; };
  if (np == ne || np == nf || ne == nf || !node_ok(np) || !node_ok(ne) || !node_ok(nf) || isimp < 1 ||
      isimp > maxsim || (isimf != 0 && (isimf < 1 || isimf > maxsim)) || nsim >= maxsim) {
    ierr = 30;
    fortio::write(lutlog, "(' ADDSIM-ERROR= ',I5,' Illegal input')", {ierr});
    return;
  }
  // At most five existing triangles are allowed, because the sixth fills the last fan column and a
  // seventh would overwrite the node type in column 7.
  auto fan_ok = [&](int k) { return nod(k, 8) >= 1 && nod(k, 8) <= 5; };
  if (!fan_ok(np) || !fan_ok(ne) || (isimf == 0 ? nod(nf, 8) != 0 : !fan_ok(nf))) {
    report(31);
    return;
  }
  // A new triangle can only attach to the first or last simplex of a fan; those in between already
  // have neighbours on both sides.
  auto at_end = [&](int k, int s) { return nod(k, 1) == s || nod(k, nod(k, 8)) == s; };
  if (!at_end(np, isimp) || !at_end(ne, isimp) || (isimf != 0 && !at_end(nf, isimf))) {
    report(32);
    return;
  }
  int o1 = 0, o2 = 0, e = 0;
  siort(maxsim, simtab, isimp, np, ne, o1, e);
  if (e != 0) {
    report(32);
    return;
  }
  if (isimf != 0) {
    siort(maxsim, simtab, isimf, np, nf, o2, e);
    if (e != 0) {
      report(32);
      return;
    }
    // The two neighbours must run along their edges from np in opposite senses, otherwise no
    // vertex order of the new triangle could agree with both.
    if (o1 == o2) {
      report(33);
      return;
    }
  }
  nsim += 1;
  sim(nsim, 1) = np;
  sim(nsim, 2) = o1 == 2 ? ne : nf;
  sim(nsim, 3) = o1 == 2 ? nf : ne;
  // Keeps a zero in the row after the last simplex as an end mark, when the table has room for
  // one.
  if (nsim < maxsim) sim(nsim + 1, 1) = 0;
  // Keeps the fan in order around node k by adding the simplex at the end where its neighbour
  // sits. With fan 4, 7, 9 and neighbour 9, simplex 12 gives 4, 7, 9, 12; with neighbour 4 the
  // entries shift and give 12, 4, 7, 9.
  auto extend = [&](int k, int neighbour) {
    const int m = nod(k, 8);
    if (m == 0) {
      nod(k, 1) = nsim;
    } else if (m == 1 || nod(k, m) == neighbour) {
      nod(k, m + 1) = nsim;
    } else {
      for (int i = m; i >= 1; --i) nod(k, i + 1) = nod(k, i);
      nod(k, 1) = nsim;
    }
    nod(k, 8) = m + 1;
  };
  extend(np, isimp);
  extend(ne, isimp);
  extend(nf, isimf);
  ierr = 0;
}

// Predicts a point at distance h from xc in tangent direction udir and projects it, halving the
// step whenever the projection does not converge. work.centre must hold the factors taken at xc.
// hfin returns the step that worked and kred the number of halvings; nodtyp becomes -1 for a point
// to be expanded later or 2 for one at or beyond a boundary.
void pntnxt(const PitmanProblem& problem, int nbnd, double* xnew, const double* xc, double h, double& hfin,
            const double* udir, bool ocon, int& kred, int& nodtyp, const PitmanWork& work, double* rpar, int lutlog,
            int& ierr) {
  const int n = problem.nvar;
  double* const rwk1 = work.rwk1;
  double* const rwk2 = work.rwk2;
  double* const rwk3 = work.rwk3;
  if (settings.pnt_run != settings.run) {
    settings.pnt_run = settings.run;
    const Array1<double> rp(rpar, kPmRparWords);
    settings.pnt_eps = rp(kPmEpsilon);
    settings.pnt_abs = rp(kPmAbsTol);
    settings.pnt_rel = rp(kPmRelTol);
    settings.pnt_hmin = rp(kPmMinStep);
  }
  const double eps = settings.pnt_eps, abserr = settings.pnt_abs, relerr = settings.pnt_rel,
               hmin = settings.pnt_hmin;
  double y[2] = {h * udir[0], h * udir[1]};
  double hh = h;
  hfin = h;
  kred = 0;
  ierr = 0;
  int idid = 0;
  for (;;) {
    hfproj(problem, y, rwk1, xc, work.centre, rwk2, rwk3, eps, abserr, relerr, lutlog, 1, idid, ierr);
    // A positive idid reports a failed function or a singular factor, so it returns at once with
    // ierr as hfproj set it and xnew untouched.
    if (idid > 0) return;
    if (idid == 0) break;
    hh = hh / 2;
    // With hmin equal to h/8, the steps h/2, h/4 and h/8 are tried, and the next halving ends in
    // error 17.
    if (hh < hmin) {
      ierr = 17;
      fortio::write(lutlog, "(' PNTNXT-ERROR= ',I5,' Stepsize below Minimum')", {ierr});
      return;
    }
    kred += 1;
    fortio::write(lutlog, "(' PNTNXT: Step reduction ',I4,' Try step= ',G15.7)", {kred, hh});
    y[0] /= 2;
    y[1] /= 2;
  }
  hfin = hh;
  int mhyp = 0;
  double dism = 0;
  auto finish = [&]() { std::copy(rwk1, rwk1 + n, xnew); };
  if (nbnd > 0) {
    chkbnd(problem, nbnd, rwk1, mhyp, dism, work.bnorm, work.xhyp, lutlog, ierr);
    if (ierr != 0) return;
    if (mhyp > 0 && dism < 0) {
      nodtyp = 2;
      ierr = 0;
      finish();
      return;
    }
  }
  fortio::write(6, "*", {"kred,ocon", kred, ocon});
  // Without ocon a shortened step is accepted as it is, which lets pitman adopt it as the grid
  // size. With ocon a shortened step is only a stage, and the loop below carries on in the same
  // direction.
  if (kred == 0 || !ocon) {
    nodtyp = -1;
    ierr = 0;
    finish();
    return;
  }
  double hsum = 0;
  for (;;) {
    const double cstp = dist(n, rwk1, xc);
    hsum += cstp;
    fortio::write(6, "*", {"hsum,hfin,hsum+hfin,hstep", hsum, hfin, hsum + hfin, h});
    if (hsum + hfin / 2 > h || cstp == 0) {
      nodtyp = -1;
      ierr = 0;
      break;
    }
    // The flag is put back after tang, so a change made to it during the Jacobian call does not
    // outlast that call.
    const int saved = bicou.bicou;
    ierr = -6;
    // Uses work.point rather than work.centre, because the caller still needs the basis at xc for
    // its remaining directions.
    tang(problem, rwk1, work.point, rwk2, ierr);
    bicou.bicou = saved;
    fortio::write(6, "*", {" ierr = ", ierr});
    if (ierr != 0) {
      ierr = 9;
      break;
    }
    std::copy(rwk1, rwk1 + n, xnew);
    // Extrapolates along the chord from xc through the current point by a further hfin. With xc at
    // 0, the point at 0.05 and hfin 0.05, the new guess is 0.10. Job 2 then makes hfproj start
    // from this guess instead of building a tangent predictor.
    for (int i = 0; i < n; ++i) rwk1[i] = rwk1[i] + (hfin / cstp) * (rwk1[i] - xc[i]);
    fortio::write(6, "*", {" fact"});
    hfproj(problem, y, rwk1, xnew, work.point, rwk2, rwk3, eps, abserr, relerr, lutlog, 2, idid, ierr);
    if (idid != 0) {
      ierr = 19;
      fortio::write(lutlog, "(' PNTNXT-ERROR= ',I5,' Continuation failed')", {ierr});
      return;
    }
    if (nbnd > 0) {
      chkbnd(problem, nbnd, rwk1, mhyp, dism, work.bnorm, work.xhyp, lutlog, ierr);
      if (ierr != 0) break;
      if (mhyp > 0 && dism <= 0) {
        nodtyp = 2;
        break;
      }
    }
  }
  finish();
}

// Settings in ipar and rpar that are out of range are replaced in place, so the caller sees the
// values used. x is overwritten too: it is first corrected onto the manifold and then reused for
// the centre being processed. The scan ends with ierr 0 when no front node is left or a node limit
// below the table size is reached; 6 and 7 report a full node or simplex table.
void pitman(const PitmanProblem& problem, double* x, int* ipar, double* rpar, const Triangulation& tri, int liw,
            int* iwork, int lrw, double* rwork, int& ierr) {
  settings.run += 1;
  const int n = problem.nvar;
  const int maxnod = tri.maxnod, maxsim = tri.maxsim;
  int* const nodtab = tri.nodtab;
  int* const simtab = tri.simtab;
  int nodpt = 0, nsim = 0;
  Array1<int> ip(ipar, kPmIparWords);
  Array1<double> rp(rpar, kPmRparWords);
  if (ip(kPmBounds) < 0) ip(kPmBounds) = 0;
  const int nbnd = ip(kPmBounds);
  if (ip(kPmNodeLimit) < 7 || ip(kPmNodeLimit) > maxnod) ip(kPmNodeLimit) = maxnod;
  const int nodfin = ip(kPmNodeLimit);
  if (ip(kPmLogUnit) < 1 || ip(kPmLogUnit) > 99) ip(kPmLogUnit) = 6;
  const int lutlog = ip(kPmLogUnit);
  if (ip(kPmDataUnit) < 1 || ip(kPmDataUnit) > 99) ip(kPmDataUnit) = 6;
  const int lutdat = ip(kPmDataUnit);
  if (lutlog != 6) fortio::open(lutlog, "pitlog", fortio::OpenStatus::unknown);
  ierr = 0;

  // Views of the tables (valid once the sizes are checked).
  Array2<int> nod;
  Array2<int> sim;
  Array2<double> xn;
  auto finish = [&]() {
    ip(kPmNodes) = nodpt;
    ip(kPmSimplices) = nsim;
    // Validation failures arrive here with nodpt still 0, so the tables are not written out before
    // their sizes have been accepted.
    if (nodpt > 0 && lutdat != 6) datout(n, maxnod, nodtab, maxsim, simtab, tri.xnod, nodpt, nsim, lutdat);
    fortio::write(lutlog, "(' PITMAN computed ',I6,' nodes and ',I6,' simplices')", {nodpt, nsim});
    if (ierr == 0)
      fortio::write(lutlog, "(' PITMAN completed the desired triangulation')");
    else if (ierr == 6)
      fortio::write(lutlog, "(' PITMAN terminates: Node table full')");
    else if (ierr == 7)
      fortio::write(lutlog, "(' PITMAN terminates: Simplex table full')");
    else
      fortio::write(lutlog, "(' PITMAN terminates with error = ',I5)", {ierr});
    if (lutlog != 6) fortio::close(lutlog);
  };

  if (n < 3) {
    ierr = 1;
    fortio::write(lutlog, "(' I/O-ERROR= ',I4,' nvar .ge. 3 required')", {ierr});
    finish();
    return;
  }
  if (tri.nvar != n) {
    ierr = 1;
    fortio::write(lutlog, "(' I/O-ERROR= ',I4,' tables for nvar = ',I5,' required')", {ierr, n});
    finish();
    return;
  }
  if (maxnod < 7) {
    ierr = 2;
    fortio::write(lutlog, "(' I/O-ERROR= ',I4,' maxnod .ge. 7 required')", {ierr});
    finish();
    return;
  }
  if (maxsim < 6) {
    ierr = 3;
    fortio::write(lutlog, "(' I/O-ERROR= ',I4,' maxsim .ge. 6 required')", {ierr});
    finish();
    return;
  }
  // The order matters, since each default is built on the previous value: an epsilon of 1e-16
  // gives a relative tolerance of 1e-8 and an absolute one of 1e-9.
  if (rp(kPmEpsilon) <= 0) rp(kPmEpsilon) = deps();
  if (rp(kPmRelTol) <= 0) rp(kPmRelTol) = std::sqrt(rp(kPmEpsilon));
  if (rp(kPmAbsTol) <= 0) rp(kPmAbsTol) = rp(kPmRelTol) / 10;
  if (rp(kPmEdge) <= 0) rp(kPmEdge) = 0.1;
  double hgrid = rp(kPmEdge) / std::sqrt(3.0);
  if (rp(kPmMinStep) <= 0 || rp(kPmMinStep) >= hgrid) rp(kPmMinStep) = hgrid / 8;
  const double eps = rp(kPmEpsilon), eps2 = eps * eps;
  // Two n by n factor arrays plus eight vectors of length n; for n = 3 that is 18 + 24 = 42
  // doubles. The two pivot arrays need 2n integers.
  const int needr = 2 * n * n + 8 * n, needi = 2 * n;
  if (lrw < needr) {
    ierr = 4;
    fortio::write(lutlog, "(' I/O-ERROR= ',I4,' lrw .ge. ',I5,' required')", {ierr, needr});
    finish();
    return;
  }
  if (liw < needi) {
    ierr = 5;
    fortio::write(lutlog, "(' I/O-ERROR= ',I4,' liw .ge. ',I5,' required')", {ierr, needi});
    finish();
    return;
  }
  nod = Array2<int>(nodtab, maxnod, 8);
  sim = Array2<int>(simtab, maxsim, 3);
  xn = Array2<double>(tri.xnod, maxnod, n);
  // RWORK: XNEW, DFXC, QRXC, DFX, QRX, BNORM, XHYP, RWK1..3; IWORK: JPXC, JPX.
  double* xnew = rwork;
  PitmanWork work;
  work.centre = {.dfx = xnew + n, .qraux = xnew + n + n * n, .jpvt = iwork};
  work.point = {.dfx = work.centre.qraux + n, .qraux = work.centre.qraux + n + n * n, .jpvt = iwork + n};
  work.bnorm = work.point.qraux + n;
  work.xhyp = work.bnorm + n;
  work.rwk1 = work.xhyp + n;
  work.rwk2 = work.rwk1 + n;
  work.rwk3 = work.rwk2 + n;
  const TangentQr& centre = work.centre;
  double* const rwk1 = work.rwk1;
  double* const rwk2 = work.rwk2;
  double* const rwk3 = work.rwk3;
  // Points into the centre factors, so it shows the basis of whichever point tang last processed
  // with centre.
  const double* tbasis = centre.dfx + (n - 2) * n;  // columns N-1 and N

  fortio::write(lutlog, "(/' PITMAN: Start point: '/(1X,4G16.8))", {std::span<const double>(x, n)});

  // Start point.
  bicou.bicou = 1;
  ierr = -1;
  tang(problem, x, centre, rwk1, ierr);
  bicou.bicou = 0;
  if (ierr != 0) {
    ierr = 9;
    fortio::write(lutlog, "(' TANG-ERROR= ',I4,' First call of Jacobian')", {ierr});
    finish();
    return;
  }
  int idid = 0;
  {
    const double dummy[2] = {0, 0};
    hfproj(problem, dummy, x, x, centre, rwk2, rwk3, rp(kPmEpsilon), rp(kPmAbsTol), rp(kPmRelTol), lutlog, 0, idid,
           ierr);
  }
  if (idid != 0) {
    ierr = 11;
    fortio::write(lutlog, "(' PITMAN: Start point cannot be corrected')");
    finish();
    return;
  }
  int mhyp = 0;
  double dism = 0;
  if (nbnd > 0) {
    chkbnd(problem, nbnd, x, mhyp, dism, rwk1, rwk2, lutlog, ierr);
    if (ierr != 0) {
      finish();
      return;
    }
    if (mhyp > 0 && dism <= 0) {
      ierr = 12;
      fortio::write(lutlog, "('  PITMAN: Start point outside domain')");
      finish();
      return;
    }
  }
  // Does no capacity check: callers must know that a row is free. The zero count in column 8 is
  // what addsim expects of a node passed with isimf 0.
  auto new_node = [&](const double* p, int type) {
    nodpt += 1;
    for (int k = 1; k <= n; ++k) xn(nodpt, k) = p[k - 1];
    for (int c = 1; c <= 6; ++c) nod(nodpt, c) = 0;
    nod(nodpt, 7) = type;
    nod(nodpt, 8) = 0;
  };
  new_node(x, -1);

  // Six directions of the tangent plane (30, 90, ..., 330 degrees).
  const double su[6] = {0.5, 0, -0.5, -0.5, 0, 0.5}, sv[6] = {0.5, 1, 0.5, -0.5, -1, -0.5};
  // The results are unit vectors 60 degrees apart; the first is (0.866, 0.5), at 30 degrees.
  auto dirv = [&](int k, double* d) {
    d[0] = std::sqrt(3.0) * su[k - 1];
    d[1] = sv[k - 1];
  };
  int k1 = 1;
  // Near a boundary, the first step should lead away from it. The hyperplane normal, which points
  // into the domain, is projected onto the tangent plane and the direction with the largest
  // component along it is taken. A projection of (0, 1) scores 0.5, 1, 0.5 for the first three
  // directions and picks k1 = 2. If the projection almost vanishes, no direction is favoured and
  // k1 stays 1.
  if (nbnd > 0 && mhyp > 0 && dism < 2 * hgrid) {
    int e = 0;
    problem.bnd(n, nbnd, mhyp, rwk1, rwk2, problem.upar1, problem.upar2, e);
    double p1 = 0, p2 = 0;
    for (int k = 0; k < n; ++k) {
      p1 += tbasis[k] * rwk1[k];
      p2 += tbasis[n + k] * rwk1[k];
    }
    const double pn2 = p1 * p1 + p2 * p2;
    if (e == 0 && pn2 > eps2) {
      const double pn = std::sqrt(pn2);
      double best = 0;
      for (int k = 1; k <= 6; ++k) {
        double d[2];
        dirv(k, d);
        double prod = (d[0] * p1 + d[1] * p2) / pn;
        if (k == 1) {
          best = std::max(prod, 0.0);
          k1 = 1;
        } else if (prod >= best) {
          best = prod;
          k1 = k;
        }
      }
    }
  }

  // Start triangle.
  double hfin = hgrid;
  int kred = 0, nodtyp = -1;
  double d[2];
  dirv(k1, d);
  // ocon is false here, so a step that had to be halved is accepted and then becomes hgrid for
  // every later point.
  pntnxt(problem, nbnd, xnew, x, hgrid, hfin, d, false, kred, nodtyp, work, rpar, lutlog, ierr);
  if (ierr != 0 || nodtyp == 2) {
    ierr = 13;
    fortio::write(lutlog, "(' PITMAN: No acceptable directions at start point')");
    finish();
    return;
  }
  hgrid = hfin;
  rp(kPmEdge) = hgrid;
  fortio::write(lutlog, "(' PITMAN set HGRID = ',G16.8,' after ',I5,' reductions')", {hgrid, kred});
  new_node(xnew, -1);
  bool ocon = true;
  int onear = 0;
  int np = 1;
  // Moves to the next direction cyclically, so 6 is followed by 1.
  int k = k1 % 6 + 1;
  const int k2 = k;
  dirv(k2, d);
  pntnxt(problem, nbnd, xnew, x, hgrid, hfin, d, ocon, kred, nodtyp, work, rpar, lutlog, ierr);
  if (ierr != 0) {
    ierr = 21;
    fortio::write(lutlog, "(' PITMAN: Failed to compute point in direction',I5,' at start point')", {k2});
    finish();
    return;
  }
  if (kred > 0) fortio::write(lutlog, "(' PITMAN message: ',I5,' step reductions at point ',I5)", {kred, np});
  new_node(xnew, nodtyp);
  if (nodtyp == 2) onear = 1;
  nsim = 1;
  sim(1, 1) = 1;
  sim(1, 2) = 2;
  sim(1, 3) = 3;
  if (nsim < maxsim) sim(2, 1) = 0;
  for (int v = 1; v <= 3; ++v) {
    nod(v, 1) = 1;
    nod(v, 8) = 1;
  }

  // Front scan.
  int q = 0;
  // New nodes are appended behind q and are reached later in the same scan. Nodes of type 2 are
  // skipped by the test below, which stops the front at the boundary.
  for (;;) {
    if (q >= nodpt) {
      ierr = 0;
      break;
    }
    q += 1;
    if (nod(q, 7) != -1) continue;
    np = q;
    if (np == 1) {
      // Complete the hexagon around the start point.
      ocon = true;
      int prev = 3;
      bool failed = false;
      // Four more points give nodes 4 to 7 and simplices 2 to 5; the call after the loop joins
      // node 7 to node 2 as simplex 6. This is why maxnod must be at least 7 and maxsim at least
      // 6.
      for (int t = 0; t < 4; ++t) {
        k = k % 6 + 1;
        dirv(k, d);
        pntnxt(problem, nbnd, xnew, x, hgrid, hfin, d, ocon, kred, nodtyp, work, rpar, lutlog, ierr);
        if (ierr > 0) {
          ierr = 21;
          fortio::write(lutlog, "(' PITMAN: Failure to compute point in',' direction= ',I4,' at start point')", {k});
          failed = true;
          break;
        }
        if (kred > 0) fortio::write(lutlog, "(' PITMAN message: ',I5,' step reductions at point ',I5)", {kred, np});
        new_node(xnew, nodtyp);
        if (nodtyp == 2) onear = 1;
        addsim(maxnod, maxsim, nodtab, simtab, nsim, nsim, 0, 1, prev, nodpt, lutlog, ierr);
        if (ierr != 0) {
          fortio::write(lutlog, "(' PITMAN: Failure to store simplex= ',I6,' at start point')", {nsim});
          failed = true;
          break;
        }
        prev = nodpt;
      }
      if (failed) break;
      addsim(maxnod, maxsim, nodtab, simtab, nsim, nsim, 1, 1, prev, 2, lutlog, ierr);
      if (ierr != 0) {
        fortio::write(lutlog, "('  PITMAN: Failure to store final simplex',I6,' at start point')", {nsim});
        break;
      }
      nod(1, 7) = onear != 0 ? 1 : 0;
      continue;
    }

    // Any other front node.
    for (int i = 1; i <= n; ++i) x[i - 1] = xn(np, i);
    ierr = -1;
    tang(problem, x, centre, rwk1, ierr);
    if (ierr != 0) {
      ierr = 9;
      fortio::write(lutlog, "(' TANG-ERROR at np= ',I6,' Error in Jacobian routine')", {np});
      break;
    }
    int nsibeg = 0, nedbeg = 0, nsiend = 0, nedend = 0, kor = 0;
    double gap = 0, angend = 0;
    // A full fan of six is measured too, so that its gap can be judged.
    continuation_detail::agap_fan(tri, np, tbasis, rwk1, nsibeg, nedbeg, nsiend, nedend, gap, angend, kor, lutlog, 6,
                                  ierr);
    if (ierr != 0) {
      fortio::write(lutlog, "(' PITMAN: Gap error at np= ',I6)", {np});
      break;
    }
    const int m = nod(np, 8);
    if (nedbeg == nedend) {
      // The fan is closed: the node is interior already.
      nod(np, 7) = 0;
      neighb(maxnod, nodtab, maxsim, simtab, np, onear);
      if (onear != 0) nod(np, 7) = 1;
      continue;
    }
    double beta = gap;
    int mdir = 0;
    if (m == 6) {
      if (gap >= 0.5) {
        ierr = 28;
        fortio::write(lutlog, "(' PITMAN-ERROR= ',I5,' node np= ',I6,' has six simplices but wide gap')", {ierr, np});
        break;
      }
    } else {
      int isec = 0;
      // Finds the largest number of sectors of at least 0.5 radian each, capped so that the fan
      // ends with no more than six triangles. With m = 3 and a gap of 3.14, three sectors of 1.05
      // fit, so beta is 1.05 and mdir is 2 new points. With m = 5 and a gap of 0.4 none fits, and
      // beta stays 0.4.
      for (int i = 1; i <= 6 - m; ++i)
        if (gap / i >= 0.5) isec = i;
      if (isec > 0) {
        beta = gap / isec;
        mdir = isec - 1;
      }
    }
    bool stop = false;
    if (mdir == 0) {
      // A gap this narrow would give a sliver triangle, so its two end nodes are merged at their
      // projected midpoint. A wider gap that needs no new point is filled with one triangle.
      if (beta < 0.5) {
        fortio::write(lutlog, "(' PITMAN: At node np= ',I6,' identify edges',I6,' and ',I6)", {np, nedbeg, nedend});
        for (int i = 1; i <= n; ++i) rwk3[i - 1] = (xn(nedbeg, i) + xn(nedend, i)) / 2;
        const double dummy[2] = {0, 0};
        hfproj(problem, dummy, rwk3, rwk3, centre, rwk1, rwk2, rp(kPmEpsilon), rp(kPmAbsTol), rp(kPmRelTol), lutlog,
               2, idid, ierr);
        if (idid != 0) {
          if (ierr == 0) ierr = 13;
          fortio::write(lutlog, "(' PITMAN: Projection failure when averaging',' nodes at np=',I6)", {np});
          break;
        }
        int kept = 0;
        const int removed = std::max(nedbeg, nedend);
        nodequ(tri, rwk3, nodpt, nsibeg, nsiend, np, nedbeg, nedend, kept, lutlog, ierr);
        if (ierr != 0) {
          fortio::write(lutlog, "(' PITMAN: Identification failure at np= ',I6)", {np});
          break;
        }
        // Node numbers above the removed one went down by one.
        if (removed < np) {
          np -= 1;
          q -= 1;
        }
        if (nod(kept, 7) == 2) onear = 1;
      } else {
        if (nsim >= maxsim) {
          ierr = 7;
          break;
        }
        addsim(maxnod, maxsim, nodtab, simtab, nsim, nsiend, nsibeg, np, nedend, nedbeg, lutlog, ierr);
        if (ierr != 0) {
          fortio::write(lutlog, "(' PITMAN: Failure to add simplex ',I6,' when closing gap at np=',I6)", {nsim, np});
          break;
        }
      }
    } else {
      ocon = true;
      int run_sim = nsiend, run_node = nedend;
      double gamma = angend;
      // Turns the sweep the other way when the fan has the opposite orientation, so that the
      // angles run from the last edge into the gap and not back over existing triangles.
      if (kor == 1) beta = -beta;
      // A node with five triangles has room for just one more, so its own gap is closed between
      // its end nodes b2 and e2 without computing a point. The gap is measured in the tangent
      // plane at np.
      if (nod(nedend, 8) == 5) {
        int b2 = 0, e2 = 0, bs = 0, es = 0, kor2 = 0;
        double gap2 = 0, ang2 = 0;
        agap(tri, nedend, tbasis, rwk1, bs, b2, es, e2, gap2, ang2, kor2, lutlog, ierr);
        if (ierr != 0) {
          fortio::write(lutlog, "(' PITMAN: Gap failure at np=',I6)", {np});
          break;
        }
        if (nsim >= maxsim) {
          ierr = 7;
          break;
        }
        addsim(maxnod, maxsim, nodtab, simtab, nsim, bs, es, nedend, b2, e2, lutlog, ierr);
        if (ierr != 0) {
          fortio::write(lutlog, "(' PITMAN: Failure to add simplex ',I6,' when closing gap at np=',I6)", {nsim, np});
          break;
        }
      } else {
        for (int t = 1; t <= mdir && !stop; ++t) {
          if (nodfin <= nodpt + 1) {
            // Reaching a limit the caller set below the table size counts as a normal end; only a
            // limit equal to maxnod is reported as a full table.
            ierr = nodfin == maxnod ? 6 : 0;
            stop = true;
            break;
          }
          gamma += beta;
          d[0] = std::cos(gamma);
          d[1] = std::sin(gamma);
          pntnxt(problem, nbnd, xnew, x, hgrid, hfin, d, ocon, kred, nodtyp, work, rpar, lutlog, ierr);
          if (ierr > 0) {
            ierr = 21;
            fortio::write(lutlog,
                          "(' PITMAN: Failure to compute point in',' direction= ',I4,' at node np = ',I6)", {t, np});
            stop = true;
            break;
          }
          if (kred > 0) fortio::write(lutlog, "(' PITMAN message: ',I5,' step reductions at point ',I5)", {kred, np});
          new_node(xnew, nodtyp);
          if (nodtyp == 2) onear = 1;
          if (nsim >= maxsim) {
            ierr = 7;
            stop = true;
            break;
          }
          addsim(maxnod, maxsim, nodtab, simtab, nsim, run_sim, 0, np, run_node, nodpt, lutlog, ierr);
          if (ierr != 0) {
            fortio::write(lutlog, "(' PITMAN: Failure to add simplex ',I6,' at node np=',I6)", {nsim, np});
            stop = true;
            break;
          }
          // The triangle just added and its outer node become the edge for the next one. With two
          // new points a and b, the fan gains (np, nedend, a), (np, a, b) and, from the call after
          // the loop, (np, b, nedbeg).
          run_sim = nsim;
          run_node = nodpt;
        }
        if (stop) break;
        if (nsim >= maxsim) {
          ierr = 7;
          break;
        }
        addsim(maxnod, maxsim, nodtab, simtab, nsim, run_sim, nsibeg, np, run_node, nedbeg, lutlog, ierr);
        if (ierr != 0) {
          fortio::write(lutlog, "(' PITMAN: Failure to add final simplex ',I6,' at node np=',I6)", {nsim, np});
          break;
        }
      }
    }
    nod(np, 7) = 0;
    neighb(maxnod, nodtab, maxsim, simtab, np, onear);
    if (onear != 0) nod(np, 7) = 1;
  }
  finish();
}

}  // namespace diviva
