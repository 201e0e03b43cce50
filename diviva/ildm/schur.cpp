// Ordered real Schur decomposition: the front door qelevc, the driver ugeevs
// (LAPACK chain, reordering loop, decoupling of the leading invariant
// subspace, eigenvectors) and the selection rule xelect.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstddef>
#include <string_view>

#include "diviva/fortio/fortio.h"
#include "diviva/ildm/ildm.h"
#include "diviva/ildm/lapack.h"
#include "diviva/util/blas.h"
#include "diviva/util/array.h"
#include "diviva/util/util.h"

namespace diviva {

namespace {

// Modulus below which an eigenvalue counts as zero.
constexpr double kZeroTol = 1.0e-4;

char letter(std::string_view s) {
  return s.empty() ? ' ' : static_cast<char>(std::toupper(static_cast<unsigned char>(s.front())));
}

// Argument error of the driver: the LAPACK-style message, then the run ends.
[[noreturn]] void argument_error(const char* name, int number) {
  fortio::write(6, "(' ** On entry to ',A6,' parameter number ',I2,' had an illegal value')", {name, number});
  ildm_fatal_end();
}

void lacpy(const char* uplo, int m, int n, const double* a, int lda, double* b, int ldb) {
  dlacpy_(uplo, &m, &n, a, &lda, b, &ldb, 1);
}

void lascl(const char* type, double cfrom, double cto, int m, int n, double* a, int lda) {
  int zero = 0, info = 0;
  dlascl_(type, &zero, &zero, &cfrom, &cto, &m, &n, a, &lda, &info, 1);
}

// Eigenvalues read off a quasi-triangular (real Schur) form.
void schur_eigenvalues(int n, const double* t_, int ldt, double* wr, double* wi) {
  Array2<const double> t(t_, ldt, n);
  int i = 1;
  while (i <= n) {
    if (i < n && t(i + 1, i) != 0.0) {
      const double p = std::sqrt(std::fabs(t(i, i + 1))) * std::sqrt(std::fabs(t(i + 1, i)));
      wr[i - 1] = t(i, i);
      wr[i] = t(i + 1, i + 1);
      wi[i - 1] = p;
      wi[i] = -p;
      i += 2;
    } else {
      wr[i - 1] = t(i, i);
      wi[i - 1] = 0.0;
      i += 1;
    }
  }
}

// Euclidean normalisation of eigenvector columns; a complex pair is scaled
// jointly and rotated so that its largest component is real.
void normalise_eigenvectors(int n, double* v_, int ldv, const double* wi, double* work) {
  Array2<double> v(v_, ldv, n);
  const int one = 1;
  for (int i = 1; i <= n; ++i) {
    if (wi[i - 1] == 0.0) {
      const double scl = 1.0 / dnrm2_(&n, v.at(1, i), &one);
      dscal_(&n, &scl, v.at(1, i), &one);
    } else if (wi[i - 1] > 0.0 && i < n) {
      const double a = dnrm2_(&n, v.at(1, i), &one);
      const double b = dnrm2_(&n, v.at(1, i + 1), &one);
      const double scl = 1.0 / dlapy2_(&a, &b);
      dscal_(&n, &scl, v.at(1, i), &one);
      dscal_(&n, &scl, v.at(1, i + 1), &one);
      for (int k = 1; k <= n; ++k) work[k - 1] = v(k, i) * v(k, i) + v(k, i + 1) * v(k, i + 1);
      const int k = idamax_(&n, work, &one);
      double cs = 0, sn = 0, r = 0;
      dlartg_(&v(k, i), &v(k, i + 1), &cs, &sn, &r);
      drot_(&n, v.at(1, i), &one, v.at(1, i + 1), &one, &cs, &sn);
      v(k, i + 1) = 0.0;
    }
  }
}

// Targets left open (0) by a selection rule are given the positions that no
// other eigenvalue claims, in index order, so that every pass of the
// reordering loop knows where each eigenvalue belongs.
void complete_targets(int n, int* target) {
  int used_max = 0;
  for (int i = 0; i < n; ++i) used_max = std::max(used_max, target[i]);
  int next = used_max;
  for (int i = 0; i < n; ++i)
    if (target[i] <= 0) target[i] = ++next;
}

}  // namespace

// ---------------------------------------------------------------------------

void xelect(int& nos, int isort, int& mdim, double rdim, const double* wr_, const double* wi_, int n,
            const double* /*vs*/, int /*ldvs*/, int* iwork_, double* /*rpar*/, int* /*ipar*/) {
  if (isort < -4 || isort > 4) {
    fortio::write(6, "*", {" wrong value of isort in SELEGV"});
    ildm_fatal_end();
  }
  Array1<const double> wr(wr_, n), wi(wi_, n);
  Array1<int> target(iwork_, n);
  for (int i = 1; i <= n; ++i) target(i) = 0;
  if (n <= 0) return;

  // Threshold of the slow subspace: never above minus the largest real part
  // when that is positive.
  double x = rdim;
  if (x < 0.0) {
    const double wrmax = wr(idmax(n, wr_, 1));
    if (wrmax > 0.0) x = std::min(x, -wrmax);
  }
  auto is_zero = [&](int i) { return std::hypot(wr(i), wi(i)) < kZeroTol; };

  int nz = 0;
  if (isort == 1 || isort == 3 || isort == -3) {
    for (int i = 1; i <= n; ++i)
      if (is_zero(i)) target(i) = ++nz;
  } else if (isort == -1) {
    for (int i = 1; i <= n; ++i)
      if (!is_zero(i)) target(i) = ++nz;
  } else if (isort == 0) {
    nos = 0;
  }

  if (isort >= 2 || isort <= -2) {
    const bool descending = isort > 0;
    // Ties: the later index gets the smaller position, except for code -2.
    const bool later_wins = isort != -2;
    const bool skip_zero = isort == 4 || isort == -4;
    int pos = (isort == 3 || isort == -3) ? nz : 0;
    for (;;) {
      int best = 0;
      for (int i = 1; i <= n; ++i) {
        if (target(i) != 0 || (skip_zero && is_zero(i))) continue;
        if (best == 0) {
          best = i;
          continue;
        }
        const double a = wr(i), b = wr(best);
        const bool better = descending ? (later_wins ? a >= b : a > b) : (later_wins ? a <= b : a < b);
        if (better) best = i;
      }
      if (best == 0) break;
      target(best) = ++pos;
    }
  }

  if (mdim == 0) {
    int count = 0;
    switch (isort) {
      case 1:
        count = nz;
        break;
      case -1:
        count = nz;
        break;
      case 2:
      case 3:
      case 4:
        for (int i = 1; i <= n; ++i)
          if (wr(i) >= x) ++count;
        break;
      case -2:
      case -3:
        for (int i = 1; i <= n; ++i)
          if (wr(i) <= x) ++count;
        break;
      default:
        break;
    }
    if (isort != 0 && isort != -4) mdim = count;
  }
}

// ---------------------------------------------------------------------------

void ugeevs(std::string_view balanc, std::string_view jobvl, std::string_view jobvr, std::string_view jobvs,
            std::string_view sense, const SchurOrder& order, int n, double* a, int lda, const SchurVectors& out,
            SchurConditioning& cond, const SchurWork& wk, int& info) {
  const int isort = order.isort;
  int& mdim = order.mdim;
  double* const wr = out.wr;
  double* const wi = out.wi;
  double* const vl = out.vl;
  double* const vr = out.vr;
  double* const vs = out.vs;
  int ldvl = out.ldvl;
  int ldvr = out.ldvr;
  int ldvs = out.ldvs;
  double* const scale = cond.scale;
  double* const rconde = cond.rconde;
  double* const rcondv = cond.rcondv;
  double* const work = wk.rwork;
  int lwork = wk.lrwork;
  int* const iwork = wk.iwork;
  int liwork = wk.liwork;
  int* const bwork = wk.bwork;
  info = 0;
  const char bal = letter(balanc);
  const char cvl = letter(jobvl), cvr = letter(jobvr), cvs = letter(jobvs), sns = letter(sense);
  const bool wantvl = cvl == 'V';
  const bool wantvr = cvr == 'V';
  const bool wantvs = cvs == 'V' || cvs == 'I';
  const bool wantis = cvs == 'I';
  const bool wantst = isort != 0;
  const bool wntsnn = sns == 'N';
  const bool wntsne = sns == 'E';

  if ((bal != 'N' && bal != 'P' && bal != 'S' && bal != 'B') || ((bal == 'S' || bal == 'B') && wantvs))
    info = -1;
  else if (cvl != 'V' && cvl != 'N')
    info = -2;
  else if (cvr != 'V' && cvr != 'N')
    info = -3;
  else if ((cvs != 'V' && cvs != 'I' && cvs != 'N') || (wantis && !wantst) || (wantis && wantvl))
    info = -4;
  else if (sns != 'N' && sns != 'E' && sns != 'V' && sns != 'B')
    info = -5;
  else if (n < 0)
    info = -10;
  else if (lda < std::max(1, n))
    info = -11;
  else if (ldvl < 1 || (wantvl && ldvl < n))
    info = -15;
  else if (ldvr < 1 || ((wantvr || wantis) && ldvr < n))
    info = -17;
  else if (ldvs < 1 || (wantvs && ldvs < n))
    info = -19;
  else if (wantst && !wantvs)
    info = -30;

  int minwrk = 1, maxwrk = 1;
  if (info == 0) {
    if (wantvl || wantvr) {
      minwrk = std::max(1, 3 * n);
      if (!wntsnn && !wntsne) minwrk = std::max(minwrk, n * (n + 6));
    } else {
      minwrk = std::max(1, 2 * n);
      if (!wntsnn) minwrk = std::max(minwrk, n * (n + 6));
    }
    const int query = 1, one = 1, mone = -1;
    maxwrk = n + n * ilaenv_(&query, "DGEHRD", " ", &n, &one, &n, &mone, 6, 1);
    if (wantvl || wantvr || wantvs)
      maxwrk = std::max(maxwrk, n + (n - 1) * ilaenv_(&query, "DORGHR", " ", &n, &one, &n, &mone, 6, 1));
    maxwrk = std::max(maxwrk, minwrk);
    if (lwork < minwrk) {
      fortio::write(6, "*", {lwork, minwrk, "LWORK,MINWRK"});
      info = -29;
    } else if (liwork < n) {
      info = -31;
    }
  }
  if (info < 0) argument_error("DGEEVX", -info);
  if (n == 0) {
    mdim = 0;
    work[0] = 1;
    return;
  }

  Array2<double> am(a, lda, n);

  // Scale A when its largest element is outside [SMLNUM, BIGNUM].
  const double eps = dlamch_("P", 1);
  double smlnum = dlamch_("S", 1);
  double bignum = 1.0 / smlnum;
  smlnum = std::sqrt(smlnum) / eps;
  bignum = 1.0 / smlnum;
  double dum[1];
  const double anrm = dlange_("M", &n, &n, a, &lda, dum, 1);
  bool scalea = false;
  double cscale = 1.0;
  if (anrm > 0.0 && anrm < smlnum) {
    scalea = true;
    cscale = smlnum;
  } else if (anrm > bignum) {
    scalea = true;
    cscale = bignum;
  }
  if (scalea) lascl("G", anrm, cscale, n, n, a, lda);
  auto unscale_eigenvalues = [&](int from, int count) {
    if (!scalea || count <= 0) return;
    lascl("G", cscale, anrm, count, 1, wr + from - 1, std::max(count, 1));
    lascl("G", cscale, anrm, count, 1, wi + from - 1, std::max(count, 1));
  };

  int ierr = 0;
  const char balj[2] = {bal, 0};
  int& ilo = cond.ilo;
  int& ihi = cond.ihi;
  dgebal_(balj, &n, a, &lda, &ilo, &ihi, scale, &ierr, 1);
  cond.abnrm = dlange_("1", &n, &n, a, &lda, dum, 1);
  if (scalea) lascl("G", cscale, anrm, 1, 1, &cond.abnrm, 1);

  const int itau = 1;
  const int iwrk = itau + n;
  int lw = lwork - iwrk + 1;
  dgehrd_(&n, &ilo, &ihi, a, &lda, work + itau - 1, work + iwrk - 1, &lw, &ierr);

  // The Schur vectors are formed in the first wanted matrix.
  double* q = wantvs ? vs : wantvl ? vl : wantvr ? vr : nullptr;
  const int ldq = wantvs ? ldvs : wantvl ? ldvl : ldvr;
  if (q != nullptr) {
    lacpy("L", n, n, a, lda, q, ldq);
    dorghr_(&n, &ilo, &ihi, q, &ldq, work + itau - 1, work + iwrk - 1, &lw, &ierr);
    dhseqr_("S", "V", &n, &ilo, &ihi, a, &lda, wr, wi, q, &ldq, work + iwrk - 1, &lw, &info, 1, 1);
  } else {
    const char* job = wntsnn ? "E" : "S";
    int ldz = 1;
    dhseqr_(job, "N", &n, &ilo, &ihi, a, &lda, wr, wi, dum, &ldz, work + iwrk - 1, &lw, &info, 1, 1);
  }
  const bool qr_failed = info > 0;
  if (qr_failed) {
    unscale_eigenvalues(info + 1, n - info);
    unscale_eigenvalues(1, ilo - 1);
  } else {
    unscale_eigenvalues(1, n);
  }

  // Reordering: one eigenvalue (or complex pair) is brought to its place per pass.
  if (wantst && wantvs && info == 0) {
    Array1<int> target(iwork, n);
    Array1<int> sel(bwork, n);
    int lauf = 0;
    for (;;) {
      int nos = n;
      order.select(nos, isort, mdim, order.rdim, wr, wi, n, vs, ldvs, iwork, order.rpar, order.ipar);
      complete_targets(n, iwork);
      for (int i = 1; i <= n; ++i) sel(i) = 0;
      int ils = n;
      for (int i = 1; i <= n; ++i) {
        if (target(i) != i && i > lauf) {
          ils = i - 1;
          break;
        }
        sel(i) = 1;
      }
      if (ils < lauf) {
        info = n + 2;
        fortio::write(0, "*", {" This error in UGEESV should not happen."});
        fortio::write(0, "*", {" Possible reasons: Error in XELECT."});
        return;
      }
      if (ils == n) break;
      const int i = ils + 1;
      ++lauf;
      if (target(i) <= i) {
        sel(i) = 1;
      } else {
        for (int j = i + 1; j <= n; ++j) {
          if (target(j) <= i) {
            sel(j) = 1;
            break;
          }
        }
      }
      const char job[2] = {i == mdim ? sns : 'N', 0};
      int m = 0, code = 0;
      double s = 0, sep = 0;
      dtrsen_(job, "V", bwork, &n, a, &lda, vs, &ldvs, wr, wi, &m, &s, &sep, work, &lwork, iwork, &liwork, &code,
              1, 1);
      if (job[0] != 'N') {
        cond.srcone = s;
        cond.srconv = sep;
      }
      if (code == -15) {
        info = -29;
      } else if (code == -17) {
        info = -31;
      } else if (code > 0) {
        fortio::write(6, "*", {"infoinfoinfo=", info});
        info = code + n;
      }
      unscale_eigenvalues(1, n);
    }
  }

  // Decoupling: VR = VS * [I -Y; 0 I] with T11 Y - Y T22 = T12, so that
  // VR^-1 A VR = diag(T11, T22).
  if (wantis && !qr_failed) {
    if (mdim > 0 && mdim < n && am(mdim + 1, mdim) != 0.0) mdim -= 1;
    lacpy("F", n, n, vs, ldvs, vr, ldvr);
    const int n1 = mdim, n2 = n - mdim;
    if (n1 > 0 && n2 > 0) {
      lacpy("F", n1, n2, am.at(1, n1 + 1), lda, vl, n1);
      const int isgn = -1;
      double s = 1.0;
      dtrsyl_("N", "N", &isgn, &n1, &n2, a, &lda, am.at(n1 + 1, n1 + 1), &lda, vl, &n1, &s, &ierr, 1, 1);
      const double alpha = -1.0 / s, beta = 1.0;
      dgemm_("N", "N", &n, &n2, &n1, &alpha, vr, &ldvr, vl, &n1, &beta, vr + static_cast<std::ptrdiff_t>(n1) * ldvr,
             &ldvr, 1, 1);
    }
  }

  if (q != nullptr) {
    if (wantvl && q != vl) lacpy("F", n, n, q, ldq, vl, ldvl);
    if (wantvr && q != vr) lacpy("F", n, n, q, ldq, vr, ldvr);
  }

  if (info == 0) {
    if (wantvl || wantvr) {
      const char* side = (wantvl && wantvr) ? "B" : wantvl ? "L" : "R";
      int nout = 0;
      dtrevc_(side, "B", bwork, &n, a, &lda, vl, &ldvl, vr, &ldvr, &n, &nout, work, &ierr, 1, 1);
    }
    // Condition numbers of the eigenvalues need both eigenvector sets.
    if (!wntsnn && !wantis) {
      std::fill(rconde, rconde + n, 0.0);
      std::fill(rcondv, rcondv + n, 0.0);
      if (wantvl && wantvr && lwork >= n * (n + 6) && liwork >= std::max(1, 2 * n - 2)) {
        const char job[2] = {sns, 0};
        int nout = 0;
        dtrsna_(job, "A", bwork, &n, a, &lda, vl, &ldvl, vr, &ldvr, rconde, rcondv, &n, &nout, work, &n, iwork,
                &ierr, 1, 1);
        if (scalea && (sns == 'V' || sns == 'B')) lascl("G", cscale, anrm, n, 1, rcondv, n);
      }
    }
  }

  // Undo the balancing.
  const char balb[2] = {bal, 0};
  if (wantvs) dgebak_(balb, "R", &n, &ilo, &ihi, scale, &n, vs, &ldvs, &ierr, 1, 1);
  if (wantvl) dgebak_(balb, "L", &n, &ilo, &ihi, scale, &n, vl, &ldvl, &ierr, 1, 1);
  if (wantvr || wantis) dgebak_(balb, "R", &n, &ilo, &ihi, scale, &n, vr, &ldvr, &ierr, 1, 1);

  // Undo the scaling of the Schur form; the eigenvalues are read off it again.
  if (scalea && !qr_failed && (wantvs || wantvl || wantvr || !wntsnn)) {
    lascl("H", cscale, anrm, n, n, a, lda);
    schur_eigenvalues(n, a, lda, wr, wi);
  }

  if (info == 0 && wantvl) {
    normalise_eigenvectors(n, vl, ldvl, wi, work);
    Array2<double> l(vl, ldvl, n);
    for (int j = 1; j <= n; ++j)
      for (int i = j + 1; i <= n; ++i) std::swap(l(i, j), l(j, i));
  }
  if (info == 0 && wantvr) normalise_eigenvectors(n, vr, ldvr, wi, work);

  if (wantis && !qr_failed) {
    lacpy("F", n, n, vr, ldvr, vl, ldvl);
    dgetrf_(&n, &n, vl, &ldvl, iwork, &ierr);
    if (ierr != 0) {
      fortio::write(6, "*", {" SINGULAR MATRIX"});
      ildm_fatal_end();
    }
    dgetri_(&n, vl, &ldvl, iwork, work, &lwork, &ierr);
    if (ierr != 0) {
      fortio::write(6, "*", {" XXXXXXXR MATRIX"});
      ildm_fatal_end();
    }
  }
  work[0] = maxwrk;
}

// ---------------------------------------------------------------------------

void qelevc(int job, int n, double* a, int lda, int& mdim, double rdim, std::string_view dir, std::string_view zev,
            double* wr, double* wi, double* vl, int ldvl, double* vr, int ldvr, double* vs, int ldvs,
            double& srcone, double& srconv, double* rwork, int lrwork, int* iwork, int liwork, int* bwork,
            int lbwork, double* rpar, int* ipar, int msgfil, int& ierr) {
  const char* jobvl = nullptr;
  const char* jobvr = nullptr;
  const char* jobvs = nullptr;
  switch (job) {
    case 0:
      jobvl = "N", jobvr = "N", jobvs = "V";
      break;
    case 1:
      jobvl = "N", jobvr = "N", jobvs = "I";
      break;
    case -1:
      jobvl = "V", jobvr = "V", jobvs = "V";
      break;
    default:
      fortio::write(msgfil, "*", {" QELEVC called with illegal argument JOB "});
      ildm_fatal_end();
  }
  const int iprint = ierr;
  ierr = 0;
  const char* sense = iprint >= 2 ? "B" : "N";
  const int ntest = iprint >= 2 ? n * n : 1;

  const char d = letter(dir), z = letter(zev);
  int isort = 0;
  bool ok = true;
  if (d == 'N' && z == 'N') isort = 0;
  else if (d == 'N' && z == 'T') isort = 1;
  else if (d == 'N' && z == 'B') isort = -1;
  else if (d == 'D' && z == 'N') isort = 2;
  else if (d == 'A' && z == 'N') isort = -2;
  else if (d == 'D' && z == 'T') isort = 3;
  else if (d == 'A' && z == 'T') isort = -3;
  else if (d == 'D' && z == 'B') isort = 4;
  else if (d == 'A' && z == 'B') isort = -4;
  else ok = false;
  if (!ok) {
    fortio::write(msgfil, "*", {" QELEVC called with illegal arguments DIR or ZEV"});
    ildm_fatal_end();
  }

  const int iscale = ntest + 1;
  const int iconde = iscale + n;
  const int icondv = iconde + n;
  const int ipw = icondv + n;
  const int lw = lrwork - ipw + 1;
  if (lw < 1) {
    fortio::write(6, "*", {" REAL WORK ARRAY TOO SMALL IN QELEVC "});
    ildm_fatal_end();
  }
  if (lbwork < n) {
    fortio::write(6, "*", {" LOGICAL WORK ARRAY TOO SMALL IN QELEVC "});
    ildm_fatal_end();
  }
  const SchurOrder order{.select = xelect, .isort = isort, .mdim = mdim, .rdim = rdim, .rpar = rpar, .ipar = ipar};
  const SchurVectors out{.wr = wr, .wi = wi, .vl = vl, .ldvl = ldvl, .vr = vr, .ldvr = ldvr, .vs = vs, .ldvs = ldvs};
  SchurConditioning cond{.scale = rwork + iscale - 1,
                         .srcone = srcone,
                         .srconv = srconv,
                         .rconde = rwork + iconde - 1,
                         .rcondv = rwork + icondv - 1};
  const SchurWork work{
      .rwork = rwork + ipw - 1, .lrwork = lw, .iwork = iwork, .liwork = liwork, .bwork = bwork, .lbwork = lbwork};
  ugeevs("P", jobvl, jobvr, jobvs, sense, order, n, a, lda, out, cond, work, ierr);
  srcone = cond.srcone;
  srconv = cond.srconv;
  if (iprint == 1) {
    fortio::write(msgfil, "*", {" Computed eigenvalues"});
    for (int i = 0; i < n; ++i) fortio::write(msgfil, "(2X,1PE14.7,' + i * ',1PE14.7)", {wr[i], wi[i]});
  }
}

}  // namespace diviva
