// Cells of the ILDM table: creation of a cell and its vertex list, repair of
// a cell's failed vertices, and the evaluation of every vertex of a cell that
// still has to be computed, each from a solved neighbour one lattice step
// away.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "diviva/fortio/fortio.h"
#include "diviva/physchem/physchem.h"
#include "qelsim/program.h"
#include "diviva/util/array.h"
#include "qelsim/blocks.h"
#include "qelsim/manifold/dircel.h"
#include "qelsim/manifold/manifold.h"
#include "qelsim/manifold/manpoi.h"
#include "qelsim/manifold/masres.h"
#include "qelsim/manifold/newgen.h"

namespace qelsim {

namespace fio = diviva::fortio;
using diviva::Array2;
using Vec = std::vector<double>;

// State shared by the functions below. calcel reads bigeni.igeni to decide how a start neighbour
// is picked and whether inivdi runs before the solve, and passes bichkd.ichkd[0] on as the
// solver's job; unphysical_state takes species names from bvnam.
Bigeni bigeni;
Bichkd bichkd;
Bvnam bvnam;

namespace {

// Negative values are clamped to zero before the conversion, so a negative count gives an empty
// vector instead of a huge unsigned size.
std::size_t sz(long long n) { return static_cast<std::size_t>(std::max(n, 0LL)); }

// Column of vertex v in the property table.
const double* state_of(const double* prop, int nprop, int v) {
  // Both v and blocor.ilstat count from 1. With nprop = 40, ilstat = 3 and v = 2 the state starts
  // at offset 40 + 2 = 42. The product is formed in ptrdiff_t so that a large table does not
  // overflow int.
  return prop + static_cast<std::ptrdiff_t>(v - 1) * nprop + (blocor.ilstat - 1);
}

double norm2(const Vec& a) {
  double s = 0.0;
  for (double x : a) s += x * x;
  return std::sqrt(s);
}

// Origin and vertex list of cell c of the table.
const int* cell_origin(const GeneratorTable& g, int c) {
  return g.iy.data() + static_cast<std::ptrdiff_t>(c - 1) * g.ndim;
}
int* cell_vertices(GeneratorTable& g, int c) {
  return g.ivert.data() + static_cast<std::ptrdiff_t>(c - 1) * g.n2dim;
}

// Vertex code of a point-solver result.
int vertex_code(int r) {
  // Zero stays the sole success code and the failures become negative. A computed vertex therefore
  // drops below the 10 and 11 that calcel looks for, and is not taken up again until updcel marks
  // it 11.
  switch (r) {
    case 0: return 0;
    case 1: return -8;
    case 2: return -9;
    case 3: return -13;
    case 4: return -11;
    case -1:
    case -3: return -1;
    case -9: return -5;
    default: return -4;
  }
}

}  // namespace

// Returns an empty string when the state is acceptable, otherwise the text for the listing. The
// tests apply when the source term is masres; with another one the state passes unchecked.
std::string unphysical_state(int n, const double* x, double temperature) {
  if (mansrc.rhs != masres) return {};
  const int ns = n - 2;
  int worst = 0;
  for (int i = 1; i <= ns; ++i) {
    // Species i sits at x[i + 1], behind two leading entries. The most negative value beyond the
    // tolerance is kept: if species 1 has -0.2 and species 3 has -0.5, both beyond it, worst moves
    // from 1 to 3. On a tie the earlier species stays.
    if (x[i + 1] < -kNegativeMoleTolerance && (worst == 0 || x[i + 1] < x[worst + 1])) worst = i;
  }
  if (worst > 0) {
    const auto k = sz(worst + 1LL);
    const std::string name = k < bvnam.names.size() ? bvnam.names[k] : std::string();
    return fio::write_string("('specific mole number of ',A,' (species',I3,') =',1PE11.3,' mol/kg')",
                             {name, worst, x[worst + 1]});
  }
  // The range every species' polynomials cover: Tlow, Tmid, Thigh per species.
  double tlo = 0.0, thi = 0.0;
  bool any = false;
  for (int i = 0; i < ns; ++i) {
    const double lo = diviva::bhcp.hinf[3 * i], hi = diviva::bhcp.hinf[3 * i + 2];
    // A species whose upper limit is not above its lower one carries no usable range and must not
    // narrow the common one.
    if (!(hi > lo)) continue;
    // The common range is the intersection: 300 to 5000 K and 200 to 3500 K give 300 to 3500 K.
    tlo = any ? std::max(tlo, lo) : lo;
    thi = any ? std::min(thi, hi) : hi;
    any = true;
  }
  // Written as a negated inclusion so that a NaN temperature, for which both comparisons fail, is
  // reported too.
  if (any && !(temperature >= tlo && temperature <= thi)) {
    return fio::write_string("('temperature',F9.1,' K outside the thermodynamic data (',F7.1,' K to',F7.1,' K)')",
                             {temperature, tlo, thi});
  }
  return {};
}

// Creates the cell's vertices through crecel, rejects the cell if its solved corners lie outside
// the setup domain, then has calcel compute the new ones. On return icf = 0 means that the cell
// does not exist, and the vertex count has been taken back where this function rejected it.
void gencel(GeneratorTable& g, int icel, CellAcceptance infog, int& icf, int infod, int nfiout) {
  const int n2dim = g.n2dim;
  int* ivc = cell_vertices(g, icel);
  int* iret = g.iret.data();
  // Saved before crecel adds vertices, so that a rejected cell can give the count back.
  const int nvertm = g.nvert;
  crecel(static_cast<int>(infog), icf, g.ndim, n2dim, cell_origin(g, icel), ivc, ngrows, g.nvert, g.icord.data(),
         iret, g.iunit.data(), nfiout);
  int nog = 0, nou = 0;
  for (int i = 0; i < n2dim; ++i) {
    const int vtx = ivc[i];
    // Vertices with code 0 alone have a solved state that can be tested; new and failed ones have
    // no say here.
    if (vtx < 1 || vtx > g.nvert || iret[vtx - 1] != 0) continue;
    ++nog;
    int irch = 0;
    chkudo(g.n, state_of(g.prop.data(), g.nprop, vtx), irch);
    if (irch != 0) {
      ++nou;
      fio::write(fio::star, "*", {"at least one good vertex not in setup domain", irch});
    }
  }
  // One solved corner inside the domain is enough to keep the cell. With no solved corner both
  // counts are zero, so the cell is rejected as well.
  if (nou == nog) {
    fio::write(fio::star, "*", {"all good vertices not in table setup domain"});
    icf = 0;
    g.nvert = nvertm;
  }
  if (icf == 0) {
    std::vector<int> codes(sz(n2dim));
    for (int i = 0; i < n2dim; ++i) {
      const int vtx = ivc[i];
      codes[sz(i)] = vtx >= 1 ? iret[vtx - 1] : 0;
    }
    fio::write(nfiout, "(1X,' cell has not been created, iflags:',/,10(1X,I2))", {codes});
    return;
  }
  fio::write(nfiout, "(1X,60('*'),/,' Cell',I6,' will be created')", {icel});
  int nonew = 0;
  calcel(g, icel, infod, nonew);
  // These two codes come from inivdi by way of calcel and undo the whole cell. calcel counts the
  // new vertices before it computes the first, so nonew is complete even after its early return:
  // 12 vertices with 4 new ones go back to 8.
  if (*g.ierr == -5 || *g.ierr == -6) {
    g.nvert -= nonew;
    icf = 0;
  }
}

// Repair works by marking: a failed corner gets code 11, which calcel treats as still to compute,
// while solved corners keep code 0 and can serve as starting points.
void updcel(GeneratorTable& g, int icel, int infog, int infod, int nfiout) {
  const int* ivc = cell_vertices(g, icel);
  int marked = 0;
  for (int i = 0; i < g.n2dim; ++i) {
    const int vtx = ivc[i];
    int& c = g.iret[sz(vtx - 1)];
    // A corner with code -1 is retried just in this mode, and then only if its stored state passes
    // the domain test. In other modes it is left alone.
    if (infog == kUpdVertWithBoundary && c == -1) {
      const double* y = state_of(g.prop.data(), g.nprop, vtx);
      // The test gets a copy, so the state stored in the table cannot be altered by it.
      Vec x(y, y + g.n);
      int irch = 0;
      double vhit = 0.0, alpha = 0.0;
      chkdom(0, g.n, x.data(), x.data(), irch, vhit, alpha);
      if (irch == 0) {
        c = 11;
        ++marked;
      }
    } else if (c != 0 && c != -1) {
      c = 11;
      ++marked;
    }
  }
  if (marked == 0) return;
  fio::write(nfiout, "*", {" trying to repair cell", icel});
  int nonew = 0;
  calcel(g, icel, infod, nonew);
}

// Computes the corners with code 10 (new) or 11 (to repair) in list order. Each is started from a
// neighbour's state, solved by manpoi, checked against the domain and stored. ierr is zero on
// return unless inivdi failed, in which case the remaining corners keep their codes.
void calcel(GeneratorTable& tb, int icel, int infod, int& nonew) {
  // The cell's corners and the table, under the names of the evaluation.
  const int ndim = tb.ndim, n2dim = tb.n2dim, nprop = tb.nprop, mixfra = tb.mixfra;
  const int n = tb.n, nzev = tb.nzev, nc = tb.nc;
  const int mvert = ngrows, nvert = tb.nvert, nrv = static_cast<int>(tb.rv.size());
  const int* ivc = cell_vertices(tb, icel);
  const int* icord = tb.icord.data();
  int* iret = tb.iret.data();
  double* prop = tb.prop.data();
  double* v = tb.v.data();
  double* pmat = tb.pmat.data();
  double* rv = tb.rv.data();
  int& ierr = *tb.ierr;
  Array2<const int> cord(icord, ndim, std::max(mvert, nvert));
  Array2<double> vm(v, n, nc);
  Array2<double> pm(pmat, nc, n);
  ierr = 0;

  // 1. Counts.
  nonew = 0;
  int nobad = 0;
  for (int i = 0; i < n2dim; ++i) {
    const int c = iret[ivc[i] - 1];
    if (c == 10) ++nonew;
    // Failed corners are counted here; those marked 11 are not, although they too are waiting.
    if (c != 0 && c != 10 && c != 11) ++nobad;
  }

  // 2. Fallback start vertex.
  int s0 = 0;
  // A solved corner is preferred. Failing that, a corner with a negative code will do, but not one
  // with 10 or 11, which is still to be computed.
  for (int i = 0; i < n2dim && s0 == 0; ++i) {
    if (iret[ivc[i] - 1] == 0) s0 = ivc[i];
  }
  for (int i = 0; i < n2dim && s0 == 0; ++i) {
    if (iret[ivc[i] - 1] <= 0) s0 = ivc[i];
  }
  if (s0 == 0) {
    fio::write(fio::star, "*", {" no valid starting vertex found "});
    abnormal_end();
  }

  // 3. Local update of the cell's directions and parametrisation.
  if (nobad + nonew < n2dim / 2) {
    fio::write(fio::star, "*", {" local update for the cell"});
    int nfail = 0;
    dircel(infod, -1, 0, view_of(tb), blocor.ilstat, ivc, tb.ipair.data(), n, vm.at(1, nzev + 1 - mixfra), 6, nfail);
    if (infod == 1 && nfail > 0) {
      fio::write(fio::star, "*", {" check update procedure"});
      abnormal_end();
    }
    if (infod >= 1) updpar(nc, nzev, n, v, pmat, 6);
  }

  // 4. The vertices still to compute.
  const auto nn = sz(static_cast<long long>(n) * n);
  Vec x(sz(n)), x1(sz(n)), f(sz(n)), dx(sz(n)), c(sz(nc)), cr(sz(nc)), dth(sz(nc)), wr(sz(n)), wi(sz(n));
  Vec tnew(nn), tnewi(nn);
  std::vector<int> ivnb(sz(n2dim));
  for (int iv = 1; iv <= n2dim; ++iv) {
    const int g = ivc[iv - 1];
    // iret is updated inside this loop, so ifnver sees the corners finished in earlier passes when
    // it looks for neighbours of this one.
    if (iret[g - 1] <= 9) continue;

    // Starting vertex.
    int nnv = 0;
    ifnver(0, iv, ndim, n2dim, ivc, iret, tb.iunit.data(), nnv, ivnb.data());
    int s = 0;
    if (nnv == 0) {
      // The fallback corner may be more than one lattice step away; the step below is taken from
      // the coordinate differences and so still fits.
      s = s0;
      fio::write(fio::star, "*", {" not found", s, " ret=", iret[s - 1]});
    } else if (icel == 1) {
      // In the first cell the neighbour with the lowest vertex number is taken.
      s = mvert;
      for (int k = 0; k < nnv; ++k) s = std::min(s, ivc[ivnb[sz(k)] - 1]);
    } else if (bigeni.igeni == 0) {
      s = ivc[ivnb[sz(nnv - 1)] - 1];
    } else {
      // Picks the neighbour u for which the move given by inivdi is best aligned with the move
      // predicted from the directions in vm. Starting at -1 lets even an alignment of 0 select a
      // neighbour.
      double best = -1.0;
      for (int k = 0; k < nnv; ++k) {
        const int u = ivc[ivnb[sz(k)] - 1];
        std::fill(dth.begin(), dth.end(), 0.0);
        // The ndim table coordinates occupy the last of the nc parameters: with nc = 5 and ndim =
        // 2 they are entries 4 and 5, and the rest stay zero.
        for (int j = 1; j <= ndim; ++j) dth[sz(nc - ndim + j - 1)] = cord(j, g) - cord(j, u);
        Vec d(sz(n), 0.0);
        for (int i = 1; i <= n; ++i) {
          for (int j = 1; j <= nc; ++j) d[sz(i - 1)] += vm(i, j) * dth[sz(j - 1)];
        }
        const double* x0 = state_of(prop, nprop, u);
        int ie = 0;
        inivdi(0, mixfra, n, nzev, nc, x0, x1.data(), 0.0, view_of(tb), g, u, ndim + 1, 6, ie);
        Vec dxm(sz(n));
        double dot = 0.0;
        for (int i = 0; i < n; ++i) {
          dxm[sz(i)] = x1[sz(i)] - x0[i];
          dot += dxm[sz(i)] * d[sz(i)];
        }
        const double nd = norm2(d), nm = norm2(dxm);
        // This is the absolute cosine between the two moves, so opposite directions count as
        // aligned. A move of zero length gives 0 instead of a division by zero.
        const double a = (nd > 0.0 && nm > 0.0) ? std::abs(dot) / (nd * nm) : 0.0;
        fio::write(fio::star, "*", {"iiiiiiiiiiiii", nm, nd, a});
        if (a > best) {
          best = a;
          s = u;
        }
      }
    }
    if (nnv > 0) fio::write(fio::star, "*", {" found", s, " ret=", iret[s - 1]});

    // Target values one lattice step away from S.
    std::copy_n(state_of(prop, nprop, s), n, x.begin());
    fio::write(fio::star, "*", {"IIIIIIIIIII", g, s});
    std::fill(dth.begin(), dth.end(), 0.0);
    // The parameters of the start state are pmat times x. Adding the lattice step to the last ndim
    // of them gives the target, while the leading ones keep the start vertex's values.
    for (int i = 1; i <= nc; ++i) {
      double sum = 0.0;
      for (int j = 1; j <= n; ++j) sum += pm(i, j) * x[sz(j - 1)];
      c[sz(i - 1)] = sum;
    }
    for (int k = 1; k <= ndim; ++k) {
      const int r = nc - ndim + k;
      dth[sz(r - 1)] = cord(k, g) - cord(k, s);
      c[sz(r - 1)] += dth[sz(r - 1)];
    }

    // Predicted step.
    std::fill(dx.begin(), dx.end(), 0.0);
    // In the first cell the predicted step stays zero, and so does its length betold.
    if (icel != 1) {
      for (int i = 1; i <= n; ++i) {
        double sum = 0.0;
        for (int j = 1; j <= nc; ++j) sum += vm(i, j) * dth[sz(j - 1)];
        dx[sz(i - 1)] = sum;
      }
    }
    const double betold = norm2(dx);

    if (bigeni.igeni != 0) {
      int ie = 0;
      inivdi(1, mixfra, n, nzev, nc, x.data(), x1.data(), 0.0, view_of(tb), g, s, ndim + 1, 6, ie);
      // Leaves at once, with this corner still at 10 or 11 and nothing stored for it; gencel reads
      // the code to decide whether to drop the cell.
      if (ie != 0) {
        ierr = ie;
        return;
      }
    }

    const PointProblem problem{.n = n,
                               .nc = nc,
                               .nzev = nzev,
                               .ndim = ndim,
                               .pmat = pmat,
                               .tinv = tb.tinv.data(),
                               .t = tb.t.data(),
                               .cotm = tb.b.data(),
                               .opt = {.igeni = bigeni.igeni,
                                       .job = bichkd.ichkd[0],
                                       .nmaild = ildmpa.jacuse,
                                       .nlmild = ildmpa.locjac,
                                       .noildm = ildmpa.iord}};
    // The members point into the local vectors and rv, so what manpoi leaves there is what the
    // checks below and stoval read.
    const PointValues point{.x = x.data(),
                            .f = f.data(),
                            .cv = c.data(),
                            .cvout = cr.data(),
                            .lrv = nrv,
                            .rv = rv,
                            .eig = {.wr = wr.data(), .wi = wi.data(), .vl = tnew.data(), .vr = tnewi.data()}};
    int r = 0;
    manpoi(3, problem, point, dx.data(), betold, r, tb.solver_arrays());
    iret[g - 1] = vertex_code(r);
    // Convergence alone is not enough: a solved point beyond the domain becomes -7. That is
    // neither 0 nor -1, so updcel will mark it for another attempt.
    if (iret[g - 1] == 0) {
      int irch = 0;
      double vhit = 0.0, alpha = 0.0;
      chkdom(0, n, x.data(), x.data(), irch, vhit, alpha);
      if (irch > 0) iret[g - 1] = -7;
    }
    if (iret[g - 1] == 0) {
      // A solved point the table must not hold lies outside the domain.
      const std::string why = unphysical_state(n, x.data(), rv[10]);
      if (!why.empty()) {
        iret[g - 1] = -7;
        fio::write(iun6, "(' Vertex',I6,' outside the physical domain: ',A)", {g, why});
      }
    }
    // Runs for failed corners as well, and after iret has its final code for this pass.
    stoval(tb, g, point, icel);
  }
}

}  // namespace qelsim
