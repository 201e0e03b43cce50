// Mechanism view: per-reaction records built once, and the rates with the
// temperature-only quantities kept per temperature.

#include "diviva/physchem/mechview.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <map>
#include <type_traits>

#include <immintrin.h>

#include "diviva/physchem/fastexp.h"
#include "diviva/physchem/physchem.h"
#include "diviva/util/cpu.h"

namespace diviva {

namespace {

std::uint64_t bits(double x) { return std::bit_cast<std::uint64_t>(x); }

constexpr double kLn10 = 2.302585092994046;

// kinf * PCOR of a fall-off reaction (see troe_coefficient), written without
// branches for the vector loops.
inline double troe_kernel(double k0, double kinf, double ratio, double lfc, double n, double c, double cm) {
  const double pr = ratio * cm;
  // (The comparison is written twice: a kept bool mixes mask widths and
  // stops the vectoriser.)
  const double p = pr > 0.0 ? pr : 1.0;
  const double lpc = log_kernel(p) * (1.0 / kLn10) + c;
  const double x = lpc / (n - detail::kTroeD * lpc);
  // kinf * Pr/(1+Pr) * F / [M], with Pr/[M] = k0/kinf (in the scale of Pr).
  const double k = k0 * exp_kernel(kLn10 * lfc / (1.0 + x * x)) / (1.0 + p);
  return pr > 0.0 ? k : kinf;
}

// The loops of the rates, each written once and built for AVX2 with FMA
// (chosen at run time; some also for AVX-512, see run_loop) and for the
// baseline instruction set.  Each takes its arrays in a struct by value: the
// pointers are then local values that no store of the loop can change, and
// the loop vectorises.

// Troe coefficients of the fall-off reactions at the concentrations conc.
// conc holds each reaction's third-body concentration.
struct TroeLoop {
  int nf;
  const double *k0, *kinf, *ratio, *lfc, *n, *c;
  const double* conc;
  double* out;
};
[[gnu::always_inline]] inline void run(TroeLoop a) {
#pragma omp simd
  for (int f = 0; f < a.nf; ++f)
    a.out[f] = troe_kernel(a.k0[f], a.kinf[f], a.ratio[f], a.lfc[f], a.n[f], a.c[f], a.conc[f]);
}

// Fall-off data at temperature t from the exponentials lim of the terms
// of the limits (k0 and kinf of each reaction one after the other).
struct FalloffFill {
  int nf;
  double t;
  const double *lim, *scale, *f4, *f5, *f6, *f7, *f8;
  double *k0, *kinf, *ratio, *lfc, *n, *c;
};
[[gnu::always_inline]] inline void run(FalloffFill a) {
  const double t = a.t;
#pragma omp simd
  for (int f = 0; f < a.nf; ++f) {
    const double k0 = a.lim[2 * f], kinf = a.lim[2 * f + 1];
    // Broadening centre (as detail::falloff_fcent).
    const double f4 = a.f4[f], f5 = a.f5[f], f6 = a.f6[f], f7 = a.f7[f], f8 = a.f8[f];
    const double e4 = exp_kernel(-t / f4), e5 = exp_kernel(-t / f5), e6 = exp_kernel(-f6 / t);
    double fcent = f4 > detail::kTroeSmall ? (1.0 - f7) * e4 : 0.0;
    fcent = f5 > detail::kTroeSmall ? fcent + f7 * e5 : fcent;
    fcent = f6 > detail::kTroeSmall ? fcent + e6 : fcent;
    fcent = std::max(fcent, detail::kTroeSmall);
    fcent = f8 > 0.0 ? f8 : fcent;
    const double lfc = log_kernel(fcent) * (1.0 / kLn10);
    a.k0[f] = k0;
    a.kinf[f] = kinf;
    a.ratio[f] = a.scale[f] * (k0 / kinf);
    a.lfc[f] = lfc;
    a.n[f] = 0.75 - detail::kTroeN * lfc;
    a.c[f] = -detail::kTroeC1 * lfc - detail::kTroeC0;
  }
}

// Arguments of the equilibrium constants: sum of the free enthalpies T s - h
// of the products minus those of the reactants, over R T, and the same less
// dn ln(P0 T).
struct KcArguments {
  int np;
  double rt, lpt;
  const int *reac, *prod;
  const double *g, *dn;
  double *arg, *x;
};
[[gnu::always_inline]] inline void run(KcArguments a) {
#pragma omp simd
  for (int p = 0; p < a.np; ++p) {
    const int* r = a.reac + 3 * p;
    const int* q = a.prod + 3 * p;
    const double sum = (a.g[q[0]] + a.g[q[1]] + a.g[q[2]]) - (a.g[r[0]] + a.g[r[1]] + a.g[r[2]]);
    a.arg[p] = sum / a.rt;
    a.x[p] = a.arg[p] - a.dn[p] * a.lpt;
  }
}

// Rates of all reactions from the coefficients k: k times the concentration
// product of the reactant slots.
struct Products {
  int nr;
  const double *k, *c;
  const int *s0, *s1, *s2;
  double* rr;
};
[[gnu::always_inline]] inline void run(Products a) {
#pragma omp simd
  for (int i = 0; i < a.nr; ++i) a.rr[i] = a.k[i] * (a.c[a.s0[i]] * a.c[a.s1[i]] * a.c[a.s2[i]]);
}

// Net rates of the pairs behind the rates, then the production rates as
// sums of coefficient times rate over each species' terms.
struct Production {
  int nr, np, nruns;
  const int *fwd, *runs, *rx;
  const double* nu;
  double *rr, *w;
};
[[gnu::always_inline]] inline void run(Production a) {
  double* rr = a.rr;
#pragma omp simd
  for (int p = 0; p < a.np; ++p) rr[a.nr + p] = rr[a.fwd[p]] - rr[a.fwd[p] + 1];
  for (int m = 0; m < 3 * a.nruns; m += 3) {
    double sum = 0.0;
    const int first = a.runs[m + 1], end = a.runs[m + 2];
#pragma omp simd reduction(+ : sum)
    for (int g = first; g < end; ++g) sum += a.nu[g] * rr[a.rx[g]];
    a.w[a.runs[m]] += sum;
  }
}

template <class Loop>
__attribute__((target("avx2,fma"))) void run_avx2(const Loop& a) {
  run(a);
}

// The production sums four terms at a time (runs padded to multiples of
// four), four partial sums per species.
template <>
__attribute__((target("avx2,fma"))) void run_avx2(const Production& a) {
  double* rr = a.rr;
#pragma omp simd
  for (int p = 0; p < a.np; ++p) rr[a.nr + p] = rr[a.fwd[p]] - rr[a.fwd[p] + 1];
  for (int m = 0; m < 3 * a.nruns; m += 3) {
    __m256d acc = _mm256_setzero_pd();
    for (int g = a.runs[m + 1]; g < a.runs[m + 2]; g += 4) {
      const int* ix = a.rx + g;
      const __m256d v = _mm256_set_pd(rr[ix[3]], rr[ix[2]], rr[ix[1]], rr[ix[0]]);
      acc = _mm256_add_pd(acc, _mm256_mul_pd(_mm256_loadu_pd(a.nu + g), v));
    }
    const __m128d h = _mm_add_pd(_mm256_castpd256_pd128(acc), _mm256_extractf128_pd(acc, 1));
    a.w[a.runs[m]] += _mm_cvtsd_f64(_mm_add_sd(h, _mm_unpackhi_pd(h, h)));
  }
}

// Arguments ln|A| + B ln T + max(-E/(R T), floor) of the exponentials of
// the terms (four at a time where AVX2 is there; no fused multiply-add, so
// both give the same bits).
void term_arguments_base(int n, const double* lna, const double* b, const double* e, double lt, double rt,
                         double* x) {
  for (int j = 0; j < n; ++j) x[j] = lna[j] + b[j] * lt + std::max(-e[j] / rt, detail::kExpFloor);
}

__attribute__((target("avx2"))) void term_arguments_avx2(int n, const double* lna, const double* b, const double* e,
                                                          double lt, double rt, double* x) {
#pragma omp simd
  for (int j = 0; j < n; ++j) x[j] = lna[j] + b[j] * lt + std::max(-e[j] / rt, detail::kExpFloor);
}

DIVIVA_TARGET_AVX512 void term_arguments_avx512(int n, const double* lna, const double* b, const double* e, double lt,
                                                   double rt, double* x) {
#pragma omp simd
  for (int j = 0; j < n; ++j) x[j] = lna[j] + b[j] * lt + std::max(-e[j] / rt, detail::kExpFloor);
}

void term_arguments(int n, const double* lna, const double* b, const double* e, double lt, double rt, double* x) {
  switch (vector_build()) {
    case VectorBuild::avx512:
      term_arguments_avx512(n, lna, b, e, lt, rt, x);
      break;
    case VectorBuild::avx2:
      term_arguments_avx2(n, lna, b, e, lt, rt, x);
      break;
    case VectorBuild::baseline:
      term_arguments_base(n, lna, b, e, lt, rt, x);
      break;
  }
}

// Products four reactions at a time, the concentrations loaded one by one
// (faster here than a hardware gather), multiplied in the order of the
// plain loop.
template <>
__attribute__((target("avx2,fma"))) void run_avx2(const Products& a) {
  const double* c = a.c;
  int i = 0;
  for (; i + 4 <= a.nr; i += 4) {
    const int* p0 = a.s0 + i;
    const int* p1 = a.s1 + i;
    const int* p2 = a.s2 + i;
    const __m256d c0 = _mm256_set_pd(c[p0[3]], c[p0[2]], c[p0[1]], c[p0[0]]);
    const __m256d c1 = _mm256_set_pd(c[p1[3]], c[p1[2]], c[p1[1]], c[p1[0]]);
    const __m256d c2 = _mm256_set_pd(c[p2[3]], c[p2[2]], c[p2[1]], c[p2[0]]);
    _mm256_storeu_pd(a.rr + i, _mm256_mul_pd(_mm256_loadu_pd(a.k + i), _mm256_mul_pd(_mm256_mul_pd(c0, c1), c2)));
  }
  for (; i < a.nr; ++i) a.rr[i] = a.k[i] * (c[a.s0[i]] * c[a.s1[i]] * c[a.s2[i]]);
}

// Free enthalpies of slot SLOT of four pairs (three slots per pair in S).
__attribute__((target("avx2"))) inline __m256d slot_values(const double* g, const int* s, int slot) {
  return _mm256_set_pd(g[s[9 + slot]], g[s[6 + slot]], g[s[3 + slot]], g[s[slot]]);
}

// Arguments of four pairs at a time, the free enthalpies loaded one by one.
template <>
__attribute__((target("avx2,fma"))) void run_avx2(const KcArguments& a) {
  const double* g = a.g;
  const __m256d rt = _mm256_set1_pd(a.rt), lpt = _mm256_set1_pd(a.lpt);
  int p = 0;
  for (; p + 4 <= a.np; p += 4) {
    const int* r = a.reac + 3 * p;
    const int* q = a.prod + 3 * p;
    const __m256d sum =
        _mm256_sub_pd(_mm256_add_pd(_mm256_add_pd(slot_values(g, q, 0), slot_values(g, q, 1)), slot_values(g, q, 2)),
                      _mm256_add_pd(_mm256_add_pd(slot_values(g, r, 0), slot_values(g, r, 1)), slot_values(g, r, 2)));
    const __m256d arg = _mm256_div_pd(sum, rt);
    _mm256_storeu_pd(a.arg + p, arg);
    _mm256_storeu_pd(a.x + p, _mm256_sub_pd(arg, _mm256_mul_pd(_mm256_loadu_pd(a.dn + p), lpt)));
  }
  for (; p < a.np; ++p) {
    const int* r = a.reac + 3 * p;
    const int* q = a.prod + 3 * p;
    const double sum = (g[q[0]] + g[q[1]] + g[q[2]]) - (g[r[0]] + g[r[1]] + g[r[2]]);
    a.arg[p] = sum / a.rt;
    a.x[p] = a.arg[p] - a.dn[p] * a.lpt;
  }
}

// Free enthalpies T s - h of the species at T (ln T = lt) from the NASA
// polynomials in the form of detail::species_h_s, with the quotients of the
// coefficients by constants taken once (the same numbers): per coefficient
// set (lo for T <= Tmid, hi above) the rows a4, a3/4, a2/3, a1/2, a0, a5
// (h) and a4, a3/3, a2/2, a1, a0, a6 (s), NS values each.
struct FreeEnthalpies {
  int ns;
  double t, lt;
  const double *tmid, *lo, *hi;
  double* g;
};
inline double free_enthalpy(const double* c, int ns, int l, double t, double lt) {
  auto a = [c, ns, l](int row) { return c[row * ns + l]; };
  const double h = ((((a(0) * t / 5.0 + a(1)) * t + a(2)) * t + a(3)) * t + a(4)) * t + a(5);
  const double s = ((((a(6) * t / 4.0 + a(7)) * t + a(8)) * t + a(9)) * t) + a(10) * lt + a(11);
  return t * s - h;
}
[[gnu::always_inline]] inline void run(FreeEnthalpies a) {
  for (int l = 0; l < a.ns; ++l) a.g[l] = free_enthalpy(a.t <= a.tmid[l] ? a.lo : a.hi, a.ns, l, a.t, a.lt);
}
// Four coefficients of one row: those of the low set in the lanes LOW.
__attribute__((target("avx2"))) inline __m256d set_row(const double* lo, const double* hi, __m256d low) {
  return _mm256_blendv_pd(_mm256_loadu_pd(hi), _mm256_loadu_pd(lo), low);
}

template <>
__attribute__((target("avx2,fma"))) void run_avx2(const FreeEnthalpies& a) {
  const int ns = a.ns;
  const __m256d t = _mm256_set1_pd(a.t), lt = _mm256_set1_pd(a.lt);
  int l = 0;
  for (; l + 4 <= ns; l += 4) {
    // Lanes at or below their Tmid take the low set.
    const __m256d low = _mm256_cmp_pd(t, _mm256_loadu_pd(a.tmid + l), _CMP_LE_OQ);
    __m256d c[12];
    for (int row = 0; row < 12; ++row) c[row] = set_row(a.lo + row * ns + l, a.hi + row * ns + l, low);
    __m256d h = _mm256_div_pd(_mm256_mul_pd(c[0], t), _mm256_set1_pd(5.0));
    h = _mm256_mul_pd(_mm256_add_pd(h, c[1]), t);
    h = _mm256_mul_pd(_mm256_add_pd(h, c[2]), t);
    h = _mm256_mul_pd(_mm256_add_pd(h, c[3]), t);
    h = _mm256_mul_pd(_mm256_add_pd(h, c[4]), t);
    h = _mm256_add_pd(h, c[5]);
    __m256d s = _mm256_div_pd(_mm256_mul_pd(c[6], t), _mm256_set1_pd(4.0));
    s = _mm256_mul_pd(_mm256_add_pd(s, c[7]), t);
    s = _mm256_mul_pd(_mm256_add_pd(s, c[8]), t);
    s = _mm256_mul_pd(_mm256_add_pd(s, c[9]), t);
    s = _mm256_add_pd(_mm256_add_pd(s, _mm256_mul_pd(c[10], lt)), c[11]);
    _mm256_storeu_pd(a.g + l, _mm256_sub_pd(_mm256_mul_pd(t, s), h));
  }
  for (; l < ns; ++l) a.g[l] = free_enthalpy(a.t <= a.tmid[l] ? a.lo : a.hi, ns, l, a.t, a.lt);
}

// The same eight species at a time.
DIVIVA_TARGET_AVX512 void free_enthalpies_avx512(const FreeEnthalpies& a) {
  const int ns = a.ns;
  const __m512d t = _mm512_set1_pd(a.t), lt = _mm512_set1_pd(a.lt);
  int l = 0;
  for (; l + 8 <= ns; l += 8) {
    // Lanes at or below their Tmid take the low set.
    const __mmask8 low = _mm512_cmp_pd_mask(t, _mm512_loadu_pd(a.tmid + l), _CMP_LE_OQ);
    __m512d c[12];
    for (int row = 0; row < 12; ++row)
      c[row] = _mm512_mask_blend_pd(low, _mm512_loadu_pd(a.hi + row * ns + l), _mm512_loadu_pd(a.lo + row * ns + l));
    __m512d h = _mm512_div_pd(_mm512_mul_pd(c[0], t), _mm512_set1_pd(5.0));
    h = _mm512_mul_pd(_mm512_add_pd(h, c[1]), t);
    h = _mm512_mul_pd(_mm512_add_pd(h, c[2]), t);
    h = _mm512_mul_pd(_mm512_add_pd(h, c[3]), t);
    h = _mm512_mul_pd(_mm512_add_pd(h, c[4]), t);
    h = _mm512_add_pd(h, c[5]);
    __m512d s = _mm512_div_pd(_mm512_mul_pd(c[6], t), _mm512_set1_pd(4.0));
    s = _mm512_mul_pd(_mm512_add_pd(s, c[7]), t);
    s = _mm512_mul_pd(_mm512_add_pd(s, c[8]), t);
    s = _mm512_mul_pd(_mm512_add_pd(s, c[9]), t);
    s = _mm512_add_pd(_mm512_add_pd(s, _mm512_mul_pd(c[10], lt)), c[11]);
    _mm512_storeu_pd(a.g + l, _mm512_sub_pd(_mm512_mul_pd(t, s), h));
  }
  for (; l < ns; ++l) a.g[l] = free_enthalpy(a.t <= a.tmid[l] ? a.lo : a.hi, ns, l, a.t, a.lt);
}

template <class Loop>
void run_base(const Loop& a) {
  run(a);
}

// The loops of exponentials and logarithms and the free enthalpies also in
// a build for AVX-512 (eight lanes); those that gather concentrations or
// rates keep the AVX2 build (a hardware gather is no faster here).
template <class Loop>
constexpr bool kWideLoop = std::is_same_v<Loop, TroeLoop> || std::is_same_v<Loop, FalloffFill>;

template <class Loop>
DIVIVA_TARGET_AVX512 void run_avx512(const Loop& a) {
  run(a);
}

template <class Loop>
void run_loop(const Loop& a) {
  switch (vector_build()) {
    case VectorBuild::avx512:
      if constexpr (kWideLoop<Loop>) {
        run_avx512(a);
      } else if constexpr (std::is_same_v<Loop, FreeEnthalpies>) {
        free_enthalpies_avx512(a);
      } else {
        run_avx2(a);
      }
      break;
    case VectorBuild::avx2:
      run_avx2(a);
      break;
    case VectorBuild::baseline:
      run_base(a);
      break;
  }
}

}  // namespace

void MechanismView::clear() {
  built_ = false;
  base_valid_ = false;
  cache_.clear();
  temperatures_.clear();
}

void MechanismView::build(const MechanismArrays& mech) {
  clear();
  const int ns = mech.ns, nr = mech.nr, nm = mech.nm, ng = mech.ng;
  const int *iedu = mech.iedu, *isto = mech.isto, *itype = mech.itype;
  const double *b = mech.b, *e = mech.e, *f2 = mech.f2, *f3 = mech.f3, *eff = mech.eff;
  ns_ = ns;
  nr_ = nr;
  nm_ = nm;
  const auto n = static_cast<std::size_t>(std::max(nr, 0));
  store_ = mech;
  ng_ = std::max(ng, 0);
  store_.ng = ng_;
  // Per third body the base (1: all species, 0: none) with fewer species
  // apart from it, and those species with their efficiency minus the base
  // (EFF(m, l) at eff[m + l nm]).
  eff_base_.assign(static_cast<std::size_t>(std::max(nm, 0)), 0.0);
  eff_first_.assign(static_cast<std::size_t>(std::max(nm, 0)) + 1, 0);
  eff_species_.clear();
  eff_coef_.clear();
  for (int m = 0; m < nm; ++m) {
    auto efficiency = [&](int l) { return eff[m + static_cast<std::ptrdiff_t>(l) * nm]; };
    int ones = 0;
    for (int l = 0; l < ns; ++l) ones += efficiency(l) == 1.0 ? 1 : 0;
    const double base = 2 * ones > ns ? 1.0 : 0.0;
    eff_base_[static_cast<std::size_t>(m)] = base;
    for (int l = 0; l < ns; ++l) {
      if (efficiency(l) == base) continue;
      eff_species_.push_back(l);
      eff_coef_.push_back(efficiency(l) - base);
    }
    eff_first_[static_cast<std::size_t>(m) + 1] = static_cast<int>(eff_species_.size());
  }
  triples_.assign(isto, isto + 3 * static_cast<std::size_t>(ng_));
  for (std::size_t g = 0; g < triples_.size(); g += 3) {
    triples_[g] -= 1;
    triples_[g + 1] -= 1;
  }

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
  for (int i = 0; i < nr; ++i) {
    const Reaction& x = rx_[static_cast<std::size_t>(i)];
    slot0_.push_back(x.slot[0]);
    slot1_.push_back(x.slot[1]);
    slot2_.push_back(x.slot[2]);
  }
  build_terms();
  build_dependencies();
  // Its room goes back for what follows.
  std::vector<int>().swap(triples_);
  // The polynomials' rows for the free enthalpies (FreeEnthalpies).
  const auto nsz = static_cast<std::size_t>(std::max(ns, 0));
  ge_tmid_.assign(nsz, 0.0);
  ge_coef_.assign(24 * nsz, 0.0);
  for (std::size_t l = 0; l < nsz; ++l) {
    ge_tmid_[l] = store_.tlim[3 * l + 1];
    for (std::size_t set = 0; set < 2; ++set) {
      const double* a = store_.hcoef + 7 * (set * nsz + l);
      const double rows[12] = {a[4], a[3] / 4.0, a[2] / 3.0, a[1] / 2.0, a[0], a[5],
                               a[4], a[3] / 3.0, a[2] / 2.0, a[1], a[0], a[6]};
      for (std::size_t r = 0; r < 12; ++r) ge_coef_[(12 * set + r) * nsz + l] = rows[r];
    }
  }
  built_ = true;
}

// Log-form Arrhenius terms, Kc pairs, fall-off list and the terms of the
// production rates, from the reaction records and the triples.
void MechanismView::build_terms() {
  const int nr = nr_;
  term_sign_.clear();
  term_lna_.clear();
  term_b_.clear();
  term_e_.clear();
  falloff_rx_.clear();
  // Sized once: one term per reaction and two per fall-off reaction.
  std::size_t nterms = static_cast<std::size_t>(std::max(nr, 0));
  for (int i = 0; i < nr; ++i) {
    const Reaction& x = rx_[static_cast<std::size_t>(i)];
    if (!x.from_kc && x.form == Form::falloff) nterms += 2;
  }
  for (auto* v : {&term_sign_, &term_lna_, &term_b_, &term_e_}) v->reserve(nterms);
  auto add_term = [this](double a, double b, double e) {
    term_sign_.push_back(a > 0.0 ? 1.0 : (a < 0.0 ? -1.0 : 0.0));
    term_lna_.push_back(a != 0.0 ? std::log(std::abs(a)) : 0.0);
    term_b_.push_back(b);
    term_e_.push_back(e);
    return static_cast<int>(term_sign_.size()) - 1;
  };
  // One term per reaction, so that the exponentials of the Arrhenius
  // coefficients land at their reactions' places; a neutral term (1) where
  // the coefficient is formed otherwise.  Then k0 and kinf of each fall-off
  // reaction.
  for (int i = 0; i < nr; ++i) {
    Reaction& x = rx_[static_cast<std::size_t>(i)];
    if (!x.from_kc && x.form == Form::arrhenius) {
      x.term = add_term(store_.a[i], store_.b[i], store_.e[i]);
    } else {
      add_term(1.0, 0.0, 0.0);
    }
  }
  for (int i = 0; i < nr; ++i) {
    Reaction& x = rx_[static_cast<std::size_t>(i)];
    if (!x.from_kc && x.form == Form::falloff) {
      x.term = add_term(store_.a[i], store_.b[i], store_.e[i]);
      add_term(store_.f1[i], store_.f2[i], store_.f3[i]);
      falloff_rx_.push_back(i);
    }
  }
  signed_terms_.clear();
  for (std::size_t j = 0; j < term_sign_.size(); ++j) {
    if (term_sign_[j] != 1.0) signed_terms_.push_back(static_cast<int>(j));
  }
  falloff_of_.assign(static_cast<std::size_t>(std::max(nr, 0)), -1);
  for (std::size_t f = 0; f < falloff_rx_.size(); ++f) falloff_of_[static_cast<std::size_t>(falloff_rx_[f])] = static_cast<int>(f);
  fo_third_.clear();
  for (auto* v : {&fo_scale_, &fo_f4_, &fo_f5_, &fo_f6_, &fo_f7_, &fo_f8_}) v->clear();
  fo_no_third_ = false;
  for (const int i : falloff_rx_) {
    const Reaction& x = rx_[static_cast<std::size_t>(i)];
    fo_no_third_ = fo_no_third_ || x.third < 0;
    fo_third_.push_back(std::max(x.third, 0));
    fo_scale_.push_back(x.iord == 3 ? detail::kPrScale : 1.0);
    fo_f4_.push_back(store_.f4[i]);
    fo_f5_.push_back(store_.f5[i]);
    fo_f6_.push_back(store_.f6[i]);
    fo_f7_.push_back(store_.f7[i]);
    fo_f8_.push_back(store_.f8[i]);
  }
  const std::size_t nf = falloff_rx_.size();
  fo_lanes_ = static_cast<int>((nf + 7) / 8 * 8);
  const auto lanes = static_cast<std::size_t>(fo_lanes_);
  fo_scale_.resize(lanes, 1.0);
  for (auto* v : {&fo_f4_, &fo_f5_, &fo_f6_, &fo_f7_}) v->resize(lanes, 1.0);
  fo_f8_.resize(lanes, 1.0);  // Fcent = F8 where F8 > 0
  kfo_.assign(lanes, 0.0);
  fo_cm_.assign(lanes, 1.0);
  other_rx_.clear();
  for (int i = 0; i < nr; ++i) {
    const Reaction& x = rx_[static_cast<std::size_t>(i)];
    if (!x.from_kc && (x.form == Form::vt || x.form == Form::special)) other_rx_.push_back(i);
  }
  // Behind the terms the neutral limits of the padding fall-off entries
  // (arguments 0, coefficients 1).
  const std::size_t padding = 2 * (lanes - nf);
  term_x_.assign(term_sign_.size() + padding, 0.0);
  term_k_.assign(term_sign_.size() + padding, 1.0);
  kc_fwd_.clear();
  kc_dn_.clear();
  net_fwd_.clear();
  std::vector<int> net_of(static_cast<std::size_t>(std::max(nr, 0)), -1);
  for (int i = 0; i < nr; ++i) {
    if (!rx_[static_cast<std::size_t>(i)].paired) continue;
    kc_fwd_.push_back(i);
    kc_dn_.push_back(static_cast<double>(pair_[static_cast<std::size_t>(i)].dn));
    net_of[static_cast<std::size_t>(i)] = nr + static_cast<int>(net_fwd_.size());
    net_fwd_.push_back(i);
  }
  // Reactant and product species of each pair in three slots each.
  kc_reac_.assign(3 * kc_fwd_.size(), ns_);
  kc_prod_.assign(3 * kc_fwd_.size(), ns_);
  kc_fo_.assign(kc_fwd_.size(), -1);
  for (std::size_t p = 0; p < kc_fwd_.size(); ++p) {
    const int i = kc_fwd_[p];
    const PairSpecies& ps = pair_[static_cast<std::size_t>(i)];
    int nreac = 0, nprod = 0;
    for (int j = ps.first; j < ps.first + ps.count; ++j) {
      const int sp = pair_species_[static_cast<std::size_t>(j)];
      if (sp < 0) {
        kc_reac_[3 * p + static_cast<std::size_t>(nreac++)] = -sp - 1;
      } else {
        kc_prod_[3 * p + static_cast<std::size_t>(nprod++)] = sp - 1;
      }
    }
    kc_fo_[p] = falloff_of_[static_cast<std::size_t>(i)];
  }
  kc_plain_.clear();
  kc_falloff_p_.clear();
  kc_falloff_f_.clear();
  for (std::size_t p = 0; p < kc_fwd_.size(); ++p) {
    if (kc_fo_[p] >= 0) {
      kc_falloff_p_.push_back(static_cast<int>(p));
      kc_falloff_f_.push_back(kc_fo_[p]);
    } else {
      kc_plain_.push_back(static_cast<int>(p));
    }
  }
  kc_g_.assign(static_cast<std::size_t>(ns_) + 1, 0.0);
  kc_arg_.assign(kc_fwd_.size(), 0.0);
  kc_x_.assign(kc_fwd_.size(), 0.0);
  kc_val_.assign(kc_fwd_.size(), 0.0);
  // Behind the rates and net rates one zero: the padding terms read it.
  rr_.assign(static_cast<std::size_t>(nr) + net_fwd_.size() + 1, 0.0);
  // Terms species by species (in the order of the triples); a forward and a
  // reverse reaction of a pair with opposite coefficients become one term
  // on the pair's net rate.
  runs_.clear();
  term_rx_.clear();
  term_nu_.clear();
  std::size_t g = 0;
  const std::size_t ng = triples_.size() / 3;
  // At most one term per triple, and three of padding per species.
  term_rx_.reserve(ng + 3 * static_cast<std::size_t>(std::max(ns_, 0)));
  term_nu_.reserve(term_rx_.capacity());
  while (g < ng) {
    const int s = triples_[3 * g];
    std::size_t end = g;
    while (end < ng && triples_[3 * end] == s) ++end;
    const int first = static_cast<int>(term_rx_.size());
    std::vector<char> used(end - g, 0);
    auto find = [&](int rx, int nu) -> std::ptrdiff_t {
      for (std::size_t m = g; m < end; ++m) {
        if (!used[m - g] && triples_[3 * m + 1] == rx && triples_[3 * m + 2] == nu) return static_cast<std::ptrdiff_t>(m);
      }
      return -1;
    };
    for (std::size_t m = g; m < end; ++m) {
      if (used[m - g]) continue;
      used[m - g] = 1;
      const int rx = triples_[3 * m + 1], nu = triples_[3 * m + 2];
      int entry = rx, coef = nu;
      if (net_of[static_cast<std::size_t>(rx)] >= 0) {
        const std::ptrdiff_t o = find(rx + 1, -nu);
        if (o >= 0) {
          used[static_cast<std::size_t>(o) - g] = 1;
          entry = net_of[static_cast<std::size_t>(rx)];
        }
      } else if (rx > 0 && net_of[static_cast<std::size_t>(rx - 1)] >= 0) {
        const std::ptrdiff_t o = find(rx - 1, -nu);
        if (o >= 0) {
          used[static_cast<std::size_t>(o) - g] = 1;
          entry = net_of[static_cast<std::size_t>(rx - 1)];
          coef = -nu;
        }
      }
      term_rx_.push_back(entry);
      term_nu_.push_back(static_cast<double>(coef));
    }
    // Each run padded to a multiple of four terms (coefficient 0 on the
    // zero behind the net rates) for the vector loop.
    while ((term_rx_.size() - static_cast<std::size_t>(first)) % 4 != 0) {
      term_rx_.push_back(nr + static_cast<int>(net_fwd_.size()));
      term_nu_.push_back(0.0);
    }
    runs_.insert(runs_.end(), {s, first, static_cast<int>(term_rx_.size())});
    g = end;
  }
}

// Reactions whose rate depends on each species, and the species and
// coefficients of each reaction (from the triples).
void MechanismView::build_dependencies() {
  const int ns = ns_, nr = nr_;
  auto depends_on_third = [&](int slot, int j) {
    const int m = slot - ns;
    if (m < 0 || m >= nm_) return false;
    return m == 0 || store_.eff[m + static_cast<std::ptrdiff_t>(j) * nm_] != 0.0;
  };
  // Whether reaction i depends on species j, one bit each (row j), then the
  // reactions of each species in their order.
  const std::size_t words = (static_cast<std::size_t>(std::max(nr, 0)) + 63) / 64;
  std::vector<std::uint64_t> depends(static_cast<std::size_t>(std::max(ns, 0)) * words, 0);
  for (int i = 0; i < nr; ++i) {
    const Reaction& x = rx_[static_cast<std::size_t>(i)];
    // A fall-off reaction's coefficient depends on its third body, and so
    // does the coefficient of its reverse.
    int fo_third = -1;
    if (x.form == Form::falloff && !x.from_kc) fo_third = x.third;
    if (x.from_kc && rx_[static_cast<std::size_t>(i - 1)].form == Form::falloff) fo_third = rx_[static_cast<std::size_t>(i - 1)].third;
    for (int j = 0; j < ns; ++j) {
      bool d = false;
      for (int k = 0; k < 3; ++k) d = d || x.slot[k] == j || depends_on_third(x.slot[k], j);
      d = d || (fo_third >= 0 && depends_on_third(fo_third, j)) || fo_third == j;
      if (d) depends[static_cast<std::size_t>(j) * words + static_cast<std::size_t>(i) / 64] |= std::uint64_t{1} << (i % 64);
    }
  }
  std::size_t ndep = 0;
  for (const std::uint64_t w : depends) ndep += static_cast<std::size_t>(std::popcount(w));
  dep_first_.assign(1, 0);
  dep_first_.reserve(static_cast<std::size_t>(std::max(ns, 0)) + 1);
  dep_rx_.clear();
  dep_rx_.reserve(ndep);
  dep_falloff_.assign(static_cast<std::size_t>(std::max(ns, 0)), 0);
  for (int j = 0; j < ns; ++j) {
    for (std::size_t w = 0; w < words; ++w) {
      for (std::uint64_t bits_left = depends[static_cast<std::size_t>(j) * words + w]; bits_left != 0;
           bits_left &= bits_left - 1) {
        const int i = static_cast<int>(64 * w) + std::countr_zero(bits_left);
        dep_rx_.push_back(i);
        const Reaction& x = rx_[static_cast<std::size_t>(i)];
        if (x.form == Form::falloff || (x.from_kc && rx_[static_cast<std::size_t>(i - 1)].form == Form::falloff))
          dep_falloff_[static_cast<std::size_t>(j)] = 1;
      }
    }
    dep_first_.push_back(static_cast<int>(dep_rx_.size()));
  }
  // Species and coefficients of each reaction, from the triples (two
  // passes into the flat lists).
  stoich_first_.assign(static_cast<std::size_t>(std::max(nr, 0)) + 1, 0);
  for (std::size_t g = 0; g < triples_.size(); g += 3) ++stoich_first_[static_cast<std::size_t>(triples_[g + 1]) + 1];
  for (int i = 0; i < nr; ++i) stoich_first_[static_cast<std::size_t>(i) + 1] += stoich_first_[static_cast<std::size_t>(i)];
  const std::size_t nst = triples_.size() / 3;
  stoich_s_.assign(nst, 0);
  stoich_nu_.assign(nst, 0.0);
  {
    std::vector<int> next(stoich_first_.begin(), stoich_first_.end() - 1);
    for (std::size_t g = 0; g < triples_.size(); g += 3) {
      const auto at = static_cast<std::size_t>(next[static_cast<std::size_t>(triples_[g + 1])]++);
      stoich_s_[at] = triples_[g];
      stoich_nu_[at] = static_cast<double>(triples_[g + 2]);
    }
  }
  std::size_t most = 0;
  for (int j = 0; j < ns; ++j) {
    most = std::max(most, static_cast<std::size_t>(dep_first_[static_cast<std::size_t>(j) + 1] -
                                                   dep_first_[static_cast<std::size_t>(j)]));
  }
  dr_.assign(most, 0.0);
  kcur_.assign(static_cast<std::size_t>(std::max(nr, 0)), 0.0);
  base_c_.assign(static_cast<std::size_t>(std::max(ns, 0)), 0.0);
  base_w_.assign(static_cast<std::size_t>(std::max(ns, 0)), 0.0);
  base_rr_.assign(rr_.size(), 0.0);
  base_valid_ = false;
}

void MechanismView::falloff_all(const AtTemperature& q, const double* c, int iunit) {
  if (falloff_rx_.empty()) return;
  if (fo_no_third_) detail::fatal_no_third_body(iunit, "          ERROR IN -MECHJA-            ");
  // The third bodies' concentrations side by side (loaded one by one: a
  // gather in the vector loop costs more).
  double* cm = fo_cm_.data();
  for (std::size_t f = 0; f < falloff_rx_.size(); ++f) cm[f] = c[fo_third_[f]];
  run_loop(TroeLoop{fo_lanes_, q.fo_k0.data(), q.fo_kinf.data(), q.fo_ratio.data(),
                    q.fo_lfc.data(), q.fo_n.data(), q.fo_c.data(), cm, kfo_.data()});
  double* k = kcur_.data();
  for (std::size_t f = 0; f < falloff_rx_.size(); ++f) {
    const int i = falloff_rx_[f];
    k[i] = kfo_[f];
    if (rx_[static_cast<std::size_t>(i)].paired) k[i + 1] = kfo_[f] * q.fo_kcinv[f];
  }
}

void MechanismView::rates_from_base(int j, const AtTemperature& q, const double* c, double* w, double* r,
                                    int iunit) {
  if (r != nullptr) std::copy(base_rr_.begin(), base_rr_.begin() + nr_, r);
  std::copy(base_w_.begin(), base_w_.end(), w);
  if (dep_falloff_[static_cast<std::size_t>(j)]) falloff_all(q, c, iunit);
  // The rates of the reactions that depend on species J (coefficients of
  // the base's temperature, fall-off ones at the new concentrations) ...
  const double* k = kcur_.data();
  const int* s0 = slot0_.data();
  const int* s1 = slot1_.data();
  const int* s2 = slot2_.data();
  const int first = dep_first_[static_cast<std::size_t>(j)];
  const int count = dep_first_[static_cast<std::size_t>(j) + 1] - first;
  const int* dep = dep_rx_.data() + first;
  double* dr = dr_.data();
  for (int m = 0; m < count; ++m) {
    const int i = dep[m];
    const double ri = k[i] * (c[s0[i]] * c[s1[i]] * c[s2[i]]);
    if (r != nullptr) r[i] = ri;
    dr[m] = ri - base_rr_[static_cast<std::size_t>(i)];
  }
  // ... and their changes added to the base's production rates, reaction
  // by reaction in the order of its triples.
  const int* sf = stoich_first_.data();
  const int* ss = stoich_s_.data();
  const double* sn = stoich_nu_.data();
  for (int m = 0; m < count; ++m) {
    const int i = dep[m];
    const double d = dr[m];
    for (int g = sf[i]; g < sf[i + 1]; ++g) w[ss[g]] += sn[g] * d;
  }
  for (const int i : q.floored) detail::write_kc_floor_message(iunit, i + 1, q.t);
}

double MechanismView::troe_coefficient(double k0, double kinf, double ratio, double lfc, double n, double c,
                                       double cm) {
  return troe_kernel(k0, kinf, ratio, lfc, n, c, cm);
}

// The temperature-only quantities.
void MechanismView::fill(AtTemperature& q, double t, int /*iunit*/) {
  const auto n = static_cast<std::size_t>(nr_);
  const std::size_t nf = falloff_rx_.size();
  q.t = t;
  // Sized once; every entry the rates read is written below (coefficients
  // of the non-fall-off forms and of the reverses of their pairs, the
  // fall-off data, Kc of the pairs).
  if (q.k.size() != n) {
    q.k.assign(n, 0.0);
    for (auto* v : {&q.fo_k0, &q.fo_kinf, &q.fo_ratio, &q.fo_lfc, &q.fo_n, &q.fo_c})
      v->assign(static_cast<std::size_t>(fo_lanes_), 0.0);
    q.fo_kcinv.assign(nf, 0.0);
  }
  q.floored.clear();
  // k = sign(A) exp(ln|A| + B ln T + max(-E/(R T), floor)) for every term:
  // those of the reactions straight into the coefficients, those of the
  // fall-off limits behind them.
  const double rt = kGasConstant * t;
  const double lt = std::log(t);
  const int nt = static_cast<int>(term_sign_.size());
  const int nrx = nr_;
  double* x = term_x_.data();
  term_arguments(nt, term_lna_.data(), term_b_.data(), term_e_.data(), lt, rt, x);
  exp_all(x, q.k.data(), nrx);
  exp_all(x + nrx, term_k_.data() + nrx, nt - nrx + 2 * (fo_lanes_ - static_cast<int>(nf)));
  for (const int j : signed_terms_) (j < nrx ? q.k[static_cast<std::size_t>(j)] : term_k_[static_cast<std::size_t>(j)]) *= term_sign_[static_cast<std::size_t>(j)];
  const double* tk = term_k_.data();
  for (const int i : other_rx_) {
    const Reaction& x = rx_[static_cast<std::size_t>(i)];
    double& k = q.k[static_cast<std::size_t>(i)];
    if (x.form == Form::vt) {
      vtreac(x.code, store_.a[i], store_.b[i], store_.e[i], store_.x1[i], store_.x2[i], store_.x3[i], t, k);
    } else {
      hnyreac(x.code, store_.a[i], store_.b[i], store_.e[i], store_.x1[i], store_.x2[i], store_.x3[i], t, k);
    }
  }
  run_loop(FalloffFill{fo_lanes_, t, tk + nrx, fo_scale_.data(), fo_f4_.data(), fo_f5_.data(),
                       fo_f6_.data(), fo_f7_.data(), fo_f8_.data(), q.fo_k0.data(), q.fo_kinf.data(),
                       q.fo_ratio.data(), q.fo_lfc.data(), q.fo_n.data(), q.fo_c.data()});
  if (!any_pair_) return;
  // Kc = exp(-(dh - T ds)/(R T)) / (P0 T)^dn of every pair, one vector loop
  // of exponentials; the reverse coefficients follow from the forward ones.
  double* g = kc_g_.data();
  run_loop(FreeEnthalpies{ns_, t, lt, ge_tmid_.data(), ge_coef_.data(), ge_coef_.data() + 12 * static_cast<std::size_t>(ns_), g});
  if (switch_blend_ > 0.0) {
    for (int l = 0; l < ns_; ++l) {
      double ds = 0.0;
      const double s = switch_blend_weight(t, ge_tmid_[static_cast<std::size_t>(l)], switch_blend_, ds);
      if (s <= 0.0 || s >= 1.0) continue;
      const double glo = free_enthalpy(ge_coef_.data(), ns_, l, t, lt);
      const double ghi = free_enthalpy(ge_coef_.data() + 12 * static_cast<std::size_t>(ns_), ns_, l, t, lt);
      g[l] = (1.0 - s) * glo + s * ghi;
    }
  }
  const std::size_t np = kc_fwd_.size();
  const double lpt = std::log(detail::kKcPressureFactor * t);
  run_loop(KcArguments{static_cast<int>(np), t * kGasConstant, lpt, kc_reac_.data(), kc_prod_.data(), g,
                       kc_dn_.data(), kc_arg_.data(), kc_x_.data()});
  exp_all(kc_x_.data(), kc_val_.data(), static_cast<int>(np));
  // The exponential of -dG/(R T) underflows to zero below this argument.
  constexpr double kExpZero = -745.1332191019412;
  const double* val = kc_val_.data();
  const double* arg = kc_arg_.data();
  const double* xk = kc_x_.data();
  bool ordinary = true;
  for (std::size_t p = 0; p < np; ++p) ordinary = ordinary && !(arg[p] < kExpZero || xk[p] < -708.0 || xk[p] > 709.0);
  if (!ordinary) {
    // Kc beyond the exponential kernel's range or underflowing: its own
    // exponential, the floor and the message.
    for (std::size_t p = 0; p < np; ++p) {
      const int i = kc_fwd_[p];
      double& kc = kc_val_[p];
      if (arg[p] < kExpZero) {
        kc = detail::kKcFloor;
        q.floored.push_back(i);
      } else if (xk[p] < -708.0 || xk[p] > 709.0) {
        kc = std::exp(arg[p]) / detail::int_power(detail::kKcPressureFactor * t, pair_[static_cast<std::size_t>(i)].dn);
        if (kc == 0.0) {
          kc = detail::kKcFloor;
          q.floored.push_back(i);
        }
      }
    }
  }
  // Reverse coefficients k/Kc; 1/Kc where the forward reaction is a fall-off reaction.
  double* k = q.k.data();
  const int* fwd = kc_fwd_.data();
  for (const int p : kc_plain_) k[fwd[p] + 1] = k[fwd[p]] / val[p];
  for (std::size_t j = 0; j < kc_falloff_p_.size(); ++j)
    q.fo_kcinv[static_cast<std::size_t>(kc_falloff_f_[j])] = 1.0 / val[kc_falloff_p_[j]];
}

MechanismView::AtTemperature& MechanismView::at(double t, int iunit) {
  const LruIndex::Found f = temperatures_.find(bits(t));
  const auto j = static_cast<std::size_t>(f.slot);
  if (j == cache_.size()) cache_.emplace_back();
  if (!f.known) fill(cache_[j], t, iunit);
  return cache_[j];
}

void MechanismView::rates(double ctot, double* c, double t, double* w, int ncor, const int* icor,
                          const double* fcor, double* r, int iunit) {
  // detail::extend_concentrations with the efficiencies by third body.
  // A third body's concentration is the sum of all concentrations (or
  // none) plus the species whose efficiency differs from 1 (or from 0).
  c[ns_] = ctot;
  double csum = 0.0;
  for (int l = 0; l < ns_; ++l) csum += c[l];
  for (int m = 1; m < nm_; ++m) {
    double sum = eff_base_[static_cast<std::size_t>(m)] * csum;
    for (int g = eff_first_[static_cast<std::size_t>(m)]; g < eff_first_[static_cast<std::size_t>(m) + 1]; ++g) {
      sum += eff_coef_[static_cast<std::size_t>(g)] * c[eff_species_[static_cast<std::size_t>(g)]];
    }
    c[ns_ + m] = sum;
  }
  c[ns_ + nm_] = 1.0;
  AtTemperature& q = at(t, iunit);
  const bool plain = ncor <= 0;
  if (plain && base_valid_ && bits(t) == base_t_) {
    int changed = -1, count = 0;
    for (int l = 0; l < ns_ && count < 2; ++l) {
      if (bits(c[l]) != bits(base_c_[static_cast<std::size_t>(l)])) {
        changed = l;
        ++count;
      }
    }
    if (count == 1) {
      rates_from_base(changed, q, c, w, r, iunit);
      return;
    }
  }
  // Every reaction with its coefficient of this temperature; then the
  // fall-off reactions (and their reverses) with the Troe correction at
  // their third body's concentration.
  double* rr = rr_.data();
  const int* s0 = slot0_.data();
  const int* s1 = slot1_.data();
  const int* s2 = slot2_.data();
  std::copy(q.k.begin(), q.k.end(), kcur_.begin());
  falloff_all(q, c, iunit);
  run_loop(Products{nr_, kcur_.data(), c, s0, s1, s2, rr});
  for (const int i : q.floored) detail::write_kc_floor_message(iunit, i + 1, q.t);
  detail::apply_multipliers(ncor, icor, fcor, rr);
  if (r != nullptr) std::copy(rr, rr + nr_, r);
  // Net rates of the pairs, then the production rates term by term.
  std::fill(w, w + ns_, 0.0);
  run_loop(Production{nr_, static_cast<int>(net_fwd_.size()), static_cast<int>(runs_.size() / 3), net_fwd_.data(),
                      runs_.data(), term_rx_.data(), term_nu_.data(), rr, w});
  base_valid_ = plain;
  if (plain) {
    base_t_ = bits(t);
    std::copy(c, c + ns_, base_c_.begin());
    std::copy(rr, rr + nr_, base_rr_.begin());
    std::copy(w, w + ns_, base_w_.begin());
  }
}

void MechanismView::jacobian(double ctot, double* c, double t, double* w, int ncor, const int* icor, const double* fcor,
                             double* r, const RateDerivatives& deriv, int iunit) {
  int ierr = 0;
  mechja(1, store_, ctot, c, t, w, ncor, icor, fcor, nr_, r, iunit, ierr, deriv);
}

}  // namespace diviva
