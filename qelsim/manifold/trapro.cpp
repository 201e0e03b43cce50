// Thermodynamic and transport data of one manifold state, and the
// transport coefficients of a relaxation vertex built on them.

#include <algorithm>
#include <span>
#include <vector>

#include "diviva/fortio/fortio.h"
#include "qelsim/program.h"
#include "diviva/physchem/physchem.h"
#include "qelsim/blocks.h"
#include "qelsim/manifold/xxxin.h"

namespace qelsim {

namespace fio = diviva::fortio;

namespace {
// Computes transport data for one state and builds the flux matrices from them. trapro converts
// the state with trassp, forms fractions, enthalpies and heat capacity, and passes them to difma.
// getdic calls trapro for the coefficients, converts the state once more to get its derivatives,
// and lets tradif combine the two. Both conversions are given the shared store bsspv.sspv, and a
// state trapro cannot convert ends the run.
constexpr int lrwdif = 2397;  // work store of the transport routine (3 NS words)
}

void trapro(int info, int mode, int n, const double* s, int ns, double* dij, double* dti, double* dpi, double* dqi,
            double& dee, double& dep, double& xla, double& vis, double& dddg, int& ierr) {
  // The species entries begin at sv[2], behind two leading entries, so a state needs at least ns +
  // 2 words.
  if (ns < 1 || ns > diviva::kMaxSpecies || n < ns + 2) {
    fio::write(iun6, "*", {" trapro: bad state length, n, ns =", n, ns});
    abnormal_end();
  }
  std::vector<double> sv(s, s + n);
  std::vector<double> c(static_cast<std::size_t>(ns)), x(c.size()), w(c.size()), hi(c.size());
  std::vector<double> rw(lrwdif);
  double t = 0, ctot = 0, rho = 0, h = 0, p = 0;
  int iex = 0;
  // The 0 goes with null derivative arrays; getdic makes the same call with 1 and real arrays.
  diviva::trassp(mode, n, sv.data(), ns, t, ctot, c.data(), rho, h, p, diviva::bsspv.sspv, iex, 0, nullptr, 1, nullptr,
                 nullptr);
  // ctot and rho are divisors further down, so zeros are refused here along with a failed
  // conversion.
  if (iex != diviva::kTrasspOk || ctot == 0.0 || rho == 0.0) {
    fio::write(iun6, "*", {mode, n, std::span<const double>(sv)});
    fio::write(iun6, "*", {ns, t, ctot, rho, h, p});
    fio::write(iun6, "*", {std::span<const double>(c)});
    fio::write(iun6, "*", {" iex =", iex, " in trapro"});
    abnormal_end();
  }
  const double* xmol = diviva::bxmol.xmol;
  const bool specific = mode == 1 || mode == 2 || mode == 5 || mode == 6;
  for (int i = 0; i < ns; ++i) {
    x[i] = c[i] / ctot;
    // In the specific modes the species entries are amounts per mass, and the molar mass turns
    // them into mass fractions: 10 mol/kg at 0.032 kg/mol gives 0.32. Other modes use the entry as
    // it stands.
    w[i] = specific ? sv[2 + i] * xmol[i] : sv[2 + i];
  }
  const double xmolm = rho / ctot;
  const double* hmol = diviva::bsspv.sspv + 18 * ns;
  const double* cpmol = diviva::bsspv.sspv + 19 * ns;
  double cp = 0.0;
  for (int i = 0; i < ns; ++i) {
    hi[i] = hmol[i] / xmol[i];
    cp += x[i] * cpmol[i];
  }
  // The sum is a molar mean; dividing by the mean molar mass makes it specific. A mean of 32
  // J/(mol K) at 0.030 kg/mol gives about 1067 J/(kg K).
  cp /= xmolm;
  const diviva::MixtureState state{
      .p = p, .t = t, .rho = rho, .w = w.data(), .x = x.data(), .xmolm = xmolm, .cp = cp, .hi = hi.data()};
  // tc points at the caller's arrays, so difma fills these directly, while the scalar results have
  // to be copied out afterwards.
  diviva::TransportCoefficients tc{.ddf = dij, .dt = dti, .dp = dpi, .dq = dqi};
  diviva::difma(info, ns, state, tc, lrwdif, rw.data(), ierr, xmol, diviva::brspec);
  xla = tc.xlam;
  vis = tc.visc;
  dee = tc.qt;
  dep = tc.qp;
  // A zero heat capacity would make the diffusivity infinite.
  dddg = (cp != 0.0) ? xla / (rho * cp) : 0.0;
  ierr = 0;
}

void getdic(int itrans, int ieq, int n, const double* s, int nspec, double& rho, double* flux, double* qflux,
            double& xla, double& vis, double& dddg, double* /*rpar*/, int* /*ipar*/, int& ierr) {
  const auto ns = static_cast<std::size_t>(nspec);
  const auto nn = static_cast<std::size_t>(n);
  std::vector<double> dij(ns * ns), dti(ns), dpi(ns), dqi(ns), c(ns), dcds(ns * nn), dtds(nn), dpds(nn);
  double dee = 0, dep = 0;
  trapro(itrans, ieq, n, s, nspec, dij.data(), dti.data(), dpi.data(), dqi.data(), dee, dep, xla, vis, dddg, ierr);

  std::vector<double> sv(s, s + n);
  double t = 0, ctot = 0, h = 0, p = 0;
  int iex = 0;
  diviva::trassp(ieq, n, sv.data(), nspec, t, ctot, c.data(), rho, h, p, diviva::bsspv.sspv, iex, 1, dcds.data(),
                 nspec, dtds.data(), dpds.data());
  // The flux matrices are built for ieq == kPressure alone; another value ends the run before
  // tradif.
  if (ieq != kPressure) {
    fio::write(iun6, "*", {"Check GETDIC"});
    fio::write(iun6, "(3(' ****   Error in - GETSYS -  ****',/))");
    abnormal_end();
  }
  diviva::tradif(n, nspec, sv.data(), dij.data(), dti.data(), dpi.data(), dqi.data(), dee, dep, dcds.data(),
                 dtds.data(), flux, qflux, ierr);
  for (int j = 0; j < n; ++j) {
    // The signs of flux and qflux are turned, and species row i of flux is also scaled by
    // xmoli[i]. flux has nspec rows per column, so with nspec = 9 the entry i = 2, j = 3 is word
    // 29.
    for (int i = 0; i < nspec; ++i) flux[i + static_cast<std::ptrdiff_t>(nspec) * j] *= -diviva::bxmol.xmoli[i];
    qflux[j] = -qflux[j];
  }
  ierr = 0;
}

}  // namespace qelsim
