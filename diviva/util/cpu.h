#pragma once
// What the processor offers beyond the baseline instruction set, for the
// kernels that come in two builds (one for AVX2 and fused multiply-add, one
// for the baseline) and choose on their first call.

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

}  // namespace diviva
