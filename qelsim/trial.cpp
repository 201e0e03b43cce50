// Evaluations at the trial states of an integrator (see trial.h).

#include "qelsim/trial.h"

#include "diviva/dassl/dassl.h"
#include "diviva/limex/limex.h"

namespace qelsim {

void TrialEvaluation::tell_limex(int& ifcn) const {
  if (refused()) ifcn = diviva::limex::kRightFailed;
}

void TrialEvaluation::tell_dassl(int& ires) const {
  if (refused()) ires = diviva::dassl::kIresRetry;
}

void TrialEvaluation::tell_eulex(int& ifail) const {
  if (refused()) ifail = kEulexRefused;
}

bool kc_refusals_since(long long& mark) {
  const long long now = diviva::kc_trial_underflows();
  if (now == mark) return false;
  mark = now;
  return true;
}

}  // namespace qelsim
