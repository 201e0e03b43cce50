#pragma once
// The integrators of the time loops (DASSL, LIMEX, EULEX) behind one small
// interface: make_integrator builds the one that the integrator code of the
// run (option Extrap., `binfo.iint`) names, for the equations of a model and
// the control of a data set; the loop then calls advance once per accepted
// step until it reaches the end time, and asks for the outcome in named
// terms.  The models' equations are plain functions handed to the
// integrators: an evaluation of them costs no virtual call.

#include <memory>
#include <span>

#include "diviva/dassl/dassl.h"
#include "diviva/eulex/eulex.h"
#include "diviva/limex/limex.h"

namespace qelsim {

// The equations of a model in the forms the integrators take.  A form the
// model does not have stays null, and an integrator that needs it is
// refused for the model.
struct ModelEquations {
  const char* model = "";                    // for messages, e.g. "MULTI-ZONE MODEL"
  diviva::DasslRes residual = nullptr;       // G(t, y, y') = 0 (DASSL)
  diviva::LimexLeft left = nullptr;          // B y' = f: constant entries of B (LIMEX)
  diviva::LimexRight right = nullptr;        // f and the state-dependent entries of B (LIMEX)
  diviva::LimexJac jacobian = nullptr;       // analytic Jacobian; LIMEX is run with differences
  int nzc = 0;                               // constant entries of B
  int nzv = 0;                               // state-dependent entries of B
  diviva::EulexFcn derivative = nullptr;     // y' = f(t, y) (EULEX)
  // The sensitivity parameters in which the equations are affine (DASSL and
  // LIMEX take their derivatives as differences over the whole value).
  diviva::ParameterSteps parameters{};
};

// Control of one integration, as the time loop of a data set sets it.
struct IntegrationControl {
  int n = 0;             // equations (the state, without sensitivities)
  int nsens = 0;         // sensitivity parameters integrated with the state
  double step = 0.0;     // initial step size
  double rtol = 0.0;     // relative tolerance
  double atol = 0.0;     // absolute tolerance, one value for every equation
  // Per equation instead (zone models): the thresholds of LIMEX's error
  // scale and DASSL's relative and absolute tolerances.
  std::span<const double> scale{}, dassl_rtol{}, dassl_atol{};
  double rtols = 0.0;    // tolerances of the sensitivities
  double atols = 0.0;
  // DASSL: an absolute tolerance per sensitivity component instead of atols
  // (n * nsens values, parameter after parameter); rtols stays.
  std::span<const double> dassl_atols{};
  // DASSL with sensitivities: typical sizes of the n state values, below
  // which its difference Jacobian does not shrink its increments
  // (diviva::DasslDifferences); empty: its own increments.
  std::span<const double> dassl_sizes{};
  int print_level = 0;   // option Output: above 2 the integrators list their progress
  bool all_columns = true;  // LIMEX: up to 7 columns without the consistency check (else 5 with it)
  // Zone models: equations per zone and zones.  The iteration matrix is
  // banded (DASSL) or block tridiagonal (LIMEX) for more than one zone.
  int zone_equations = 0;
  int zones = 0;         // 0: no zone structure
  bool time_dependent = false;  // the equations depend on t explicitly (LIMEX forms df/dt)
  bool new_jacobian_every_step = false;  // LIMEX keeps no Jacobian from one step to the next
  // DASSL: scale the rows of the iteration matrix before factoring it (a
  // differential-algebraic system whose algebraic rows have scales other
  // than CJ times those of its differential rows).
  bool scale_rows = false;
};

// The work space of the run that the integrators partition, and the run
// parameters handed to the equations.
struct IntegratorWork {
  std::span<double> rwork{};
  std::span<int> iwork{};
  std::span<double> swork{};  // DASSL's sensitivity work space
  std::span<int> iswork{};
  double* rpar = nullptr;
  int* ipar = nullptr;
};

// How an integrator holds the sensitivities it carries.
enum class SensitivityHold {
  kNone,       // it carries none
  kErrorTest,  // in the error test of every step: RTOS and ATOS bound them
  kAlongside   // they ride along with steps chosen for the state: nothing bounds them
};

// Outcome of advance.
enum class StepOutcome {
  kStepTaken,  // one accepted step; t, y and y' advanced
  kFailed      // the integration cannot go on (the integrator's code tells why)
};

class Integrator {
 public:
  virtual ~Integrator() = default;
  // One accepted step from t towards tend (never beyond it): t, y (the state,
  // then the sensitivities) and, where the integrator keeps it, y' advance.
  virtual StepOutcome advance(double& t, double* y, double* yp, double tend) = 0;
  // The integrator's own number for the outcome of the last call (DASSL's
  // IDID, LIMEX's error code, EULEX's KFLAG), for the failure message.
  virtual int code() const = 0;
  // After a step the loop accepted: the integrator's step report, if it has
  // one, at print levels above 2.
  virtual void report_step(double /*t*/) {}
  // After a step: the loop moved the state y by dy (the state only, without
  // sensitivities), and the integration goes on from the moved state.
  virtual void state_moved(const double* /*dy*/) {}
  // False when y' is not advanced with the state (the loop evaluates it).
  virtual bool keeps_derivative() const { return true; }
  // How the sensitivities of this integration are held.
  virtual SensitivityHold sensitivity_hold() const { return SensitivityHold::kNone; }
  // After a failed advance: the sensitivities, not the state, failed the
  // error test (their tolerances ask for more than the steps resolve).
  virtual bool sensitivities_failed() const { return false; }
  // Iteration matrices formed or decomposed so far, for the run statistics.
  virtual long long matrices() const { return 0; }
};

// How the integrator of option Extrap.'s CODE holds the sensitivities it
// carries (kNone: it carries none, or the code is unknown); the
// integrators themselves answer so when they carry some.
SensitivityHold sensitivity_hold_of(int code);

// Whether the integrator of option Extrap.'s CODE takes at most a fixed
// number of steps in one integration (LIMEX: 4000 in a data set), so that
// tight tolerances can stop it short of the end where an integrator without
// such a limit goes on (false also for an unknown code).
bool limits_steps(int code);

// Integrator codes of option Extrap. (`binfo.iint`): -1 EULEX, 0 DASSL,
// 1 LIMEX.  Any other code, or an integrator that needs a form of the
// equations the model lacks, is refused with a message on the listing
// (nullptr).
std::unique_ptr<Integrator> make_integrator(int code, const ModelEquations& equations,
                                            const IntegrationControl& control, const IntegratorWork& work);

}  // namespace qelsim
