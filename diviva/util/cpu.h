#pragma once
// What the processor offers beyond the baseline instruction set, for the
// kernels that come in several builds (the baseline, AVX2 with fused
// multiply-add, AVX-512) and choose on their call.  From AVX2 up, the builds
// of a kernel do the same operations in the same order, lane by lane, so they
// give the same bits; a wider one only does more lanes at a time.  (The
// baseline may sum in another order or round a multiply-add twice.)

// The attribute of the AVX-512 builds.  An attribute takes no value of a
// function or constant, hence the macro: GCC takes the vector width its
// vectoriser is to prefer in the target string, Clang as its own attribute.
#if defined(__clang__)
#define DIVIVA_TARGET_AVX512 __attribute__((target("avx512f,avx512dq,avx512vl"), min_vector_width(512)))
#else
#define DIVIVA_TARGET_AVX512 __attribute__((target("avx512f,avx512dq,avx512vl,prefer-vector-width=512")))
#endif

namespace diviva {

// True when the processor runs code built for AVX2 (asked once).
inline bool cpu_has_avx2() {
  static const bool available = __builtin_cpu_supports("avx2");
  return available;
}

// True when the processor runs code built for AVX2 with FMA (asked once).
inline bool cpu_has_avx2_fma() {
  static const bool available = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
  return available;
}

// True when the processor and the system run code built for AVX-512 F, DQ
// and VL (asked once; the run-time check includes the system's saving of
// the 512-bit registers).
inline bool cpu_has_avx512() {
  static const bool available = cpu_has_avx2_fma() && __builtin_cpu_supports("avx512f") &&
                                __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512vl");
  return available;
}

// The widest build of the vector kernels that runs here.
enum class VectorBuild { baseline, avx2, avx512 };

namespace detail {
// The widest build the kernels may take; the tests narrow it to compare
// the builds' bits on one machine.
inline VectorBuild& vector_build_limit() {
  static VectorBuild limit = VectorBuild::avx512;
  return limit;
}
}  // namespace detail

inline VectorBuild vector_build() {
  static const VectorBuild widest =
      cpu_has_avx512() ? VectorBuild::avx512 : (cpu_has_avx2_fma() ? VectorBuild::avx2 : VectorBuild::baseline);
  const VectorBuild limit = detail::vector_build_limit();
  return widest < limit ? widest : limit;
}

}  // namespace diviva
