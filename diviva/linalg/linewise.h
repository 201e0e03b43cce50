#pragma once
// Line-wise solvers and products for two-dimensional block matrices: ND2 lines
// of ND1 blocks of order ND0, each line a block-tridiagonal matrix
// B_l = BT(ND0, ND0, ND1, 3), couplings between lines l and l+1 (l = 1..ND2M,
// ND2M = ND2-1, or 1 when ND2 = 1):
//   five-point form: A_l, C_l = D(ND0, ND0, ND1) block-diagonal (A_l couples line
//     l+1 to line l, C_l line l to line l+1);
//   nine-point line form: A_l, C_l = BT(ND0, ND0, ND1, 3) block-tridiagonal.
//
// Product sign switch job: < 0 subtracts, 0 overwrites, > 0 adds.

namespace diviva {

// Block-diagonal product y_k (+/-)= D_k x_k, k = 1..nd1.
void monmul(int nd0, int nd1, const double* d, const double* x, double* y, int job);
// Products of the line forms; nd2 < 2 sets job := -1 and computes nothing.
void penmul(int nd0, int nd1, int nd2, int nd2m, const double* a, const double* b, const double* c, const double* x,
            double* y, int& job);
void dnmmul(int nd0, int nd1, int nd2, int nd2m, const double* a, const double* b, const double* c, const double* x,
            double* y, int& job);
// Product with the transpose of the matrix of dnmmul.
void dntmul(int nd0, int nd1, int nd2, int nd2m, const double* a, const double* b, const double* c, const double* x,
            double* y, int& job);

// Sizes of a two-dimensional block matrix: order N, block order ND0, ND1
// blocks per line, ND2 lines and ND2M coupling planes between lines.
struct LineGrid {
  int n = 0;
  int nd0 = 0;
  int nd1 = 0;
  int nd2 = 0;
  int nd2m = 0;
};

// Line relaxation of the five-point form.  rhs: right-hand side in, solution out;
// w holds the iterate, x the new iterate.  ijgs: lines factored unless ijgs = +-3;
// w kept as start when |ijgs| = 2; ijgs < 1 Jacobi, >= 1 Gauss-Seidel sweeps.
// ifail: -(sweeps) on success, unchanged after the direct solve of a single line,
// 1 singular line, 2 sweep limit exceeded or a change that is not a number (a
// NaN in the matrix or the right-hand side, or RTOL not a number), 9 fewer
// than one line.  atol not used.
void dpitsl(const LineGrid& grid, const double* a, double* b, const double* c, double* rhs, double* x, double* w,
            double rtol, double atol, int maxit, int ijgs, int& ifail);
// Line relaxation of the nine-point line form (lines factored for -2 <= ijgs <= 2,
// w kept when |ijgs| is 2 or 4).  Writes one line per sweep to unit 6, and on
// failure (ifail 2) the matrix row of the largest change to unit 80.
void dnitsl(const LineGrid& grid, const double* a, double* b, const double* c, double* rhs, double* x, double* w,
            double rtol, double atol, int maxit, int ijgs, int& ifail);

}  // namespace diviva
