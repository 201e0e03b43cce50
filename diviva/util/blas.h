#pragma once
// Declarations of the Fortran BLAS routines used by the library, with thin
// C++ wrappers that take their scalar arguments by value.  The system BLAS is
// linked directly (no CBLAS): every argument of a Fortran routine is passed by
// address, and character arguments carry a hidden length.

#include <cstddef>

extern "C" {
int idamax_(const int* n, const double* dx, const int* incx);
double dasum_(const int* n, const double* dx, const int* incx);
void daxpy_(const int* n, const double* da, const double* dx, const int* incx, double* dy, const int* incy);
void dcopy_(const int* n, const double* dx, const int* incx, double* dy, const int* incy);
double ddot_(const int* n, const double* dx, const int* incx, const double* dy, const int* incy);
double dnrm2_(const int* n, const double* dx, const int* incx);
void drot_(const int* n, double* dx, const int* incx, double* dy, const int* incy, const double* c, const double* s);
void drotg_(double* da, double* db, double* c, double* s);
void dscal_(const int* n, const double* da, double* dx, const int* incx);
void dswap_(const int* n, double* dx, const int* incx, double* dy, const int* incy);
void dgemv_(const char* trans, const int* m, const int* n, const double* alpha, const double* a, const int* lda,
            const double* x, const int* incx, const double* beta, double* y, const int* incy, std::size_t trans_len);
void dger_(const int* m, const int* n, const double* alpha, const double* x, const int* incx, const double* y,
           const int* incy, double* a, const int* lda);
void dgemm_(const char* transa, const char* transb, const int* m, const int* n, const int* k, const double* alpha,
            const double* a, const int* lda, const double* b, const int* ldb, const double* beta, double* c,
            const int* ldc, std::size_t transa_len, std::size_t transb_len);
int lsame_(const char* ca, const char* cb, std::size_t ca_len, std::size_t cb_len);
}

namespace diviva::blas {

// Index (1-based) of the element of largest magnitude; 0 for n < 1.
inline int idamax(int n, const double* dx, int incx) { return idamax_(&n, dx, &incx); }
inline double dasum(int n, const double* dx, int incx) { return dasum_(&n, dx, &incx); }
// Unit strides, the case of the factorisations and solves, are done here:
// the call into the library costs more than the short loops themselves.  Each
// element gets the library routine's dy + da*dx (no fused multiply-add), and
// nothing changes for da = 0, as there.
inline void daxpy(int n, double da, const double* dx, int incx, double* dy, int incy) {
  if (incx == 1 && incy == 1) {
    if (n <= 0 || da == 0.0) return;
    for (int i = 0; i < n; ++i) dy[i] = dy[i] + da * dx[i];
    return;
  }
  daxpy_(&n, &da, dx, &incx, dy, &incy);
}
inline void dcopy(int n, const double* dx, int incx, double* dy, int incy) { dcopy_(&n, dx, &incx, dy, &incy); }
inline double ddot(int n, const double* dx, int incx, const double* dy, int incy) {
  return ddot_(&n, dx, &incx, dy, &incy);
}
inline double dnrm2(int n, const double* dx, int incx) { return dnrm2_(&n, dx, &incx); }
inline void drot(int n, double* dx, int incx, double* dy, int incy, double c, double s) {
  drot_(&n, dx, &incx, dy, &incy, &c, &s);
}
// Builds a Givens rotation; a and b are overwritten as by the BLAS routine.
inline void drotg(double& a, double& b, double& c, double& s) { drotg_(&a, &b, &c, &s); }
inline void dscal(int n, double da, double* dx, int incx) { dscal_(&n, &da, dx, &incx); }
inline void dswap(int n, double* dx, int incx, double* dy, int incy) { dswap_(&n, dx, &incx, dy, &incy); }
inline void dgemv(char trans, int m, int n, double alpha, const double* a, int lda, const double* x, int incx,
                  double beta, double* y, int incy) {
  dgemv_(&trans, &m, &n, &alpha, a, &lda, x, &incx, &beta, y, &incy, 1);
}
inline void dger(int m, int n, double alpha, const double* x, int incx, const double* y, int incy, double* a,
                 int lda) {
  dger_(&m, &n, &alpha, x, &incx, y, &incy, a, &lda);
}
inline void dgemm(char transa, char transb, int m, int n, int k, double alpha, const double* a, int lda,
                  const double* b, int ldb, double beta, double* c, int ldc) {
  dgemm_(&transa, &transb, &m, &n, &k, &alpha, a, &lda, b, &ldb, &beta, c, &ldc, 1, 1);
}
// Case-insensitive comparison of two characters.
inline bool lsame(char ca, char cb) { return lsame_(&ca, &cb, 1, 1) != 0; }

}  // namespace diviva::blas
