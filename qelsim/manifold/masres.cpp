// The chemical source term in the manifold state variables, its analytic
// Jacobian by the chain rule through the state conversion, the LIMEX
// adapters and the access services to the stored parametrisation data.

#include "qelsim/manifold/masres.h"

#include <algorithm>
#include <vector>

#include "diviva/fortio/fortio.h"
#include "qelsim/program.h"
#include "diviva/physchem/physchem.h"
#include "qelsim/blocks.h"
#include "qelsim/chemlink.h"
#include "qelsim/manifold/manifold.h"
#include "qelsim/trial.h"

namespace qelsim {

namespace fio = diviva::fortio;
using diviva::bnreac;
using diviva::bsspv;

Binfm binfm;

namespace {

constexpr int lrate = diviva::kMaxRateReactions;  // rate work of the source term

// State of one conversion of Y.
struct Converted {
  double t = 0, ctot = 0, rho = 0, h = 0, p = 0;
};

// Work storage kept between calls (grown on demand, never in the inner loops).
struct Work {
  std::vector<double> s, c, om, rates, drdc, drdt, dwdc, dwdt;
  void fit(int n, int ns, int nm, int nr, bool with_jac) {
    auto grow = [](std::vector<double>& v, std::size_t k) {
      if (v.size() < k) v.resize(k);
    };
    grow(s, static_cast<std::size_t>(n));
    grow(c, static_cast<std::size_t>(std::max(ns + nm + 1, 805)));
    grow(om, static_cast<std::size_t>(ns));
    grow(rates, static_cast<std::size_t>(std::max(lrate, nr)));
    if (with_jac) {
      grow(drdc, static_cast<std::size_t>(std::max(nr, 1)) * static_cast<std::size_t>(ns));
      grow(drdt, static_cast<std::size_t>(std::max(nr, 1)));
      grow(dwdc, static_cast<std::size_t>(ns) * static_cast<std::size_t>(ns));
      grow(dwdt, static_cast<std::size_t>(ns));
    }
  }
};
Work work;

// Converts Y (mode IEQ, specific mole numbers) into T, c_i, rho, h, p.
// Writes " IEX" and the code on failure.
bool convert(int ieq, int n, int ns, const double* y, Converted& st) {
  std::copy(y, y + n, work.s.begin());
  int ierr = 0;
  diviva::trassp(ieq, n, work.s.data(), ns, st.t, st.ctot, work.c.data(), st.rho, st.h, st.p, bsspv.sspv, ierr, 0,
                 nullptr, 1, nullptr, nullptr);
  if (ierr > 0) {
    fio::write(iun6, "*", {" IEX", ierr});
    return false;
  }
  return true;
}

// The rate multipliers of the sensitivity parameters scale the rates but
// not the derivatives the rate routine returns with them; their share of the
// production-rate derivatives is added here, so that the Jacobian is that of
// the source term at the parameters it is evaluated with (the table
// sensitivities differentiate the fast subspace with respect to them).
// Nothing changes where every multiplier is 1.
void scale_derivatives(int ns, int ldr, int ncor, const int* icor, const double* fcor) {
  if (ncor <= 0) return;
  const int nr = bnreac.nr;
  static std::vector<double> factor;
  factor.assign(static_cast<std::size_t>(std::max(nr, 1)), 1.0);
  bool scaled = false;
  for (int j = 0; j < ncor; ++j) {
    const int r = icor[j] - 1;
    if (r < 0 || r >= nr) continue;
    factor[static_cast<std::size_t>(r)] *= fcor[j];
    scaled = scaled || fcor[j] != 1.0;
  }
  if (!scaled) return;
  const int* isto = diviva::bireac.ireac + (diviva::bireac.ipsto - 1);
  for (int g = 0; g < bnreac.ng; ++g) {
    const int s = isto[3 * g] - 1, r = isto[3 * g + 1] - 1;
    const double extra = (factor[static_cast<std::size_t>(r)] - 1.0) * static_cast<double>(isto[3 * g + 2]);
    if (extra == 0.0) continue;
    work.dwdt[static_cast<std::size_t>(s)] += extra * work.drdt[static_cast<std::size_t>(r)];
    for (int l = 0; l < ns; ++l) {
      work.dwdc[static_cast<std::size_t>(s + l * ns)] += extra * work.drdc[static_cast<std::size_t>(r + l * ldr)];
    }
  }
}

// Species production rates at the converted state; with ijac also their
// derivatives with respect to the concentrations and the temperature.
void rates(int ijac, int ns, const Converted& st, double* omega, double* rpar, int& ierr) {
  const int ncor = bsens.nrsen();
  const int* icor = ncor > 0 ? bsens.ipsen_list(bsens.iprsen()) : nullptr;
  const double* fcor = ncor > 0 ? rpar + (bsens.iprsen() - 1) : nullptr;
  diviva::MechanismView& view = mechanism_view(ns);
  ierr = 0;
  if (ijac) {
    const int ldr = std::max(bnreac.nr, 1);
    view.jacobian(st.ctot, work.c.data(), st.t, omega, ncor, icor, fcor, work.rates.data(),
                  {.ldw = ns,
                   .ldr = ldr,
                   .drdc = work.drdc.data(),
                   .drdt = work.drdt.data(),
                   .dwdc = work.dwdc.data(),
                   .dwdt = work.dwdt.data()},
                  6);
    scale_derivatives(ns, ldr, ncor, icor, fcor);
  } else {
    view.rates(st.ctot, work.c.data(), st.t, omega, ncor, icor, fcor, work.rates.data(), 6);
  }
}

}  // namespace

void masres(int n, double /*t*/, const double* y, double* f, double* rpar, int* ipar, int& ierr) {
  ierr = 0;
  const int ns = ipar[kNspec];
  const int ieq = ipar[kIeq];
  work.fit(n, ns, bnreac.nm, bnreac.nr, false);
  Converted st;
  if (!convert(ieq, n, ns, y, st)) {
    ierr = 1;
    return;
  }
  const std::vector<double>& om = work.om;
  rates(0, ns, st, work.om.data(), rpar, ierr);
  f[0] = 0.0;
  f[1] = 0.0;
  for (int i = 0; i < ns; ++i) f[2 + i] = om[static_cast<std::size_t>(i)] / st.rho;
  if (bmix.omega != 0.0) {
    for (int i = 0; i < n; ++i) f[i] += bmix.omega * (bmix.xmixp[static_cast<std::size_t>(i)] - y[i]);
  }
  // Writes the global `binfm` (properties of the last evaluated point).
  binfm.w[0] = st.t;
  binfm.w[1] = (ieq == kVolume || ieq == kVolumeTemp) ? st.p : st.rho;
  binfm.w[2] = st.rho / st.ctot;
  binfm.w[3] = 0.0;
  binfm.w[4] = 0.0;
}

void masjac(int n, double /*t*/, const double* y, double* /*f*/, double* dfdy, double* rpar, int* ipar, int& ierr) {
  masjai(ipar[kIeq], n, ipar[kNspec], bnreac.nr, bnreac.nm, bnreac.ng, y, nullptr, dfdy, rpar, ipar, ierr);
}

// Chain rule: F_i = omega_i(c, T) / rho with c = rho phi.  With the
// logarithmic derivative of the density q_k = d ln(rho)/dY_k and the
// temperature derivative tk = dT/dY_k,
//   dF_i/dY_k = Jc_i,k-2 (species columns) + v_i q_k + JT_i tk / rho,
// v = Jc phi - omega / rho.  Ideal gas p = rho R T sum(phi), enthalpy
// h = sum phi_j H_j(T), cp = sum phi_j Cp_j (per mass).
void masjai(int ieq, int n, int ns, int nr, int nm, int /*ng*/, const double* y, double* /*f*/, double* dfdy,
            double* rpar, int* ipar, int& ierr) {
  (void)ipar;
  ierr = 0;
  work.fit(n, ns, nm, nr, true);
  Converted st;
  if (!convert(ieq, n, ns, y, st)) {
    ierr = 1;
    return;
  }
  const double* hi = bsspv.sspv + 18 * ns;
  const double* cpi = bsspv.sspv + 19 * ns;
  const double* phi = y + 2;
  double cp = 0.0, sphi = 0.0;
  for (int j = 0; j < ns; ++j) {
    cp += cpi[j] * phi[j];
    sphi += phi[j];
  }
  // Scratch kept between calls (no allocation once grown).
  static std::vector<double> omega, v, q, tk;
  if (omega.size() < static_cast<std::size_t>(ns)) omega.resize(static_cast<std::size_t>(ns));
  if (v.size() < static_cast<std::size_t>(ns)) v.resize(static_cast<std::size_t>(ns));
  q.assign(static_cast<std::size_t>(n), 0.0);
  tk.assign(static_cast<std::size_t>(n), 0.0);
  rates(1, ns, st, omega.data(), rpar, ierr);
  const double* jc = work.dwdc.data();  // NS x NS, ld NS
  const double* jt = work.dwdt.data();
  for (int i = 0; i < ns; ++i) {
    double s = 0.0;
    for (int j = 0; j < ns; ++j) s += jc[i + static_cast<std::ptrdiff_t>(j) * ns] * phi[j];
    v[static_cast<std::size_t>(i)] = s - omega[static_cast<std::size_t>(i)] / st.rho;
  }
  const bool enthalpy = ieq == kPressure || ieq == kVolume;
  const bool pressure = ieq == kPressure || ieq == kPressureTemp;
  // Temperature derivatives.
  if (enthalpy) {
    tk[0] = 1.0 / cp;
    for (int j = 0; j < ns; ++j) tk[static_cast<std::size_t>(2 + j)] = -hi[j] / cp;
  } else {
    tk[0] = 1.0;
  }
  // Density derivatives (logarithmic).
  if (pressure) {
    for (int k = 0; k < n; ++k) q[static_cast<std::size_t>(k)] = -tk[static_cast<std::size_t>(k)] / st.t;
    for (int j = 0; j < ns; ++j) q[static_cast<std::size_t>(2 + j)] -= 1.0 / sphi;
    q[1] = 1.0 / y[1];
  } else {
    q[1] = 1.0 / y[1];
  }
  std::fill(dfdy, dfdy + static_cast<std::ptrdiff_t>(n) * n, 0.0);
  for (int k = 0; k < n; ++k) {
    double* col = dfdy + static_cast<std::ptrdiff_t>(k) * n;
    const double qk = q[static_cast<std::size_t>(k)];
    const double tkk = tk[static_cast<std::size_t>(k)];
    for (int i = 0; i < ns; ++i) {
      double d = v[static_cast<std::size_t>(i)] * qk + jt[i] * tkk / st.rho;
      if (k >= 2) d += jc[i + static_cast<std::ptrdiff_t>(k - 2) * ns];
      col[2 + i] = d;
    }
  }
  if (bmix.omega != 0.0) {
    for (int i = 0; i < n; ++i) dfdy[i + static_cast<std::ptrdiff_t>(i) * n] -= bmix.omega;
  }
}

void maslef(int n, double* b, int* ir, int* ic) {
  for (int i = 0; i < n; ++i) {
    b[i] = 1.0;
    ir[i] = i + 1;
    ic[i] = i + 1;
  }
}

void masrig(int n, int /*nzv*/, double t, const double* y, double* f, double* /*b*/, int* /*ir*/, int* /*ic*/,
            double* rpar, int* ipar, int& ifcn, int* /*iwu*/) {
  TrialEvaluation trial;
  int own = 0;
  masres(n, t, y, f, rpar, ipar, own);
  if (own != 0) trial.fail();
  trial.tell_limex(ifcn);
}

void getnum(int& k) { k = blimit.nlim; }

void gettar(int n, int itarg, double* a) {
  const int nl = blimit.nlim;
  for (int j = 0; j < n; ++j) a[j] = blimit.alim[static_cast<std::size_t>((itarg - 1) + j * nl)];
}

void getvdi(int n, int m, double* a, double* v) {
  for (int i = 0; i < n; ++i) v[i] = bmix.xmixp[static_cast<std::size_t>(i)];
  for (int k = 0; k < m; ++k) {
    for (int i = 0; i < n; ++i) {
      a[i + static_cast<std::ptrdiff_t>(k) * n] = bmix.vdi[static_cast<std::size_t>(i + k * mxhpw)];
    }
  }
}

void jac(int /*n*/, int /*ldjac*/, const double* /*x*/, double* /*dfdx*/, double* /*rpar*/, int* /*ipar*/,
         int& /*ifail*/) {
  fio::write(iun6, "(' ',' Error in -JAC-: analytic Jacobian requested',' from a difference-Jacobian solve')");
  abnormal_end();
}

}  // namespace qelsim
