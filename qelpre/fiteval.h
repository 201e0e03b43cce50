#pragma once
// Evaluation of the transport-property fits outside the fitting step: the
// polynomial of a fit at given abscissae, and a routine that is not
// available in this preprocessor.

namespace qelpre {

// D(i) = A(1) + sum over k = 2..N of A(k) X(i)^(k-1), i = 1..M (Horner).
// STATUS = 0 for the four-coefficient fits of the problem file, -1 for any
// other N (D is still evaluated for N >= 1; N < 1 leaves D alone).
void diffit(int n, const double* a, const double* x, double* d, int m, int& status);

// Not available: writes a message and ends the run abnormally.
[[noreturn]] void phi();

}  // namespace qelpre
