#pragma once
// Evaluations of a model's equations at the trial states of an integrator.
//
// DASSL, LIMEX and EULEX evaluate the equations at states they may yet
// reject: Newton iterates and stages of a step, the perturbed states of a
// difference Jacobian, the midpoints of an explicit step.  Such a state can
// lie far from the solution, at a temperature of a few kelvin where an
// equilibrium constant comes out 0, or at an enthalpy or density that no
// temperature matches.  Every right-hand side and residual an integrator
// calls opens a TrialEvaluation for the whole evaluation: an equilibrium
// constant that comes out 0 inside it is only counted (no message, the run
// goes on), and the evaluation is then refused, as is one whose model
// called fail(); the integrator rejects it and retries its step shorter.
// At the state the integrator accepts, the time loop evaluates the
// equations again outside every trial when a constant came out 0 since the
// step before (kc_refusals_since): there the message ends the run.

#include "diviva/physchem/kc_floor.h"

namespace qelsim {

class TrialEvaluation {
 public:
  TrialEvaluation() = default;
  TrialEvaluation(const TrialEvaluation&) = delete;
  TrialEvaluation& operator=(const TrialEvaluation&) = delete;
  // The model cannot evaluate its equations at this state.
  void fail() { failed_ = true; }
  // The evaluation is not to be used: the model failed, or an equilibrium
  // constant came out 0 since the trial was opened.
  bool refused() const { return failed_ || kc_.underflowed(); }
  // The refusal in the words of each integrator: LIMEX's IFCN, DASSL's IRES
  // and EULEX's IFAIL are set when the evaluation is refused and left as
  // they are otherwise.
  void tell_limex(int& ifcn) const;
  void tell_dassl(int& ires) const;
  void tell_eulex(int& ifail) const;

 private:
  diviva::KcTrial kc_;
  bool failed_ = false;
};

// EULEX's IFAIL for a refused evaluation (its KFLAG is then IFAIL - 100).
inline constexpr int kEulexRefused = 9;

// After a step the integrator accepted: true when some evaluation was
// refused for an equilibrium constant that came out 0 since MARK was last
// taken (MARK is brought up to date).  The caller then evaluates its
// equations at the accepted state outside every trial.
bool kc_refusals_since(long long& mark);

}  // namespace qelsim
