#pragma once
// The vector operations of the dense LU kernels for two register widths:
// four doubles (AVX2 with FMA) and eight (AVX-512 F/DQ/VL).  A kernel is
// written once as a template over one of these structs, in a file that the
// kernel's source includes once for each width inside a region of the
// matching target (GCC and clang give the functions of such a region its
// target, and the operations below inline only into functions with their
// target).  Every operation acts lane by lane with the same rounding in
// both widths, so a kernel gives the same bits in both; the eight-lane one
// only does twice the rows per instruction.  Partial vectors (the last rows
// of a column) go through masked loads and stores: a lane mask vector for
// AVX2, a mask register for AVX-512.  Zero-masked forms with all lanes
// stand for some plain ones whose GCC 12 header leaves a pass-through
// operand undefined (it then warns of an uninitialised use).

#include <immintrin.h>

#include <cstddef>


namespace diviva::detail {

struct Avx2Lanes {
  using Vec = __m256d;
  using Mask = __m256i;
  static constexpr int width = 4;

  // The first r lanes, 0 <= r <= 4.
  [[gnu::target("avx2,fma")]] static Mask first(std::ptrdiff_t r) {
    alignas(32) static constexpr long long table[8] = {-1, -1, -1, -1, 0, 0, 0, 0};
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(table + 4 - r));
  }
  [[gnu::target("avx2,fma")]] static Vec set1(double x) { return _mm256_set1_pd(x); }
  [[gnu::target("avx2,fma")]] static Vec zero() { return _mm256_setzero_pd(); }
  [[gnu::target("avx2,fma")]] static Vec broadcast(const double* p) { return _mm256_broadcast_sd(p); }
  [[gnu::target("avx2,fma")]] static Vec load(const double* p) { return _mm256_loadu_pd(p); }
  [[gnu::target("avx2,fma")]] static void store(double* p, Vec v) { _mm256_storeu_pd(p, v); }
  [[gnu::target("avx2,fma")]] static Vec load(const double* p, Mask m) { return _mm256_maskload_pd(p, m); }
  [[gnu::target("avx2,fma")]] static void store(double* p, Mask m, Vec v) { _mm256_maskstore_pd(p, m, v); }
  [[gnu::target("avx2,fma")]] static Vec add(Vec a, Vec b) { return _mm256_add_pd(a, b); }
  [[gnu::target("avx2,fma")]] static Vec mul(Vec a, Vec b) { return _mm256_mul_pd(a, b); }
  [[gnu::target("avx2,fma")]] static Vec div(Vec a, Vec b) { return _mm256_div_pd(a, b); }
  // c - a b, rounded once.
  [[gnu::target("avx2,fma")]] static Vec fnmadd(Vec a, Vec b, Vec c) { return _mm256_fnmadd_pd(a, b, c); }
  // max(a, b) as vmaxpd: b where either is a NaN.
  [[gnu::target("avx2,fma")]] static Vec max(Vec a, Vec b) { return _mm256_max_pd(a, b); }
  [[gnu::target("avx2,fma")]] static Vec abs(Vec v) { return _mm256_andnot_pd(_mm256_set1_pd(-0.0), v); }
  // The largest lane (the lanes hold no NaN).
  [[gnu::target("avx2,fma")]] static double reduce_max(Vec v) {
    const __m128d h = _mm_max_pd(_mm256_castpd256_pd128(v), _mm256_extractf128_pd(v, 1));
    const double lo = _mm_cvtsd_f64(h), hi = _mm_cvtsd_f64(_mm_unpackhi_pd(h, h));
    return lo > hi ? lo : hi;
  }
  // Bit i set where lane i of a equals b (ordered).
  [[gnu::target("avx2,fma")]] static unsigned equal_lanes(Vec a, Vec b) {
    return static_cast<unsigned>(_mm256_movemask_pd(_mm256_cmp_pd(a, b, _CMP_EQ_OQ)));
  }
};

struct Avx512Lanes {
  using Vec = __m512d;
  using Mask = __mmask8;
  static constexpr int width = 8;

  // The first r lanes, 0 <= r <= 8.
  [[gnu::target("avx512f,avx512dq,avx512vl,avx2,fma")]] static Mask first(std::ptrdiff_t r) {
    return static_cast<Mask>((1u << r) - 1u);
  }
  [[gnu::target("avx512f,avx512dq,avx512vl,avx2,fma")]] static Vec set1(double x) { return _mm512_set1_pd(x); }
  [[gnu::target("avx512f,avx512dq,avx512vl,avx2,fma")]] static Vec zero() { return _mm512_setzero_pd(); }
  [[gnu::target("avx512f,avx512dq,avx512vl,avx2,fma")]] static Vec broadcast(const double* p) {
    return _mm512_set1_pd(*p);
  }
  [[gnu::target("avx512f,avx512dq,avx512vl,avx2,fma")]] static Vec load(const double* p) { return _mm512_loadu_pd(p); }
  [[gnu::target("avx512f,avx512dq,avx512vl,avx2,fma")]] static void store(double* p, Vec v) { _mm512_storeu_pd(p, v); }
  [[gnu::target("avx512f,avx512dq,avx512vl,avx2,fma")]] static Vec load(const double* p, Mask m) {
    return _mm512_maskz_loadu_pd(m, p);
  }
  [[gnu::target("avx512f,avx512dq,avx512vl,avx2,fma")]] static void store(double* p, Mask m, Vec v) {
    _mm512_mask_storeu_pd(p, m, v);
  }
  [[gnu::target("avx512f,avx512dq,avx512vl,avx2,fma")]] static Vec add(Vec a, Vec b) { return _mm512_add_pd(a, b); }
  [[gnu::target("avx512f,avx512dq,avx512vl,avx2,fma")]] static Vec mul(Vec a, Vec b) { return _mm512_mul_pd(a, b); }
  [[gnu::target("avx512f,avx512dq,avx512vl,avx2,fma")]] static Vec div(Vec a, Vec b) { return _mm512_div_pd(a, b); }
  [[gnu::target("avx512f,avx512dq,avx512vl,avx2,fma")]] static Vec fnmadd(Vec a, Vec b, Vec c) {
    return _mm512_fnmadd_pd(a, b, c);
  }
  [[gnu::target("avx512f,avx512dq,avx512vl,avx2,fma")]] static Vec max(Vec a, Vec b) {
    return _mm512_maskz_max_pd(0xFF, a, b);
  }
  [[gnu::target("avx512f,avx512dq,avx512vl,avx2,fma")]] static Vec abs(Vec v) { return _mm512_abs_pd(v); }
  [[gnu::target("avx512f,avx512dq,avx512vl,avx2,fma")]] static double reduce_max(Vec v) {
    const __m256d q = _mm256_max_pd(_mm512_maskz_extractf64x4_pd(0xFF, v, 0), _mm512_maskz_extractf64x4_pd(0xFF, v, 1));
    return Avx2Lanes::reduce_max(q);
  }
  [[gnu::target("avx512f,avx512dq,avx512vl,avx2,fma")]] static unsigned equal_lanes(Vec a, Vec b) {
    return static_cast<unsigned>(_mm512_cmp_pd_mask(a, b, _CMP_EQ_OQ));
  }
};

}  // namespace diviva::detail
