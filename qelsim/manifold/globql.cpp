// Global quasi-linearisation of the source term: a linear model F(Z) ~ A Z
// fitted exactly through N random samples of the composition space, split
// after its slow directions by an ordered Schur form or a singular value
// decomposition, repeated with fresh samples until the split has a gap and
// its fast part is stable.  The routine pauses for an answer on standard
// input before every repetition and before it returns.

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <ctime>
#include <memory>
#include <span>
#include <vector>

#include "diviva/fortio/fortio.h"
#include "diviva/ildm/ildm.h"
#include "diviva/util/blas.h"
#include "diviva/linalg/linpack.h"
#include "diviva/util/array.h"
#include "qelsim/program.h"
#include "qelsim/manifold/genaux.h"
#include "qelsim/manifold/manifold.h"

extern "C" void dgesvd_(const char* jobu, const char* jobvt, const int* m, const int* n, double* a, const int* lda,
                        double* s, double* u, const int* ldu, double* vt, const int* ldvt, double* work,
                        const int* lwork, int* info, std::size_t, std::size_t);

namespace qelsim {

namespace fio = diviva::fortio;
using diviva::Array2;

namespace {

constexpr double kSchurGap = 0.05;  // accepted gap of the eigenvalue moduli
constexpr double kSvdGap = 0.5;     // accepted gap of the singular values
// Draws in a row that the domain check may reject before the run ends.
constexpr int kMaxRejectedDraws = 100000;

std::size_t sz(long long i) { return static_cast<std::size_t>(std::max(i, 0LL)); }

std::array<int, 8> system_date_time() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t tt = std::chrono::system_clock::to_time_t(now);
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm lt{};
  localtime_r(&tt, &lt);
  return {lt.tm_year + 1900, lt.tm_mon + 1, lt.tm_mday, static_cast<int>(lt.tm_gmtoff / 60),
          lt.tm_hour,        lt.tm_min,     lt.tm_sec,  static_cast<int>(ms)};
}

DateTimeSource date_time_source = system_date_time;

// A pause: one integer from standard input, its value discarded.  Without
// an answer (end of input, unreadable text) the run ends here.
void pause() {
  int discard = 0;
  if (fio::read(fio::star, "*", {discard}) != fio::IoStat::ok) {
    fio::write(iun6, "*", {" GLOBQL: no answer on standard input (end of input or unreadable answer)"});
    abnormal_end();
  }
}

void gemm(char ta, char tb, int n, const double* a, const double* b, double* c) {
  diviva::blas::dgemm(ta, tb, n, n, n, 1.0, a, n, b, n, 0.0, c, n);
}

// Z0: the state of the first record of the trajectory file (its time dropped).
std::vector<double> reference_state(int n) {
  if (!fio::is_open(iun21) && fio::open(iun21, {}, fio::OpenStatus::old) != fio::IoStat::ok) {
    fio::write(iun6, "*", {" GLOBQL: the trajectory file cannot be opened:", fio::file_name(iun21)});
    abnormal_end();
  }
  fio::rewind(iun21);
  std::vector<double> rec(sz(n + 1LL));
  if (fio::read(iun21, "(8(1PE14.7,1X))", {std::span<double>(rec)}) != fio::IoStat::ok) {
    fio::write(iun6, "*", {" GLOBQL: no state in the first record of the trajectory file", fio::file_name(iun21)});
    abnormal_end();
  }
  return {rec.begin() + 1, rec.end()};
}

// Every state of the trajectory file (times dropped), for the sampling in
// the states of a table.
std::vector<std::vector<double>> trajectory_states(int n) {
  reference_state(n);  // opens the file and checks its first record
  fio::rewind(iun21);
  std::vector<std::vector<double>> out;
  std::vector<double> rec(sz(n + 1LL));
  constexpr std::size_t kMaxStates = 100000;
  while (out.size() < kMaxStates && fio::read(iun21, "(8(1PE14.7,1X))", {std::span<double>(rec)}) == fio::IoStat::ok)
    out.emplace_back(rec.begin() + 1, rec.end());
  return out;
}

// The conserved values of the mixing point and the split of the state space
// into the row space of the conserved rows C (orthonormal columns QROW) and
// its orthogonal complement D, the directions in which a table's states
// differ.
struct ConservedSplit {
  int n = 0, nzev = 0, nd = 0;
  std::vector<double> qrow, d, xmp;  // N x NZEV, N x ND, N

  ConservedSplit(int n_, const KeptInvariants& k) : n(n_), nzev(k.nzev), nd(n_ - k.nzev) {
    // C^T = U S V^T: the first NZEV columns of U span the rows of C.
    std::vector<double> ct(sz(static_cast<long long>(n) * nzev)), u(sz(static_cast<long long>(n) * n)),
        sv(sz(n));
    for (int i = 0; i < nzev; ++i)
      for (int j = 0; j < n; ++j) ct[sz(j + static_cast<long long>(n) * i)] = k.c[i + static_cast<std::ptrdiff_t>(k.ldc) * j];
    const int lwork = 5 * (n + nzev) + 64, one = 1;
    std::vector<double> work(sz(lwork));
    double vt = 0.0;
    int info = 0;
    dgesvd_("A", "N", &n, &nzev, ct.data(), &n, sv.data(), u.data(), &n, &vt, &one, work.data(), &lwork, &info, 1, 1);
    if (info != 0 || nzev < 1 || sv[sz(nzev - 1)] <= 1e-12 * sv[0]) {
      fio::write(fio::star, "*", {" GLOBQL: the conserved rows of the table are not independent"});
      abnormal_end();
    }
    qrow.assign(u.begin(), u.begin() + static_cast<std::ptrdiff_t>(n) * nzev);
    d.assign(u.begin() + static_cast<std::ptrdiff_t>(n) * nzev, u.end());
    xmp.assign(k.xmp, k.xmp + n);
  }
  // X moved onto C X = C XMP along the rows of C.
  void keep(double* x) const {
    for (int c = 0; c < nzev; ++c) {
      const double* q = qrow.data() + static_cast<std::ptrdiff_t>(n) * c;
      double s = 0.0;
      for (int j = 0; j < n; ++j) s += q[j] * (xmp[sz(j)] - x[j]);
      for (int j = 0; j < n; ++j) x[j] += s * q[j];
    }
  }
};

// Least-squares fit F_k ~ A X_k over the samples X (N x M, columns) that
// share their conserved values: A Xc = b0 and A D = G fitted on the centred
// samples (truncated singular value decomposition), A = 0 on the conserved
// directions normal to Xc.  Returns the rank used; RES the largest residual
// relative to the largest source term.
int fit_in_table_states(const ConservedSplit& cs, int m, const double* x, const double* f, double* a, double& res) {
  const int n = cs.n, nd = cs.nd, p = nd + 1;
  std::vector<double> xc(sz(n), 0.0);
  for (int k = 0; k < m; ++k)
    for (int j = 0; j < n; ++j) xc[sz(j)] += x[j + static_cast<std::ptrdiff_t>(n) * k] / m;
  // Design matrix (M x P): 1, then D^T (X_k - Xc).
  std::vector<double> dm(sz(static_cast<long long>(m) * p)), fm(sz(static_cast<long long>(m) * n));
  for (int k = 0; k < m; ++k) {
    dm[sz(k)] = 1.0;
    for (int c = 0; c < nd; ++c) {
      double s = 0.0;
      for (int j = 0; j < n; ++j)
        s += cs.d[sz(j + static_cast<long long>(n) * c)] * (x[j + static_cast<std::ptrdiff_t>(n) * k] - xc[sz(j)]);
      dm[sz(k + static_cast<long long>(m) * (c + 1))] = s;
    }
    for (int i = 0; i < n; ++i) fm[sz(k + static_cast<long long>(m) * i)] = f[i + static_cast<std::ptrdiff_t>(n) * k];
  }
  const int mn = std::min(m, p);
  std::vector<double> sv(sz(mn)), u(sz(static_cast<long long>(m) * mn)), vt(sz(static_cast<long long>(p) * p));
  const int lwork = 5 * (m + p) + 64;
  std::vector<double> work(sz(lwork));
  int info = 0;
  std::vector<double> dcopy = dm;
  dgesvd_("S", "A", &m, &p, dcopy.data(), &m, sv.data(), u.data(), &m, vt.data(), &p, work.data(), &lwork, &info, 1,
          1);
  if (info != 0) {
    fio::write(fio::star, "*", {" Error in SVD Decomposition called in GLOBQL "});
    abnormal_end();
  }
  int rank = 0;
  for (int i = 0; i < mn; ++i)
    if (sv[sz(i)] > 1e-9 * sv[0]) ++rank;
  // Theta (P x N) = V S^+ U^T F.
  std::vector<double> theta(sz(static_cast<long long>(p) * n), 0.0);
  for (int r = 0; r < rank; ++r) {
    for (int i = 0; i < n; ++i) {
      double s = 0.0;
      for (int k = 0; k < m; ++k) s += u[sz(k + static_cast<long long>(m) * r)] * fm[sz(k + static_cast<long long>(m) * i)];
      s /= sv[sz(r)];
      for (int q = 0; q < p; ++q) theta[sz(q + static_cast<long long>(p) * i)] += vt[sz(r + static_cast<long long>(p) * q)] * s;
    }
  }
  // A = (b0 - G D^T Xc) w^T + G D^T, w = P Xc / (Xc^T P Xc), P = Qrow Qrow^T.
  std::vector<double> w(sz(n), 0.0), dxc(sz(nd), 0.0);
  for (int c = 0; c < cs.nzev; ++c) {
    const double* q = cs.qrow.data() + static_cast<std::ptrdiff_t>(n) * c;
    double s = 0.0;
    for (int j = 0; j < n; ++j) s += q[j] * xc[sz(j)];
    for (int j = 0; j < n; ++j) w[sz(j)] += s * q[j];
  }
  double wx = 0.0;
  for (int j = 0; j < n; ++j) wx += w[sz(j)] * xc[sz(j)];
  for (double& v : w) v /= wx;
  for (int c = 0; c < nd; ++c)
    for (int j = 0; j < n; ++j) dxc[sz(c)] += cs.d[sz(j + static_cast<long long>(n) * c)] * xc[sz(j)];
  Array2<double> am(a, n, n);
  for (int i = 1; i <= n; ++i) {
    auto g = [&](int c) { return theta[sz(c + static_cast<long long>(p) * (i - 1))]; };  // G(i, c), c = 1..ND
    double lead = theta[sz(static_cast<long long>(p) * (i - 1))];
    for (int c = 1; c <= nd; ++c) lead -= g(c) * dxc[sz(c - 1)];
    for (int j = 1; j <= n; ++j) {
      double v = lead * w[sz(j - 1)];
      for (int c = 1; c <= nd; ++c) v += g(c) * cs.d[sz((j - 1) + static_cast<long long>(n) * (c - 1))];
      am(i, j) = v;
    }
  }
  double fmax = 0.0, rmax = 0.0;
  for (int k = 0; k < m; ++k)
    for (int i = 1; i <= n; ++i) {
      double s = 0.0;
      for (int j = 1; j <= n; ++j) s += am(i, j) * x[(j - 1) + static_cast<std::ptrdiff_t>(n) * k];
      const double fk = f[(i - 1) + static_cast<std::ptrdiff_t>(n) * k];
      fmax = std::max(fmax, std::fabs(fk));
      rmax = std::max(rmax, std::fabs(s - fk));
    }
  res = fmax > 0.0 ? rmax / fmax : rmax;
  return rank;
}

}  // namespace

DateTimeSource set_date_time_source(DateTimeSource source) {
  const DateTimeSource old = date_time_source;
  date_time_source = source != nullptr ? source : system_date_time;
  return old;
}

void sort(int job, int n, double* v, double* m) {
  auto key = [job](double x) { return job == 0 ? std::fabs(x) : x; };
  for (int i = 1; i <= n - 1; ++i) {
    int k = i;
    for (int j = i + 1; j <= n; ++j) {
      if (key(v[j - 1]) <= key(v[k - 1])) k = j;
    }
    if (k == i) continue;
    std::swap(v[i - 1], v[k - 1]);
    diviva::blas::dswap(n, m + sz(static_cast<long long>(n) * (i - 1)), 1, m + sz(static_cast<long long>(n) * (k - 1)),
                        1);
  }
}

void globql(int job, int n, int ns, const double* y, double* a, double* b, double t, double* rpar, int* ipar,
            int& ierr, diviva::SourceRhs rhs, const KeptInvariants* kept) {
  ierr = 0;
  if (job != 0 && job != 1) {
    ierr = 1;
    fio::write(fio::star, "*", {" Error in option JOB of GLOBQL, JOB = ", job});
    abnormal_end();
  }
  if (n < 2 || ns < 1 || ns >= n) {
    ierr = 1;
    fio::write(fio::star, "*", {" Error in the dimensions of GLOBQL, N, NS = ", n, ns});
    abnormal_end();
  }
  const std::vector<double> z0 = reference_state(n);
  std::vector<std::vector<double>> states;
  std::unique_ptr<ConservedSplit> split;
  if (kept != nullptr) {
    if (kept->nzev < 1 || kept->nzev >= n) {
      ierr = 1;
      fio::write(fio::star, "*", {" Error in the dimensions of GLOBQL, N, NZEV = ", n, kept->nzev});
      abnormal_end();
    }
    states = trajectory_states(n);
    // The burning part: the states after the one of the largest source term.
    std::size_t fastest = 0;
    double fmax = -1.0;
    std::vector<double> fs(sz(n));
    for (std::size_t k = 0; k < states.size(); ++k) {
      int code = 0;
      std::vector<double> xs = states[k];
      rhs(n, t, xs.data(), fs.data(), rpar, ipar, code);
      if (code > 0) continue;
      double s2 = 0.0;
      for (double v : fs) s2 += v * v;
      if (s2 > fmax) {
        fmax = s2;
        fastest = k;
      }
    }
    // The records after it (the last one when it is the last).
    const std::size_t from = std::min(fastest + 1, states.size() - 1);
    states.erase(states.begin(), states.begin() + static_cast<std::ptrdiff_t>(from));
    fio::write(fio::star, "*", {"GLOBQL: samples towards the trajectory from its record", static_cast<int>(from) + 1,
                                "on (after the largest source term),", static_cast<int>(states.size()), "records"});
    split = std::make_unique<ConservedSplit>(n, *kept);
  }
  const int nstates = static_cast<int>(states.size());
  const auto nn = sz(static_cast<long long>(n) * n);
  std::vector<double> z(nn), c(nn), x(sz(n)), f(sz(n)), z1(sz(n)), w(sz(n)), work(sz(n));
  std::vector<int> ipvt(sz(n));
  Array2<double> am(a, n, n), bm(b, n, n), zm(z.data(), n, n);

  int last_seed = -1;
  for (;;) {
    // Seed from the clock.
    const std::array<int, 8> dt = date_time_source();
    fio::write(fio::star, "(8i5))", {std::span<const int>(dt)});
    const int ks = dt[5] + dt[6] + dt[7];
    // A repetition within the same millisecond would draw the samples just
    // rejected once more: the stream then goes on instead.
    if (ks != last_seed) diviva::rnused(ks);
    last_seed = ks;
    fio::write(fio::star, "*", {"SET VALUE=", ks});

    // N samples on segments from the scaled state towards Z0.
    const int nsamples = n;
    std::vector<double> zk, fk;
    for (int k = 1; k <= nsamples; ++k) {
      for (int rejected = 0;; ++rejected) {
        if (rejected >= kMaxRejectedDraws) {
          fio::write(fio::star, "*", {" GLOBQL: no sample inside the domain after", rejected, "draws"});
          abnormal_end();
        }
        diviva::rnu(z1.data(), n);
        diviva::rnu(w.data(), n);
        if (split) {
          // Between Y and a random state of the burnt part of the
          // trajectory, then onto the conserved values of the mixing point.
          auto pick = [&](double r) { return std::min(nstates - 1, static_cast<int>(r * nstates)); };
          const std::vector<double>& ra = states[sz(pick(z1[0]))];
          for (int j = 0; j < n; ++j) x[sz(j)] = (1.0 - w[0]) * y[j] + w[0] * ra[sz(j)];
          split->keep(x.data());
        } else {
          for (int j = 0; j < n; ++j) {
            const double zy = z1[sz(j)] * y[j];
            x[sz(j)] = (z0[sz(j)] - zy) * w[0] + zy;
          }
        }
        int irch = 0;
        double vhit = 0.0, alpha = 0.0;
        chkdom(0, n, x.data(), x.data(), irch, vhit, alpha);
        if (irch == 0) break;
        fio::write(fio::star, "*", {"IN GLOBQL CALL OF CHKDOM, IRCH = ", irch});
      }
      int code = 0;
      rhs(n, t, x.data(), f.data(), rpar, ipar, code);
      if (code > 0) {
        ierr = 2;
        fio::write(fio::star, "*", {" Error in RHS evaluation called in GLOBGL "});
        abnormal_end();
      }
      if (split) {
        zk.insert(zk.end(), x.begin(), x.end());
        fk.insert(fk.end(), f.begin(), f.end());
        continue;
      }
      for (int i = 1; i <= n; ++i) {
        am(i, k) = f[sz(i - 1)];
        zm(i, k) = x[sz(i - 1)];
      }
    }

    int info = 0;
    if (split) {
      // The samples fill an affine subspace only: a least-squares fit there.
      double res = 0.0;
      const int rank = fit_in_table_states(*split, nsamples, zk.data(), fk.data(), a, res);
      std::copy(zk.begin(), zk.begin() + static_cast<std::ptrdiff_t>(nn), b);
      fio::write(fio::star, "*",
                 {"GLOBQL: fit in the states of the table, rank", rank, "of", split->nd + 1, ", residual", res});
      if (rank < split->nd + 1) {
        // The samples miss a direction of the table's states: draw again.
        fio::write(fio::star, "*", {"GLOBQL: the samples do not span the states of the table"});
        pause();
        continue;
      }
    } else {
      // A = F Z^-1, so that A maps every sample onto its source term.
      std::copy(z.begin(), z.end(), b);
      diviva::dgeinv(n, z.data(), work.data(), ipvt.data(), info);
      if (info != 0) {
        ierr = 3;
        fio::write(fio::star, "*", {" Error in matrix inversion called in GLOBQL "});
        abnormal_end();
      }
      gemm('N', 'N', n, b, z.data(), c.data());
      std::copy(c.begin(), c.end(), b);
      fio::write(fio::star, "*", {"Inversion in matrix definition - II(N,N) = ", bm(n, n)});
      gemm('N', 'N', n, a, z.data(), c.data());
      std::copy(c.begin(), c.end(), a);
    }

    std::vector<double> az(sz(n));
    diviva::blas::dgemv('N', n, n, 1.0, a, n, x.data(), 1, 0.0, az.data(), 1);
    fio::write(fio::star, "*", {"Check of definition of GQL: F(Z) = A Z"});
    fio::write(fio::star, "*", {"A Z = ", az[sz(n - 1)]});
    fio::write(fio::star, "*", {"F(Z) = ", f[sz(n - 1)]});

    auto repeat_after_gap = [&](const char* what, const char* gap_text, double l1, double l2, double eps) {
      fio::write(fio::star, "*", {"Random values - W(1), Z1(1) = = ", w[0], z1[0]});
      fio::write(fio::star, "*", {"**HIERARCHY CHECK**"});
      fio::write(fio::star, "*", {what, l1, l2});
      fio::write(fio::star, "*", {gap_text, eps});
      pause();
    };
    // The fast block at Y in the basis B must have no eigenvalue with a
    // positive real part among its first NS.
    auto stable = [&] {
      std::vector<double> wrs(sz(n)), wis(sz(n));
      int code = 0;
      diviva::staban(0, n, ns, n - ns, b, y, t, wrs.data(), wis.data(), rpar, ipar, code, rhs);
      if (code != 0) {
        ierr = 6;
        fio::write(fio::star, "*", {" STABAN returned to GLOBQL with error:", code});
        abnormal_end();
      }
      for (int i = 1; i <= ns; ++i) {
        if (wrs[sz(i - 1)] > 0.0) {
          fio::write(fio::star, "*", {"**STABILITY CHECK**"});
          fio::write(fio::star, "*", {"Positive e.v. at equilibrium = ", wrs[sz(i - 1)]});
          pause();
          return false;
        }
      }
      return true;
    };

    if (job == 0) {
      std::vector<double> wr(sz(n)), wi(sz(n)), vl(nn), vr(nn), vs(nn);
      // Work of the eigenvalue routine sized to what it needs for any order.
      const std::size_t lrw = nn + 40 * sz(n) + 8;
      std::vector<double> rwork(lrw);
      std::vector<int> iwork(3 * sz(n) + 1), bwork(sz(n) + 1);
      int mdim = ns, code = 1;
      double s = 0.0, sep = 0.0;
      diviva::qelevc(1, n, a, n, mdim, 0.0, "D", "T", wr.data(), wi.data(), vl.data(), n, vr.data(), n, vs.data(),
                     n, s, sep, rwork.data(), static_cast<int>(lrw), iwork.data(), static_cast<int>(iwork.size()),
                     bwork.data(), n, rpar, ipar, 6, code);
      if (code > 0) {
        ierr = 5;
        fio::write(fio::star, "*", {" QELEVC returned to GLOBQL with error:", code});
        abnormal_end();
      }
      std::copy(vl.begin(), vl.end(), b);
      std::vector<double> last(sz(n));
      for (int j = 1; j <= n; ++j) last[sz(j - 1)] = bm(n, j);
      fio::write(fio::star, "*", {" JJJJJJ", std::span<const double>(last)});
      auto modulus = [&](int i) { return std::hypot(wr[sz(i - 1)], wi[sz(i - 1)]); };
      const double eps = modulus(ns) / modulus(ns + 1);
      if (eps > kSchurGap) {
        repeat_after_gap("Hierarchy - L(N_s), L(N_s+1)= ", "Gap - |L(N_s)/L(N_s+1)| = ", wr[sz(ns - 1)], wr[sz(ns)],
                         eps);
        continue;
      }
      if (!stable()) continue;
      fio::write(fio::star, "*", {"*****SHUR DECOMPOSITOIN*****"});
      for (int i = 1; i <= n; ++i) fio::write(fio::star, "*", {"Abs. Val. |L(", i, ")| = ", modulus(i)});
      fio::write(fio::star, "*", {"EPSILON := |L(N_s)/L(N_s+1)| = ", eps});
      pause();
      return;
    }

    // Singular value decomposition of A: all left singular vectors into B.
    std::vector<double> acopy(a, a + nn), sv(sz(n));
    const int lwork = 5 * n, one = 1;
    std::vector<double> swork(sz(lwork));
    double vt = 0.0;
    info = 0;
    dgesvd_("A", "N", &n, &n, acopy.data(), &n, sv.data(), b, &n, &vt, &one, swork.data(), &lwork, &info, 1, 1);
    if (info != 0) {
      ierr = 4;
      fio::write(fio::star, "*", {" Error in SVD Decomposition called in GLOBQL "});
      abnormal_end();
    }
    sort(0, n, sv.data(), b);
    dtrad(n, n, b);
    // Z = B (A A^T) B^T = diag(S^2) and C = B B^T = I, up to rounding.
    std::vector<double> t1(nn);
    gemm('N', 'T', n, a, a, c.data());
    gemm('N', 'N', n, b, c.data(), t1.data());
    gemm('N', 'T', n, t1.data(), b, z.data());
    gemm('N', 'T', n, b, b, c.data());
    fio::write(fio::star, "*", {"**SORTING CHECK**"});
    fio::write(fio::star, "*", {"SS (N) = ", sv[sz(n - 1)]});
    fio::write(fio::star, "*", {"SVD(N) = ", std::sqrt(std::fabs(zm(n, n)))});
    fio::write(fio::star, "*", {"Transpose matrix in SVD - II(N,N) = ", c[nn - 1]});
    const double eps = std::sqrt(sv[sz(ns - 1)] / sv[sz(ns)]);
    if (eps > kSvdGap) {
      repeat_after_gap("Hierarchy - S(N_s), S(N_s+1) =", "Gap - |S(N_s)/S(N_s+1)| =", sv[sz(ns - 1)], sv[sz(ns)],
                       eps);
      continue;
    }
    if (!stable()) continue;
    fio::write(fio::star, "*", {"*****SVD DECOMPOSITOIN*****"});
    for (int i = 1; i <= n; ++i)
      fio::write(fio::star, "*", {"Singular Value - |S(", i, ")| = ", std::sqrt(sv[sz(i - 1)])});
    fio::write(fio::star, "*", {"EPSILON := |S(N_s)/S(N_s+1)|^(1/2) = ", eps});
    pause();
    return;
  }
}

}  // namespace qelsim
