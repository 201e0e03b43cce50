// Nine-point two-dimensional block matrices: product, row sums, incomplete
// block factorisation in the nine-diagonal pattern, the stationary iteration on
// that splitting, and the preconditioners of the secant solver.

#include "diviva/linalg/ninept.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "diviva/fortio/fortio.h"
#include "diviva/linalg/blocktri.h"
#include "diviva/linalg/linpack.h"
#include "diviva/linalg/linsol.h"
#include "diviva/linalg/sweeps.h"

namespace diviva {

namespace {

enum Diag { da, db, dc, dO, dp, dq, du, dv, dw };

// Addressing of the nine packed block diagonals.
class NineDiagonals {
 public:
  NineDiagonals(int nd0, int nd1, int nb, const double* a)
      : nd0_(nd0), nd1_(nd1), nb_(nb), nq_(static_cast<std::ptrdiff_t>(nd0) * nd0), a_(const_cast<double*>(a)) {
    const int nbb = nb - nd1;
    const int nba = nbb - 1;
    const int nbc = nbb + 1;
    start_[da] = 0;
    start_[db] = nba;
    start_[dc] = nba + nbb;
    start_[dO] = 3 * nbb;
    start_[dp] = start_[dO] + nb;
    start_[dq] = start_[dp] + nb;
    start_[du] = start_[dq] + nb;
    start_[dv] = start_[du] + nbc;
    start_[dw] = start_[dv] + nbb;
  }

  // Column block coupled to row block k by diagonal d.
  int col(Diag d, int k) const {
    switch (d) {
      case da: return k - nd1_ - 1;
      case db: return k - nd1_;
      case dc: return k - nd1_ + 1;
      case dO: return k - 1;
      case dp: return k;
      case dq: return k + 1;
      case du: return k + nd1_ - 1;
      case dv: return k + nd1_;
      case dw: return k + nd1_ + 1;
    }
    return 0;
  }
  bool exists(Diag d, int k) const {
    const int c = col(d, k);
    return k >= 1 && k <= nb_ && c >= 1 && c <= nb_;
  }
  // Block of diagonal d in row k.
  double* blk(Diag d, int k) const {
    const int m = d <= dc ? col(d, k) : k;
    return a_ + nq_ * (start_[d] + m - 1);
  }
  // The unused first block of the o diagonal.
  double* scratch() const { return a_ + nq_ * start_[dO]; }
  std::ptrdiff_t start(Diag d) const { return start_[d]; }

  int nd0() const { return nd0_; }
  int nd1() const { return nd1_; }
  int nb() const { return nb_; }

 private:
  int nd0_, nd1_, nb_;
  std::ptrdiff_t nq_;
  double* a_;
  std::ptrdiff_t start_[9]{};
};

constexpr Diag all_diagonals[9] = {da, db, dc, dO, dp, dq, du, dv, dw};

// Failure group of row k of the factorisation.
int row_group(int k, int nd1, int nb) {
  if (k == 1) return 1;
  if (k == nb) return 9;
  if (k < nd1) return 2;
  if (k == nd1) return 3;
  if (k == nd1 + 1) return 4;
  if (k <= nb - nd1 - 1) return 5;
  if (k == nb - nd1) return 6;
  if (k == nb - nd1 + 1) return 7;
  return 8;
}

// Forward and backward sweeps of the incomplete factors, in place on z.
void factor_sweeps(const NineDiagonals& f, double* z) {
  const int nd0 = f.nd0();
  const int nb = f.nb();
  auto zb = [&](int k) { return z + static_cast<std::ptrdiff_t>(k - 1) * nd0; };
  double* s = f.scratch();
  for (int k = 1; k <= nb; ++k) {
    std::copy(zb(k), zb(k) + nd0, s);
    for (Diag d : {dO, dc, db, da}) {
      if (f.exists(d, k)) dgqmmv(nd0, f.blk(d, k), zb(f.col(d, k)), s, -1);
    }
    dgqmmv(nd0, f.blk(dp, k), s, zb(k), 0);
  }
  for (int k = nb - 1; k >= 1; --k) {
    for (Diag d : {dq, du, dv, dw}) {
      if (f.exists(d, k)) dgqmmv(nd0, f.blk(d, k), zb(f.col(d, k)), zb(k), -1);
    }
  }
}

}  // namespace

void nonmul(int nd0, int nd1, int nb, const double* a, const double* x, double* y, int ijo) {
  if (ijo < -1 || ijo > 1) return;
  const NineDiagonals m(nd0, nd1, nb, a);
  const std::ptrdiff_t len = static_cast<std::ptrdiff_t>(nd0) * nb;
  if (ijo == 0) std::fill(y, y + len, 0.0);
  const int job = ijo < 0 ? -1 : 1;
  for (Diag d : all_diagonals) {
    for (int k = 1; k <= nb; ++k) {
      if (!m.exists(d, k)) continue;
      dgqmmv(nd0, m.blk(d, k), x + static_cast<std::ptrdiff_t>(m.col(d, k) - 1) * nd0,
             y + static_cast<std::ptrdiff_t>(k - 1) * nd0, job);
    }
  }
}

void nmulti(int /*n*/, const double* x, double* y, int /*la*/, const double* a, const int* imat, int /*isym*/) {
  nonmul(imat[imat_size1 - 1], imat[imat_size2 - 1], imat[imat_size2 - 1] * imat[imat_size3 - 1], a, x, y, 0);
}

void denrsu(int nr, int nc, const double* am, double* s) {
  for (int i = 0; i < nr; ++i) {
    double sum = 0.0;
    for (int j = 0; j < nc; ++j) sum += std::abs(am[i + static_cast<std::ptrdiff_t>(j) * nr]);
    s[i] += sum;
  }
}

void nonrsu(int nd0, int nd1, int nb, const double* a, double* s, int /*job*/) {
  const NineDiagonals m(nd0, nd1, nb, a);
  std::fill(s, s + static_cast<std::ptrdiff_t>(nd0) * nb, 0.0);
  for (Diag d : all_diagonals) {
    for (int k = 1; k <= nb; ++k) {
      if (m.exists(d, k)) denrsu(nd0, nd0, m.blk(d, k), s + static_cast<std::ptrdiff_t>(k - 1) * nd0);
    }
  }
}

void iccfap(int nd0, int /*nq*/, int nd1, int nb, double* a, int& ifail) {
  const NineDiagonals f(nd0, nd1, nb, a);
  ifail = 0;
  std::vector<double> work(static_cast<std::size_t>(nd0));
  std::vector<int> piv(static_cast<std::size_t>(nd0));
  double* tmp = f.scratch();
  // x -= y(row k) * z(row r), when all three blocks exist.
  auto update = [&](Diag x, Diag y, Diag z, int k, int r) {
    if (f.exists(x, k) && f.exists(y, k) && f.exists(z, r)) dgqmmm(nd0, f.blk(y, k), f.blk(z, r), f.blk(x, k), -1);
  };
  // x := p(k) x, when x exists.
  auto scale = [&](Diag x, int k) {
    if (!f.exists(x, k)) return;
    dgqmmm(nd0, f.blk(dp, k), f.blk(x, k), tmp, 0);
    dgqmeq(nd0, tmp, f.blk(x, k));
  };
  for (int k = 1; k <= nb; ++k) {
    update(db, da, dq, k, k - nd1 - 1);
    update(dc, db, dq, k, k - nd1);
    update(dO, da, dv, k, k - nd1 - 1);
    update(dO, db, du, k, k - nd1);
    update(dp, da, dw, k, k - nd1 - 1);
    update(dp, db, dv, k, k - nd1);
    update(dp, dc, du, k, k - nd1 + 1);
    update(dp, dO, dq, k, k - 1);
    int info = 0;
    dgeinv(nd0, f.blk(dp, k), work.data(), piv.data(), info);
    if (info > 0) {
      ifail = row_group(k, nd1, nb);
      return;
    }
    update(dq, db, dw, k, k - nd1);
    update(dq, dc, dv, k, k - nd1 + 1);
    scale(dq, k);
    update(du, dO, dv, k, k - 1);
    scale(du, k);
    update(dv, dO, dw, k, k - 1);
    scale(dv, k);
    scale(dw, k);
  }
}

void dginsl(int n, int nd0, int nd1, int nb, double* f, const double* r, double* z, int& /*info*/, int& /*ifail*/) {
  if (z != r) std::copy(r, r + n, z);
  factor_sweeps(NineDiagonals(nd0, nd1, nb, f), z);
}

void nlusl(int n, int nd0, int nd1, int nb, double* a, double* b, double* x, double* w, double rtol, double atol,
           int maxit, int ijgs, int& ifail) {
  const int aj = std::abs(ijgs);
  if (aj != 2 && aj != 4) std::fill(x, x + n, 0.0);
  if (ijgs >= -2 && ijgs <= 2) {
    int fail = 0;
    iccfap(nd0, nd0 * nd0, nd1, nb, a, fail);
    if (fail != 0) {
      ifail = 1;
      return;
    }
  }
  const NineDiagonals f(nd0, nd1, nb, a);
  auto xb = [&](int k) { return x + static_cast<std::ptrdiff_t>(k - 1) * nd0; };
  auto wb = [&](int k) { return w + static_cast<std::ptrdiff_t>(k - 1) * nd0; };
  std::vector<double> s(static_cast<std::size_t>(nd0));
  // W_k += lower * (upper * X_col)
  auto fill_term = [&](Diag lower, int k, Diag upper, int r, int c) {
    dgqmmv(nd0, f.blk(upper, r), xb(c), s.data(), 0);
    dgqmmv(nd0, f.blk(lower, k), s.data(), wb(k), 1);
  };
  linalg_detail::SweepProgress progress;
  for (int niter = 1;; ++niter) {
    if (niter > maxit) {
      fortio::write(6, "('NLUSL: NITER = ',I4,' > MAXIT = ',I4)", {niter, maxit});
      ifail = 2;
      return;
    }
    // W := B + R X, R the fill dropped by the incomplete factorisation.
    std::copy(b, b + n, w);
    for (int k = 1; k <= nb; ++k) {
      if (k >= nd1 + 2) fill_term(da, k, du, k - nd1 - 1, k - 2);
      if (k >= nd1 && k <= nb - 2) fill_term(dc, k, dw, k - nd1 + 1, k + 2);
      if (k >= nd1) fill_term(dc, k, dq, k - nd1 + 1, k - nd1 + 2);
      if (k >= 2 && k <= nb - nd1 + 2) fill_term(dO, k, du, k - 1, k + nd1 - 2);
    }
    factor_sweeps(f, w);
    // Change of the iterate.
    linalg_detail::SweepChange ch;
    for (int i = 0; i < n; ++i) {
      const double d = w[i] - x[i];
      x[i] = w[i];
      ch.add(i, d);
    }
    const double abseuk = ch.rms(n);
    linalg_detail::write_sweep_line(nd0, nd1, ch, abseuk);
    if (const int outcome = progress.after(niter, ch.absmax, abseuk, rtol, atol); outcome != 0) {
      ifail = outcome;
      if (outcome < 0) std::copy(x, x + n, b);
      return;
    }
  }
}

void dnprei(int ijpre, int nd0, int nd1, int nb, int n, int la, const double* a, int lrw, int& ndp, double* rwp,
            int* ipvt, int& ifail) {
  ifail = 0;
  if (ijpre == kPrecIncomplete) {
    ndp = la;
    if (lrw < ndp) {
      ifail = -8;
      return;
    }
    std::copy(a, a + la, rwp);
    int info = 0;
    iccfap(nd0, nd0 * nd0, nd1, nb, rwp, info);
    if (info != 0) ifail = -4;
    return;
  }
  if (!block_prec_size(ijpre, nd0, nb, n, lrw, ndp, ifail)) return;
  const NineDiagonals m(nd0, nd1, nb, a);
  if (ijpre == kPrecRowSums) nonrsu(nd0, nd1, nb, a, rwp, 0);
  block_prec_factor(ijpre, nd0, nb, n, m.blk(dp, 1), m.blk(dO, 2), rwp, ipvt, ifail);
}

void dnprec(int ijpre, int nd0, int nd1, int nb, int n, int /*la*/, const double* /*a*/, int /*lp*/, double* rwp,
            const int* ipvt, const double* r, double* z, int& ifail) {
  ifail = 0;
  if (ijpre == kPrecIncomplete) {
    int info = 0, fail = 0;
    dginsl(n, nd0, nd1, nb, rwp, r, z, info, fail);
    return;
  }
  if (!block_prec_apply(ijpre, nd0, nb, n, rwp, ipvt, r, z)) ifail = -8;
}

void npreco(int n, const double* r, double* z, int /*la*/, const double* a, const int* imat, int /*isym*/, int lp,
            double* rwp, int /*np*/, const int* ipvt) {
  int ifail = 0;
  dnprec(imat[imat_ijpre - 1], imat[imat_size1 - 1], imat[imat_size2 - 1], imat[imat_size2 - 1] * imat[imat_size3 - 1],
         n, imat[imat_itmat_length - 1], a, lp, rwp, ipvt, r, z, ifail);
  if (ifail != 0) fortio::write(6, "*", {" PREC IFAIL", ifail});
}

}  // namespace diviva
