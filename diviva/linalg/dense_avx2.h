#pragma once
// Column-oriented LU kernels of dgefa/dgesl for processors with AVX2: the
// same elimination with partial pivoting (the first row of largest
// magnitude) and the same roundings (a(i,j) + t a(i,k) with the product
// rounded, no fused multiply-add), four rows per instruction.  The factors
// are those of the plain loops bit for bit: exact cancellations, which the
// singularity report relies on, stay exact.  dgefa, dgesl, dgbfa and dgbsl
// call them when the processor has AVX2; the *_avx512 builds do the same
// operations eight rows per instruction (same bits) and are taken where
// vector_build() is AVX-512 (dgefa keeps the AVX2 build, which was faster
// at the engine's orders).

namespace diviva::detail {

bool dense_avx2_available();
bool dense_avx512_available();
// As dgefa / dgesl (job = 0) on 1-based column-major storage.
void dgefa_avx2(double* a, int lda, int n, int* ipvt, int& info);
void dgesl_avx2(const double* a, int lda, int n, const int* ipvt, double* b);
// dgesl_avx2 on the NRHS columns of B(LDB, NRHS), four right-hand sides per
// instruction: every column gets the operations of its own dgesl, bit for bit.
void dgesl_many_avx2(const double* a, int lda, int n, const int* ipvt, double* b, int ldb, int nrhs);
// As dgbfa / dgbsl (job = 0) on LINPACK band storage.
void dgbfa_avx2(double* abd, int lda, int n, int ml, int mu, int* ipvt, int& info);
// dgbsl_avx2 with nl, nu: the extents of dgbext where a column's multiplier
// is finite (the caller makes sure that b has no -0, see dgbsl in linpack.h).
void dgbsl_avx2(const double* abd, int lda, int n, int ml, int mu, const int* ipvt, double* b,
                const int* nl = nullptr, const int* nu = nullptr);

void dgesl_avx512(const double* a, int lda, int n, const int* ipvt, double* b);
void dgbfa_avx512(double* abd, int lda, int n, int ml, int mu, int* ipvt, int& info);
void dgbsl_avx512(const double* abd, int lda, int n, int ml, int mu, const int* ipvt, double* b,
                  const int* nl = nullptr, const int* nu = nullptr);

}  // namespace diviva::detail
