// Manifold built from reaction trajectories over the realizable region: the
// driver and its work partition, the property grid with its dual rows, the
// Tecplot file fort.47, the grid store fort.57, the detailed and reduced
// trajectories, the reduced model and the grid interpolation.

#include "qelsim/manifold/simman.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "diviva/fortio/fortio.h"
#include "diviva/limex/limex.h"
#include "diviva/util/blas.h"
#include "diviva/linalg/linpack.h"
#include "qelsim/trial.h"
#include "diviva/pchip/pchip.h"
#include "diviva/physchem/physchem.h"
#include "diviva/util/array.h"
#include "qelsim/blocks.h"
#include "qelsim/program.h"
#include "qelsim/manifold/inertm.h"
#include "qelsim/manifold/mangen.h"
#include "qelsim/manifold/manifold.h"
#include "qelsim/manifold/manpoi.h"
#include "qelsim/manifold/masres.h"

namespace qelsim {

namespace fio = diviva::fortio;
namespace limex = diviva::limex;
using fio::IoStat;

Bnue bnue;
Btnu btnu;

// LIMEX right-hand side of the detailed trajectories: the manifold source
// term (with its relaxation towards the mixing point).  An equilibrium
// constant of 0 refuses the evaluation (the guard); a failed conversion is
// not passed on: trajectories from the domain's boundary cross states whose
// concentrations lie a rounding below zero, where the conversion fails, and
// refusing those cut LIMEX's steps until a trajectory overran its points.
void trarig(int n, int /*nzv*/, double t, const double* y, double* f, double* /*b*/, int* /*ir*/, int* /*ic*/,
            double* rpar, int* ipar, int& ifcn, int* /*iwu*/) {
  TrialEvaluation trial;
  int own = 0;
  mansrc.rhs(n, t, y, f, rpar, ipar, own);
  trial.tell_limex(ifcn);
}

namespace {

constexpr int kNvm = 20;     // polytope vertices
constexpr int kNomax = 500;  // points of a stored trajectory
constexpr int kNt = 11;      // grid points per direction
constexpr int kNprop = 80;   // words of a property row
// A row holds three states and two scalars: diviva::kMaxTrajectoryStates
// words a state, as the preprocessor refuses more species for option TGILM.
static_assert(5 * diviva::kMaxTrajectoryStates + 2 <= kNprop && 5 * (diviva::kMaxTrajectoryStates + 1) + 2 > kNprop);
constexpr int kSolverRw = 200000;  // integrator, interpolation and basis work
constexpr int kSolverIw = 2000;

const char* const kFmtPoint = "(1x,1pe20.13,7(1x,1PE9.2))";

std::span<const double> words(const double* p, int n) {
  return std::span<const double>(p, static_cast<std::size_t>(std::max(n, 0)));
}

// Settings of one LIMEX integration of the manifold stages.
struct LimexRun {
  std::array<int, 30> iopt{};
  double rtol, atol, rtols, atols, h, hmax, t = 0.0;
  int icall = 0;
  LimexRun(double rt, double at, double tend) : rtol(rt), atol(at), rtols(1e-3), atols(1e-10), h(1e-7), hmax(tend) {
    iopt[limex::kIoptColumns] = 1;
  }
  // One step towards TEND; an integrator failure ends the run.
  void step(int n, diviva::LimexLeft left, diviva::LimexRight right, double* y, double* yp, double tend, int lrw,
            double* rw, int liw, int* iw, double* rpar, int* ipar, int msgfil) {
    diviva::xlimex(n, n, 0, left, right, dumjac, t, y, yp, tend, rtol, &atol, rtols, atols, hmax, h, iopt.data(), lrw,
                   rw, liw, iw, icall, rpar, ipar);
    icall = 2;
    if (iopt[limex::kIoptPrintOrError] < 0) {
      fio::write(msgfil, "*", {" ERROR DURING INTEGRATION "});
      abnormal_end();
    }
    iopt[limex::kIoptPrintOrError] = 0;
  }
};

[[noreturn]] void pchip_failure(int msgfil, const char* text, int ierr) {
  fio::write(msgfil, "*", {text, ierr});
  abnormal_end();
}

// One free-format answer of the dialogue; end of input or an unreadable
// answer ends the run with a message.
template <class... T>
void answer(T&... v) {
  const IoStat st = fio::read(fio::star, "*", {v...});
  if (st != IoStat::ok) {
    fio::write(iun6, "*",
               {st == IoStat::end ? " simman: end of input: the dialogue has no answer"
                                  : " simman: unreadable answer in the dialogue"});
    abnormal_end();
  }
}

void write_zone_header(const char* kind, int nout) {
  const std::string lead = std::string(" ZONE T=\"") + kind;
  fio::write(iun47, "*", {lead, bmix.omega, " \", I=", nout, " , J= 1, F= POINT"});
}

}  // namespace

bool ask_trajectory(double& omega, std::array<double, 3>& c, std::array<double, 3>& cm) {
  fio::write(iun6, "*", {" Enter omega (omega < 0 to end)"});
  answer(omega);
  // A negative omega ends the dialogue; NaN and values past 1e10 1/s are
  // no relaxation coefficient.
  if (omega < 0.0) return false;
  check_answer("simman", "omega", omega, 0.0, 1e10, "omega < 0 (end) or 0 <= omega <= 1.0E+10");
  fio::write(iun6, "*", {" Enter c(1),c(2),c(3) "});
  answer(c[0], c[1], c[2]);
  for (const double v : c) check_answer("simman", "c", v, -1e10, 1e10, "-1.0E+10 .. 1.0E+10");
  fio::write(iun6, "*", {" Enter cm(1),cm(2),cm(3) "});
  answer(cm[0], cm[1], cm[2]);
  for (const double v : cm) check_answer("simman", "cm", v, -1e10, 1e10, "-1.0E+10 .. 1.0E+10");
  return true;
}

double dermon(double /*fm*/, double f0, double fp, double /*hm*/, double hp) { return (fp - f0) / hp; }

double dfdx(double f0, double f1, double h) { return (f1 - f0) / h; }

double dfdxpa(double fm, double f0, double fp, double hm, double hp) {
  return (hp * dfdx(fm, f0, hm) + hm * dfdx(f0, fp, hp)) / (hm + hp);
}

void simman_work_sizes(int nhpw, int ne, int ns, int mixfra, int& lrw, int& liw) {
  const int nmm = ne + 2;
  const int nt1 = mixfra == 0 ? 1 : kNt;
  const long long table = static_cast<long long>(ne) + static_cast<long long>(ne) * ns + nmm * nmm + kNvm * ns + 40 +
                          nhpw + kNt * ns + static_cast<long long>(nhpw) * nt1 * kNt + 2 * kNomax +
                          2LL * kNomax * nhpw + 9680LL * nt1 + 3LL * nhpw * nhpw + kNprop;
  lrw = static_cast<int>(table + kSolverRw);
  liw = kNvm + kSolverIw;
}

void simman(int irest, const ManifoldCall& c, const double* cmat, int lrw, double* rw, int liw, int* iw, int msgfil,
            int /*lrv*/, double* /*rv*/) {
  const int nhpw = c.nhpw;
  const int* ipar = c.ipar;
  const int ieq = ipar[kIeq];
  const int ns = ipar[kNspec];
  const int ne = ipar[kNe];
  const int nvm = kNvm, nmm = ne + 2, nomax = kNomax;
  const int nt1 = bchis.mixfra == 0 ? 1 : kNt;
  const int nt2 = kNt, nt3 = kNt, nprop = kNprop;
  bnue.nhpw = nhpw;
  btnu = {nt1, nt2, nt3, nprop};

  const int leftiw = liw - 20;
  if (leftiw <= 0) {
    fio::write(msgfil, "*", {" increase iw(liw) by at least ", -leftiw});
    fio::write(msgfil, "*", {" error in simman"});
    return;
  }
  // Starts of the pieces of RW (1-based).
  const long long ixi = 1;
  const long long iev = ne + 1;
  const long long idc = static_cast<long long>(ne) * ns + ne + 1;
  const long long ixv = idc + nmm * nmm;
  const long long ix = ixv + 20LL * ns;
  const long long iy = ix + 20;
  const long long ipsim = ix + 40;
  const long long iphig = ipsim + nhpw;
  const long long ipsig = iphig + 11LL * ns;
  const long long itsto = ipsig + static_cast<long long>(nhpw) * nt1 * 11;
  const long long iasto = itsto + 500;
  const long long ipsto = itsto + 1000;
  const long long irsto = ipsto + 500LL * nhpw;
  const long long iprop = irsto + 500LL * nhpw;
  const long long igrad = iprop + 9680LL * nt1;
  const long long icolma = igrad + static_cast<long long>(nhpw) * nhpw;
  const long long irowma = icolma + static_cast<long long>(nhpw) * nhpw;
  const long long ipropi = irowma + static_cast<long long>(nhpw) * nhpw;
  const long long isolv = ipropi + 80;
  const long long leftrw = lrw + 1LL - isolv;
  if (leftrw <= 0) {
    fio::write(msgfil, "*", {" increase rw(lrw) by at least ", -leftrw});
    fio::write(msgfil, "*", {" error in simman"});
    return;
  }
  // The dual rows of a property row hold three states and two scalars.  A
  // longer state (more than 13 species) cannot be tabulated at all: the run
  // ends here, as for any other failure of the stage, and does not go on to
  // the success banner with no manifold (methane-air with GRI-Mech 3.0 did,
  // and the fort.57 and fort.47 of an earlier run in the folder stayed).
  if (5 * nhpw + 2 > nprop) {
    fio::write(msgfil, "*", {" simman: the property row holds states of at most 15 words, nhpw =", nhpw});
    fio::write(msgfil, "*", {" error in simman"});
    abnormal_end();
  }
  std::vector<double> tabvar(static_cast<std::size_t>(std::max(ne + 2, 10)), 0.0);
  auto at = [rw](long long i) { return rw + (i - 1); };
  const SimmanWork work{.tabvar = tabvar.data(),
                        .ih = iw,
                        .xi = at(ixi),
                        .ev = at(iev),
                        .dc = at(idc),
                        .xv = at(ixv),
                        .x = at(ix),
                        .y = at(iy),
                        .psim = at(ipsim),
                        .phig = at(iphig),
                        .psig = at(ipsig),
                        .tsto = at(itsto),
                        .asto = at(iasto),
                        .psto = at(ipsto),
                        .rsto = at(irsto),
                        .prop = at(iprop),
                        .grad = at(igrad),
                        .colma = at(icolma),
                        .rowma = at(irowma),
                        .propi = at(ipropi),
                        .leftrw = static_cast<int>(std::min<long long>(leftrw, 0x7fffffff)),
                        .rw = at(isolv),
                        .leftiw = leftiw,
                        .iw = iw + 20};
  simma1(irest, ieq, nmm, ne, ns, c, cmat, msgfil, btnu, nvm, nomax, work);
}

void simma1(int irest, int ieq, int nmm, int ne, int ns, const ManifoldCall& c, const double* cmat, int msgfil,
            const Btnu& grid_sizes, int nvm, int nomax, const SimmanWork& w) {
  const int nc = c.nc, nhpw = c.nhpw;
  double* smf = c.smf;
  double* smfp = c.smfp;
  const std::string* nsymb = c.nsymb;
  double* rpar = c.rpar;
  int* ipar = c.ipar;
  const int nprop = grid_sizes.nprop, nt1 = grid_sizes.nt1, nt2 = grid_sizes.nt2, nt3 = grid_sizes.nt3;
  double* psig = w.psig;
  double *tsto = w.tsto, *asto = w.asto, *psto = w.psto, *rsto = w.rsto;
  double* prop = w.prop;
  double *grad = w.grad, *colma = w.colma, *rowma = w.rowma;
  double* propi = w.propi;
  const int leftrw = w.leftrw, leftiw = w.leftiw;
  double* rw = w.rw;
  int* iw = w.iw;
  const std::size_t ngrid = static_cast<std::size_t>(nprop) * nt1 * nt2 * nt3;
  const std::span<double> grid(prop, ngrid);
  // PROP(1..NPROP, i1, i2, i3): the property row of grid node (i1, i2, i3).
  const diviva::Array4<double> PROP(prop, nprop, nt1, nt2, nt3);
  auto p = [&](int i1, int i2, int i3) { return PROP.at(1, i1, i2, i3); };
  bmix.omega = 0.0;
  int nout = 0;

  if (irest != 0) {
    if (fio::is_open(iun57)) fio::close(iun57);
    fio::rewind(iun57);
    if (fio::read(iun57, "*", {grid}) != IoStat::ok) {
      fio::write(msgfil, "*", {" simman: the property grid of fort.57 cannot be read"});
      abnormal_end();
    }
  } else {
    std::fill(grid.begin(), grid.end(), 0.0);
    mangen(1, nt1, nt2, ns, ne, nmm, nhpw, nc, cmat, nvm, w, msgfil, rpar, ipar);
    const diviva::Array3<double> PSIG(psig, nhpw, nt1, nt2);
    auto start = [&](int i1, int i2) { return PSIG.at(1, i1, i2); };
    for (int i1 = 1; i1 <= nt1; ++i1) {
      fio::write(iun6, "*", {" I1 =", i1, " starts"});
      int itm = 0;
      double tmax = -1e20;
      for (int i2 = 1; i2 <= nt2; ++i2) {
        std::copy(start(i1, i2), start(i1, i2) + nhpw, smf);
        double t = 0, ctot = 0, rho = 0, h = 0, pr = 0;
        int iex = 0;
        diviva::trassp(ieq, nhpw, smf, ns, t, ctot, smfp, rho, h, pr, diviva::bsspv.sspv, iex, 0, nullptr, 1, nullptr,
                       nullptr);
        fio::write(iun6, "*", {i2, " T = ", t});
        if (t > tmax) {
          tmax = t;
          itm = i2;
        }
      }
      // Equilibrium of the mixture: the end of the trajectory from the
      // hottest boundary point.
      bmix.omega = 0.0;
      rxnpro(1, nt3, nhpw, 1e10, start(i1, itm), bmix.xmixp.data(), smfp, rpar, ipar, leftiw, iw, leftrw, rw, nmm,
             nomax, nout, tsto, asto, psto, rsto, nprop, nt1, nt2, p(i1, 1, 1), 0, msgfil);
      fio::write(iun6, "*", {words(bmix.xmixp.data() + 2, ne)});
      bmix.omega = 1e-7;
      fio::write(iun6, "*", {" neq", nhpw});
      for (int i2 = 1; i2 <= nt2; ++i2) {
        fio::write(iun6, "*", {" I2 =", i2, " starts"});
        rxnpro(3, nt3, nhpw, 1e10, start(i1, i2), smf, smfp, rpar, ipar, leftiw, iw, leftrw, rw, nmm, nomax, nout,
               tsto, asto, psto, rsto, nprop, nt1, nt2, p(i1, i2, 1), 1, msgfil);
      }
    }
    fio::rewind(iun57);
    fio::write(iun57, "*", {std::span<const double>(grid)});
    fio::flush(iun57);
  }

  // Grid derivative vectors and the dual rows of every node.
  const double d1 = nt1 > 1 ? 1.0 / static_cast<double>(static_cast<float>(nt1 - 1)) : 0.0;
  const double d2 = 1.0 / static_cast<double>(static_cast<float>(nt2 - 1));
  const double d3 = 1.0 / static_cast<double>(static_cast<float>(nt3 - 1));
  const int ndb = nt1 > 1 ? 3 : 2;
  diviva::Array2<double> g(grad, nhpw, nhpw);
  std::fill(grad, grad + static_cast<std::ptrdiff_t>(nhpw) * nhpw, 0.0);
  for (int i1 = 1; i1 <= nt1; ++i1) {
    for (int i2 = 1; i2 <= nt2; ++i2) {
      for (int i3 = 1; i3 <= nt3; ++i3) {
        for (int k = 1; k <= nhpw; ++k) {
          auto P = [&](int a, int b, int c) { return PROP(k, a, b, c); };
          if (nt1 > 1) {
            const int lo = i1 == nt1 ? nt1 - 1 : i1;
            g(k, 3) = (P(lo + 1, i2, i3) - P(lo, i2, i3)) / d1;
          }
          const int lo2 = (i2 == 1 || i2 == nt2) ? 1 : i2;
          g(k, 2) = (P(i1, lo2 + 1, i3) - P(i1, lo2, i3)) / d2;
          const int lo3 = i3 == nt3 ? nt3 - 1 : i3;
          g(k, 1) = (P(i1, i2, lo3 + 1) - P(i1, i2, lo3)) / d3;
        }
        int ierr = 0;
        orbas(nhpw, ndb, nhpw, grad, nhpw, colma, leftrw, rw, leftiw, iw, 2, ierr);
        if (ierr > 0) {
          fio::write(iun6, "*", {"IERR=", ierr});
          abnormal_end();
        }
        std::copy(colma, colma + static_cast<std::ptrdiff_t>(nhpw) * nhpw, rowma);
        diviva::dgeinv(nhpw, rowma, rw, iw, ierr);
        if (ierr != 0) {
          fio::write(iun6, "*", {" error in matrix inversion, ierr =", ierr});
          abnormal_end();
        }
        // The first three rows of the inverse: the dual rows of the grid
        // directions, after the state, its rate and two scalars.
        const diviva::Array2<const double> inv(rowma, nhpw, nhpw);
        for (int j = 1; j <= nhpw; ++j) {
          PROP(4 * nhpw + 2 + j, i1, i2, i3) = inv(1, j);
          PROP(3 * nhpw + 2 + j, i1, i2, i3) = inv(2, j);
          PROP(2 * nhpw + 2 + j, i1, i2, i3) = ndb == 3 ? inv(3, j) : 0.0;
        }
      }
    }
  }
  fio::rewind(iun57);
  fio::write(iun57, "*", {std::span<const double>(grid)});
  fio::flush(iun57);

  // Tecplot file of the grid.
  const bool chi = bchis.mixfra == 1;
  fio::write(iun47, "*", {"TITLE= \"  SIMPLE \""});
  {
    std::string vars = chi ? "VARIABLES= CHI, I2, I3, rat1, rat2, rat3," : "VARIABLES=  I2, I3, rat2, rat3,";
    for (int k = 1; k <= nhpw; ++k) {
      vars += fio::padded(nsymb[k - 1], 8) + ",";
    }
    vars += chi ? " retval, T, rho" : " retval,T, rho";
    fio::write(iun47, "*", {vars});
  }
  for (int i1 = 1; i1 <= nt1; ++i1) {
    fio::write(iun47, "*", {"ZONE I=", nt2 * nt3, "  J=", (nt2 - 1) * (nt3 - 1), " F=FEPOINT"});
    const float f1 = nt1 == 1 ? 1.0F : static_cast<float>(i1 - 1) / static_cast<float>(nt1 - 1);
    for (int i3 = 1; i3 <= nt3; ++i3) {
      for (int i2 = 1; i2 <= nt2; ++i2) {
        const float c2 = static_cast<float>(i2 - 1) / static_cast<float>(nt2 - 1);
        const float c3 = static_cast<float>(i3 - 1) / static_cast<float>(nt3 - 1);
        const double* r = p(i1, i2, i3);
        // Rates of the grid coordinates (only the progress rate is set),
        // the state and three unused columns.
        std::vector<double> rest(chi ? 3 : 2, 0.0);
        rest.back() = r[2 * nhpw + 1];
        rest.insert(rest.end(), r, r + nhpw);
        rest.insert(rest.end(), {0.0, 0.0, 0.0});
        if (chi) {
          fio::write(iun47, "*", {f1, c2, c3, rest});
        } else {
          fio::write(iun47, "*", {c2, c3, rest});
        }
      }
    }
    for (int i3 = 1; i3 <= nt3 - 1; ++i3) {
      for (int i2 = 1; i2 <= nt2 - 1; ++i2) {
        const int n = (i3 - 1) * nt2 + i2;
        fio::write(iun47, "*", {n, n + 1, n + nt2 + 1, n + nt2});
      }
    }
    fio::write(iun6, "*", {" m1,m2,m3 ", nt1, nt2, nt3});
  }
  fio::flush(iun47);

  // Dialogue: detailed and reduced trajectories from a chosen grid point.
  for (;;) {
    std::array<double, 3> c{}, cm{};
    double omega = 0;
    if (!ask_trajectory(omega, c, cm)) {
      fio::flush(iun47);
      successful_end();
      fio::stop(0);
    }
    bmix.omega = omega;
    simipo(3, nt1, nt2, nt3, c.data(), nprop, prop, propi);
    simipo(3, nt1, nt2, nt3, cm.data(), nprop, prop, bmix.xmixp.data());

    rxnpro(2, nt3, nhpw, 0.01, propi, smf, smfp, rpar, ipar, leftiw, iw, leftrw, rw, nmm, nomax, nout, tsto, asto,
           psto, rsto, nprop, nt1, nt2, prop, 1, msgfil);
    write_zone_header(" Det. o =", nout);
    for (int l = 1; l <= nout; ++l) {
      const double* s = psto + static_cast<std::ptrdiff_t>(nhpw) * (l - 1);
      if (chi) {
        fio::write(iun47, "*", {tsto[l - 1], 0.0, 0.0, 0.0, 0.0, 0.0, words(s, nhpw), 0.0, 0.0, 0.0});
      } else {
        fio::write(iun47, "*", {tsto[l - 1], 0.0, 0.0, 0.0, words(s, nhpw), 0.0, 0.0, 0.0});
      }
    }

    rxnsim(2, 3, nt3, nhpw, 0.01, c.data(), smf, smfp, leftiw, iw, leftrw, rw, ipar, prop, nomax, nout, tsto, nhpw,
           psto, rsto, 1, msgfil);
    write_zone_header(" Red. o =", nout);
    for (int l = 1; l <= nout; ++l) {
      const double* s = psto + static_cast<std::ptrdiff_t>(nhpw) * (l - 1);
      fio::write(iun6, "*", {words(s, 3)});
      std::array<double, 3> ci{};
      reduced_to_grid(s, ci.data());
      simipo(3, nt1, nt2, nt3, ci.data(), nprop, prop, propi);
      if (chi) {
        fio::write(iun47, "*", {tsto[l - 1], 0.0, 0.0, ci[0], ci[1], ci[2], words(propi, nhpw), 0.0, 0.0, 0.0});
      } else {
        fio::write(iun47, "*", {tsto[l - 1], 0.0, ci[1], ci[2], words(propi, nhpw), 0.0, 0.0, 0.0});
      }
      fio::write(iun6, "*", {tsto[l - 1], words(propi + 2, nmm)});
    }
    fio::flush(iun47);
  }
}

void rxnpro(int job, int m, int n, double tend, const double* y0, double* y, double* yp, double* rpar, int* ipar,
            int liw, int* iw, int lrw, double* rw, int nmm, int nomax, int& nout, double* tsto, double* asto,
            double* psto, double* rsto, int nprop, int nt1, int nt2, double* prop, int ipr, int msgfil) {
  std::copy(y0, y0 + n, y);
  LimexRun run(1e-3, 1e-10, tend);
  if (lrw < n) {
    fio::write(msgfil, "*", {" work array too small"});
    abnormal_end();
  }
  // State and derivative of stored point l (at most NOMAX points).
  const diviva::Array2<double> ps(psto, n, nomax), rs(rsto, n, nomax);
  nout = 1;
  tsto[0] = 0.0;
  asto[0] = 0.0;
  for (int i = 1; i <= n; ++i) {
    rs(i, 1) = 0.0;
    ps(i, 1) = y[i - 1];
  }
  do {
    run.step(n, maslef, trarig, y, yp, tend, lrw, rw, liw, iw, rpar, ipar, msgfil);
    ++nout;
    if (nout > nomax) {
      fio::write(msgfil, "*", {" nout > nom ", nout, nomax});
      abnormal_end();
    }
    if (job > 1) {
      tsto[nout - 1] = run.t;
      double d = 0.0;
      for (int i = 1; i <= n; ++i) {
        ps(i, nout) = y[i - 1];
        rs(i, nout) = yp[i - 1];
        if (i >= 3) d += (ps(i, nout) - ps(i, nout - 1)) * (ps(i, nout) - ps(i, nout - 1));
      }
      asto[nout - 1] = asto[nout - 2] + std::sqrt(d);
    }
  } while (0.9999 * tend > run.t);

  if (job <= 2) {
    if (ipr > 0) {
      for (int l = 1; l <= nout; ++l) fio::write(iun6, "*", {tsto[l - 1], words(&ps(3, l), nmm)});
    }
    return;
  }

  // Resampling at equal steps of the normalised arc length.  Points that add
  // no arc length (the trajectory has come to rest at equilibrium) would
  // give the interpolation a repeated abscissa: only the first of them is
  // kept.
  {
    int kept = 1;
    for (int l = 2; l <= nout; ++l) {
      if (!(asto[l - 1] > asto[kept - 1])) continue;
      ++kept;
      if (kept == l) continue;
      tsto[kept - 1] = tsto[l - 1];
      asto[kept - 1] = asto[l - 1];
      for (int i = 1; i <= n; ++i) {
        ps(i, kept) = ps(i, l);
        rs(i, kept) = rs(i, l);
      }
    }
    nout = kept;
  }
  const double total = asto[nout - 1];
  // A trajectory that does not move has no arc length to resample over.
  if (!(total > 0.0)) pchip_failure(msgfil, " ierr 1 from dpchic", -3);
  for (int l = 1; l <= nout; ++l) {
    asto[l - 1] = l == nout ? 1.0 : asto[l - 1] / total;
    if (ipr > 0) fio::write(iun6, kFmtPoint, {tsto[l - 1], asto[l - 1], words(&ps(3, l), std::min(n, 7) - 2)});
  }
  fio::write(msgfil, "*", {nout, " time steps used for the interpolation"});
  double* data = rw;
  double* deriv = rw + nout;
  double* val = rw + 2 * nout;
  double* absc = rw + 2 * nout + m;
  double* wk = rw + 2 * nout + 2 * m;
  const int nwk = lrw - 2 * nout - 2 * m - 1;
  if (nwk <= 0) {
    fio::write(msgfil, "*", {" work array too small"});
    abnormal_end();
  }
  for (int j = 1; j <= m; ++j) absc[j - 1] = static_cast<double>(static_cast<float>(j - 1) / static_cast<float>(m - 1));
  const int ic[2] = {0, 0};
  const double vc[2] = {0.0, 0.0};
  // LINE(word, j): the property rows of the M grid nodes along the third
  // grid direction from PROP, NPROP NT1 NT2 words apart.
  const diviva::Array2<double> LINE(prop, nprop * nt1 * nt2, m);
  auto resample = [&](const double* x, int word, const char* msg1, const char* msg2) {
    int ierr = 0;
    diviva::dpchic(ic, vc, 0.0, nout, x, data, deriv, 1, wk, nwk, ierr);
    if (ierr < 0) pchip_failure(msgfil, msg1, ierr);
    bool skip = false;
    diviva::dpchfe(nout, x, data, deriv, 1, skip, m, absc, val, ierr);
    if (ierr < 0) pchip_failure(msgfil, msg2, ierr);
    for (int j = 1; j <= m; ++j) LINE(word, j) = val[j - 1];
  };
  std::copy(tsto, tsto + nout, data);
  resample(asto, 2 * n + 1, " ierr 1 from dpchic", " ierr 2 from dpchic");
  for (int i = 1; i <= n; ++i) {
    for (int l = 1; l <= nout; ++l) data[l - 1] = ps(i, l);
    resample(asto, i, " ierr 3 from dpchic", " ierr 4 from dpchic");
  }
  for (int i = 1; i <= n; ++i) {
    for (int l = 1; l <= nout; ++l) data[l - 1] = rs(i, l);
    resample(asto, n + i, " ierr 3 from dpchic", " ierr 4 from dpchic");
  }
  // Progress rate ds/dt at the stored points, then over the arc length.
  {
    int ierr = 0;
    diviva::dpchic(ic, vc, 0.0, nout, tsto, asto, data, 1, wk, nwk, ierr);
    if (ierr < 0) pchip_failure(msgfil, " ierr 1 from dpchic", ierr);
    resample(asto, 2 * n + 2, " ierr 3 from dpchic", " ierr 4 from dpchic");
  }
  for (int l = 1; l <= m; ++l) fio::write(iun6, kFmtPoint, {absc[l - 1], LINE(2 * n + 2, l)});
}

void rxnsim(int job, int n, int /*nt3*/, int nhpw, double tend, const double* y0, double* y, double* yp, int liw,
            int* iw, int lrw, double* rw, int* ipar, double* prop, int nomax, int& nout, double* tsto, int ld,
            double* psto, double* rsto, int /*ipr*/, int msgfil) {
  std::copy(y0, y0 + n, y);
  LimexRun run(1e-2, 1e-3, tend);
  if (lrw < nhpw) {
    fio::write(msgfil, "*", {" work array too small"});
    abnormal_end();
  }
  nout = 1;
  tsto[0] = 0.0;
  std::fill(rsto, rsto + nhpw, 0.0);
  std::copy(y, y + n, psto);
  do {
    run.step(n, smmlef, simrig, y, yp, tend, lrw, rw, liw, iw, prop, ipar, msgfil);
    ++nout;
    if (nout > nomax) {
      fio::write(msgfil, "*", {" nout > nom ", nout, nomax});
      nout = nomax;
      return;
    }
    if (job > 1) {
      tsto[nout - 1] = run.t;
      std::copy(y, y + n, psto + static_cast<std::ptrdiff_t>(ld) * (nout - 1));
      std::copy(yp, yp + n, rsto + static_cast<std::ptrdiff_t>(ld) * (nout - 1));
    }
  } while (0.9999 * tend > run.t);
}

void reduced_to_grid(const double* y, double* yh) {
  yh[0] = y[0];
  const double s = y[2] > 1.0 ? -y[1] : y[1];
  yh[2] = 1.0 - std::abs(1.0 - y[2]);
  const double fl = std::floor(s);
  yh[1] = s - fl;
  if (s < 0.0 && s == fl) yh[1] = 1.0;
}

void simrig(int /*n*/, int /*nzv*/, double /*t*/, const double* y, double* f, double* /*b*/, int* /*ir*/,
            int* /*ic*/, double* rpar, int* /*ipar*/, int& /*ifcn*/, int* /*iwu*/) {
  const int nprop = btnu.nprop;
  if (nprop > 100) {
    fio::write(iun6, "*", {" errr nprop "});
    abnormal_end();
  }
  const int neq = bnue.nhpw;
  std::array<double, 3> yh{};
  reduced_to_grid(y, yh.data());
  std::array<double, 100> xprop{};
  simipo(3, btnu.nt1, btnu.nt2, btnu.nt3, yh.data(), nprop, rpar, xprop.data());
  std::array<double, 100> pert{};
  for (int i = 0; i < neq; ++i) pert[i] = bmix.omega * (bmix.xmixp[i] - xprop[i]);
  auto dot = [&](int from) {
    double s = 0.0;
    for (int i = 0; i < neq; ++i) s += pert[i] * xprop[from - 1 + i];
    return s;
  };
  f[0] = dot(2 * neq + 3);
  f[1] = dot(3 * neq + 3);
  f[2] = xprop[2 * neq + 1] + dot(4 * neq + 3);
  // Beyond the end of the trajectories (progress above 1) the point lies on
  // the trajectory of the opposite boundary point, run backwards: the grid
  // coordinates there are 1 - y and 2 - progress, so their rates turn sign.
  // Taken as they are, the chemistry drove a point that a step had carried
  // past equilibrium on away from it, back along that trajectory (hydrogen-
  // air from boundary position 0.3: progress 0.998 after 2.2E-03 s, 0.976
  // after 1E-02 s, 0.2 mol/kg of hydrogen above equilibrium and rising).
  if (y[2] > 1.0) {
    f[1] = -f[1];
    f[2] = -f[2];
  }
}

void smmlef(int n, double* b, int* ir, int* ic) {
  for (int i = 1; i <= n; ++i) {
    b[i - 1] = 1.0;
    ir[i - 1] = i;
    ic[i - 1] = i;
  }
}

void simipo(int /*job*/, int n1, int n2, int n3, const double* c, int nprop, const double* prop, double* propi) {
  const int neq = bnue.nhpw;
  const int nproi = 2 * neq + 2;
  const std::array<int, 3> nk = {n1, n2, n3};
  std::array<int, 3> ik{};
  std::array<double, 3> ck{};
  for (int k = 0; k < 3; ++k) {
    const double span = static_cast<double>(static_cast<float>(nk[k] - 1));
    // Cell number limited before it becomes an integer: a coordinate far
    // outside the grid (an answer of the dialogue) takes the edge cell.
    const double f = std::trunc(span * c[k]) + 1.0;
    int i = std::isnan(f) ? 1 : static_cast<int>(std::clamp(f, 0.0, static_cast<double>(nk[k] - 1)));
    if (i <= 0) i = 1;
    ik[k] = i;
    ck[k] = span * c[k] - static_cast<double>(static_cast<float>(i - 1));
  }
  const diviva::Array4<const double> PROP(prop, nprop, n1, n2, n3);
  auto corner = [&](int a, int b, int d) { return PROP.at(1, a, b, d); };
  std::fill(propi, propi + nproi, 0.0);
  const auto [i1, i2, i3] = ik;
  const auto [c1, c2, c3] = ck;
  auto add = [&](double w, int a, int b, int d) { diviva::blas::daxpy(nproi, w, corner(a, b, d), 1, propi, 1); };
  if (n1 > 1) {
    add((1 - c1) * (1 - c2) * (1 - c3), i1, i2, i3);
    add(c1 * (1 - c2) * (1 - c3), i1 + 1, i2, i3);
    add(c1 * c2 * (1 - c3), i1 + 1, i2 + 1, i3);
    add((1 - c1) * c2 * (1 - c3), i1, i2 + 1, i3);
    add((1 - c1) * (1 - c2) * c3, i1, i2, i3 + 1);
    add(c1 * (1 - c2) * c3, i1 + 1, i2, i3 + 1);
    add(c1 * c2 * c3, i1 + 1, i2 + 1, i3 + 1);
    add((1 - c1) * c2 * c3, i1, i2 + 1, i3 + 1);
  } else {
    add((1 - c2) * (1 - c3), 1, i2, i3);
    add(c2 * (1 - c3), 1, i2 + 1, i3);
    add((1 - c2) * c3, 1, i2, i3 + 1);
    add(c2 * c3, 1, i2 + 1, i3 + 1);
  }
  const double* lower = corner(i1, i2, i3);
  std::copy(lower + nproi, lower + nprop, propi + nproi);
}

}  // namespace qelsim
