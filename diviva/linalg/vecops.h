#pragma once
// Small vector routines in the style of the level-1 BLAS.  Strided vectors of
// length N with increment INC >= 1 consist of the elements 1, 1+INC, ...; the
// copies (icopy, idcopy, difno) also take negative increments, which start at
// element 1+(1-N)*INC and walk backwards.

namespace diviva {

// Position (1..N) in the strided vector of the first largest / smallest element; 0 for n <= 0.
int indmax(int n, const double* x, int inc);
int indmin(int n, const double* x, int inc);
// Largest / smallest element (n >= 1).
double dvamax(int n, const double* dx, int inc);
double dvamin(int n, const double* dx, int inc);
float vamax(int n, const float* sx, int inc);
float vamin(int n, const float* sx, int inc);
// iy := ix; nothing for n <= 0.
void icopy(int n, const int* ix, int incx, int* iy, int incy);
// dy := ix, each integer converted to single precision and then to double.
void idcopy(int n, const int* ix, int incx, double* dy, int incy);
// Squared Euclidean distance sum (dx_i - dy_i)^2; 0 for n <= 0.
double difno(int n, const double* dx, int incx, const double* dy, int incy);
// Inner product with unit strides; 0 for n <= 0.
double sprodi(int n, const double* x, const double* y);
// x(1..n) := val.
void vfill(int n, double* x, double val);
// sqrt(sum x_i^2 / n) and sqrt(sum (x_i / w_i)^2 / n) (n >= 1).
double ovnorm(int n, const double* x);
double wvnorm(int n, const double* x, const double* w);

}  // namespace diviva
