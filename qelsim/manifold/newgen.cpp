// The ILDM table generator of a data set: set-up of the table layout and the
// parametrisation, the grid origin, the growth of the table sweep by sweep
// from cell to neighbour cell, the closing sweep, the deletion passes, the
// table file after every sweep and the final table; restart from the table
// file.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "diviva/fortio/fortio.h"
#include "qelsim/program.h"
#include "diviva/ildm/ildm.h"
#include "diviva/linalg/linpack.h"
#include "diviva/physchem/physchem.h"
#include "diviva/util/array.h"
#include "qelsim/blocks.h"
#include "qelsim/chemlink.h"
#include "qelsim/manifold/genaux.h"
#include "qelsim/manifold/dircel.h"
#include "qelsim/manifold/manifold.h"
#include "qelsim/manifold/manpoi.h"
#include "qelsim/manifold/masres.h"
#include "qelsim/manifold/newgen.h"
#include "qelsim/manifold/xxxin.h"
#include "qelsim/manifold_stages.h"

namespace qelsim {

namespace fio = diviva::fortio;
using diviva::Array2;
using Vec = std::vector<double>;


namespace {

std::size_t sz(long long n) { return static_cast<std::size_t>(std::max(n, 0LL)); }

constexpr int nrv = 15;
// Deletion threshold of the "     x4 " diagnostic, a single-precision 0.4.
constexpr double vrec = static_cast<double>(0.4f);

// Opens a table output unit, lets `write` fill it and closes it again.
template <class F>
void with_unit(int unit, F&& write) {
  fio::open(unit, {}, fio::OpenStatus::unknown);
  write();
  fio::close(unit);
}

// The cause of an origin that cannot be solved, when it is this one: an
// element that the final state of the data set (`origin`, where the table
// begins) holds and the mixing point (`mixing`, whose elements the table
// keeps) does not, or the other way round.  The solve would have to make
// an element from nothing or take one away entirely (a data set without N2
// under a mixing point of air failed so; different amounts of the same
// elements, or another enthalpy, are reached).  Both states are N values:
// two thermodynamic variables, then the species' specific mole numbers.
void name_missing_elements(int n, int ne, const double* origin, const double* mixing, int nfiout) {
  const int ns = n - 2;
  // Atoms of element j per kilogram: the store holds each species' mass
  // fraction of the element.
  const diviva::Bxmol& bx = diviva::bxmol;
  auto element = [&](const double* y, int j) {
    double e = 0.0;
    for (int i = 0; i < ns; ++i) {
      const double share = bx.xe[static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(ns) + static_cast<std::size_t>(i)];
      e += y[2 + i] * share * bx.xmol[i] / bx.emol[j - 1];
    }
    return e;
  };
  double total_origin = 0.0, total_mixing = 0.0;
  for (int j = 1; j <= ne; ++j) {
    total_origin += std::abs(element(origin, j));
    total_mixing += std::abs(element(mixing, j));
  }
  bool any = false;
  for (int j = 1; j <= ne; ++j) {
    const double eo = element(origin, j), em = element(mixing, j);
    const bool in_origin = eo > 1.0e-10 * total_origin, in_mixing = em > 1.0e-10 * total_mixing;
    if (in_origin == in_mixing) continue;
    any = true;
    if (in_mixing) {
      fio::write(nfiout,
                 "(' The final state of the data set, where the table begins, holds no ',A,', which the mixing ',"
                 "'point holds (',1PE10.3,' mol/kg)')",
                 {element_symbol(j), em});
    } else {
      fio::write(nfiout,
                 "(' The final state of the data set, where the table begins, holds ',A,' (',1PE10.3,' mol/kg), ',"
                 "'which the mixing point lacks')",
                 {element_symbol(j), eo});
    }
  }
  if (any) {
    fio::write(nfiout,
               "(' The table keeps the elements of the mixing point and cannot begin where one is missing or ',"
               "'added:',/,' give the mixture of the CONDITIONS block of fort.2 the elements of the MIXP block ',"
               "'(or of the FUEL streams)')");
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Grid origin
// ---------------------------------------------------------------------------

void calipm(GeneratorTable& g, int info, int ivx, double* tauco, int nfiout) {
  const int n = g.n, nc = g.nc, nzev = g.nzev, mixfra = g.mixfra;
  double* a = g.b.data();     // the frozen left basis of the later point solves
  double* rw = g.rwork;       // RW(1..N): the mixing point
  fio::write(nfiout, "*", {" Point number", ivx});
  Vec y0(sz(n));
  const double* col = g.prop.data() + static_cast<std::ptrdiff_t>(ivx - 1) * g.nprop + (blocor.ilstat - 1);
  std::copy_n(col, n, y0.begin());
  const std::vector<double> start = y0;  // the stored state, for the message of a failed solve

  autpar(0, n, nzev, y0.data(), g.tinv.data(), g.t.data(), nc, g.cmat.data(), tauco, g.solver_arrays(), nfiout,
         mansrc.rhs, mansrc.jac);

  Array2<const double> tc(tauco, nc, n);
  Vec cv(sz(nc), 0.0);
  for (int i = 1; i <= nc; ++i) {
    double s = 0.0;
    for (int j = 1; j <= n; ++j) s += tc(i, j) * y0[sz(j - 1)];
    cv[sz(i - 1)] = s;
  }
  fio::write(fio::star, "*", {"cvc", cv});

  // Mixing point (from the streams when there are mixture fractions).
  const int ndidum = std::max(mixfra, 1);
  const int saved_ipmix = bimixp.ipmix;
  if (mixfra != 0) bimixp.ipmix = 0;
  {
    Vec w5(sz(static_cast<long long>(n) * ndidum)), w6(sz(static_cast<long long>(ndidum) * n));
    getmp(0, n, mixfra, ndidum, w5.data(), w6.data(), tauco + (nzev - mixfra), nc, y0.data(), rw);
  }
  bimixp.ipmix = saved_ipmix;
  for (int i = 1; i <= nzev; ++i) {
    double s = 0.0;
    for (int j = 1; j <= n; ++j) s += tc(i, j) * rw[j - 1];
    cv[sz(i - 1)] = s;
  }
  fio::write(fio::star, "*", {"cvc", cv});

  const double betold1 = 0.0;
  Vec dx(sz(n), 0.0), f(sz(n)), cvout(sz(nc)), wr(sz(n)), wi(sz(n));
  const auto nn = sz(static_cast<long long>(n) * n);
  Vec vl(nn), vr(nn);
  const int saved_locjac = ildmpa.locjac;
  if (info == 0) ildmpa.locjac = 0;
  bigeni.igeni = 0;
  const PointProblem problem{.n = n,
                             .nc = nc,
                             .nzev = nzev,
                             .ndim = g.ndim,
                             .pmat = tauco,
                             .tinv = g.tinv.data(),
                             .t = g.t.data(),
                             .cotm = a,
                             .opt = {.igeni = bigeni.igeni,
                                     .job = bichkd.ichkd[0],
                                     .nmaild = ildmpa.jacuse,
                                     .nlmild = ildmpa.locjac,
                                     .noildm = ildmpa.iord}};
  const PointValues point{.x = y0.data(),
                          .f = f.data(),
                          .cv = cv.data(),
                          .cvout = cvout.data(),
                          .lrv = static_cast<int>(g.rv.size()),
                          .rv = g.rv.data(),
                          .eig = {.wr = wr.data(), .wi = wi.data(), .vl = vl.data(), .vr = vr.data()}};
  // The work arrays past the mixing point go to the solver.
  SolverArrays past_mixing_point = g.solver_arrays();
  past_mixing_point.lrw -= n;
  past_mixing_point.rw += n;
  int ires = 0;
  manpoi(3, problem, point, dx.data(), betold1, ires, past_mixing_point);
  if (ires == 0) {
    // A solved point the table must not hold: the result of a point outside
    // the domain.
    const std::string why = unphysical_state(n, y0.data(), g.rv[10]);
    if (!why.empty()) {
      ires = -1;
      fio::write(nfiout, "(' Vertex',I6,' outside the physical domain: ',A)", {ivx, why});
    }
  }
  if (ires != 0 && ivx <= 1) {
    fio::write(nfiout, "(' CALIPM failed to compute values for origin ')");
    name_missing_elements(n, g.ipar[kNe], start.data(), rw, nfiout);
    fio::write(nfiout, "(3(' +++++ Error in CALIPM ++++',/))");
    abnormal_end();
  }
  if (info == 0) ildmpa.locjac = saved_locjac;
  g.iret[sz(ivx - 1)] = ires;
  fio::write(nfiout, "(' GRIGEN compute grid origin according to CVCEN ')");

  if (info == 0) {
    if (ildmpa.jacuse == kJacGlobalQl) {
      Vec m1(nn), m2(nn);
      int ierr = 0;
      // Samples only among the states the table may hold: enthalpy, pressure
      // and element composition of the mixing point.
      const std::vector<double> xmp(rw, rw + n);
      const KeptInvariants kept{nzev, tauco, nc, xmp.data()};
      globql(0, n, nc, y0.data(), m1.data(), m2.data(), 0.0, g.rpar, g.ipar, ierr, mansrc.rhs, &kept);
      fio::write(fio::star, "*", {"Calculation of Approximation! Error Flag = ", ierr});
      std::copy(m2.begin(), m2.end(), a);
      Vec w1(sz(n)), w2(sz(n));
      diviva::staban(0, n, nc, n - nc, a, y0.data(), 0.0, w1.data(), w2.data(), g.rpar, g.ipar, ierr, mansrc.rhs);
    } else {
      std::copy(vl.begin(), vl.end(), a);
      fio::write(fio::star, "*", {"Const. Appr. based on Jac. Mat.! LocJac=", ildmpa.locjac});
    }
  }
  stoval(g, ivx, point, 0);
}

// ---------------------------------------------------------------------------
// Table generator
// ---------------------------------------------------------------------------

namespace {

// Kind of a sweep over the cells of the table (ILAST; the number goes to the
// listing).
enum class Sweep : int {
  growth = 0,              // neighbour cells from solved corners
  continue_completed = 1,  // continue with the completed solution
  closing = 2,             // cells only where all corners exist: closes gaps
  skip_failed = 3          // as `continue_completed`, skipping cells with a failed vertex
};

// Which new cells a sweep of that kind accepts (INFOG).
CellAcceptance acceptance(Sweep kind) {
  switch (kind) {
    case Sweep::continue_completed:
    case Sweep::skip_failed: return CellAcceptance::some_found_solved;
    case Sweep::closing: return CellAcceptance::all_corners_exist;
    case Sweep::growth: break;
  }
  return CellAcceptance::all_found_solved;
}

// The deletion test of a cleaning pass with option LaLoop (-2 and below).
DeletionMode deletion_mode(int laloop) {
  switch (laloop) {
    case kLaLoopDeleteBoundaryOutside: return DeletionMode::boundary_all_outside;
    case kLaLoopDeleteOverThreshold: return DeletionMode::over_threshold;
    case kLaLoopDeleteFailedInUserDomain: return DeletionMode::failed_in_user_domain;
    case kLaLoopDeleteNeighbourCheck: return DeletionMode::neighbour_check;
    case kLaLoopDeleteFailedAllInUserDomain: return DeletionMode::failed_all_in_user_domain;
    case kLaLoopDeleteAllInUserDomain: return DeletionMode::all_in_user_domain;
    case kLaLoopDeleteBadCorner: return DeletionMode::bad_corner;
    default: return DeletionMode::boundary_all_outside;  // below -8
  }
}

// Negative LaLoop: a small table is not grown, and the finished table cleaned.
bool cleans_table(int laloop) { return laloop <= kLaLoopVertexCheck; }

// The generator of one data set: its table, parametrisation and counters.
class Generator {
 public:
  Generator(GeneratorTable& tb) : g(tb) {}
  void run(double* smf);

 private:
  GeneratorTable& g;
  int ncel1 = 0, ncel2 = 0, clean = 0, done = 0, infod = 2;
  Sweep ilast = Sweep::growth;
  int ncons = 3, nplp = 0;
  std::vector<float> plot_work;

  int* iy(int c) { return g.iy.data() + static_cast<std::ptrdiff_t>(c - 1) * g.ndim; }
  int* ivert(int c) { return g.ivert.data() + static_cast<std::ptrdiff_t>(c - 1) * g.n2dim; }
  double* states() { return g.prop.data() + (blocor.ilstat - 1); }

  void plot();
  void write_tecplot();
  void write_table();
  void read_restart();
  void solve_origins(double* smf);
  void first_cells();
  void sweep();
  void deletion_pass();
  void final_table();
};

void Generator::plot() {
  if (bout.kfino == 0) return;
  if (plot_work.empty()) plot_work.assign(200000, 0.0f);
  pltm(0, "I", "N", view_of(g), nplp, g.symprp.data(), ncons, g.kons.data(), g.liw, g.iwork,
       static_cast<int>(plot_work.size()), plot_work.data());
}

void Generator::write_tecplot() {
  with_unit(iun85, [&] {
    xtpout(iun85, g.nprop, g.symprp.data(), g.nvert, g.nprop, g.prop.data(), g.icord.data(), g.ndim, g.n2dim, g.ncell,
           g.ivert.data());
  });
}

void Generator::write_table() {
  with_unit(iun94, [&] {
    int mix = 1;
    int nreac = diviva::bnreac.nr;
    iogpar(1, iun94, g.nprop, ncel1, ncel2, g.nvert, g.ndim, g.n2dim, g.nspec, nreac, g.iy.data(), g.ivert.data(),
           g.icord.data(), g.iret.data(), g.prop.data(), g.symprp.data(), g.cmat.data(), mix, g.nc);
  });
}

void Generator::read_restart() {
  int c1 = 0, c2 = 0, nv = 0, nspec = g.nspec, nreac = 0, mix = 0, nprop = g.nprop, ndim = g.ndim;
  // The names of this data set's state, before the table's replace them.
  const auto state = g.symprp.begin() + (blocor.ilstat - 1);
  const std::vector<std::string> own(state, state + g.n);
  fio::open(iun94, {}, fio::OpenStatus::unknown);
  const TableCapacity cap{ngrows, ngrows, g.nprop, mxhpw - 2, static_cast<int>(g.cmat.size())};
  iogpar(-1, iun94, nprop, c1, c2, nv, ndim, g.n2dim, nspec, nreac, g.iy.data(), g.ivert.data(), g.icord.data(),
         g.iret.data(), g.prop.data(), g.symprp.data(), g.cmat.data(), mix, g.nc, &cap);
  fio::close(iun94);
  if (c2 == 0 || nv == 0) {
    fio::write(iun6, "*", {" No data received from restart file        "});
    abnormal_end();
  }
  if (!table_of_this_mechanism(StoredTableUse::restart, fio::file_name(iun94), nspec, g.nspec, nreac)) abnormal_end();
  // The table of another dimension or property layout is not this data
  // set's either: its cells have other corners, its rows other groups.
  if (ndim != g.ndim || nprop != g.nprop) {
    fio::write(iun6,
               "(' ',5X,'ERROR - RESTART TABLE ',A,': DIMENSION',I3,' AND',I6,' PROPERTIES, THE DATA SET HAS',I3,"
               "' AND',I6)",
               {fio::file_name(iun94), ndim, nprop, g.ndim, g.nprop});
    abnormal_end();
  }
  // Nor is a table of another species order, of other state variables or
  // of another mechanism.
  refuse_foreign_table("RESTART TABLE", fio::file_name(iun94), nreac, g.n, &*state, own.data());
  ncel1 = 1;
  ncel2 = c2;
  g.ncell = c2;
  g.nvert = nv;
}

void Generator::solve_origins(double* smf) {
  const int n = g.n, nc = g.nc;
  for (int i = 1; i <= g.nvert; ++i) {
    const int code = g.iret[sz(i - 1)];
    calipm(g, 0, i, btauco.tauco.data(), 6);
    // A boundary vertex of a start table that is extended stays one.
    if (g.mode == kGrowStartTable && code == -1 && g.iret[sz(i - 1)] == 0) {
      g.iret[sz(i - 1)] = -1;
      g.prop[sz(static_cast<long long>(i - 1) * g.nprop + blocor.ilpar - 1)] = -1.0;
    }
  }
  if (g.mode == kGrowStartTable) {
    std::copy_n(g.prop.data() + (blocor.ilstat - 1), n, smf);
    if (ildmop.manpar == 0) {
      autpar(1, n, g.nzev, smf, g.tinv.data(), g.t.data(), nc, g.cmat.data(), btauco.tauco.data(), g.solver_arrays(),
             6, mansrc.rhs, mansrc.jac);
    }
  }
  // Scaled working parametrisation and its right pseudo-inverse.  A
  // coordinate whose lattice step is 0 (or not a number) spans no lattice:
  // its row would be divided by 0.
  for (int i = 1; i <= nc; ++i) {
    const double step = g.scal[sz(i - 1)];
    if (step != 0.0 && std::isfinite(step)) continue;
    fio::write(iun6,
               "(' ',5X,'ERROR - ILDM TABLE: LATTICE STEP OF CONTROLLED VARIABLE',I3,' IS ',1PE10.3,"
               "': EVERY TABLE COORDINATE NEEDS A STEP OTHER THAN 0 (PARAMETRIZATION BLOCK)')",
               {i, step});
    abnormal_end();
  }
  Array2<double> p(g.pmat.data(), nc, n);
  std::copy_n(btauco.tauco.begin(), static_cast<std::ptrdiff_t>(nc) * n, g.pmat.begin());
  for (int i = 1; i <= nc; ++i) {
    for (int j = 1; j <= n; ++j) p(i, j) /= g.scal[sz(i - 1)];
  }
  Vec w(sz(static_cast<long long>(nc) * nc), 0.0);
  Array2<double> wm(w.data(), nc, nc);
  for (int i = 1; i <= nc; ++i) {
    for (int k = 1; k <= nc; ++k) {
      double s = 0.0;
      for (int j = 1; j <= n; ++j) s += p(i, j) * p(k, j);
      wm(i, k) = s;
    }
  }
  Vec work(sz(nc));
  std::vector<int> ipvt(sz(nc));
  int info = 0;
  diviva::dgeinv(nc, w.data(), work.data(), ipvt.data(), info);
  if (info != 0) {
    fio::write(fio::star, "*", {" This should not happen - error in newgen"});
    abnormal_end();
  }
  Array2<double> v(g.v.data(), n, nc);
  for (int i = 1; i <= n; ++i) {
    for (int k = 1; k <= nc; ++k) {
      double s = 0.0;
      for (int j = 1; j <= nc; ++j) s += p(j, i) * wm(j, k);
      v(i, k) = s;
    }
  }
}

void Generator::first_cells() {
  for (int i = 1; i <= g.ncell; ++i) {
    bigeni.igeni = 0;
    int icf = 0;
    gencel(g, i, g.mode == kGrowNew ? CellAcceptance::all_found_solved : CellAcceptance::some_found_solved, icf, infod,
           6);
  }
  if (g.mode == kGrowStartTable && g.nvert != 2 * g.nverto) {
    fio::write(iun6, "('Error in starting solution:',/,'NVERT',I5,' is not equal 2*NVERTO',I5)",
               {g.nvert, 2 * g.nverto});
    abnormal_end();
  }
}

void Generator::sweep() {
  fio::write(iun6, "(' ',60('*'),/,' ***',/,' *** Loop from cell',I6,' to',I6,/,' ***',/,' ',60('*'))", {ncel1, ncel2});
  const int n = g.n, nc = g.nc;
  const auto nvc = sz(static_cast<long long>(n) * nc);
  Vec vp(nvc), pp(nvc);
  for (int k = ncel1; k <= ncel2; ++k) {
    if (ilast == Sweep::skip_failed) {
      bool failed = false;
      for (int j = 1; j <= g.n2dim; ++j) failed = failed || g.iret[sz(ivert(k)[j - 1] - 1)] != 0;
      if (failed) continue;
    }
    const int ncelo = g.ncell;
    int info = 0;
    neicel(k, g.ndim, g.ncell, ngrows, g.iy.data(), 6, info);
    vp = g.v;
    pp = g.pmat;
    dircel(infod, 0, 0, view_of(g), blocor.ilstat, ivert(k), g.ipair.data(), n,
           vp.data() + static_cast<std::ptrdiff_t>(g.nzev - g.mixfra) * n, 6, *g.ierr);
    if (infod > 0) {
      updpar(nc, g.nzev, n, vp.data(), pp.data(), 6);
    } else {
      Array2<double> pm(g.pmat.data(), nc, n), vm(vp.data(), n, nc);
      for (int i = 1; i <= nc; ++i) {
        double q = 0.0;
        for (int j = 1; j <= n; ++j) q += pm(i, j) * vm(j, i);
        for (int j = 1; j <= n; ++j) vm(j, i) /= q;
      }
    }
    int i = ncelo;
    for (int j = ncelo + 1; j <= g.ncell; ++j) {
      ++i;
      g.v = vp;
      g.pmat = pp;
      fio::write(iun6, "(' parameterization matrix from cell',I5,' used for cell',I5)", {k, j});
      const CellAcceptance infog = acceptance(ilast);
      fio::write(fio::star, "*", {"ILAST,INFOG", static_cast<int>(ilast), static_cast<int>(infog)});
      bigeni.igeni = ildmop.inman < 0 ? -ildmop.inman : 0;
      int icf = 0;
      gencel(g, i, infog, icf, infod, 6);
      if (icf == 0) {
        // The cell is dropped: the origins behind it move down.
        for (int c = i; c < g.ncell; ++c) std::copy_n(iy(c + 1), g.ndim, iy(c));
        --i;
      }
    }
    g.ncell = i;
  }
  // End of the sweep.
  const int old2 = ncel2;
  ncel1 = old2 + 1;
  if (g.ncell < ncel1) {
    done = 1;
    ncel1 = g.ncell;
  }
  ncel2 = g.ncell;
  write_table();
  plot();
  write_tecplot();
}

void Generator::deletion_pass() {
  const int laloop = ildmop.laloop;
  if (laloop == kLaLoopVertexCheck) {
    // Every vertex but the grid origin is checked.
    chkver(1, g.nvert, g.ncell, g.ndim, g.n2dim, g.nc, g.n, g.cmat.data(), g.nprop, g.iy.data(), g.icord.data(),
           g.ivert.data(), g.iret.data(), g.prop.data());
  } else {
    const int iidel = static_cast<int>(deletion_mode(laloop));
    const int irec = blocor.ilpar + 13;
    int i = 0;
    do {
      ++i;
      int ncelln = 0, nverto = 0;
      delcel(g, iidel, i, blocor.ilstat, irec, vrec, ncelln, nverto, 6);
      if (ncelln != g.ncell) --i;
      g.ncell = ncelln;
      g.nvert = nverto;
    } while (i < g.ncell);
  }
  plot();
  write_tecplot();
  ncel1 = 1;
  ncel2 = g.ncell;
}

void Generator::final_table() {
  write_table();
  if (ildmop.itrans != 0) {
    prepro(g, nrv);
  }
}

void Generator::run(double* smf) {
  nplp = g.ndim + 2 * g.n + 15;
  infod = ildmop.manpar <= 1 ? 2 : -2;

  // Mode selection (the stage the run options select): every mode but the
  // new table and the trajectory analysis reads the start table first.
  const ManifoldStage stage = generator_stage();
  if (stage == ManifoldStage::trajectory_analysis) return run_trajectory_analysis(g);
  if (g.mode != kGrowNew) {
    const int theta = ildmop.itheta;
    inpdat(g, nrv);
    ildmop.itheta = theta;
    g.nverto = g.nvert;
    if (stage == ManifoldStage::start_table_writeout) return run_start_table_writeout(g);
  }
  if (stage == ManifoldStage::relaxation) return run_relaxation(g);
  if (stage == ManifoldStage::hierarchy_analysis) return run_hierarchy_analysis(g);

  // Grid origin (and the vertices of a start table) and the parametrisation.
  solve_origins(smf);

  if (bout.kresf == 0 && g.mode != kSolveStartTable) first_cells();
  write_tecplot();
  if (bout.kresf == 0) plot();
  ncel1 = g.mode == kGrowNew ? g.ncell : 1;
  ncel2 = g.ncell;
  if (bout.kresf != 0) {
    read_restart();
    plot();
  }
  if (g.mode == kSolveStartTable) return final_table();

  // Loop control.
  bool run_sweeps = false;
  if (g.mode == kGrowStartTable) {
    run_sweeps = true;
    ilast = Sweep::growth;
  } else if (ildmop.iupdv != 0) {
    for (int i = 1; i <= g.ncell; ++i) {
      bigeni.igeni = ildmop.inman < 0 ? -ildmop.inman : 0;
      updcel(g, i, ildmop.iupdv, infod, 6);
    }
    ncel1 = 1;
    plot();
  } else if (g.ncell <= 2) {
    run_sweeps = !cleans_table(ildmop.laloop);
    ilast = Sweep::growth;
  } else {
    switch (ildmop.laloop) {
      case kLaLoopGrow:
        run_sweeps = true;
        ilast = Sweep::growth;
        break;
      case kLaLoopCloseFirst:
        run_sweeps = true;
        ncel1 = 1;
        ilast = Sweep::closing;
        break;
      case kLaLoopSkipFailed:
        run_sweeps = true;
        ncel1 = 1;
        ilast = Sweep::skip_failed;
        break;
      case kLaLoopContinue:
        fio::write(iun6, "(' allow to continue with completed solution ')");
        run_sweeps = true;
        ncel1 = 1;
        ilast = Sweep::continue_completed;
        break;
      default: break;
    }
  }
  if (run_sweeps) {
    do {
      sweep();
    } while (done == 0 && g.ncell < ngrows && ilast != Sweep::closing);
  }
  if (clean == 0) {
    ncel1 = 1;
    ilast = Sweep::closing;
    clean = 1;
    sweep();
  }
  if (cleans_table(ildmop.laloop)) deletion_pass();
  final_table();
}

}  // namespace

void newgen(int nca, int nhpw, int nc, int ndim, double* smf, const double* /*smf0*/, double* rpar, int* ipar, int lrw,
            double* rwork, int liw, int* iwork, int& ierr, const std::string* nsymb) {
  GeneratorTable g;
  g.nca = nca;
  g.n = nhpw;
  g.nc = nc;
  g.ndim = ndim;
  g.rpar = rpar;
  g.ipar = ipar;
  g.lrw = lrw;
  g.rwork = rwork;
  g.liw = liw;
  g.iwork = iwork;
  g.ierr = &ierr;
  g.mode = ildmop.imode;

  // Set-up.
  bindl.ndl1 = 3;
  bindl.ndl2 = 4;
  // The table generator's transport model: unit Lewis number.
  ipar[kItrm] = diviva::kDifmaUnitLewis;
  g.itrm = diviva::kDifmaUnitLewis;
  const int ne = ipar[kNe];
  g.nzev = ne + 2;
  g.nspec = ipar[kNspec];
  g.mixfra = ndim + g.nzev - nc;
  g.iscvar = g.mixfra == 0 ? 1 : 0;
  g.n2dim = 1 << ndim;
  int nlim = 0;
  getnum(nlim);
  g.kons.assign(4201, 0);
  if (ildmop.itheta == kThetaFixed) fio::write(iun6, "(3('*'),2x,1('ILDM-Output in fix. coordinates'),2x,3('*'))");
  if (ildmop.itheta == kThetaGeneralised)
    fio::write(iun6, "(3('*'),2x,1('ILDM-Output in gen. coordinates'),2x,3('*'))");
  fio::write(iun6, "(80('*'),/,'      ILDM Routine Called    ',/,80('*'))");

  const int n = nhpw;
  g.scal.assign(sz(std::max(nc, 1)), 0.0);
  nsetup(1, ndim, nc, nhpw, g.nzev, g.mixfra, nrv, nullptr, ipar, bichkd.ichkd, g.scal.data(), g.nprop);
  g.prop.assign(sz(static_cast<long long>(g.nprop) * ngrows), 0.0);
  g.symprp.assign(sz(g.nprop), std::string(8, ' '));
  const auto& rvn = diagnostic_names();
  tabsyg(ndim, nhpw, nsymb, nrv, rvn.data(), g.nprop, g.symprp.data());
  bvnam.names.clear();
  for (int i = 0; i < n; ++i) {
    std::string name = g.symprp[sz(blocor.ilstat - 1 + i)];
    const auto first = name.find_first_not_of(' '), last = name.find_last_not_of(' ');
    bvnam.names.push_back(first == std::string::npos ? std::string() : name.substr(first, last - first + 1));
  }

  g.iy.assign(sz(static_cast<long long>(ndim) * ngrows), 0);
  g.ivert.assign(sz(static_cast<long long>(g.n2dim) * ngrows), 0);
  g.icord.assign(sz(static_cast<long long>(ndim) * ngrows), 0);
  g.iret.assign(sz(ngrows), 0);
  g.iunit.assign(sz(static_cast<long long>(ndim) * g.n2dim), 0);
  g.ipair.assign(sz(static_cast<long long>(ndim) * g.n2dim), 0);
  uniset(ndim, g.n2dim, g.iunit.data(), g.ipair.data());
  const auto nn = sz(static_cast<long long>(n) * n);
  g.t.assign(nn, 0.0);
  g.tinv.assign(nn, 0.0);
  g.b.assign(nn, 0.0);
  inierv(n, g.nzev, g.tinv.data(), g.t.data());
  g.cmat.assign(sz(static_cast<long long>(nc) * n), 0.0);
  conpar(n, g.nzev, g.mixfra, nc, g.cmat.data(), 0);
  g.pmat.assign(g.cmat.size(), 0.0);
  g.v.assign(g.cmat.size(), 0.0);
  g.rv.assign(nrv, 0.0);

  // The grid origin is vertex 1 and the lattice origin of cell 1.
  std::copy_n(smf, n, g.prop.begin() + (blocor.ilstat - 1));
  g.nvert = 1;
  g.ncell = 1;

  Generator(g).run(smf);
}

}  // namespace qelsim
