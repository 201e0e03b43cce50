#pragma once
// Dense LU factorisation with partial pivoting and the solves with its
// factors, for a column-major A(LDA, N) (the kernels of lingl/subst).
//
// Pivot of step k: the row of largest magnitude in rows k..N of column k, the
// first of equal ones; IPVT(k) (1-based) is the row exchanged with row k at
// step k.  The steps come in groups of four (columns 1-4, 5-8, ...): an
// interchange moves the rows in the columns of its group and to the right of
// it, the multipliers of earlier groups stay where their steps left them (as
// LINPACK leaves those of all earlier steps), and the solve applies the
// interchanges group by group.
//
// Three builds of the kernels, the widest the processor runs chosen on each
// call (vector_build()): AVX-512 and AVX2, both with fused multiply-add and
// blocked four columns at a time (they give the same bits, AVX-512 doing
// eight rows per instruction), and the baseline instruction set.  All apply
// the updates of every element in the same order (elimination steps in
// ascending order, back substitution from the last column); the vector
// builds round each multiply-add once.

namespace diviva::dense_lu {

enum class Kernel {
  automatic,  // the widest build that vector_build() allows
  baseline,
  avx2_fma,  // falls back to the baseline where the processor lacks AVX2 or FMA
  avx512     // falls back to avx2_fma, then the baseline, where vector_build() is narrower
};

// True when the AVX2/FMA build runs here (vector_build()).
bool avx2_fma_available();
// True when the AVX-512 build runs here (vector_build()).
bool avx512_available();

// Factors A in place.  Returns 0, or the step k (1-based) whose pivot column
// (rows k..N of column k) holds only zeros: the factorisation stops there, A
// holds what it reached and IPVT(k..N) are not written.
int factor(int n, double* a, int lda, int* ipvt, Kernel kernel = Kernel::automatic);

// Solves A x = b with the factors of `factor`; x overwrites b.
void solve(int n, const double* a, int lda, const int* ipvt, double* b, Kernel kernel = Kernel::automatic);

}  // namespace diviva::dense_lu
