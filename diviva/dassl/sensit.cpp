// Staggered direct sensitivity update of the DASSL integrator: after the
// state's corrector has converged, each sensitivity s_j = dy/dp_j solves
//   PD * s_j = -(dG/dp_j + dG/dy' * (s_j'(pred) - CJ * s_j(pred)))
// with the factors of the state's iteration matrix PD = dG/dy + CJ*dG/dy',
// and is then corrected against the residual of the sensitivity equations
// with dG/dy s_j formed along s_j itself (sensit below), so that the
// difference Jacobian in PD decides how fast the correction converges, not
// what it converges to.

#include <algorithm>
#include <cmath>
#include <vector>

#include "diviva/util/directional.h"
#include "diviva/dassl/dassl_step.h"
#include "diviva/util/array.h"

namespace diviva {

void dfdpj(double x, const double* y, const double* yprime, int neq, double* dtem, int iparm, const double* delta,
           double* dfdp, double* rpar, int* ipar, double uround, int& ires, DasslRes res,
           const ParameterSteps& steps) {
  const double squr = std::sqrt(uround);
  const double save = rpar[iparm - 1];
  // The caller's increment where it has one.
  const double given = steps.step(iparm, save);
  const double del = given != 0.0 ? given : save != 0.0 ? squr * save : squr;
  rpar[iparm - 1] = save + del;
  ires = 0;
  res(x, y, yprime, dtem, ires, rpar, ipar);
  if (ires >= 0) {
    const double delinv = 1.0 / del;
    for (int i = 0; i < neq; ++i) dfdp[i] = (dtem[i] - delta[i]) * delinv;
  }
  rpar[iparm - 1] = save;
}

void drhss(const DasslProblem& pb, DasslWork& wk, double x, double* y, double* yprime, double cj, double uround,
           int& ires, double* dgdp) {
  const int neq = pb.neq;
  const int neqt = pb.neqt;
  const int npar = neqt / neq - 1;
  Array2<double> dl(wk.delta, neq, npar + 1);
  Array2<double> yy(y, neq, npar + 1);
  Array2<double> yp(yprime, neq, npar + 1);
  for (int j = 1; j <= npar; ++j)
    for (int i = 1; i <= neq; ++i) dl(i, j + 1) = 0.0;

  ires = 0;
  for (int iparm = 1; iparm <= npar; ++iparm) {
    dfdpj(x, y, yprime, neq, wk.dtem, iparm, dl.at(1, 1), dl.at(1, iparm + 1), pb.rpar, pb.ipar, uround, ires, pb.res,
          pb.steps);
    if (ires < 0) return;
  }
  if (dgdp != nullptr) std::copy(dl.at(1, 2), dl.at(1, 2) + static_cast<std::ptrdiff_t>(neq) * npar, dgdp);

  if (bsena.mode <= 1) {
    // dG/dy' is the identity on the rows after the leading algebraic ones.
    const int nalg = bsena.nalg < 0 ? 0 : bsena.nalg;
    for (int j = 1; j <= npar; ++j)
      for (int i = nalg + 1; i <= neq; ++i) dl(i, j + 1) += yp(i, j + 1) - cj * yy(i, j + 1);
  } else if (bsena.mode == 2) {
    const int nnz = bsena.nnz;
    dassl_udfdyp()(neq, neqt, x, y, yprime, wk.emat, wk.iswork, nnz, pb.rpar, pb.ipar);
    const double* emat = wk.emat;
    const int* iswork = wk.iswork;
    for (int j = 1; j <= npar; ++j) {
      for (int k = 1; k <= nnz; ++k) {
        const int r = iswork[2 * k - 2];
        const int c = iswork[2 * k - 1];
        if (r < 1 || r > neq || c < 1 || c > neq) continue;  // not a position of the state
        dl(r, j + 1) += (yp(c, j + 1) - cj * yy(c, j + 1)) * emat[k - 1];
      }
    }
  } else {
    // No right-hand-side form for other modes; the entry refuses them.
    ires = -2;
  }
}

namespace {

// OUT += dG/dy' * V, in the form ISENS(2) gives dG/dy' (for mode 2 the
// values that drhss had the installed routine store in EMAT).
void add_dgdyp_times(const DasslWork& wk, int neq, const double* v, double* out) {
  if (bsena.mode <= 1) {
    const int nalg = bsena.nalg < 0 ? 0 : bsena.nalg;
    for (int i = nalg; i < neq; ++i) out[i] += v[i];
  } else {
    for (int k = 1; k <= bsena.nnz; ++k) {
      const int r = wk.iswork[2 * k - 2];
      const int c = wk.iswork[2 * k - 1];
      if (r < 1 || r > neq || c < 1 || c > neq) continue;
      out[r - 1] += wk.emat[k - 1] * v[c - 1];
    }
  }
}

// Corrections of a sensitivity beyond this fraction of its error weights
// are iterated again; at most kMostCorrections in all.
constexpr double kCorrectionConverged = 1.0e-2;
constexpr int kMostCorrections = 4;

}  // namespace

void sensit(const DasslProblem& pb, DasslWork& wk, double x, double* y, double* yprime, double cj, double uround,
            int& ires) {
  const int neq = pb.neq;
  const int npar = pb.neqt / neq - 1;
  thread_local std::vector<double> dgdp, size;
  thread_local DirectionalWork dw;
  const auto n = static_cast<std::size_t>(neq);
  dgdp.resize(n * static_cast<std::size_t>(npar));
  drhss(pb, wk, x, y, yprime, cj, uround, ires, dgdp.data());
  if (ires < 0) return;  // the step fails; nothing of this attempt is kept
  Array2<double> dl(wk.delta, neq, npar + 1);
  Array2<double> yy(y, neq, npar + 1);
  Array2<double> yp(yprime, neq, npar + 1);
  Array2<double> ee(wk.e, neq, npar + 1);
  solve_many(neq, npar, dl.at(1, 2), wk.wm, wk.iwm);
  for (int j = 1; j <= npar; ++j) {
    for (int i = 1; i <= neq; ++i) {
      const double temp = dl(i, j + 1);
      dl(i, j + 1) = temp + yy(i, j + 1);
      yy(i, j + 1) = -temp;
      ee(i, j + 1) -= dl(i, j + 1);
      yp(i, j + 1) -= cj * dl(i, j + 1);
    }
  }

  // The solve above takes dG/dy from the iteration matrix, a difference
  // Jacobian made for the state, and its error stays in the sensitivities
  // whatever RTOS asks (in lean hydrogen-air some 1e-8 of their peak).  The
  // residual of the sensitivity equations,
  //   R_j = dG/dp_j + dG/dy s_j + dG/dy' s_j',
  // is therefore formed with dG/dy s_j as a central difference of G along
  // s_j itself (dG/dy' s_j' exactly), and the matrix only corrects:
  // s_j -= PD^-1 R_j until the correction is small against the error
  // weights of s_j.
  const double* const wt = wk.wt;
  const double* const sizes = pb.sizes;
  const double rel = directional_increment(uround);
  size.resize(n);
  for (int i = 0; i < neq; ++i) {
    size[i] = std::max({std::abs(y[i]), wt[i], sizes != nullptr ? sizes[i] : 0.0});
  }
  const auto eval = [&](double* yt, double* g) {
    ires = 0;
    pb.res(x, yt, yprime, g, ires, pb.rpar, pb.ipar);
    return ires >= 0;
  };
  // With more parameters than components (GSens.) one Jacobian by central
  // differences serves every parameter and every correction, as y does not
  // move between them: 2 neq evaluations per step against two per
  // parameter, group and correction.
  thread_local std::vector<double> jac;
  const bool by_jacobian = pb.steps.products_by_jacobian && npar > neq;
  if (by_jacobian && !central_jacobian(neq, y, size.data(), rel, dw, jac, eval)) return;
  for (int it = 0; it < kMostCorrections; ++it) {
    for (int j = 1; j <= npar; ++j) {
      double* r = dl.at(1, j + 1);
      const double* gp = dgdp.data() + static_cast<std::ptrdiff_t>(neq) * (j - 1);
      std::copy(gp, gp + neq, r);
      add_dgdyp_times(wk, neq, yp.at(1, j + 1), r);
      const double* sj = yy.at(1, j + 1);
      if (by_jacobian) {
        add_jacobian_product(neq, jac, sj, r);
      } else if (!add_directional_product(neq, y, sj, size.data(), rel, dw, r, eval)) {
        return;
      }
    }
    solve_many(neq, npar, dl.at(1, 2), wk.wm, wk.iwm);
    double worst = 0.0;
    for (int j = 1; j <= npar; ++j) {
      for (int i = 1; i <= neq; ++i) {
        const double c = -dl(i, j + 1);
        yy(i, j + 1) += c;
        ee(i, j + 1) += c;
        yp(i, j + 1) += cj * c;
        worst = std::max(worst, std::abs(c) / wt[static_cast<std::ptrdiff_t>(neq) * j + i - 1]);
      }
    }
    if (worst <= kCorrectionConverged) break;
  }
}

}  // namespace diviva
