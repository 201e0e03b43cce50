// Table sensitivities: the derivatives dY/dp of every vertex of a stored
// ILDM table with respect to the source-term parameters RPAR(1..NPAR), from
// the manifold condition G(Y, p) = 0 (no source-term component in the fast
// subspace) by one-sided differences, and their Tecplot file fort.55.

#include "qelsim/manifold/mansen.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "diviva/fortio/fortio.h"
#include "diviva/ildm/ildm.h"
#include "diviva/linalg/linpack.h"
#include "diviva/physchem/physchem.h"
#include "diviva/problem/fort3.h"
#include "diviva/util/array.h"
#include "qelsim/blocks.h"
#include "qelsim/counted.h"
#include "qelsim/program.h"
#include "qelsim/manifold/manifold.h"
#include "qelsim/manifold/manpoi.h"

namespace qelsim {

namespace fio = diviva::fortio;
using diviva::Array1;
using diviva::Array2;
using diviva::Array3;
using fio::IoStat;

namespace {

// One-sided differences of G: the condition is far from linear over a step
// of 1 % of the state or of a rate (its fast block is ill-conditioned where
// the last state components are inert species), and such steps gave
// sensitivities off by their own size; 1e-5 of the state and 1e-4 of a
// multiplier stay on the linear part and above the rounding of G.
constexpr double kAtol = 1e-6;    // floor of the state perturbation
constexpr double kEtad = 1e-5;    // relative state perturbation
constexpr double kFactor = 1e-4;  // absolute parameter perturbation
// Room of the sensitivity store: properties plus one state, parameters plus
// one, vertices.
constexpr int kProps1 = diviva::fort3::kMaxTableSensitivityRow;
constexpr int kProps2 = diviva::fort3::kMaxTableSensitivityParameters + 1;
constexpr int kProps3 = diviva::fort3::kMaxTableSensitivityVertices;
static_assert(kProps1 == 200 && kProps2 == 100 && kProps3 == 1000, "the message gives the store as (200,100,1000)");

// Counts of the table in a table file: properties, cell records, vertices,
// dimension (from the first record after ">TAB").  False when there is none.
bool table_counts(int unit, int& nprop, int& ncell, int& nvert, int& ndim) {
  fio::rewind(unit);
  for (;;) {
    std::string tag(4, ' ');
    if (fio::read(unit, "(20A4)", {tag}) != IoStat::ok) return false;
    if (tag == ">TAB") break;
  }
  std::array<int, 7> h{};
  if (fio::read(unit, "(10I8)", {std::span<int>(h)}) != IoStat::ok) return false;
  ncell = h[1];
  nvert = h[2];
  ndim = h[3];
  nprop = h[4];
  fio::rewind(unit);
  return nprop >= 0 && nprop <= mnprop && ncell >= 0 && ncell <= mcell && nvert >= 0 && nvert <= mvert &&
         ndim >= 1 && ndim <= 20;
}

// The sensitivity store holds the table of NPROP properties and NVERT
// vertices with NPAR parameters of a state of N words: else the message,
// with what to change, and the end of the run.
void check_store(int msgfil, int nprop, int n, int npar, int nvert) {
  const int nprop2 = nprop + n;
  if (nprop2 <= kProps1 && npar <= kProps2 - 1 && nvert <= kProps3) return;
  fio::write(msgfil, "*", {" ERROR in mansen: dimensions of array PROPS                      are exceeded:"});
  fio::write(msgfil, "*", {" given dimensions of PROPS: (200,100,1000)"});
  fio::write(msgfil, "*", {" real dimensions of PROPS:                                         (", nprop2, npar, nvert, ")"});
  if (nvert > kProps3) {
    fio::write(msgfil,
               "(' mansen: the ILDM table of fort.94 has ',I0,' vertices, the sensitivities hold at most ',I0,"
               "': compute them on a smaller table',/,' (larger lattice steps in the Parametrization block, or a ',"
               "'domain bounded closer in the Limiting values block of the fort.2 that made it)')",
               {nvert, kProps3});
  }
  if (nprop2 > kProps1) {
    fio::write(msgfil,
               "(' mansen: the vertices of the ILDM table of fort.94 have ',I0,' properties, with the state of ',I0,"
               "' words ',I0,' > ',I0,':',/,' the sensitivities take a table of fewer properties, that is of ',"
               "'fewer species (the generator writes 4 words a state component, 15 more and the coordinates)')",
               {nprop, n, nprop2, kProps1});
  }
  if (npar > kProps2 - 1) {
    fio::write(msgfil,
               "(' mansen: the problem file fort.3 asks for ',I0,' sensitivity parameters, the sensitivities of a ',"
               "'table hold at most ',I0,': run qelpre on its fort.2 again, which names the options and the ',"
               "'reactions to change')",
               {npar, kProps2 - 1});
  }
  abnormal_end();
}

[[noreturn]] void fail(int msgfil, const char* text) {
  fio::write(msgfil, "*", {text});
  abnormal_end();
}

// Evaluation of the manifold condition G(Y, p): the fast components of the
// source term, normalised by the fast block of the left basis.
class Condition {
 public:
  Condition(int n, int nc, int nzev, int msgfil)
      : n_(n), nc_(nc), nzev_(nzev), nf_(n - nc), msgfil_(msgfil), nn_(static_cast<std::size_t>(n) * n) {
    for (auto* v : {&told_, &toldi_, &vr_, &vl_, &tnew_, &tnewi_, &dfdy_, &smat_}) v->assign(nn_, 0.0);
    // Identity as the given basis (used only when NC equals NZEV).
    const Array2<double> T(told_.data(), n, n), TI(toldi_.data(), n, n);
    for (int i = 1; i <= n; ++i) T(i, i) = TI(i, i) = 1.0;
    wr_.assign(static_cast<std::size_t>(n), 0.0);
    wi_ = wr_;
    f_ = wr_;
    a_.assign(static_cast<std::size_t>(nf_) * nf_, 0.0);
    ff_.assign(static_cast<std::size_t>(nf_), 0.0);
    work_ = ff_;
    ipvt_.assign(static_cast<std::size_t>(std::max(nf_, 1)), 0);
  }

  // GF (NF values) at Y; NC is reset from IPAR(11).
  void operator()(const double* y, double* gf, int& nc, double* rpar, int* ipar) {
    int mdim = nc_;
    int ierbas = 0;
    diviva::egvbas(1, 0, mdim, 0.0, nzev_, n_, mansrc.rhs, mansrc.jac, 0.0, y, told_.data(), toldi_.data(),
                   vr_.data(), vl_.data(), wr_.data(), wi_.data(), tnew_.data(), tnewi_.data(), dfdy_.data(),
                   smat_.data(), rpar, ipar, 0, msgfil_, ierbas);
    if (ierbas > 0) {
      fio::write(msgfil_, "*", {" EGVBAS returned with error:", ierbas});
      abnormal_end();
    }
    int ierr = 0;
    mansrc.rhs(n_, 0.0, y, f_.data(), rpar, ipar, ierr);
    if (ierr != 0) fail(msgfil_, " ERROR in masres");
    nc = ipar[kNc];
    // ZF = rows NC+1..N of VL; FF = ZF F; A = the fast columns of ZF.
    const Array2<const double> VL(vl_.data(), n_, n_);
    const Array1<const double> F(f_.data(), n_);
    const Array1<double> FF(ff_.data(), nf_), GF(gf, nf_);
    const Array2<double> A(a_.data(), nf_, nf_);
    for (int k = 1; k <= nf_; ++k) {
      double s = 0.0;
      for (int j = 1; j <= n_; ++j) s += VL(nc_ + k, j) * F(j);
      FF(k) = s;
      for (int l = 1; l <= nf_; ++l) A(k, l) = VL(nc_ + k, nc_ + l);
    }
    int info = 0;
    diviva::dgeinv(nf_, a_.data(), work_.data(), ipvt_.data(), info);
    if (info != 0) fail(msgfil_, " ERROR in matrix inversion");
    for (int k = 1; k <= nf_; ++k) {
      double s = 0.0;
      for (int l = 1; l <= nf_; ++l) s += A(k, l) * FF(l);
      GF(k) = s;
    }
  }

 private:
  int n_, nc_, nzev_, nf_, msgfil_;
  std::size_t nn_;
  std::vector<double> told_, toldi_, vr_, vl_, tnew_, tnewi_, dfdy_, smat_, wr_, wi_, f_, a_, ff_, work_;
  std::vector<int> ipvt_;
};

}  // namespace

void mansen(int ndim, int& nc, int nzev, int n, std::string* symb, int msgfil, double* rpar, int* ipar,
            const std::string* state_names) {
  fio::write(fio::star, "*", {"****BEGIN OF SUBROUTINE MANSEN****"});
  fio::rewind(iun55);
  int nspec = n - 2;
  fio::write(fio::star, "*", {"****input of given ILDM table****"});

  // The stored table.
  if (fio::is_open(iun94)) fio::close(iun94);
  fio::open(iun94, "fort.94", fio::OpenStatus::unknown);
  int nprop = 0, ncel1 = 0, ncel2 = 0, nvert = 0, ndimt = 0;
  if (!table_counts(iun94, nprop, ncel2, nvert, ndimt) || ndimt != ndim) {
    fio::close(iun94);
    fio::write(msgfil, "*", {" mansen: fort.94 holds no ILDM table of dimension", ndim});
    abnormal_end();
  }
  const int n2dim = 1 << ndim;
  std::vector<double> prop(static_cast<std::size_t>(nprop) * std::max(nvert, 1));
  std::vector<int> iy(static_cast<std::size_t>(ndim) * std::max(ncel2, 1)),
      ivert(static_cast<std::size_t>(n2dim) * std::max(ncel2, 1)), icord(static_cast<std::size_t>(ndim) * std::max(nvert, 1)),
      iret(static_cast<std::size_t>(std::max(nvert, 1)));
  std::vector<std::string> names(static_cast<std::size_t>(std::max(nprop, 1)), std::string(8, ' '));
  double cmat_dummy = 0.0;
  int mix = 0, nreac = diviva::bnreac.nr, np_read = nprop, ndim_read = ndim;
  const int nvert_file = nvert;
  const TableCapacity room{ncel2, nvert, nprop, mxhpw - 2, lcmat};
  nvert = -1;
  iogpar(-1, iun94, np_read, ncel1, ncel2, nvert, ndim_read, n2dim, nspec, nreac, iy.data(), ivert.data(), icord.data(),
         iret.data(), prop.data(), names.data(), &cmat_dummy, mix, 0, &room);
  fio::close(iun94);
  if (nvert != nvert_file || np_read != nprop) {
    fio::write(msgfil, "*", {" mansen: the ILDM table of fort.94 cannot be read"});
    abnormal_end();
  }
  // The state of a vertex is PROP(NDIM+1..NDIM+N): the table's names there
  // must be this problem's, and its mechanism this run's.
  if (state_names != nullptr && ndim + n <= nprop) {
    refuse_foreign_table("ILDM TABLE", "fort.94", nreac, n, names.data() + ndim, state_names);
  }
  std::copy(names.begin(), names.begin() + nprop, symb);

  // Names of the sensitivity columns.
  const int npar_names = bsens.word(2);
  const int nprops = n * npar_names;
  std::vector<std::string> symo(names.begin(), names.begin() + nprop);
  for (int k = 1; k <= nprops; ++k) symo.push_back(fio::write_string("(I3,' dydp')", {k}));

  const int neqnc = n - nc;
  const int nf = neqnc;
  if (nf < 1 || ndim + n > nprop) {
    fio::write(msgfil, "*", {" mansen: no fast direction or no state in the table, n, nc, nprop =", n, nc, nprop});
    abnormal_end();
  }
  // The store is checked before the first vertex is computed.
  check_store(msgfil, nprop, n, npar_names, nvert);
  Condition gfun(n, nc, nzev, msgfil);
  std::vector<double> y(static_cast<std::size_t>(n)), g0(static_cast<std::size_t>(nf)), gf(g0.size()),
      dgdy(static_cast<std::size_t>(nf) * n), m(static_cast<std::size_t>(nf) * nf), dgpi(static_cast<std::size_t>(n) * nf),
      work(static_cast<std::size_t>(nf));
  std::vector<int> ipvt(static_cast<std::size_t>(nf));
  // DGDY (NF x N): dG/dY; M (NF x NF): DGDY DGDY^T, then its inverse; DGPI
  // (N x NF): the right inverse of DGDY.
  const Array2<double> DGDY(dgdy.data(), nf, n), M(m.data(), nf, nf), DGPI(dgpi.data(), n, nf);
  const Array1<double> Y(y.data(), n), G0(g0.data(), nf), GF(gf.data(), nf);
  // The table: PROP(1..NPROP, v) the properties of vertex v, its state from
  // word NDIM+1 on.
  const Array2<const double> PROP(prop.data(), nprop, std::max(nvert, 1));
  std::vector<double> dydp;
  std::vector<double> props;
  int npar = npar_names;
  int nprop2 = nprop + n;
  for (int ip = 1; ip <= nvert; ++ip) {
    for (int k = 1; k <= n; ++k) Y(k) = PROP(ndim + k, ip);
    fio::write(fio::star, "*", {"****calculation started for ILDM point nr.", ip, "****"});
    gfun(y.data(), g0.data(), nc, rpar, ipar);
    for (int k = 1; k <= n; ++k) {
      const double yk = Y(k);
      const double up = kEtad * std::max(std::abs(yk), kAtol);
      Y(k) = yk + up;
      gfun(y.data(), gf.data(), nc, rpar, ipar);
      Y(k) = yk;
      for (int i = 1; i <= nf; ++i) DGDY(i, k) = (GF(i) - G0(i)) / up;
    }
    // DGPI = DGDY^T (DGDY DGDY^T)^-1, the minimum-norm right inverse.
    for (int i = 1; i <= nf; ++i)
      for (int j = 1; j <= nf; ++j) {
        double s = 0.0;
        for (int k = 1; k <= n; ++k) s += DGDY(i, k) * DGDY(j, k);
        M(i, j) = s;
      }
    int info = 0;
    diviva::dgeinv(nf, m.data(), work.data(), ipvt.data(), info);
    if (info != 0) fail(msgfil, " ERROR in matrix inversion");
    for (int k = 1; k <= n; ++k)
      for (int j = 1; j <= nf; ++j) {
        double s = 0.0;
        for (int i = 1; i <= nf; ++i) s += DGDY(i, k) * M(i, j);
        DGPI(k, j) = s;
      }

    npar = bsens.word(2);
    dydp.assign(static_cast<std::size_t>(n) * std::max(npar, 0), 0.0);
    const Array2<double> DYDP(dydp.data(), n, std::max(npar, 0));  // DYDP(1..N, j): dY/dp_j
    for (int j = 1; j <= npar; ++j) {
      rpar[j - 1] += kFactor;
      bsens.word(2) = ipar[kNpar];
      npar = ipar[kNpar];
      if (npar == 0) {
        fio::write(msgfil, "*",
                   {" ERROR in MECHJA, RPAR is not used as                              nsens is equal 0: ", npar});
        abnormal_end();
      }
      gfun(y.data(), gf.data(), nc, rpar, ipar);
      rpar[j - 1] -= kFactor;
      for (int k = 1; k <= n; ++k) {
        double s = 0.0;
        for (int i = 1; i <= nf; ++i) s += DGPI(k, i) * (GF(i) - G0(i)) / kFactor;
        DYDP(k, j) = -s;
      }
    }

    nprop2 = nprop + n;
    // NPAR is read again from the run parameters.
    check_store(msgfil, nprop, n, npar, nvert);
    // PROPS(1..NPROP, 1, v) the properties of vertex v, PROPS(1..N, j + 1, v)
    // its dY/dp_j.
    const int ld2 = npar_names + 1;
    if (props.empty()) props.assign(static_cast<std::size_t>(nprop2) * static_cast<std::size_t>(ld2) * nvert, 0.0);
    const Array3<double> PROPS(props.data(), nprop2, ld2, nvert);
    for (int k = 1; k <= nprop; ++k) PROPS(k, 1, ip) = PROP(k, ip);
    for (int j = 1; j <= std::min(npar, npar_names); ++j)
      for (int k = 1; k <= n; ++k) PROPS(k, j + 1, ip) = DYDP(k, j);
    std::fill(dgdy.begin(), dgdy.end(), 0.0);
    std::fill(dgpi.begin(), dgpi.end(), 0.0);
  }

  const int npropp = nprops + nprop;
  if (fio::is_open(iun55)) fio::close(iun55);
  fio::open(iun55, "fort.55", fio::OpenStatus::unknown);
  const TableView table{.ndim = ndim,
                        .n2dim = n2dim,
                        .nvert = nvert,
                        .ncell = ncel2,
                        .nprop = nprop,
                        .prop = prop.data(),
                        .icord = icord.data(),
                        .iret = iret.data(),
                        .iy = iy.data(),
                        .ivert = ivert.data()};
  senout(iun55, table, npropp, symo.data(), props.empty() ? nullptr : props.data(), npropp, nprop2, npar_names, n);
  fio::close(iun55);
}

void senout(int iunit, const TableView& table, int npropp, const std::string* symo, const double* props,
            int /*npropp2*/, int nprop2, int npar, int n) {
  const int ndim = table.ndim, n2dim = table.n2dim, nvert = table.nvert, ncell = table.ncell, nprop = table.nprop;
  const int* icord = table.icord;
  const int* ivert = table.ivert;
  std::vector<std::string> names;
  for (int k = 1; k <= ndim; ++k) names.push_back(fio::write_string("('Tabco',I3)", {k}));
  for (int k = 1; k <= ndim; ++k) names.push_back(fio::write_string("('Tabcv',I3)", {k}));
  for (int k = 0; k < npropp; ++k) {
    names.push_back(fio::padded(symo[k], 8));
  }
  fio::write(iunit, "('VARIABLES =',/,7('\"',A8,'\"',:','))", {names});
  fio::write(iunit, cell_zone_format(ndim, nvert, ncell), {nvert, ncell});
  const Array3<const double> PROPS(props, nprop2, npar + 1, nvert);
  const Array2<const int> ICORD(icord, ndim, nvert);
  std::vector<double> rec;
  for (int i = 1; i <= nvert; ++i) {
    rec.clear();
    for (int k = 1; k <= ndim; ++k) rec.push_back(static_cast<double>(static_cast<float>(ICORD(k, i))));
    for (int k = 1; k <= ndim; ++k) rec.push_back(0.0);
    for (int k = 1; k <= nprop; ++k) rec.push_back(PROPS(k, 1, i));
    for (int j = 1; j <= npar; ++j)
      for (int k = 1; k <= n; ++k) rec.push_back(PROPS(k, j + 1, i));
    fio::write(iunit, "(7(1PE10.3,1X))", {rec});
  }
  if (ndim > 3) {
    fio::write(fio::star, "*", {" ERROR IN SENOUT "});
    fio::write(fio::star, "*", {" TECPLOT OUTPUT NOT POSSIBLE BECAUSE OF NDIM =", ndim});
    return;
  }
  static const std::array<std::array<int, 8>, 3> order = {{{1, 2, 2, 1}, {1, 2, 4, 3}, {1, 2, 4, 3, 5, 6, 8, 7}}};
  const int ncorner = ndim == 3 ? 8 : 4;
  const auto& corners = order[static_cast<std::size_t>(ndim - 1)];
  const Array2<const int> IVERT(ivert, n2dim, ncell);
  std::vector<int> cell(static_cast<std::size_t>(ncorner));
  for (int c = 1; c <= ncell; ++c) {
    for (std::size_t k = 0; k < cell.size(); ++k) cell[k] = IVERT(corners[k], c);
    fio::write(iunit, "(10I8)", {cell});
  }
}

}  // namespace qelsim
