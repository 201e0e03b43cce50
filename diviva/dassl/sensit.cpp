// Staggered direct sensitivity update of the DASSL integrator: after the
// state's corrector has converged, each sensitivity s_j = dy/dp_j solves
//   PD * s_j = -(dG/dp_j + dG/dy' * (s_j'(pred) - CJ * s_j(pred)))
// with the factors of the state's iteration matrix PD = dG/dy + CJ*dG/dy'.

#include <cmath>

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
           int& ires) {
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

void sensit(const DasslProblem& pb, DasslWork& wk, double x, double* y, double* yprime, double cj, double uround,
            int& ires) {
  drhss(pb, wk, x, y, yprime, cj, uround, ires);
  if (ires < 0) return;  // the step fails; nothing of this attempt is kept
  const int neq = pb.neq;
  const int npar = pb.neqt / neq - 1;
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
}

}  // namespace diviva
