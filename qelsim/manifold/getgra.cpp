// Stores of the assumed state gradients of the manifold relaxation: the
// start grid (filled by xxxin) and the gradient profiles of fort.211, with
// their evaluation at the vertex states.

#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "diviva/fortio/fortio.h"
#include "qelsim/program.h"
#include "diviva/pchip/pchip.h"
#include "diviva/util/util.h"
#include "qelsim/manifold/xxxin.h"

namespace qelsim {

namespace fio = diviva::fortio;

// Gradients for vertex states come from one of two stores. For profiles, getgra reads and checks
// the file, orders each profile by its lookup coordinate and computes slopes for cubic Hermite
// interpolation, which evgra then evaluates. For the start grid, setgfi sizes the arrays and evgr2
// searches the nearest grid point and blends its neighbourhood. Both evaluators find their lookup
// coordinates through the state indices in bindl, which getgra sets, and both end the run if their
// store does not fit the state length.
Bindl bindl;
Bscfac bscfac;
Grafi grafi;
Graarr graarr;

void setgfi(int n) {
  // A later grid of another shape gets the store resized.
  const auto pts = static_cast<std::size_t>(std::max(grafi.nl, 0)) * static_cast<std::size_t>(std::max(grafi.nk, 0));
  grafi.n = n;
  // Three arrays hold n values per grid point and dddfi holds one: n = 10, nl = 4 and nk = 3 give
  // 120 and 12. nl and nk must be set beforehand, and earlier contents are discarded.
  grafi.psifi.assign(static_cast<std::size_t>(n) * pts, 0.0);
  grafi.pgrafi.assign(grafi.psifi.size(), 0.0);
  grafi.psecfi.assign(grafi.psifi.size(), 0.0);
  grafi.dddfi.assign(pts, 0.0);
}

namespace {

// Room for NPROF profiles; the profiles already in the store are kept (the
// profile is the last index of every array).
void size_profile_store(int nprof) {
  auto& g = graarr;
  g.nprof = nprof;
  const auto np = static_cast<std::size_t>(mxgrap) * static_cast<std::size_t>(nprof);
  g.npgra.resize(static_cast<std::size_t>(nprof), 0);
  for (auto* a : {&g.thet, &g.dco, &g.der2}) a->resize(np, 0.0);
  // These arrays hold g.n values per point, so g.n must be set before the first call and stay
  // fixed while profiles are added.
  for (auto* a : {&g.psita, &g.dpsidx, &g.ddrpsi}) a->resize(np * static_cast<std::size_t>(g.n), 0.0);
}

}  // namespace

void setgar(int n, int nprof) {
  auto& g = graarr;
  g.n = n;
  // resize keeps existing elements, so without clearing, values laid out for an earlier n would
  // survive at offsets that now belong to other entries. The cleared npgra also restarts at 0
  // points, which evgra refuses.
  for (auto* a : {&g.thet, &g.dco, &g.der2, &g.psita, &g.dpsidx, &g.ddrpsi}) a->clear();
  g.npgra.clear();
  size_profile_store(nprof);
}

namespace {

// A gradient-profile file that cannot be used ends the run: the relaxation
// with ZETA < 0 has no gradients without it.
[[noreturn]] void profiles_unusable(const std::string& why) {
  fio::write(iun6, "*", {"fatal error GETGRA"});
  fio::write(iun6, "(' ',5X,'ERROR - GRADIENT PROFILES ',A,': ',A)", {fio::file_name(iun211), why});
  abnormal_end();
}

// The reason of a failed read of the profile file.
std::string read_failure(fio::IoStat st, const char* what) {
  return std::string(what) + ": " + (st == fio::IoStat::end ? std::string("END OF FILE") : fio::last_error());
}

void pchip_failed(int ierr, int count) {
  fio::write(iun6, "(' ',' FATAL ERROR do to PCHIP ',I4)", {ierr});
  fio::write(iun6, "(' ','  Error in -INERTM- at point:',I4,/)", {count + 1});
  abnormal_end();
}

}  // namespace

void getgra(int /*unused*/, int n) {
  int ndl1 = 0, ndl2 = 0, nprof = 0;
  fio::refuse_non_finite(iun211);
  if (const auto st = fio::read(iun211, "(6I5)", {ndl1, ndl2, nprof}); st != fio::IoStat::ok)
    profiles_unusable(read_failure(st, "FIRST RECORD"));
  // At most 2**25 words of profile store (256 MB).
  const long long per_profile = static_cast<long long>(mxgrap) * (3LL * std::max(n, 1) + 3);
  // With 500 points per profile and n = 10, a profile takes 500 * 33 = 16500 words and the limit
  // is 2033 profiles. At least one is allowed however large n is.
  const long long most = std::max(1LL, (1LL << 25) / per_profile);
  if (ndl1 < 1 || ndl1 > n || ndl2 < 1 || ndl2 > n || nprof < 0 || nprof > most) {
    fio::write(iun6, "*", {" coordinate indices or profile count out of range:", ndl1, ndl2, nprof});
    profiles_unusable("FIRST RECORD: COORDINATE INDICES " + std::to_string(ndl1) + ", " + std::to_string(ndl2) +
                      " (1.." + std::to_string(n) + "), PROFILES " + std::to_string(nprof) + " (0.." +
                      std::to_string(most) + ")");
  }
  bindl.ndl1 = ndl1;
  bindl.ndl2 = ndl2;
  if (nprof == 0) nprof = 1;
  // The store grows by one profile as each is read: a profile count of the
  // first record (up to 99999, each profile 500 points of 3 N + 3 values)
  // is not room to be taken before the file shows the profiles.
  setgar(n, 1);
  auto& g = graarr;
  // A record holds n state values, one value for dco, then n gradients. For n = 3 these are
  // elements 0 to 2, 3, and 4 to 6.
  std::vector<double> rec(static_cast<std::size_t>(2 * n + 1));
  // dpchic needs 2 * (count - 1) work words, which is 998 for a full profile of 500 points.
  std::vector<double> wk(1000);
  for (int ip = 1; ip <= nprof; ++ip) {
    if (ip > 1) size_profile_store(ip);
    int count = 0;
    if (const auto st = fio::read(iun211, "(6I5)", {count}); st != fio::IoStat::ok)
      profiles_unusable(read_failure(st, ("POINT COUNT OF PROFILE " + std::to_string(ip)).c_str()));
    if (count < 0 || count > mxgrap) {
      fio::write(iun6, "*", {" points of profile", ip, ":", count, " more than", mxgrap});
      profiles_unusable("PROFILE " + std::to_string(ip) + ": " + std::to_string(count) + " POINTS OUTSIDE 0.." +
                        std::to_string(mxgrap));
    }
    for (int l = 1; l <= count; ++l) {
      if (const auto st = fio::read(iun211, "(6(E15.8,2X))", {rec}); st != fio::IoStat::ok)
        profiles_unusable(
            read_failure(st, ("PROFILE " + std::to_string(ip) + ", POINT " + std::to_string(l)).c_str()));
      for (int i = 1; i <= n; ++i) {
        g.psita[g.v(i, l, ip)] = rec[static_cast<std::size_t>(i - 1)];
        g.dpsidx[g.v(i, l, ip)] = rec[static_cast<std::size_t>(n + i)];
      }
      g.dco[g.p(l, ip)] = rec[static_cast<std::size_t>(n)];
      g.thet[g.p(l, ip)] = g.psita[g.v(ndl1, l, ip)];
    }
    // These pointers are taken afresh for each profile because growing the store may move the
    // arrays.
    double* th = &g.thet[g.p(1, ip)];
    double* dc = &g.dco[g.p(1, ip)];
    fio::write(iun6, "*", {"zzzzzzzzz", std::span<const double>(&g.dco[0], mxgrap)});
    fio::write(iun6, "*", {"zzzzzzzzz", n, ndl1, ip, count});
    fio::write(iun6, "*", {"LLTTTTTTLLL", std::span<const double>(th, static_cast<std::size_t>(count))});
    // dpchic needs at least two points, so a single point is repeated with the same values. A
    // stored count is therefore never below 2, which evgra checks for.
    if (count < 2) {
      th[1] = th[0];
      dc[1] = dc[0];
      for (int i = 1; i <= n; ++i) g.dpsidx[g.v(i, 2, ip)] = g.dpsidx[g.v(i, 1, ip)];
      count = 2;
    }
    g.npgra[static_cast<std::size_t>(ip - 1)] = count;
    for (int l = 1; l <= count; ++l) {
      // Selection sort into ascending th: idmin returns a position counted from 1 within the
      // unsorted rest, and l - 1 turns it into a profile index. With l = 2 and a rest of 5, 3, 4
      // it returns 2, so k = 3. dco and the gradients move along to stay with their coordinate.
      const int k = l - 1 + diviva::idmin(count - l + 1, th + (l - 1), 1);
      if (k != l) {
        std::swap(th[l - 1], th[k - 1]);
        std::swap(dc[l - 1], dc[k - 1]);
        for (int i = 1; i <= n; ++i) std::swap(g.dpsidx[g.v(i, l, ip)], g.dpsidx[g.v(i, k, ip)]);
      }
    }
    // The interpolation requires strictly increasing coordinates. Two equal positive values such
    // as 2.0 and 2.0 become 2.0 and 2.0000000002.
    for (int l = 2; l <= count; ++l) th[l - 1] = std::max(th[l - 1], 1.0000000001 * th[l - 2]);
    fio::write(iun6, "*", {"LLLLLLLLLLL", std::span<const double>(th, static_cast<std::size_t>(count))});
    // Condition 1 with value 0 prescribes a zero first derivative at both ends, so the curves join
    // the constant values that evgra uses outside the profile without a kink.
    const int ic[2] = {1, 1};
    const double vc[2] = {0.0, 0.0};
    int ierr = 0;
    diviva::dpchic(ic, vc, 0.0, count, th, dc, &g.der2[g.p(1, ip)], 1, wk.data(), 1000, ierr);
    if (ierr < 0) pchip_failed(ierr, count);
    fio::write(iun6, "*", {std::span<const double>(th, static_cast<std::size_t>(count))});
    for (int i = 1; i <= n; ++i) {
      // The stride n steps from one point to the next for the same state component i.
      diviva::dpchic(ic, vc, 0.0, count, th, &g.dpsidx[g.v(i, 1, ip)], &g.ddrpsi[g.v(i, 1, ip)], n, wk.data(), 1000,
                     ierr);
      if (ierr < 0) pchip_failed(ierr, count);
    }
  }
}

void evgra(int /*unused*/, int n, int nvert, const double* y, double* grad, double* ddd) {
  auto& g = graarr;
  // Only the first profile is evaluated here, so its point count alone is tested. g.n must match
  // because it fixes the layout of the gradient arrays.
  if (g.nprof < 1 || g.n != n || g.npgra.empty() || g.npgra[0] < 2) {
    fio::write(iun6, "*", {" EVGRA: no gradient profile has been read"});
    abnormal_end();
  }
  const int count = g.npgra[0];
  const int l1 = bindl.ndl1;
  std::vector<double> x(static_cast<std::size_t>(nvert)), out(x.size());
  for (int v = 0; v < nvert; ++v) {
    ddd[v] = 0.0;
    x[static_cast<std::size_t>(v)] = y[(l1 - 1) + static_cast<std::ptrdiff_t>(n) * v];
  }
  const double* th = &g.thet[g.p(1, 1)];
  // Argument checks in dpchfe are skipped, as dpchic has already accepted the same coordinates.
  bool skip = true;
  int ierr = 0;
  diviva::dpchfe(count, th, &g.dco[g.p(1, 1)], &g.der2[g.p(1, 1)], 1, skip, nvert, x.data(), ddd, ierr);
  // A positive ierr only counts the points that were extrapolated; their values are replaced in
  // the last loop.
  if (ierr < 0) {
    fio::write(iun6, "(' ',' ERROR IN INTERPOLATION IN EVGRA, IERR =',I3,//)", {ierr});
    abnormal_end();
  }
  for (int i = 1; i <= n; ++i) {
    diviva::dpchfe(count, th, &g.dpsidx[g.v(i, 1, 1)], &g.ddrpsi[g.v(i, 1, 1)], n, skip, nvert, x.data(), out.data(),
                   ierr);
    if (ierr < 0) {
      fio::write(iun6, "*", {" error of dpchfe in DESINV "});
      abnormal_end();
    }
    for (int v = 0; v < nvert; ++v) grad[(i - 1) + static_cast<std::ptrdiff_t>(n) * v] = out[static_cast<std::size_t>(v)];
  }
  // Outside the profile the cubic extrapolation is replaced by the end point's values. With
  // coordinates from 0.1 to 0.9, a vertex at 1.2 gets those stored at 0.9.
  for (int v = 0; v < nvert; ++v) {
    int lend = 0;
    if (x[static_cast<std::size_t>(v)] < th[0]) lend = 1;
    if (x[static_cast<std::size_t>(v)] > th[count - 1]) lend = count;
    if (lend == 0) continue;
    ddd[v] = g.dco[g.p(lend, 1)];
    for (int i = 1; i <= n; ++i) grad[(i - 1) + static_cast<std::ptrdiff_t>(n) * v] = g.dpsidx[g.v(i, lend, 1)];
  }
}

void evgr2(int ndim, int n, int nvert, const double* y, double* grad, double* sec, double* ddd) {
  auto& f = grafi;
  const int l1 = bindl.ndl1, l2 = bindl.ndl2;
  if (f.nl < 1 || f.nk < 1 || f.n != n || l1 < 1 || l1 > n || l2 < 1 || l2 > n) {
    fio::write(iun6, "*", {" EVGR2: no start grid has been read for this state length"});
    abnormal_end();
  }
  for (int v = 0; v < nvert; ++v) {
    const double* yv = y + static_cast<std::ptrdiff_t>(n) * v;
    double* gv = grad + static_cast<std::ptrdiff_t>(n) * v;
    double* sv = sec + static_cast<std::ptrdiff_t>(n) * v;
    const double y1 = yv[l1 - 1];
    const double y2 = yv[l2 - 1];
    if (ndim <= 1) {
      int a = 0;
      double dmin = 1e30;
      for (int j = 1; j <= f.nl; ++j) {
        const double d = (y1 - f.psi(l1, j, 1)) * (y1 - f.psi(l1, j, 1));
        if (d < dmin) {
          dmin = d;
          a = j;
        }
      }
      if (a == 0) a = 1;  // coordinates beyond 1e15 apart: keep the first point
      // e tells on which side of the nearest point y1 lies, assuming coordinates ascend with j.
      // For points 0, 1, 2 and y1 = 1.3, a = 2 and e = 1, so lo = 2, hi = 3 and g = 0.3. Beyond
      // either end the end values are taken, which also keeps lo and hi within 1..nl.
      const int e = y1 >= f.psi(l1, a, 1) ? 1 : -1;
      if ((a == 1 && e == -1) || (a == f.nl && e == 1)) {
        ddd[v] = f.ddd(a, 1);
        for (int i = 1; i <= n; ++i) {
          gv[i - 1] = f.gra(i, a, 1);
          sv[i - 1] = f.sec(i, a, 1);
        }
        continue;
      }
      const int lo = e == -1 ? a - 1 : a;
      const int hi = lo + 1;
      const double den = f.psi(l1, hi, 1) - f.psi(l1, lo, 1);
      // Two points with equal coordinates: take the nearest point's values.
      const double g = den != 0.0 ? (y1 - f.psi(l1, lo, 1)) / den : (a == hi ? 1.0 : 0.0);
      ddd[v] = g * f.ddd(hi, 1) + (1.0 - g) * f.ddd(lo, 1);
      for (int i = 1; i <= n; ++i) {
        gv[i - 1] = g * f.gra(i, hi, 1) + (1.0 - g) * f.gra(i, lo, 1);
        sv[i - 1] = g * f.sec(i, hi, 1) + (1.0 - g) * f.sec(i, lo, 1);
      }
      continue;
    }
    auto dist2 = [&](int il, int ik) {
      const double d1 = y1 - f.psi(l1, il, ik);
      double d = d1 * d1;
      if (ndim == 2) {
        const double d2 = y2 - f.psi(l2, il, ik);
        d += d2 * d2;
      }
      return d;
    };
    int bl = 1, bk = 1;
    double dmin = 1e30;
    for (int il = 1; il <= f.nl; ++il)
      for (int ik = 1; ik <= f.nk; ++ik) {
        const double d = dist2(il, ik);
        if (d < dmin) {
          dmin = d;
          bl = il;
          bk = ik;
        }
      }
    // ddd is taken from the nearest grid point alone, while gradients and second derivatives are
    // averaged over its neighbours.
    ddd[v] = f.ddd(bl, bk);
    std::fill(gv, gv + n, 0.0);
    std::fill(sv, sv + n, 0.0);
    double wsum = 0.0;
    for (int di = -1; di <= 1; ++di)
      for (int dk = -1; dk <= 1; ++dk) {
        const int il = bl + di, ik = bk + dk;
        // Neighbours off the grid are left out, so a corner point of a larger grid averages 4
        // points instead of 9. The centre always counts, which keeps wsum positive.
        if (il < 1 || il > f.nl || ik < 1 || ik > f.nk) continue;
        // Weights are inverse squared distances. The floor of 1e-20 avoids a division by zero when
        // the vertex lies on a grid point, whose weight of 1e20 then swamps a neighbour at
        // distance 0.1 with weight 100.
        const double w = 1.0 / std::max(dist2(il, ik), 1e-20);
        wsum += w;
        for (int i = 1; i <= n; ++i) {
          gv[i - 1] += w * f.gra(i, il, ik);
          sv[i - 1] += w * f.sec(i, il, ik);
        }
      }
    for (int i = 0; i < n; ++i) {
      gv[i] /= wsum;
      sv[i] /= wsum;
    }
  }
}

}  // namespace qelsim
