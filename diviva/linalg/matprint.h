#pragma once
// Print of a dense matrix for inspection.

namespace diviva {

// Shows rows 1..m and columns 1..nc of a (leading dimension lda) on unit iunit.
// imode 1: structure picture (nc <= 78), one character per entry graded by
// magnitude against |tol| times the largest entry (tol >= 0) or against |tol|
// (tol < 0); imode 2: the values (nc < 18); any other imode prints nothing.
void struma(int imode, int lda, int m, int nc, const double* a, double tol, int iunit);

}  // namespace diviva
