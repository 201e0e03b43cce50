// Starting table of the generator (a stored table installed as the bottom
// layer or the whole of a new table) and the automatic parametrisation of
// the table coordinates from the slow invariant subspace at a state.

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "diviva/fortio/fortio.h"
#include "qelsim/program.h"
#include "diviva/util/blas.h"
#include "diviva/linalg/linpack.h"
#include "diviva/util/array.h"
#include "diviva/util/util.h"
#include "qelsim/blocks.h"
#include "qelsim/manifold/genaux.h"
#include "qelsim/manifold/manifold.h"
#include "qelsim/manifold/newgen.h"
#include "qelsim/manifold_stages.h"

namespace qelsim {

namespace fio = diviva::fortio;
using diviva::Array2;

Lowsys lowsys;

namespace {

std::size_t sz(long long i) { return static_cast<std::size_t>(std::max(i, 0LL)); }

[[noreturn]] void inpdat_error() {
  fio::write(iun6, "(/,3((3('*')),' Error in -INPDAT- ',(3('*')),/),/)");
  abnormal_end();
}

// Rewinds fort.93 and reads records until the one that starts with >TAB.
bool find_table(int unit) {
  fio::rewind(unit);
  for (;;) {
    std::string tag(4, ' ');
    if (fio::read(unit, "(20A4)", {tag}) != fio::IoStat::ok) return false;
    if (tag == ">TAB") return true;
  }
}

// The stored table as read from fort.93.
struct StartTable {
  int ncel1 = 0, ncell = 0, nvert = 0, ndim = 0, nprop = 0, nspec = 0, nreac = 0;
  std::vector<int> iy, ivert, icord, iret;
  std::vector<double> prop;
  std::vector<std::string> names;
};

// Room of the starting table: vertices, lattice words of cells and vertices,
// vertex-list words and property words.
constexpr long long kStartVertices = 5000, kStartLattice = 20000, kStartLists = 80000, kStartProps = 21000000;

// Removes the vertices of a two-dimensional starting table that failed and
// miss a lattice neighbour in some direction.  Each such vertex is removed
// once; after a removal the vertex that moved into its number is examined
// with a fresh neighbour list.
void remove_failed_boundary(StartTable& s) {
  const int n2 = 1 << s.ndim;
  std::vector<int> neigh(sz(2LL * s.ndim));
  int v = 1;
  while (v <= s.nvert) {
    int ierr = 0;
    chknei(v, s.nvert, s.ndim, s.icord.data(), neigh.data(), ierr, s.iret.data(), 0);
    const bool missing = std::find(neigh.begin(), neigh.end(), 0) != neigh.end();
    if (!missing || s.iret[sz(v - 1)] == 0) {
      ++v;
      continue;
    }
    const int before = s.nvert;
    delpoi(v, s.ndim, n2, s.nvert, s.nprop, mcell, s.ncell, s.iy.data(), s.icord.data(), s.iret.data(),
           s.ivert.data(), s.prop.data());
    // A vertex that no cell holds is not removed by delpoi: go on past it.
    if (s.nvert == before) ++v;
  }
}

}  // namespace

void inpdat(GeneratorTable& g, int nx) {
  // The table under the names of the reader.
  const int ndim = g.ndim, n2dim = g.n2dim, n = g.n, nprop = g.nprop;
  int& ncell = g.ncell;
  int& nvert = g.nvert;
  int& nspeclow = g.nspeclow;
  int* iy = g.iy.data();
  int* ivert = g.ivert.data();
  int* icord = g.icord.data();
  int* iret = g.iret.data();
  double* prop = g.prop.data();
  const std::string* symprp = g.symprp.data();
  const int mode = ildmop.imode;
  if (ndim == 1 && mode == kGrowStartTable) {
    fio::write(iun6, "(/,' No starting solution available')");
    inpdat_error();
  }
  fio::write(fio::star, "*", {"start -INPDAT-"});
  if (!fio::is_open(iun93) && fio::open(iun93, {}, fio::OpenStatus::old) != fio::IoStat::ok) {
    fio::write(iun6, "(/,' Starting table file ',A,' cannot be opened')", {fio::file_name(iun93)});
    inpdat_error();
  }
  StartTable s;
  {
    std::array<int, 7> h{};
    if (!find_table(iun93) || fio::read(iun93, "(10I8)", {std::span<int>(h)}) != fio::IoStat::ok) {
      fio::write(iun6, "(/,' No table record >TAB in the starting table file ',A)", {fio::file_name(iun93)});
      inpdat_error();
    }
    s.ncel1 = h[0];
    s.ncell = h[1];
    s.nvert = h[2];
    s.ndim = h[3];
    s.nprop = h[4];
    s.nspec = h[5];
    s.nreac = h[6];
  }
  fio::write(fio::star, "*",
             {"NCEL1,NCEL2,NVLOW,NDLOW,NPRLOW,NSPECLOW,NREACLOW", s.ncel1, s.ncell, s.nvert, s.ndim, s.nprop, s.nspec,
              s.nreac});

  // The counts must fit the room of the starting table and of the new one.
  const long long nv = s.nvert, nce = s.ncell, nd = s.ndim;
  const bool fits = nd >= 1 && nd <= 20 && nv >= 0 && nce >= 0 && s.nprop >= 0 && s.nprop <= mnprop &&
                    nv <= kStartVertices && nce <= mcell && nd * nce <= kStartLattice && nd * nv <= kStartLattice &&
                    (1LL << nd) * nce <= kStartLists && static_cast<long long>(s.nprop) * nv <= kStartProps &&
                    (mode != 1 || 2 * nv <= mvert);
  if (!fits) {
    fio::write(iun6, "(/,' Starting table too large: cells',I8,' vertices',I8,' dimension',I4,' properties',I6)",
               {s.ncell, s.nvert, s.ndim, s.nprop});
    inpdat_error();
  }
  // A table of another mechanism would leave every state and rate that it
  // names otherwise at 0.  The hierarchy analysis alone reads the table of a
  // smaller system.
  if (generator_stage() != ManifoldStage::hierarchy_analysis &&
      !table_of_this_mechanism(StoredTableUse::start, fio::file_name(iun93), s.nspec, g.nspec, s.nreac)) {
    inpdat_error();
  }
  const int n2low = 1 << s.ndim;
  s.iy.assign(sz(nd * nce), 0);
  s.ivert.assign(sz(n2low * nce), 0);
  s.icord.assign(sz(nd * nv), 0);
  s.iret.assign(sz(nv), 0);
  s.prop.assign(sz(static_cast<long long>(s.nprop) * nv), 0.0);
  s.names.assign(sz(s.nprop), std::string(8, ' '));
  {
    int ld_prop = s.nprop, ldim = s.ndim, mix = 0;
    std::vector<double> cma(1, 0.0);
    // The arrays hold what the header counts, and no more: a property list
    // (>RED) longer than its NPROP, also one of 0 or blank, is refused.
    TableCapacity room;
    room.ncell = s.ncell;
    room.nvert = s.nvert;
    room.nprop = s.nprop;
    iogpar(-1, iun93, ld_prop, s.ncel1, s.ncell, s.nvert, ldim, n2low, s.nspec, s.nreac, s.iy.data(), s.ivert.data(),
           s.icord.data(), s.iret.data(), s.prop.data(), s.names.data(), cma.data(), mix, 0, &room);
    if (s.ncell == 0 || ldim != s.ndim || ld_prop != s.nprop) {
      fio::write(iun6, "(/,' No table received from the starting table file ',A)", {fio::file_name(iun93)});
      inpdat_error();
    }
  }
  lowsys.nreac = s.nreac;
  nspeclow = s.nspec;

  if (s.ndim == 2) remove_failed_boundary(s);
  ncell = s.ncell;
  nvert = s.nvert;

  // Extending by one dimension, a vertex on the domain boundary of the
  // start table stays a boundary vertex: re-solved from its own state it
  // would come back as solved, and the table would grow past the boundary.
  for (int v = 1; v <= nvert; ++v) iret[sz(v - 1)] = mode == 1 && s.iret[sz(v - 1)] == -1 ? -1 : 0;
  std::fill(prop, prop + sz(static_cast<long long>(nprop) * mvert), 0.0);

  // Properties matched by name; positions beyond either row are not taken.
  Array2<double> pnew(prop, nprop, mvert);
  Array2<const double> pold(s.prop.data(), std::max(s.nprop, 1), std::max(s.nvert, 1));
  const int old_last = std::min(2 * (s.ndim + s.nspec + 2) + nx, s.nprop);
  const int new_last = std::min(2 * (ndim + n) + nx, nprop);
  for (int io = s.ndim + 1; io <= old_last; ++io) {
    for (int in = ndim + 1; in <= new_last; ++in) {
      if (!diviva::equsym(8, s.names[sz(io - 1)], symprp[in - 1])) continue;
      for (int v = 1; v <= nvert; ++v) pnew(in, v) = pold(io, v);
      break;
    }
  }

  if (mode == 1) {
    if (s.ndim + 1 != ndim) {
      fio::write(iun6,
                 "(/,' Dimensions of starting solution and',' new ILDM do not fit',/,' NDLOW:',I2,' <--> NDIM:',I2)",
                 {s.ndim, ndim});
      inpdat_error();
    }
    for (int c = 1; c <= ncell; ++c) {
      for (int k = 1; k <= s.ndim; ++k) iy[sz((k - 1) + ndim * (c - 1))] = s.iy[sz((k - 1) + s.ndim * (c - 1))];
      for (int k = 1; k <= n2low; ++k)
        ivert[sz((k - 1) + n2dim * (c - 1))] = s.ivert[sz((k - 1) + n2low * (c - 1))];
    }
    for (int v = 1; v <= nvert; ++v)
      for (int k = 1; k <= s.ndim; ++k) icord[sz((k - 1) + ndim * (v - 1))] = s.icord[sz((k - 1) + s.ndim * (v - 1))];
    std::fill(iret + nvert, iret + 2 * nvert, 10);
  } else if (mode > 1) {
    if (ndim != s.ndim) {
      fio::write(iun6, "(/,' ndim =',I3,' not equal ndlow =',I3)", {ndim, s.ndim});
      inpdat_error();
    }
    std::copy(s.iy.begin(), s.iy.end(), iy);
    std::copy(s.icord.begin(), s.icord.end(), icord);
    std::copy(s.ivert.begin(), s.ivert.end(), ivert);
  }
  fio::write(fio::star, "*", {"end -INPDAT-"});
}

void parmat(int iadd, int n, int m, int nzev, int nfast, const double* pm, const double* tnew, double* pnew, int lrw,
            double* rw, int liw, int* iw, int msgfil) {
  const int nfree = m - nzev;
  Array2<const double> p(pm, m, n);
  Array2<const double> tn(tnew, n, n);
  // Given vectors as rows of an N x N array.
  std::vector<double> vec(sz(static_cast<long long>(n) * n), 0.0), basis(vec.size(), 0.0);
  Array2<double> a(vec.data(), n, n);
  int ncont = 0;
  for (int k = 1; k <= nfast; ++k) {
    ++ncont;
    for (int j = 1; j <= n; ++j) a(ncont, j) = tn(j, m + k);
  }
  for (int i = 1; i <= nzev; ++i) {
    ++ncont;
    for (int j = 1; j <= n; ++j) a(ncont, j) = p(i, j);
  }
  if (iadd == 1) {
    for (int i = nzev + 1; i <= m - 1; ++i) {
      ++ncont;
      for (int j = 1; j <= n; ++j) a(ncont, j) = p(i, j);
    }
  }
  int ierr = 0;
  orbas(n, ncont, n, vec.data(), n, basis.data(), lrw, rw, liw, iw, -2, ierr);
  if (ierr > 0) {
    fio::write(msgfil, "(' ','  Error in -PARMAT- IERR=',I3)", {ierr});
    abnormal_end();
  }
  Array2<const double> b(basis.data(), n, n);
  Array2<double> out(pnew, std::max(nfree, 1), n);
  for (int i = 1; i <= nfree; ++i)
    for (int j = 1; j <= n; ++j) out(i, j) = b(nfast + nzev + i, j);
}

void autpar(int iadd, int n, int nzev, const double* y, const double* toldi, const double* told, int m,
            const double* pmat, double* pnew, const SolverArrays& wk, int msgfil, diviva::SourceRhs rhs,
            diviva::SourceJac jac) {
  const int liw = wk.liw, lrw = wk.lrw;
  int* iw = wk.iw;
  double* rw = wk.rw;
  auto fail = [&](int ierr) {
    fio::write(msgfil, "(' ','  Error in -AUTPAR-, IERR=',I3)", {ierr});
    abnormal_end();
  };
  if (lrw < n) fail(7);
  if (n > liw) fail(8);
  const std::size_t mn = sz(static_cast<long long>(m) * n);
  std::vector<double> pm(pmat, pmat + mn);
  const int nfree = m - nzev;
  // Nothing to renew: option ManPar, or no free rows at all.
  if (ildmop.manpar > 0 || nfree <= 0) {
    std::copy(pm.begin(), pm.end(), pnew);
    return;
  }

  const std::size_t nn = sz(static_cast<long long>(n) * n);
  std::vector<double> vr(nn), vl(nn), tnew(nn), tnewi(nn), dfdy(nn), smat(nn), wr(sz(n)), wi(sz(n));
  int mdim = m;  // the decomposition may lower it; the caller's M stays
  int ierbas = 0;
  diviva::egvbas(1, 0, mdim, 0.0, nzev, n, rhs, jac, 0.0, y, told, toldi, vr.data(), vl.data(), wr.data(), wi.data(),
                 tnew.data(), tnewi.data(), dfdy.data(), smat.data(), wk.rpar, wk.ipar, 0, msgfil, ierbas);
  if (ierbas > 0) {
    fio::write(msgfil, "*", {" EGVBAS returned to AUTPAR with an error flag"});
    fail(6);
  }

  std::vector<double> pfree(sz(static_cast<long long>(nfree) * n));
  parmat(iadd, n, m, nzev, n - m, pm.data(), tnew.data(), pfree.data(), lrw, rw, liw, iw, msgfil);
  Array2<double> p(pm.data(), m, n);
  Array2<const double> pf(pfree.data(), nfree, n);
  for (int i = 1; i <= nfree; ++i)
    for (int j = 1; j <= n; ++j) p(nzev + i, j) = pf(i, j);

  // X = new free rows times the old ones transposed; the new rows become
  // X^-1 times themselves, so that they give the identity on the old ones.
  std::vector<double> x(sz(static_cast<long long>(nfree) * nfree));
  diviva::blas::dgemm('N', 'T', nfree, nfree, n, 1.0, pm.data() + nzev, m, pmat + nzev, m, 0.0, x.data(), nfree);
  int info = 0;
  diviva::dgeinv(nfree, x.data(), rw, iw, info);
  if (info != 0) {
    fio::write(fio::star, "*", {" ERROR in AUTPAR"});
    abnormal_end();
  }
  diviva::blas::dgemm('N', 'N', nfree, n, nfree, 1.0, x.data(), nfree, pfree.data(), nfree, 0.0, pm.data() + nzev, m);
  std::copy(pm.begin(), pm.end(), pnew);
}

}  // namespace qelsim
