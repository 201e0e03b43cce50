#pragma once
// Single-zone reactor: prescribed profiles, running extrema, the equations
// and their integrator adapters and consistent initial values; the time loop
// is in qelsim/timeloop.

#include <array>
#include <string>
#include <vector>

#include "qelsim/blocks.h"

namespace qelsim {

// The models' abnormal end: three banner lines and two blank records on UNIT,
// then the program ends with a non-zero exit status.
[[noreturn]] void model_abnormal_end(int unit);

// ---- Prescribed profiles and running extrema -------------------------------

// Value and time derivative of profile k (1 pressure, 2 volume,
// 3 temperature) at time t; piecewise linear, constant outside the table.
void horvar(int unit, int k, double t, double& val, double& der);
// Running extrema: mode 1 maximum, -1 minimum, otherwise copy.
void updext(int mode, int n, const double* src, double* dst);
// The same over selected rows of a matrix S(lds, ncol) into SX(nsel, ncol).
void updvar(int mode, int lds, int ncol, const double* s, int nsel, const int* isel, double* sx);
// List of the components to print: mode 0 none, 1 the list isel, else all n.
void updspi(int mode, int nsel, const int* isel, int& nout, int* iout, int n);

// ---- Equations --------------------------------------------------------------

// Work storage of the single-zone equations (no allocation per evaluation)
// and the last residual of horres with everything it was computed from:
// time, state, derivative, the equation words of IPAR and the rate factors
// of RPAR the equations read.  DASSL's sensitivity right-hand sides evaluate
// the residual once per parameter at the converged state with that
// parameter perturbed; initial values as parameters do not enter the
// equations, and each of those evaluations repeats the one before it.  The
// memo is valid only while the last call of hordes was that evaluation, so
// that every global the equations write holds what it left; it is not used
// while the rate store is on (the caller then asks for the rates of this
// state in `brates`).
struct SingleZoneWork {
  std::array<double, mnspe + 8> c{};
  std::array<double, mnspe> omega{};
  std::array<double, mnreac> rates{};
  double cpmol = 0.0;
  double sumh = 0.0;
  struct ResidualMemo {
    bool valid = false;
    int neq = 0, ieq = 0, nr = 0;
    double t = 0.0;
    std::vector<double> y, yprime, delta, fcor;
  } memo;
};
// The equations work in WORK while the scope lasts (an integration owns
// its work and installs it for its time loop); outside every scope they
// use a work of their own.
class SingleZoneWorkScope {
 public:
  explicit SingleZoneWorkScope(SingleZoneWork& work);
  ~SingleZoneWorkScope();
  SingleZoneWorkScope(const SingleZoneWorkScope&) = delete;
  SingleZoneWorkScope& operator=(const SingleZoneWorkScope&) = delete;

 private:
  SingleZoneWork* previous_;
};

// Right-hand side f(t, y) of the single-zone reactor; neq is set from ipar(1).
void hordes(int& neq, double t, const double* y, double* f, double* rpar, int* ipar);
// DASSL residual DELTA = YPRIME - f.
void horres(double t, const double* y, const double* yprime, double* delta, int& ires, double* rpar, int* ipar);
// LIMEX right-hand side and identity mass matrix.
void horrig(int n, int nzv, double t, const double* y, double* f, double* b, int* ir, int* ic, double* rpar,
            int* ipar, int& ifcn, int* iwu);
// After an accepted step: when an evaluation was rejected for an
// equilibrium constant that came out 0 since UNDERFLOWS was last taken, the
// equations are evaluated at the accepted state (T, Y), where such a
// constant ends the run with its message.  UNDERFLOWS is brought up to date.
void check_accepted_state(long long& underflows, double t, const double* y, double* rpar, int* ipar);
void horlef(int n, double* b, int* ir, int* ic);
// EULEX right-hand side (IFAIL set where the evaluation is refused).
void horeul(int n, double t, const double* y, double* dy, double* rpar, int* ipar, int& ifail);

// Contributions of the global reactions to the production rates.
void horwre(int ns, double ctot, const double* c, double t, int unit, double* omega);

// ---- Initial values --------------------------------------------------------------

// Sensitivity start and initial derivative of a single-zone data set.
// ND2 is not read.
void horiva(int neq, int nd2, int unit6, double time, double* rpar, int* ipar, double* s, double* sp, double* f,
            int npar, int* isens, int kmana, int unit10);
// Positions a formatted unit in front of the first record beginning ">DAT".
void posit(int mode, int unit, int msgunit, int& iret);

}  // namespace qelsim
