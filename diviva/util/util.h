#pragma once
// Platform hooks (underflow control, processor timer, date text), opening and
// closing of unit-addressed files, and small vector, matrix and character
// utilities in the style of the level-1 BLAS.
//
// Strided vectors: element k (1..N) of X with stride INC > 0 is X[(k-1)*INC];
// for INC < 0 (copies and fills only) the first element used is
// X[(1-N)*INC] and the index then moves by INC, as in the BLAS.

#include <string>
#include <string_view>

namespace diviva {

// ---- Machine hooks ----------------------------------------------------------

// Processor time at the last reset of `timer`.
struct Bcpu {
  double tcpu = 0.0;
};
extern Bcpu bcpu;

// Machine constants shared by the integrators and the continuation codes:
// LIMEX sets (1e-15, 1e-35) on every entry, ALCON1 (1e-16, 1e-30).
struct Machin {
  double epmach = 1e-15;
  double small = 1e-35;
};
extern Machin machin;

// Underflow-control hooks: they do nothing.
void nouflo();
void noufl();
void timint();
void settim();
// mode = 0: resets the timer; otherwise t := processor time since the reset.
// The processor time source is the constant 0, so every time is 0.
void timer(int mode, double& t, double unused = 0.0);
// Date and time of day; this platform stub returns 0 in all seven.
void vmdate(int& iyear, int& imon, int& iday, int& ihour, int& imin, int& isec, int& idow);
// Copies src(1:l) into str(lstr:lstr+l-1) and adds l to lstr (l < 0 counts as 0).
// Nothing is written beyond the end of str (nor beyond lsmax when lsmax > 0);
// a src shorter than l is padded with blanks.
void addstr(int lsmax, int& lstr, std::string& str, int l, std::string_view src);
// Builds the date-and-time line in str (grown to 80 characters if shorter) and
// writes it to the listing.  Month or weekday numbers outside their tables
// give empty names.
void date(std::string& str);

// ---- Unit-addressed files -----------------------------------------------------

// mode 0: open unit iunit on fname (created when missing); mode 1: the file must
// exist; mode -1: a scratch file (fname not used).  ierr = 0 on success, 1 when the
// open fails or mode is none of these (then the unit is not touched).  No message.
void opnfil(int mode, int iunit, std::string_view fname, int& ierr);
// Closes unit iunit; a scratch file disappears, a named file stays.
void clsfil(int iunit);

// ---- Vector, matrix and character utilities ---------------------------------

void sdcopy(int n, const float* sx, int incx, double* dy, int incy);
void dscopy(int n, const double* dx, int incx, float* sy, int incy);
void scavec(int n, double s, double* x, int incx);
void iinive(int n, int i, int* ix, int incx);
// Unit roundoff 2u with u found by halving 1 until 1 + u = 1.
double dround();
float sround();
// Index of the first largest (smallest) element, signed comparison; 0 for n < 1.
int idmax(int n, const double* x, int incx);
int idmin(int n, const double* x, int incx);
// Signed sum in index order; 0 for n <= 0.
double dsum(int n, const double* x, int incx);
// job = 0: C := A B; job > 0: C := C + A B; job < 0: C := C - A B.
// A(n,m), B(m,l), C(n,l) with leading dimensions n, m, n.
void drmmrm(int n, int m, int l, const double* a, const double* b, double* c, int job);
// A(1..n,1..n) := diag(d), leading dimension lda.
void diamat(int n, const double* d, double* a, int lda);
// Scaled and unscaled root-mean-square differences of y and x and the positions
// of the largest differences (imax, iumax are written only when a larger value is
// found).  All norms are 0 for n <= 0.
void difnor(int n, const double* x, int unused1, const double* y, int unused2, double floor, double& scanor,
            double& scamax, int& imax, double& unsnor, double& unsmax, int& iumax);
// sqrt(sum(((y_i - x_i) / max(|y_i|, floor))^2)); 0 for n <= 0.
double scadif(int n, const double* x, const double* y, double floor);
// True when the first n characters of a and b agree ignoring case (true for n <= 0).
// Positions beyond the end of a text count as blanks.
bool equsym(int n, std::string_view a, std::string_view b);
// True when ca == cb or the code of ca is 32 more than the code of cb.
bool olsame(char ca, char cb);

}  // namespace diviva
