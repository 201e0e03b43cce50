// Pseudo-time relaxation of a manifold grid: every interior vertex moves
// normal to the local grid under its chemical source term and a diffusion
// term, with a linearly implicit factor for the stiff source, until the grid
// lies on a reaction-diffusion manifold; then the properties of the vertices
// are recomputed and the relaxed table is written.

#include "qelsim/manifold/inertm.h"

#include <cmath>
#include <span>
#include <vector>

#include "diviva/fortio/fortio.h"
#include "diviva/ildm/ildm.h"
#include "diviva/linalg/linpack.h"
#include "diviva/physchem/physchem.h"
#include "diviva/util/array.h"
#include "qelsim/blocks.h"
#include "qelsim/program.h"
#include "qelsim/manifold/dircel.h"
#include "qelsim/manifold/manifold.h"
#include "qelsim/manifold/manpoi.h"
#include "qelsim/manifold/xxxin.h"

namespace qelsim {

namespace fio = diviva::fortio;
using diviva::Array1;
using diviva::Array2;
using diviva::Array3;

Binva binva;
Bscad bscad;

namespace {

constexpr int itrm_relax = 4;  // transport model of the relaxation

// Vertex of the last "Iter.Step" report; kept from step to step and from
// call to call.
int lll = 0;

// A dialogue answer that cannot be had: standard input ended or held
// something else than the numbers asked for.
[[noreturn]] void no_answer(fio::IoStat st, const char* what) {
  fio::write(iun6, "(' ',' -INERTM-: ',A,' ON STANDARD INPUT WHERE ',A,' WAS ASKED FOR')",
             {st == fio::IoStat::end ? "END OF FILE" : "UNREADABLE ANSWER", what});
  abnormal_end();
}

// Accepted answers of the dialogue: the pseudo-time step and the diffusion
// coefficient beyond 1e10 only overflow the states, and a step count beyond
// a million does not end in reasonable time.
constexpr double kMostZeta = 1e10, kMostDeltat = 1e10;
constexpr int kMostSteps = 1000000;

[[noreturn]] void point_error(const char* format, int code, int l) {
  fio::write(iun6, format, {code});
  fio::write(iun6, "(' ','  Error in -INERTM- at point:',I4,/)", {l});
  abnormal_end();
}

// X = (G^T G)^-1 G^T for the N x NDIM matrix G (X is NDIM x N); X = 0 when
// the Gram matrix is singular.
void pseudo_inverse(int n, int ndim, const Array2<const double>& g, Array2<double> x) {
  std::vector<double> gram(static_cast<std::size_t>(ndim * ndim)), work(static_cast<std::size_t>(ndim));
  std::vector<int> ipvt(static_cast<std::size_t>(ndim));
  Array2<double> a(gram.data(), ndim, ndim);
  for (int i = 1; i <= ndim; ++i)
    for (int j = 1; j <= ndim; ++j) {
      double s = 0.0;
      for (int k = 1; k <= n; ++k) s += g(k, i) * g(k, j);
      a(i, j) = s;
    }
  int info = 0;
  diviva::dgeinv(ndim, gram.data(), work.data(), ipvt.data(), info);
  for (int i = 1; i <= ndim; ++i)
    for (int k = 1; k <= n; ++k) {
      double s = 0.0;
      if (info <= 0)
        for (int j = 1; j <= ndim; ++j) s += a(i, j) * g(k, j);
      x(i, k) = s;
    }
}

// C = A B with A (M x K), B (K x P), all with leading dimension = rows.
void matmul(int m, int k, int p, const double* a, const double* b, double* c) {
  for (int j = 0; j < p; ++j)
    for (int i = 0; i < m; ++i) {
      double s = 0.0;
      for (int l = 0; l < k; ++l) s += a[i + static_cast<std::ptrdiff_t>(m) * l] * b[l + static_cast<std::ptrdiff_t>(k) * j];
      c[i + static_cast<std::ptrdiff_t>(m) * j] = s;
    }
}

// Upwind choice of the tangent column along one direction from the
// projections of the rate on the backward (diba) and forward (difo)
// differences: +1 forward, 0 central, -1 backward.  A diba that is not a
// number counts as negative.
int upwind(double diba, double difo) {
  if (!(diba >= 0.0)) return difo < 0.0 ? 1 : 0;
  if (difo <= 0.0) return std::fabs(diba) > std::fabs(difo) ? -1 : 1;
  return diba == 0.0 ? 0 : -1;
}

}  // namespace

void desinv(const Binva& grid, int ieq, int nspec, const double* y_, double* f_, double* rpar, int* ipar, double* ddd,
            int itrm) {
  const int ndim = grid.ndim, n = grid.n, nvert = grid.nvert;
  const double deltat = grid.deltat, zeta = grid.zeta;
  const int* iret = grid.iretin.data();
  const int* neigh = grid.neigh.data();
  int iaddse = 1;
  if (std::fabs(zeta) < 1e-30) iaddse = 0;
  if (zeta < -100.0) iaddse = -1;
  const int congra = zeta < 0.0 ? 0 : 1;
  const double scfac = bscfac.scfac;

  const auto nn = static_cast<std::size_t>(n);
  const auto nv = static_cast<std::size_t>(nvert);
  const auto nd = static_cast<std::size_t>(ndim);
  Array2<const double> y(y_, n, nvert);
  Array2<double> f(f_, n, nvert);
  const std::vector<int> code(iret, iret + nvert);
  for (int i = 0; i < nvert; ++i) ddd[i] = 0.0;
  auto neigh_of = [&](int v) { return neigh + 2 * ndim * (v - 1); };

  // Assumed gradients of the start grid at the current states.
  std::vector<double> gradv(nn * nv), secv(nn * nv);
  Array2<double> grad(gradv.data(), n, nvert);
  if (zeta < 0.0) {
    fio::write(fio::star, "*", {"NVERT=", nvert});
    evgr2(ndim, n, nvert, y_, gradv.data(), secv.data(), ddd);
    fio::write(fio::star, "*", {"NVERT=", nvert});
  }
  fio::write(fio::star, "*", {"NVERT=", nvert});

  // First pass, every vertex: first differences, density, flux matrix and
  // the flux per lattice direction.
  std::vector<double> gv(nn * nd * nv), dgv(nn * nd * nv), mv(nn * nn * nv), rho(nv);
  Array3<double> g(gv.data(), n, ndim, nvert), dg(dgv.data(), n, ndim, nvert), m(mv.data(), n, n, nvert);
  const std::vector<double> hstep(nd, 1.0);
  std::vector<double> scr1(nn * nd), scr2(nn * nd), flux(static_cast<std::size_t>(nspec) * nn), qflux(nn);
  std::vector<double> ys(nn);
  for (int i = 1; i <= nvert; ++i) {
    int ierr = 0;
    diviva::locgra(n, ndim, n, y_, i, g.at(1, 1, i), scr1.data(), scr2.data(), neigh_of(i), hstep.data(), ierr, 0);
    for (int j = 1; j <= n; ++j) ys[j - 1] = y(j, i);
    ys[0] *= scfac;
    double xla = 0, vis = 0, dddg = 0;
    getdic(itrm, ieq, n, ys.data(), nspec, rho[i - 1], flux.data(), qflux.data(), xla, vis, dddg, rpar, ipar, ierr);
    Array2<const double> fl(flux.data(), nspec, n);
    for (int j = 1; j <= n; ++j) {
      m(1, j, i) = qflux[j - 1];
      if (n >= 2) m(2, j, i) = 0.0;
      for (int k = 3; k <= n; ++k) m(k, j, i) = fl(k - 2, j);
    }
    for (int k = 1; k <= ndim; ++k)
      for (int r = 1; r <= n; ++r) {
        double s = 0.0;
        if (iaddse != 0) {
          if (congra == 0)
            for (int j = 1; j <= n; ++j) s += m(r, j, i) * g(j, k, i);
          else
            s = zeta * g(r, k, i);
        }
        dg(r, k, i) = s;
      }
  }
  fio::write(fio::star, "*", {"NVERT=", nvert});
  fio::write(fio::star, "*", {"IRETT=", std::span<const int>(code)});

  // Second pass, the vertices that may move.
  std::vector<double> gcv(nn * nd), gfv(nn * nd), gbv(nn * nd), ffv(nn * nd), fbv(nn * nd), guv(nn * nd);
  std::vector<double> pv(nd * nn), hv(nn * nd * nd), tr(nn), fc(nn), a(nd), qv(nn * nn), jv(nn * nn), bv(nn * nn);
  std::vector<double> work(nn), rhs(nn);
  std::vector<int> ipvt(nn);
  Array2<double> gc(gcv.data(), n, ndim), gf(gfv.data(), n, ndim), gb(gbv.data(), n, ndim);
  Array2<double> ff(ffv.data(), n, ndim), fb(fbv.data(), n, ndim), gu(guv.data(), n, ndim);
  Array2<double> p(pv.data(), ndim, n), q(qv.data(), n, n), jm(jv.data(), n, n), b(bv.data(), n, n);
  Array3<double> h(hv.data(), n, ndim, ndim);
  for (int l = 1; l <= nvert; ++l) {
    fio::write(fio::star, "*", {l, "IRETT=", code[l - 1]});
    if (code[l - 1] != 0) {
      for (int j = 1; j <= n; ++j) f(j, l) = 0.0;
      continue;
    }
    fio::write(fio::star, "(I2,15(1x,1Pe8.1))", {l, std::span<const double>(y.at(1, l), nn)});
    int ierr = 0;
    diviva::locgra(n, ndim, n, y_, l, gcv.data(), gfv.data(), gbv.data(), neigh_of(l), hstep.data(), ierr, 0);
    for (int k = 1; k <= ndim; ++k)
      for (int r = 1; r <= n; ++r) {
        if (congra == 0) {
          double sf = 0.0, sb = 0.0;
          for (int j = 1; j <= n; ++j) {
            sf += m(r, j, l) * gf(j, k);
            sb += m(r, j, l) * gb(j, k);
          }
          ff(r, k) = sf;
          fb(r, k) = sb;
        } else {
          ff(r, k) = zeta * gf(r, k);
          fb(r, k) = zeta * gb(r, k);
        }
      }

    // Diffusion term.
    for (auto& v : tr) v = 0.0;
    if (iaddse != 0) {
      pseudo_inverse(n, ndim, Array2<const double>(gcv.data(), n, ndim), p);
      for (int k = 1; k <= ndim; ++k) {
        double s = 1.0;
        if (congra == 0) {
          s = 0.0;
          for (int j = 1; j <= n; ++j) s += p(k, j) * grad(j, l);
        }
        a[k - 1] = s;
      }
      diviva::loches(n, ndim, y_, gv.data(), ffv.data(), fbv.data(), l, hv.data(), neigh, work.data(), ierr);
      for (int i = 1; i <= ndim; ++i)
        for (int j = 1; j <= ndim; ++j) {
          if (congra == 1 && i != j) continue;
          const double w = congra == 0 ? a[i - 1] * a[j - 1] : 1.0;
          for (int r = 1; r <= n; ++r) tr[r - 1] += w * h(r, i, j);
        }
    }

    // Source term.
    for (int j = 1; j <= n; ++j) ys[j - 1] = y(j, l);
    ys[0] *= scfac;
    for (auto& v : fc) v = 0.0;
    if (iaddse != -1) {
      mansrc.rhs(n, 0.0, ys.data(), fc.data(), rpar, ipar, ierr);
      if (ierr != 0)
        point_error("(' ',' ERROR IN COMPUTATION OF SOURCE TERMS:                     IERR =',I3,//)", ierr, l);
    }

    // Upwinded tangent space and the projector onto its complement.
    for (int k = 1; k <= ndim; ++k) {
      double difo = 0.0, diba = 0.0;
      for (int r = 1; r <= n; ++r) {
        difo += (fc[r - 1] + tr[r - 1]) * gf(r, k);
        diba += (fc[r - 1] + tr[r - 1]) * gb(r, k);
      }
      const int iupw = upwind(diba, difo);
      for (int r = 1; r <= n; ++r) gu(r, k) = iupw > 0 ? gf(r, k) : iupw < 0 ? gb(r, k) : gc(r, k);
      fio::write(fio::star, "*", {"IUPW", iupw});
    }
    pseudo_inverse(n, ndim, Array2<const double>(guv.data(), n, ndim), p);
    for (int i = 1; i <= n; ++i)
      for (int j = 1; j <= n; ++j) {
        double s = i == j ? 1.0 : 0.0;
        for (int k = 1; k <= ndim; ++k) s -= gu(i, k) * p(k, j);
        q(i, j) = s;
      }

    // Linearly implicit factor (I - DELTAT Q J)^-1.
    for (auto& v : jv) v = 0.0;
    if (iaddse >= 0) {
      mansrc.jac(n, 0.0, ys.data(), fc.data(), jv.data(), rpar, ipar, ierr);
      if (ierr > 0) point_error("(' ',' ERROR IN COMPUTATION OF JACOBIAN: IERR =',I3,//)", ierr, l);
      matmul(n, n, n, qv.data(), jv.data(), bv.data());
      for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j) b(i, j) = (i == j ? 1.0 : 0.0) - deltat * b(i, j);
      int info = 0;
      diviva::dgeinv(n, bv.data(), work.data(), ipvt.data(), info);
      if (info != 0) point_error("(' ','  ERROR IN INVERSION OF MATRIX: IERR =',I3,//)", info, l);
    }

    // F = R Q TR, then (I - DELTAT Q J)^-1 (F + Q FC).
    const double rl = rho[static_cast<std::size_t>(l - 1)];
    for (int i = 1; i <= n; ++i) {
      double s = 0.0;
      for (int j = 1; j <= n; ++j) s += q(i, j) * tr[j - 1];
      if (i != 2) s /= rl;
      f(i, l) = s;
    }
    if (iaddse >= 0) {
      for (int i = 1; i <= n; ++i) {
        double s = f(i, l);
        for (int j = 1; j <= n; ++j) s += q(i, j) * fc[j - 1];
        rhs[i - 1] = s;
      }
      for (int i = 1; i <= n; ++i) {
        double s = 0.0;
        for (int j = 1; j <= n; ++j) s += b(i, j) * rhs[j - 1];
        f(i, l) = s;
      }
    }
  }

  // Last pass: vertices outside the user domain, or fixed, do not move.
  for (int l = 1; l <= nvert; ++l) {
    int irch = 0;
    chkudo(n, y.at(1, l), irch);
    if (irch != 0) {
      for (int j = 1; j <= n; ++j) f(j, l) = 0.0;
      fio::write(fio::star, "*", {"Y in boundary domain ", n >= 3 ? y(3, l) : 0.0});
    }
    if (code[l - 1] != 0)
      for (int j = 1; j <= n; ++j) f(j, l) = 0.0;
  }
}

void check_answer(const char* routine, const char* name, double value, double lo, double hi, const char* range) {
  if (value >= lo && value <= hi) return;
  fio::write(iun6,
             "(' ',5X,'ERROR - ',A,': ANSWER ',A,' =',1PE12.4,' ON STANDARD INPUT OUTSIDE THE ACCEPTED RANGE ',A)",
             {routine, name, value, range});
  abnormal_end();
}

void ask_zeta_deltat(double& zeta, double& deltat) {
  fio::write(fio::star, "*", {"enter zeta,deltat"});
  if (const auto st = fio::read(fio::star, "*", {zeta, deltat}); st != fio::IoStat::ok) no_answer(st, "ZETA,DELTAT");
  check_answer("-INERTM-", "ZETA", zeta, -kMostZeta, kMostZeta, "-1.0E+10 <= ZETA <= 1.0E+10");
  check_answer("-INERTM-", "DELTAT", deltat, std::nextafter(0.0, 1.0), kMostDeltat, "0 < DELTAT <= 1.0E+10");
}

int ask_nstmax() {
  int nstmax = 0;
  fio::write(fio::star, "*", {"enter NSTMAX"});
  if (const auto st = fio::read(fio::star, "*", {nstmax}); st != fio::IoStat::ok) no_answer(st, "NSTMAX");
  // 0 and 1 both make one step.
  check_answer("-INERTM-", "NSTMAX", nstmax, 0, kMostSteps, "0 <= NSTMAX <= 1000000");
  return nstmax;
}

void resinv(int /*ntot*/, double /*time*/, const double* y, double* f, double* rpar, int* ipar) {
  const int ieq = ipar[kIeq];
  const int nspec = ipar[kNspec];
  desinv(binva, ieq, nspec, y, f, rpar, ipar, bscad.dddv.data(), itrm_relax);
}

void inertm(GeneratorTable& g, int /*ndinv*/, int mix) {
  const int ndim = g.ndim, n = g.n, nc = g.nc, nprop = g.nprop, nvert = g.nvert, ncell = g.ncell, n2dim = g.n2dim;
  double* cmat = g.cmat.data();
  double* prop_ = g.prop.data();
  int* icord = g.icord.data();
  int* iret = g.iret.data();
  int* iy = g.iy.data();
  int* ivert = g.ivert.data();
  std::string* symprp = g.symprp.data();
  double* rpar = g.rpar;
  int* ipar = g.ipar;
  bscfac.scfac = 1.0;
  // The shared grid arrays hold 5000 vertices on at most two directions.
  if (ndim < 1 || ndim > 2 || nvert < 1 || nvert > mxvrel || n < 1) {
    fio::write(iun6,
               "(' ',' -INERTM-: GRID OF',I6,' VERTICES,',I3,' DIRECTIONS, STATE LENGTH',I5,"
               "' CANNOT BE RELAXED')",
               {nvert, ndim, n});
    abnormal_end();
  }
  fio::write(fio::star, "*", {ipar[kItrm], "IPAR13"});

  double zeta = 0.0, deltat = 0.0;
  ask_zeta_deltat(zeta, deltat);
  binva.zeta = zeta;
  if (zeta < 0.0) getgra(0, n);

  fio::write(fio::star, "*", {"OOO", ndim, nvert});
  binva.nvert = nvert;
  binva.n = n;
  binva.ndim = ndim;
  const int ntot = nvert * n;
  const std::span<const int> codes(iret, static_cast<std::size_t>(nvert));
  fio::write(fio::star, "*", {"IRETxxx", codes});
  std::copy(codes.begin(), codes.end(), binva.iretin.begin());
  fio::write(fio::star, "*", {"IRETxxx", codes});

  const int nstmax = ask_nstmax();
  fio::write(iun6, "*", {"start -INERTM-"});

  const int ieq = ipar[kIeq];
  const int nspec = n - 2;
  Array2<double> prop(prop_, nprop, nvert);
  const auto nn = static_cast<std::size_t>(n);
  std::vector<double> yv(nn * static_cast<std::size_t>(nvert)), fv(yv.size());
  Array2<double> y(yv.data(), n, nvert), f(fv.data(), n, nvert);
  for (int i = 1; i <= nvert; ++i)
    for (int j = 1; j <= n; ++j) y(j, i) = prop(ndim + j, i);
  fio::write(fio::star, "*", {std::span<const double>(yv)});

  {
    std::vector<int> iunit(static_cast<std::size_t>(ndim * std::max(n2dim, 1))),
        ipair(static_cast<std::size_t>(ndim * std::max(n2dim, 2)));
    uniset(ndim, n2dim, iunit.data(), ipair.data());
  }
  for (int l = 1; l <= nvert; ++l) {
    int ierr = 0;
    chknei(l, nvert, ndim, icord, binva.neigh.data() + 2 * ndim * (l - 1), ierr, iret, 0);
    iret[l - 1] = ierr == 0 ? 0 : -1;
  }
  // Differences along a lattice direction need a neighbour on one side at
  // least (a grid of one point in some direction has none).
  for (int l = 1; l <= nvert; ++l) {
    const int* nb = binva.neigh.data() + 2 * ndim * (l - 1);
    for (int k = 1; k <= ndim; ++k) {
      if (nb[2 * (k - 1)] != 0 || nb[2 * (k - 1) + 1] != 0) continue;
      fio::write(iun6, "*", {" FATAL ERROR, NO NEIGHBOURS IN DIR.", k});
      fio::write(iun6, "(' ',' -INERTM-: VERTEX',I6,' OF THE GRID HAS NO NEIGHBOUR IN LATTICE DIRECTION',I2)", {l, k});
      abnormal_end();
    }
  }

  // Explicit pseudo-time steps; at least one.
  double time = 0.0;
  int is = 1;
  do {
    binva.deltat = deltat;
    time += deltat;
    binva.iswit = 0;
    resinv(ntot, time, yv.data(), fv.data(), rpar, ipar);
    double errtot = 0.0, errmax = 0.0;
    for (int l = 1; l <= nvert; ++l) {
      double s = 0.0;
      for (int j = 1; j <= n; ++j) s += f(j, l) * f(j, l);
      const double e = std::sqrt(s / n);
      errtot += e;
      if (e > errmax) {
        errmax = e;
        lll = l;
      }
    }
    fio::write(iun6, "('Iter.Step ',I5,', errtot=',1pe10.3,', errmax=',1pe10.3,' at',I5)", {is, errtot, errmax, lll});
    for (std::size_t k = 0; k < yv.size(); ++k) yv[k] += deltat * fv[k];
    ++is;
  } while (is <= nstmax);

  // Properties of the relaxed vertices.
  fio::write(fio::star, "*", {"compute physical properties"});
  const int ilstat = blocor.ilstat, ilrate = blocor.ilrate, k0 = blocor.ilpar;
  const double scfac = bscfac.scfac;
  std::vector<double> c(static_cast<std::size_t>(nspec)), dcds(static_cast<std::size_t>(nspec) * nn), dtds(nn),
      dpds(nn), rate(nn);
  double* sspv = diviva::bsspv.sspv;
  for (int i = 1; i <= nvert; ++i) {
    int irch = 0;
    double vhit = 0.0, alpha = 0.0;
    chkdom(0, n, y.at(1, i), y.at(1, i), irch, vhit, alpha);
    if (irch != 0) fio::write(iun6, "*", {"schlechter Punkt", i});
    for (int j = 1; j <= n; ++j) prop(ilstat + j - 1, i) = y(j, i);
    prop(ilstat, i) *= scfac;
    y(1, i) *= scfac;
    double t = 0, ctot = 0, rho = 0, hh = 0, pp = 0;
    int iex = 0;
    diviva::trassp(ieq, n, y.at(1, i), nspec, t, ctot, c.data(), rho, hh, pp, sspv, iex, 1, dcds.data(), nspec,
                   dtds.data(), dpds.data());
    // A relaxed vertex without a temperature has no properties: the table
    // would carry the conversion's left-overs.
    if (iex != diviva::kTrasspOk || !std::isfinite(t) || !std::isfinite(rho))
      point_error("(' ',' -INERTM-: RELAXED STATE CANNOT BE CONVERTED: IEX =',I3)", iex, i);
    int ierr = 0;
    mansrc.rhs(n, time, y.at(1, i), rate.data(), rpar, ipar, ierr);
    if (ierr != 0) point_error("(' ',' ERROR IN COMPUTATION OF SOURCE TERMS:                     IERR =',I3,//)", ierr, i);
    for (int j = 1; j <= n; ++j) prop(ilrate + j - 1, i) = rate[j - 1];
    prop(ilrate, i) /= scfac;
    y(1, i) /= scfac;
    prop(k0, i) = static_cast<double>(static_cast<float>(iret[i - 1]));
    prop(k0 + 10, i) = t;
    prop(k0 + 11, i) = rho;
    for (int k = 3; k <= 6; ++k) prop(k0 + k, i) = 0.0;
    // A failed conversion leaves no derivative: 0 rather than an infinity in the table.
    prop(k0 + 7, i) = dtds[0] != 0.0 ? 1.0 / dtds[0] : 0.0;
    double xsum = 0.0;
    for (int k = 3; k <= n; ++k) xsum += y(k, i);
    double wmean = 0.0;
    if (xsum != 0.0)
      for (int j = 1; j <= nspec; ++j) wmean += y(j + 2, i) / xsum * sspv[j - 1];
    prop(k0 + 12, i) = wmean;
    prop(k0 + 14, i) = bscad.dddv[static_cast<std::size_t>(i - 1)];
  }

  int np = nprop, ncel1 = ncell, ncel2 = ncell, nv = nvert, nd = ndim, ns = nspec, nreac = diviva::bnreac.nr,
      mx = mix;
  iogpar(1, iun1002, np, ncel1, ncel2, nv, nd, n2dim, ns, nreac, iy, ivert, icord, iret, prop_, symprp, cmat, mx, nc);
  xtpout(iun1001, ndim + 2 * n + 15, symprp, nvert, nprop, prop_, icord, ndim, n2dim, ncell, ivert);
}

}  // namespace qelsim
