// Manifold set-up matrices: reading the set-up records of the problem file,
// the conserved, controlled and domain-constraint matrices, the orthonormal
// basis routine and small matrix helpers; the manifold section of the problem
// header (streams, mixing points, reduced-mechanism lists).

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "diviva/problem/fort3.h"
#include "diviva/fortio/fortio.h"
#include "diviva/util/blas.h"
#include "diviva/linalg/linpack.h"
#include "diviva/util/array.h"
#include "qelsim/blocks.h"
#include "qelsim/program.h"
#include "qelsim/manifold/manifold.h"

namespace qelsim {

namespace fio = diviva::fortio;
using diviva::Array1;
using diviva::Array2;
using fio::IoStat;

Bicmat bicmat;
Becva becva;
Blimit blimit;
Bulimi bulimi;
Bchis bchis;
Bcvb bcvb;
Bmix bmix;
Bimixp bimixp;
Breduc breduc;

namespace {

namespace fort3 = diviva::fort3;

std::span<double> part(double* p, int n) { return std::span<double>(p, static_cast<std::size_t>(std::max(n, 0))); }

// Reads one count record; a negative count is taken as none.
bool read_count(int unit, const diviva::fort3::Record& record, int& k) {
  if (diviva::fort3::read(unit, record, {k}) != IoStat::ok) return false;
  if (k < 0) k = 0;
  return true;
}

}  // namespace

void genpma(int unit, int n, int ne, SetupVectors& v, double* ecva, int mndm, double* blim, double* bulim, int mnlit,
            int& ierr) {
  double* rve = v.rve;
  double* gve = v.gve;
  double* xlim = v.xlim;
  double* uxlim = v.uxlim;
  int& ngve = v.ngve;
  int& nls = v.nls;
  int& nuls = v.nuls;
  ierr = 0;
  auto too_many = [&](const char* what, int k, int kmax) {
    fio::write(iun6, "(' ','Too many ',A,' in the manifold set-up: ',I5,' > ',I5)", {what, k, kmax});
    ierr = 3;
  };
  if (diviva::fort3::read(unit, diviva::fort3::kManifoldCompositionHeading) != IoStat::ok) goto fail;
  if (fort3::read(unit, fort3::kManifoldValues, {part(rve, n * ne)}) != IoStat::ok) goto fail;
  if (!read_count(unit, diviva::fort3::kControllingVectorCount, ngve)) goto fail;
  if (ngve > mndm) return too_many("controlling vectors", ngve, mndm);
  if (ngve > 0) {
    if (fort3::read(unit, fort3::kManifoldValues, {part(gve, n * ngve)}) != IoStat::ok) goto fail;
    if (fort3::read(unit, fort3::kManifoldValues, {part(ecva, 2 * ngve)}) != IoStat::ok) goto fail;
  }
  if (!read_count(unit, diviva::fort3::kDomainLimitCount, nls)) goto fail;
  if (nls > mnlit) return too_many("domain limits", nls, mnlit);
  if (nls > 0) {
    if (fort3::read(unit, fort3::kManifoldValues, {part(xlim, n * nls)}) != IoStat::ok) goto fail;
    if (fort3::read(unit, fort3::kManifoldValues, {part(blim, 2 * nls)}) != IoStat::ok) goto fail;
  }
  {
    std::string heading(20, ' ');  // the heading of the block the limits come from
    if (diviva::fort3::read(unit, diviva::fort3::kUpdateLimitCount, {nuls, heading}) != IoStat::ok) goto fail;
    if (nuls < 0) nuls = 0;
  }
  if (nuls > mnlit) return too_many("user domain limits", nuls, mnlit);
  if (nuls > 0) {
    if (fort3::read(unit, fort3::kManifoldValues, {part(uxlim, n * nuls)}) != IoStat::ok) goto fail;
    if (fort3::read(unit, fort3::kManifoldValues, {part(bulim, 2 * nuls)}) != IoStat::ok) goto fail;
  }
  return;
fail:
  ierr = 2;
}

namespace {

// Rows 1 and 2 unit rows of the two thermodynamic variables, row k+2 the
// vector k (over the species) of `vec`; A is nrow x nhpw with ld nrow.
void unit_rows_then_vectors(int nrow, int nhpw, double* a, int n, int nvec, const double* vec) {
  std::fill(a, a + static_cast<std::ptrdiff_t>(nrow) * nhpw, 0.0);
  Array2<double> m(a, nrow, nhpw);
  m(1, 1) = 1.0;
  m(2, 2) = 1.0;
  Array2<const double> v(vec, n, std::max(nvec, 1));
  for (int k = 1; k <= nvec; ++k) {
    for (int i = 1; i <= n; ++i) m(k + 2, i + 2) = v(i, k);
  }
}

}  // namespace

void setmat(int msgfil, int ieq, SetupMatrices& m, int n, int ne, const SetupVectors& v) {
  int &nhpw = m.nhpw, &nc = m.nc, &ncs = m.ncs, &nlim = m.nlim, &nulim = m.nulim;
  double* cmat = m.cmat.data();
  double* cmati = m.cmati.data();
  double* alim = m.alim.data();
  double* aulim = m.aulim.data();
  const int lcmat_ = static_cast<int>(m.cmat.size()), lcmati_ = static_cast<int>(m.cmati.size());
  const int lalim_ = static_cast<int>(m.alim.size()), laulim = static_cast<int>(m.aulim.size());
  const double* rve = v.rve;
  const double* gve = v.gve;
  const double* xlim = v.xlim;
  const double* uxlim = v.uxlim;
  const int ngve = v.ngve, nls = v.nls, nuls = v.nuls;
  auto banner = [msgfil] { fio::write(msgfil, "(3(/,' +++++ Error in -SETMAT- +++++'))"); };
  if (ieq != kPressure && ieq != kVolume && ieq != kPressureTemp && ieq != kVolumeTemp) {
    fio::write(msgfil, "(' ','Program not able to handle equation system IEQ=',I3)", {ieq});
    banner();
    return;
  }
  nhpw = n + 2;

  // Conserved quantities: columns of unit vectors, then the element vectors.
  ncs = ne + 2;
  int nen = ncs * nhpw;
  if (nen > lcmati_) {
    fio::write(msgfil,
               "(' ','Supplied array for matrix of conserved quantities',' not big enough, ',I4,' > ',I4)",
               {nen, lcmati_});
    banner();
    return;
  }
  {
    std::fill(cmati, cmati + nen, 0.0);
    Array2<double> m(cmati, nhpw, ncs);
    m(1, 1) = 1.0;
    m(2, 2) = 1.0;
    Array2<const double> r(rve, n, std::max(ne, 1));
    for (int k = 1; k <= ne; ++k) {
      for (int i = 1; i <= n; ++i) m(i + 2, k + 2) = r(i, k);
    }
  }

  // Matrices of two unit rows and then `nvec` vectors in arrays of `cap`
  // words; false, with the message, for one that does not fit.
  auto unit_rows_matrix = [&](int& nrow, int nvec, const double* vec, double* a, int cap, const char* too_small) {
    nrow = nvec + 2;
    const int words = nrow * nhpw;
    if (words > cap) {
      fio::write(msgfil, too_small, {words, cap});
      banner();
      return false;
    }
    unit_rows_then_vectors(nrow, nhpw, a, n, nvec, vec);
    return true;
  };

  // Controlled quantities.
  constexpr const char* fmt_ctl =
      "(' ','Supplied array for matrix of controlling  quantities',' not big enough, ',I4,' > ',I4)";
  if (!unit_rows_matrix(nc, ngve, gve, cmat, lcmat_, fmt_ctl)) return;

  // Domain and user domain.
  constexpr const char* fmt_dom = "(' ','Supplied array for matrix for domain control',' not big enough, ',I4,' > ',I4)";
  if (!unit_rows_matrix(nlim, nls, xlim, alim, lalim_, fmt_dom)) return;
  unit_rows_matrix(nulim, nuls, uxlim, aulim, laulim, fmt_dom);
}

void inildm(int n, int ieq, SetupMatrices& m, int ne, const SetupVectors& v, int* ipar, int msgfil) {
  setmat(msgfil, ieq, m, n, ne, v);
  ipar[kNhpw] = m.nhpw;
  ipar[kNc] = m.nc;
}

void dtrad(int n, int ld, double* a) {
  Array2<double> m(a, ld, n);
  for (int j = 1; j <= n; ++j) {
    for (int i = j + 1; i <= n; ++i) std::swap(m(i, j), m(j, i));
  }
}

void orbas(int n, int m, int lda, const double* a, int ldb, double* b, int lrw, double* rw, int liw, int* iw, int iopt,
           int& ierr) {
  ierr = 0;
  if (lrw < n * (m + 1)) {
    ierr = 7;
    return;
  }
  if (liw <= 0) {
    ierr = 8;
    return;
  }
  // The given vectors: the first M columns (IOPT > 0) or rows of A.
  const Array2<const double> A(a, lda, iopt > 0 ? m : n);
  auto given = [&](int i, int k) { return iopt > 0 ? A(i, k) : A(k, i); };  // component i of vector k
  // RW: the given vectors as the columns of an n x m matrix, then QRAUX.
  Array2<double> v(rw, n, std::max(m, 1));
  for (int k = 1; k <= m; ++k) {
    for (int i = 1; i <= n; ++i) v(i, k) = given(i, k);
  }
  double* qraux = Array1<double>(rw, lrw).at(n * m + 1);
  Array2<double> bb(b, ldb, n);
  if (m > 0) diviva::dqrdc(rw, n, n, m, qraux, iw, nullptr, 0);
  std::vector<double> e(static_cast<std::size_t>(n));  // unit vector i
  const Array1<double> E(e.data(), n);
  int info = 0;
  for (int i = 1; i <= n; ++i) {
    std::fill(e.begin(), e.end(), 0.0);
    E(i) = 1.0;
    if (m > 0) {
      diviva::dqrsl(rw, n, n, m, qraux, e.data(), bb.at(1, i), nullptr, nullptr, nullptr, nullptr, 10000, info);
    } else {
      std::copy(e.begin(), e.end(), bb.at(1, i));
    }
  }
  if (info != 0) {
    ierr = 1;
    return;
  }
  if (iopt < 0) dtrad(n, ldb, b);
  // The factorisation has overwritten the copy in RW: the given vectors are
  // taken from A again.
  if (iopt == 2 || iopt == -2) {
    for (int k = 1; k <= m; ++k) {
      for (int i = 1; i <= n; ++i) {
        if (iopt > 0) {
          bb(i, k) = given(i, k);
        } else {
          bb(k, i) = given(i, k);
        }
      }
    }
  }
}

void promat(int job, int n, int m, const double* a, const double* b, const double* c, int ndim, double* res,
            int liw, int* /*iw*/, int lrw, double* rw, int msgfil) {
  int ierr = 0;
  if (job != 0) {
    if (n == ndim) {
      diviva::blas::dgemm('N', 'N', n, n, m, 1.0, c, n, b, n, 0.0, res, n);
    } else {
      ierr = 4;
    }
  } else if (lrw < m * n) {
    ierr = 1;
  } else if (liw < 1) {
    ierr = 2;
  } else if (m == ndim) {
    diviva::blas::dgemm('N', 'N', m, n, n, 1.0, a, m, c, n, 0.0, rw, m);
    diviva::blas::dgemm('N', 'N', m, m, n, 1.0, rw, m, b, n, 0.0, res, m);
  } else {
    ierr = 3;
  }
  if (ierr != 0) {
    fio::write(msgfil, "(' ','  Error in -PROMAT-, IERR=',I3)", {ierr});
    abnormal_end();
  }
}

void permat(int job, int n, int m, const double* a, double* b) {
  if (job < 1 || job > 3) return;
  const int nf = n - m;
  const Array2<const double> A(a, n, n);
  const Array2<double> B(b, n, n);
  // New position of old index i: rows M+1..N first, then rows 1..M.
  auto to = [&](int i) { return i > m ? i - m : i + nf; };
  for (int j = 1; j <= n; ++j) {
    for (int i = 1; i <= n; ++i) {
      const int ii = (job == 1 || job == 3) ? to(i) : i;
      const int jj = (job == 2 || job == 3) ? to(j) : j;
      B(ii, jj) = A(i, j);
    }
  }
}

void getscv(int n, int m, double* scal) {
  const Array1<double> SCAL(scal, n);
  for (int i = 1; i <= m; ++i) SCAL(i) = 0.05;
  const int k = std::min(bchis.mixfra, m);
  for (int i = 1; i <= k; ++i) SCAL(m - k + i) = bchis.rg(1, i);
  for (int j = m + 1; j <= n; ++j) SCAL(j) = becva.at(1, j);
}

// ---------------------------------------------------------------------------
// The manifold section of the problem header.
// ---------------------------------------------------------------------------

namespace {

[[noreturn]] void setup_error(int unit6, const std::string& what) {
  fio::write(unit6, "(' ',5X,'ERROR - OPTION STATE: MANIFOLD SET-UP OF THE PROBLEM FILE: ',A)", {what});
  for (int i = 0; i < 3; ++i) fio::write(unit6, "(' ','   ++++++      ERROR IN HORIN1      ++++++   ')");
  abnormal_end();
}

void need(IoStat st, int unit6, const char* what) {
  if (st == IoStat::ok) return;
  setup_error(unit6, std::string(st == IoStat::end ? "FILE ENDS IN " : "RECORD CANNOT BE READ IN ") + what + ": " +
                         fort3::refusal());
}

// A state group of the table set-up: three leading values (first state
// value, pressure, density), then m values.  The first leading value goes to
// item 1, the density (IEQ 2) or else the pressure to item 2.
void read_state_group(int unit3, int unit6, int ieq, int m, double* dest, const char* what) {
  std::vector<double> v(static_cast<std::size_t>(m + 3));
  need(fort3::read(unit3, fort3::kManifoldValues, {v}), unit6, what);
  dest[0] = v[0];
  dest[1] = ieq == kVolume ? v[2] : v[1];
  std::copy(v.begin() + 3, v.end(), dest + 2);
}

}  // namespace

void read_manifold_setup(int unit3, int unit6, int nspec, int ne, int ieq, int* ipar) {
  const int n = nspec;
  // a. Set-up work area: element vectors, 20 controlling vectors, 100 domain
  //    limits, 100 user limits, each of N words.
  std::vector<double> rve(static_cast<std::size_t>(n) * std::max(ne, 1));
  std::vector<double> gve(static_cast<std::size_t>(n) * 20);
  std::vector<double> xlim(static_cast<std::size_t>(n) * 100);
  std::vector<double> uxlim(static_cast<std::size_t>(n) * 100);
  SetupVectors vectors{.rve = rve.data(), .gve = gve.data(), .xlim = xlim.data(), .uxlim = uxlim.data()};
  int ierr = 0;
  genpma(unit3, n, ne, vectors, &becva.at(1, 3), mndm, &blimit.b(1, 3), &bulimi.b(1, 3), mnlit, ierr);
  if (ierr == 2)
    setup_error(unit6, "SET-UP RECORDS (ELEMENT, CONTROLLING AND LIMIT VECTORS) INCOMPLETE: " + fort3::refusal());
  if (ierr != 0) setup_error(unit6, "TOO MANY VECTORS");

  // b. Bounds of the two unit rows.
  for (int k = 1; k <= 2; ++k) {
    blimit.b(1, k) = -1e30;
    blimit.b(2, k) = 1e30;
    bulimi.b(1, k) = -1e30;
    bulimi.b(2, k) = 1e30;
  }

  // c. Matrices; NHPW and NC into IPAR.
  SetupMatrices matrices{.nlim = blimit.nlim,
                         .nulim = bulimi.nulim,
                         .cmat = bicmat.cmat,
                         .cmati = bicmat.cmati,
                         .alim = blimit.alim,
                         .aulim = bulimi.aulim};
  inildm(n, ieq, matrices, ne, vectors, ipar, unit6);
  blimit.nlim = matrices.nlim;
  bulimi.nulim = matrices.nulim;

  // d./e. Table set-up marker and coordinates.
  need(diviva::fort3::read(unit3, diviva::fort3::kTableMarker, {ipar[kTableMarker]}), unit6, "TABLE SET-UP");
  need(diviva::fort3::read(unit3, diviva::fort3::kTableCoordinates, {bchis.mixfra, bchis.ivh, bchis.ivp}), unit6,
       "TABLE SET-UP");
  if (bchis.mixfra > 6) {
    fio::write(fio::star, "*", {" MIXFRA(", bchis.mixfra, ") > 6"});
    abnormal_end();
  }
  if (bchis.mixfra < 0) setup_error(unit6, "NEGATIVE NUMBER OF MIXTURE FRACTIONS");

  // f. Coordinate ranges.
  need(fort3::read(unit3, fort3::kManifoldValues, {bchis.rg(1, 1), bchis.rg(2, 1), bchis.rg(1, 2), bchis.rg(2, 2)}), unit6,
       "COORDINATE RANGES");
  need(fort3::read(unit3, fort3::kManifoldValues, {bchis.rg(3, 1), bchis.rg(4, 1)}), unit6, "COORDINATE RANGES");
  need(fort3::read(unit3, fort3::kManifoldValues, {bchis.rg(5, 1), bchis.rg(6, 1)}), unit6, "COORDINATE RANGES");

  // g./h. Streams.
  for (int j = 1; j <= bchis.mixfra + 1; ++j) {
    read_state_group(unit3, unit6, ieq, n, &bchis.c(1, j), "STREAM STATES");
    read_state_group(unit3, unit6, ieq, ne, &bchis.e(1, j), "STREAM ELEMENT VECTORS");
  }
  if (bchis.mixfra == 0) {
    for (int i = 1; i <= n + 2; ++i) bchis.c(i, 2) = bchis.c(i, 1);
    for (int i = 1; i <= ne + 2; ++i) bchis.e(i, 2) = bchis.e(i, 1);
  }

  // i./j. Mixing point and additional point.
  std::fill(bmix.xmixp.begin(), bmix.xmixp.begin() + n + 2, 0.0);
  need(diviva::fort3::read(unit3, diviva::fort3::kMixingPoint, {bimixp.ipmix, bmix.omega}), unit6, "MIXING POINT");
  if (bimixp.ipmix != 0) read_state_group(unit3, unit6, ieq, n, bmix.xmixp.data(), "MIXING POINT");
  {
    int ipadd = 0;
    double skip = 0;
    need(diviva::fort3::read(unit3, diviva::fort3::kAdditionalPoint, {ipadd, skip}), unit6, "ADDITIONAL POINT");
    if (ipadd != 0) read_state_group(unit3, unit6, ieq, n, bmix.xaddp.data(), "ADDITIONAL POINT");
  }

  // k. Least-squares map of the streams: CVB = (E^T E)^-1 E^T.
  {
    const int nep2 = ne + 2, mfp1 = bchis.mixfra + 1;
    std::array<double, 100> amat{};
    Array2<double> am(amat.data(), 10, 10);
    for (int i = 1; i <= mfp1; ++i) {
      for (int j = 1; j <= mfp1; ++j) {
        double s = 0;
        for (int k = 1; k <= nep2; ++k) s += bchis.e(k, i) * bchis.e(k, j);
        am(i, j) = s;
      }
    }
    // Compact copy for the in-place inversion (leading dimension MFP1).
    std::vector<double> inv_store(static_cast<std::size_t>(mfp1 * mfp1));
    const Array2<double> inv(inv_store.data(), mfp1, mfp1);
    for (int j = 1; j <= mfp1; ++j) {
      for (int i = 1; i <= mfp1; ++i) inv(i, j) = am(i, j);
    }
    std::vector<double> work(static_cast<std::size_t>(mfp1));
    std::vector<int> ipvt(static_cast<std::size_t>(mfp1));
    int info = 0;
    diviva::dgeinv(mfp1, inv_store.data(), work.data(), ipvt.data(), info);
    bcvb.cvb.fill(0.0);
    if (info > 0) {
      fio::write(fio::star, "*", {"ERROR IN INVERSION OF AMAT"});
    } else {
      for (int i = 1; i <= mfp1; ++i) {
        for (int k = 1; k <= nep2; ++k) {
          double s = 0;
          for (int j = 1; j <= mfp1; ++j) s += inv(i, j) * bchis.e(k, j);
          bcvb.at(i, k) = s;
        }
      }
    }
  }

  // l. Reduced-mechanism lists (reactions in partial equilibrium, quasi-steady
  //    species, zero-rate species), 15 numbers per record as written.
  breduc = Breduc{};
  int* counts[3] = {&breduc.npe, &breduc.nqs, &breduc.nzc};
  constexpr diviva::fort3::Record kCountRecords[3] = {diviva::fort3::kPartialEquilibriumCount,
                                                 diviva::fort3::kQuasiSteadyCount, diviva::fort3::kZeroSpeciesCount};
  for (int l = 0; l < 3; ++l) {
    int k = 0;
    need(diviva::fort3::read(unit3, kCountRecords[l], {k}), unit6, "REDUCED-MECHANISM LISTS");
    if (k < 0) setup_error(unit6, "NEGATIVE LENGTH OF A REDUCED-MECHANISM LIST");
    *counts[l] = k;
    breduc.start[static_cast<std::size_t>(l)] = static_cast<int>(breduc.list.size()) + 1;
    if (k > 0) {
      std::vector<int> v(static_cast<std::size_t>(k));
      need(diviva::fort3::read(unit3, diviva::fort3::kReducedList, {v}), unit6, "REDUCED-MECHANISM LISTS");
      breduc.list.insert(breduc.list.end(), v.begin(), v.end());
    }
  }
}

}  // namespace qelsim
