// Mechanism view: per-reaction records built once, and the rates with the
// temperature-only quantities kept per temperature.

#include "diviva/physchem/mechview.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <map>

#include "diviva/physchem/physchem.h"

namespace diviva {

namespace {

std::uint64_t bits(double x) { return std::bit_cast<std::uint64_t>(x); }

}  // namespace

void MechanismView::clear() {
  built_ = false;
  cache_.clear();
  last_ = -1;
}

void MechanismView::build(int ns, int nr, int nm, int ng, const int* iedu, const int* isto, const double* a,
                          const double* b, const double* e, const double* x1, const double* x2, const double* x3,
                          const int* itype, const double* eff, const double* f1, const double* f2, const double* f3,
                          const double* f4, const double* f5, const double* f6, const double* f7, const double* f8,
                          const double* hcoef, const double* tlim) {
  clear();
  ns_ = ns;
  nr_ = nr;
  nm_ = nm;
  const auto n = static_cast<std::size_t>(std::max(nr, 0));
  auto copy = [n](std::vector<double>& v, const double* p) { v.assign(p, p + n); };
  copy(a_, a);
  copy(b_, b);
  copy(e_, e);
  copy(x1_, x1);
  copy(x2_, x2);
  copy(x3_, x3);
  copy(f1_, f1);
  copy(f2_, f2);
  copy(f3_, f3);
  copy(f4_, f4);
  copy(f5_, f5);
  copy(f6_, f6);
  copy(f7_, f7);
  copy(f8_, f8);
  // EFF(i, l) stored by third body: row i of EFF is contiguous.
  eff_.assign(static_cast<std::size_t>(std::max(nm, 0)) * static_cast<std::size_t>(std::max(ns, 0)), 0.0);
  for (int m = 0; m < nm; ++m)
    for (int l = 0; l < ns; ++l)
      eff_[static_cast<std::size_t>(m) * static_cast<std::size_t>(ns) + static_cast<std::size_t>(l)] = eff[m + l * nm];
  triples_.assign(isto, isto + 3 * static_cast<std::size_t>(std::max(ng, 0)));
  isto_store_ = triples_;
  iedu_store_.assign(iedu, iedu + 3 * n);
  itype_store_.assign(itype, itype + n + 1);
  eff_store_.assign(eff, eff + eff_.size());
  runs_.clear();
  term_rx_.clear();
  term_nu_.clear();
  for (std::size_t g = 0; g < triples_.size(); g += 3) {
    triples_[g] -= 1;
    triples_[g + 1] -= 1;
    term_rx_.push_back(triples_[g + 1]);
    term_nu_.push_back(static_cast<double>(triples_[g + 2]));
    const int k = static_cast<int>(g / 3);
    if (runs_.empty() || runs_[runs_.size() - 3] != triples_[g]) {
      runs_.insert(runs_.end(), {triples_[g], k, k + 1});
    } else {
      runs_.back() = k + 1;
    }
  }
  hcoef_.assign(hcoef, hcoef + 14 * static_cast<std::size_t>(std::max(ns, 0)));
  tlim_.assign(tlim, tlim + 3 * static_cast<std::size_t>(std::max(ns, 0)));

  const int idum = ns + nm + 1;
  exps_.clear();
  energies_.clear();
  std::map<std::uint64_t, int> exp_index, energy_index;
  auto entry = [](std::map<std::uint64_t, int>& index, std::vector<double>& values, double v) {
    const auto [it, added] = index.emplace(bits(v), static_cast<int>(values.size()));
    if (added) values.push_back(v);
    return it->second;
  };
  rx_.assign(n, Reaction{});
  pair_.assign(n, PairSpecies{});
  pair_species_.clear();
  any_pair_ = false;
  for (int i = 0; i < nr; ++i) {
    Reaction& x = rx_[static_cast<std::size_t>(i)];
    const int* sl = iedu + 3 * i;
    const int code = itype[i];
    x.code = code;
    for (int j = 0; j < 3; ++j) x.slot[j] = sl[j] - 1;
    x.from_kc = i > 0 && rx_[static_cast<std::size_t>(i - 1)].paired;
    if (x.from_kc) {
      // The reverse of a pair takes its coefficient from the forward one and
      // Kc: nothing of its own is formed per temperature (its form is not read).
    } else if (code == 0 || code == 3) {
      x.form = Form::arrhenius;
      x.pw = b[i] == 0.0 ? -1 : entry(exp_index, exps_, b[i]);
      x.ex = entry(energy_index, energies_, e[i]);
    } else if (code == 1) {
      x.form = Form::vt;
    } else if (code == 4) {
      x.form = Form::special;
    } else {
      x.form = Form::falloff;
      for (int j = 0; j < 3; ++j) {
        if (sl[j] > ns && sl[j] <= ns + nm) {
          x.third = sl[j] - 1;
          break;
        }
      }
      x.iord = (sl[0] != idum) + (sl[1] != idum) + (sl[2] != idum);
      x.pw = entry(exp_index, exps_, b[i]);
      x.ex = entry(energy_index, energies_, e[i]);
      x.pw_inf = entry(exp_index, exps_, f2[i]);
      x.ex_inf = entry(energy_index, energies_, f3[i]);
    }
    x.paired = detail::pairs_with_reverse(code) && i + 1 < nr && itype[i + 1] < 0;
    if (x.paired) {
      any_pair_ = true;
      PairSpecies& p = pair_[static_cast<std::size_t>(i)];
      p.first = static_cast<int>(pair_species_.size());
      for (int j = 0; j < 3; ++j) {
        const int s = sl[j];
        if (s < 1 || s > ns) continue;
        pair_species_.push_back(-s);
        p.dn -= 1;
      }
      const int* rs = iedu + 3 * (i + 1);
      for (int j = 0; j < 3; ++j) {
        const int s = rs[j];
        if (s < 1 || s > ns) continue;
        pair_species_.push_back(s);
        p.dn += 1;
      }
      p.count = static_cast<int>(pair_species_.size()) - p.first;
    }
  }
  slot0_.clear();
  slot1_.clear();
  slot2_.clear();
  special_.clear();
  for (int i = 0; i < nr; ++i) {
    const Reaction& x = rx_[static_cast<std::size_t>(i)];
    slot0_.push_back(x.slot[0]);
    slot1_.push_back(x.slot[1]);
    slot2_.push_back(x.slot[2]);
    if (x.from_kc || x.paired || x.form == Form::falloff) special_.push_back(i);
  }
  hs_.assign(2 * static_cast<std::size_t>(std::max(ns, 0)), 0.0);
  pw_.assign(exps_.size(), 0.0);
  ex_.assign(energies_.size(), 0.0);
  cache_.reserve(kTemperatures);
  built_ = true;
}

// The temperature-only quantities, with the expressions of mechja.
void MechanismView::fill(AtTemperature& q, double t, int iunit) {
  const auto n = static_cast<std::size_t>(nr_);
  q.t = t;
  // Sized once; every entry the rates read is written below (coefficients
  // of the non-fall-off forms, limits of the fall-off ones, Kc of the pairs).
  if (q.k.size() != n) {
    q.k.assign(n, 0.0);
    q.lim.assign(n, detail::FalloffLimits{});
    q.kc.assign(n, 0.0);
    q.kc_floored.assign(n, 0);
  }
  // Powers and exponentials of the distinct exponents and energies, with
  // the expressions of the rate forms (pow(T, B); exp(max(-E/(R T), floor))).
  const double rt = kGasConstant * t;
  double* pw = pw_.data();
  double* ex = ex_.data();
  for (std::size_t j = 0; j < exps_.size(); ++j) pw[j] = std::pow(t, exps_[j]);
  for (std::size_t j = 0; j < energies_.size(); ++j) ex[j] = std::exp(std::max(-energies_[j] / rt, detail::kExpFloor));
  for (int i = 0; i < nr_; ++i) {
    const Reaction& x = rx_[static_cast<std::size_t>(i)];
    if (x.from_kc) continue;
    double& k = q.k[static_cast<std::size_t>(i)];
    switch (x.form) {
      case Form::arrhenius: {
        const double tb = x.pw < 0 ? 1.0 : pw[x.pw];
        k = a_[i] * tb * ex[x.ex];
        break;
      }
      case Form::vt:
        vtreac(x.code, a_[i], b_[i], e_[i], x1_[i], x2_[i], x3_[i], t, k);
        break;
      case Form::special:
        hnyreac(x.code, a_[i], b_[i], e_[i], x1_[i], x2_[i], x3_[i], t, k);
        break;
      case Form::falloff: {
        // detail::falloff_limits term by term.
        detail::FalloffLimits& l = q.lim[static_cast<std::size_t>(i)];
        l.k0 = a_[i] * pw[x.pw] * ex[x.ex];
        l.kinf = f1_[i] * pw[x.pw_inf] * ex[x.ex_inf];
        l.lfc = std::log10(detail::falloff_fcent(f4_[i], f5_[i], f6_[i], f7_[i], f8_[i], t));
        break;
      }
    }
  }
  if (!any_pair_) return;
  double* hs = hs_.data();
  detail::species_h_s(ns_, t, hcoef_.data(), tlim_.data(), hs);
  for (int i = 0; i < nr_; ++i) {
    if (!rx_[static_cast<std::size_t>(i)].paired) continue;
    const PairSpecies& p = pair_[static_cast<std::size_t>(i)];
    double dh = 0.0, ds = 0.0;
    for (int j = p.first; j < p.first + p.count; ++j) {
      const int s = pair_species_[static_cast<std::size_t>(j)];
      if (s < 0) {
        dh -= hs[2 * (-s - 1)];
        ds -= hs[2 * (-s - 1) + 1];
      } else {
        dh += hs[2 * (s - 1)];
        ds += hs[2 * (s - 1) + 1];
      }
    }
    double kc = 0.0, dkc = 0.0;
    detail::equilibrium_constant(dh, ds, p.dn, t, iunit, kc, dkc);
    q.kc[static_cast<std::size_t>(i)] = kc;
    // equilibrium_constant has written its message for this evaluation.
    q.kc_floored[static_cast<std::size_t>(i)] = (kc == detail::kKcFloor) ? 2 : 0;
  }
}

MechanismView::AtTemperature& MechanismView::at(double t, int iunit) {
  ++clock_;
  if (last_ >= 0 && bits(cache_[static_cast<std::size_t>(last_)].t) == bits(t)) {
    cache_[static_cast<std::size_t>(last_)].stamp = clock_;
    return cache_[static_cast<std::size_t>(last_)];
  }
  for (std::size_t j = 0; j < cache_.size(); ++j) {
    if (bits(cache_[j].t) == bits(t)) {
      last_ = static_cast<int>(j);
      cache_[j].stamp = clock_;
      return cache_[j];
    }
  }
  std::size_t j = cache_.size();
  if (cache_.size() < kTemperatures) {
    cache_.emplace_back();
  } else {
    j = 0;
    for (std::size_t m = 1; m < cache_.size(); ++m) {
      if (cache_[m].stamp < cache_[j].stamp) j = m;
    }
  }
  fill(cache_[j], t, iunit);
  cache_[j].stamp = clock_;
  last_ = static_cast<int>(j);
  return cache_[j];
}

void MechanismView::rates(double ctot, double* c, double t, double* w, int ncor, const int* icor,
                          const double* fcor, double* r, int iunit) {
  // detail::extend_concentrations with the efficiencies by third body.
  c[ns_] = ctot;
  for (int m = 1; m < nm_; ++m) {
    const double* e = eff_.data() + static_cast<std::size_t>(m) * static_cast<std::size_t>(ns_);
    double sum = 0.0;
#pragma GCC unroll 4
    for (int l = 0; l < ns_; ++l) sum += c[l] * e[l];
    c[ns_ + m] = sum;
  }
  c[ns_ + nm_] = 1.0;
  AtTemperature& q = at(t, iunit);
  // Every reaction with its coefficient of this temperature; then, in
  // reaction order, the fall-off reactions and the pairs (whose reverse
  // takes the forward coefficient over Kc) again with their own.
  const double* kt = q.k.data();
  const int* s0 = slot0_.data();
  const int* s1 = slot1_.data();
  const int* s2 = slot2_.data();
  for (int i = 0; i < nr_; ++i) r[i] = kt[i] * (c[s0[i]] * c[s1[i]] * c[s2[i]]);
  double pend_k = 0.0;
  for (const int i : special_) {
    const Reaction& x = rx_[static_cast<std::size_t>(i)];
    double k = 0.0;
    if (x.from_kc) {
      k = pend_k;
    } else {
      if (x.form == Form::falloff) {
        if (x.third < 0) detail::fatal_no_third_body(iunit, "          ERROR IN -MECHJA-            ");
        const detail::FalloffLimits& lim = q.lim[static_cast<std::size_t>(i)];
        const double pcor = detail::falloff_correction(lim, c[x.third], x.iord);
        k = lim.kinf * pcor;
      } else {
        k = q.k[static_cast<std::size_t>(i)];
      }
      if (x.paired) {
        std::uint8_t& fl = q.kc_floored[static_cast<std::size_t>(i)];
        if (fl == 1) detail::write_kc_floor_message(iunit);
        if (fl == 2) fl = 1;
        pend_k = k / q.kc[static_cast<std::size_t>(i)];
      }
    }
    r[i] = k * (c[s0[i]] * c[s1[i]] * c[s2[i]]);
  }
  detail::apply_multipliers(ncor, icor, fcor, r);
  // The sums of mechja, term by term in triple order.
  std::fill(w, w + ns_, 0.0);
  const int* rx = term_rx_.data();
  const double* nu = term_nu_.data();
  for (std::size_t m = 0; m < runs_.size(); m += 3) {
    double sum = w[runs_[m]];
#pragma GCC unroll 4
    for (int g = runs_[m + 1]; g < runs_[m + 2]; ++g) sum += nu[g] * r[rx[g]];
    w[runs_[m]] = sum;
  }
}

void MechanismView::jacobian(double ctot, double* c, double t, double* w, int ncor, const int* icor,
                             const double* fcor, double* r, int ldw, int ldr, double* drdc, double* drdt, double* dwdc,
                             double* dwdt, int iunit) {
  int ierr = 0;
  mechja(1, ns_, nr_, nm_, triples(), 0, iedu_store_.data(), isto_store_.data(), a_.data(), b_.data(), e_.data(),
         x1_.data(), x2_.data(), x3_.data(), itype_store_.data(), eff_store_.data(), nullptr, ctot, c, t, w, ncor,
         icor, fcor, nr_, r, 0, iunit, ierr, f1_.data(), f2_.data(), f3_.data(), f4_.data(), f5_.data(), f6_.data(),
         f7_.data(), f8_.data(), hcoef_.data(), tlim_.data(), ldw, ldr, drdc, drdt, dwdc, dwdt);
}

}  // namespace diviva
