#pragma once
// Damped Newton method for algebraic systems f(t, y) = 0 whose right-hand
// side is given in the LIMEX form, with the Jacobian and the linear systems
// in a structured storage type (dense, band, block tridiagonal, five- and
// nine-point two-dimensional block).  The
// Jacobian, the scaled iteration matrix and the residual come from the LIMEX
// building blocks, the linear solves from the dispatcher linsol.
//
// Arrays are passed as pointers to their first element and indexed from 1 in
// the descriptions (IOPT(3) is iopt[newsol::kIoptStorage]).

#include "diviva/limex/limex.h"

namespace diviva {

// Result codes in IOPT(1) after newton / newit1.
inline constexpr int newton_success = 0;
inline constexpr int newton_singular = -1;        // factorisation or (iterative) solve failed
inline constexpr int newton_damping_limit = -2;   // more than 30 damping reductions in one iteration
inline constexpr int newton_iteration_limit = -3; // more than 150 iterations
inline constexpr int newton_work_space = -8;      // work space too short
inline constexpr int newton_right_failed = -9;    // RIGHT returned IFCN > 8 for an iteration's residual or Jacobian
inline constexpr int newton_input_refused = -10;  // N, storage type, sizes, tolerance or Jacobian selection refused

// Positions of the IOPT words of newton and newit1 below, from 0
// (iopt[kIoptStorage] is IOPT(3)).
namespace newsol {
enum Iopt : int {
  kIoptResult = 0,       // (1) print level in, result code out
  kIoptAnalyticJac = 1,  // (2) 1: analytic Jacobian (refused by newton)
  kIoptStorage = 2,      // (3) storage type
  kIoptNd0 = 3,          // (4) ML, or ND0 (block size)
  kIoptNd1 = 4,          // (5) MU, or ND1 (blocks, points per line)
  kIoptNd2 = 5           // (6) ND2 (lines)
};
}  // namespace newsol

// Solves f(T, Y) = 0 for Y.  RIGHT(N, NZV, T, Y, F, ...) supplies f (NZV = 0:
// no left-hand matrix); IFCN > 8 from RIGHT marks a point where f cannot be
// evaluated.
//   RTOL, ATOL  convergence test: scaled rms correction <= RTOL after a full
//               step and rms residual <= RTOL; ATOL (> 0) is the threshold of
//               the scaling vector max(|y_i|, ATOL)
//   IOPT(1)     print level in (> 0 statistics and norms, > 1 iterates);
//               result code out (0 success, negative failure, see above)
//   IOPT(2)     1 selects an analytic Jacobian, which this driver does not
//               have: refused; any other value: difference quotients
//   IOPT(3)     storage type: 1 band, 2 block tridiagonal, 3 five-point and
//               4 nine-point two-dimensional block, any other value dense
//   IOPT(4..6)  band: ML, MU; block tridiagonal: ND0 (block size), ND1 (number
//               of blocks, at least 2, N = ND0*ND1); two-dimensional: ND0, ND1 (points per
//               line, at least 2), ND2 (lines, at least 2 for the nine-point
//               type), N = ND0*ND1*ND2
//   LRW, RW     real work, at least NDJ + NDI + 10 N words (NDJ, NDI: the
//               Jacobian and iteration-matrix lengths of the storage type)
//   LIW, IW     integer work, at least 2 N words
//   LUOUT       unit of all prints
// Y holds the solution on success and keeps its entry value on every failure.
void newton(int n, LimexRight right, double t, double* y, double rtol, double atol, int* iopt, int lrw, double* rw,
            int liw, int* iw, double* rpar, int* ipar, int luout);

// The work arrays of the Newton iteration, as newton lays them out: AJAC
// (NDJ words) and E (NDI words) receive the scaled Jacobian and the iteration
// matrix; YK, FT, SPARE, DY, SCAL, ETA, FRAW, W, YT, YP are N-vectors
// (iterate, trial residual, spare, residual and correction, scaling,
// difference increments, raw right-hand side, scratch, trial iterate,
// derivative vector); RW(LRW), IW(LIW) free space for the linear solver; IPVT
// N pivots; IWU N perturbation flags handed to RIGHT.
struct NewtonWork {
  int ndj = 0;
  double* ajac = nullptr;
  int ndi = 0;
  double* e = nullptr;
  double* yk = nullptr;
  double* ft = nullptr;
  double* spare = nullptr;
  double* dy = nullptr;
  double* scal = nullptr;
  double* eta = nullptr;
  double* fraw = nullptr;
  double* w = nullptr;
  double* yt = nullptr;
  double* yp = nullptr;
  int lrw = 0;
  double* rw = nullptr;
  int liw = 0;
  int* iw = nullptr;
  int* ipvt = nullptr;
  int* iwu = nullptr;
};

// The damped Newton iteration of newton.  IMAT is the filled descriptor (word
// 9 is set to 0 here); WK the work arrays.  JAC is the analytic Jacobian
// (used when IOPT(2) = 1, dense and band storage only; may be null
// otherwise).  IOPT(1) as for newton.
void newit1(int n, LimexRight right, LimexJac jac, double t, double* y, double rtol, double atol, int* iopt, int* imat,
            const NewtonWork& wk, double* rpar, int* ipar, int luout);

}  // namespace diviva
