#pragma once
// Fortran LAPACK symbols used by the eigen-space routines (hidden character
// lengths last).
#include <cstddef>

extern "C" {
double dlamch_(const char* cmach, std::size_t);
double dlange_(const char* norm, const int* m, const int* n, const double* a, const int* lda, double* work,
               std::size_t);
void dlascl_(const char* type, const int* kl, const int* ku, const double* cfrom, const double* cto, const int* m,
             const int* n, double* a, const int* lda, int* info, std::size_t);
void dgebal_(const char* job, const int* n, double* a, const int* lda, int* ilo, int* ihi, double* scale, int* info,
             std::size_t);
void dgehrd_(const int* n, const int* ilo, const int* ihi, double* a, const int* lda, double* tau, double* work,
             const int* lwork, int* info);
void dlacpy_(const char* uplo, const int* m, const int* n, const double* a, const int* lda, double* b,
             const int* ldb, std::size_t);
void dorghr_(const int* n, const int* ilo, const int* ihi, double* a, const int* lda, const double* tau,
             double* work, const int* lwork, int* info);
void dhseqr_(const char* job, const char* compz, const int* n, const int* ilo, const int* ihi, double* h,
             const int* ldh, double* wr, double* wi, double* z, const int* ldz, double* work, const int* lwork,
             int* info, std::size_t, std::size_t);
void dtrsen_(const char* job, const char* compq, const int* select, const int* n, double* t, const int* ldt,
             double* q, const int* ldq, double* wr, double* wi, int* m, double* s, double* sep, double* work,
             const int* lwork, int* iwork, const int* liwork, int* info, std::size_t, std::size_t);
void dtrsyl_(const char* trana, const char* tranb, const int* isgn, const int* m, const int* n, const double* a,
             const int* lda, const double* b, const int* ldb, double* c, const int* ldc, double* scale, int* info,
             std::size_t, std::size_t);
void dtrevc_(const char* side, const char* howmny, int* select, const int* n, const double* t, const int* ldt,
             double* vl, const int* ldvl, double* vr, const int* ldvr, const int* mm, int* m, double* work,
             int* info, std::size_t, std::size_t);
void dtrsna_(const char* job, const char* howmny, const int* select, const int* n, const double* t, const int* ldt,
             const double* vl, const int* ldvl, const double* vr, const int* ldvr, double* s, double* sep,
             const int* mm, int* m, double* work, const int* ldwork, int* iwork, int* info, std::size_t,
             std::size_t);
void dgebak_(const char* job, const char* side, const int* n, const int* ilo, const int* ihi, const double* scale,
             const int* m, double* v, const int* ldv, int* info, std::size_t, std::size_t);
double dlapy2_(const double* x, const double* y);
void dlartg_(const double* f, const double* g, double* cs, double* sn, double* r);
void dgetrf_(const int* m, const int* n, double* a, const int* lda, int* ipiv, int* info);
void dgetri_(const int* n, double* a, const int* lda, const int* ipiv, double* work, const int* lwork, int* info);
int ilaenv_(const int* query, const char* name, const char* opts, const int* n1, const int* n2, const int* n3,
            const int* n4, std::size_t, std::size_t);
}
