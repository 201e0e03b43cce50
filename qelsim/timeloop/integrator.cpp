// The three integrators behind the interface of the time loops, and the
// factory that picks one by its code.

#include "qelsim/timeloop/integrator.h"

#include <algorithm>
#include <array>
#include <vector>

#include "diviva/fortio/fortio.h"
#include "qelsim/blocks.h"
#include "qelsim/program.h"
#include "qelsim/timeloop/timeloop.h"
#include "qelsim/trial.h"

namespace qelsim {

namespace {

namespace fio = diviva::fortio;
namespace dassl = diviva::dassl;
namespace limex = diviva::limex;

// Both implicit integrators leave the step size free up to this bound.
constexpr double kLargestStep = 1e10;

int words(std::span<const double> s) { return static_cast<int>(s.size()); }
int words(std::span<const int> s) { return static_cast<int>(s.size()); }

// DASSL's code for an error test that failed repeatedly.
constexpr int kErrorTestFailed = -6;

// DASSL, one step per call (INFO(3) = 1), from the initial step of the data
// set (INFO(8) = 1).
class Dassl final : public Integrator {
 public:
  Dassl(const ModelEquations& eq, const IntegrationControl& c, const IntegratorWork& w)
      : residual_(eq.residual),
        parameters_(eq.parameters),
        n_(c.n),
        nsens_(c.nsens),
        print_level_(c.print_level),
        rtol_(c.dassl_rtol.empty() ? std::vector<double>{c.rtol}
                                   : std::vector<double>(c.dassl_rtol.begin(), c.dassl_rtol.end())),
        atol_(c.dassl_atol.empty() ? std::vector<double>{c.atol}
                                   : std::vector<double>(c.dassl_atol.begin(), c.dassl_atol.end())),
        rtols_(c.rtols),
        atols_(c.atols),
        satol_(c.dassl_atols.begin(), c.dassl_atols.end()),
        sizes_(c.dassl_sizes.size() == static_cast<std::size_t>(c.n)
                   ? std::vector<double>(c.dassl_sizes.begin(), c.dassl_sizes.end())
                   : std::vector<double>{}),
        w_(w) {
    info_[dassl::kInfoStepwise] = 1;
    info_[dassl::kInfoInitialStep] = 1;
    if (!c.dassl_rtol.empty()) info_[dassl::kInfoVectorTol] = 1;
    if (c.scale_rows) info_[dassl::kInfoScaleRows] = 1;
    if (c.zones > 0) {
      // Zones couple their neighbours only: a band of two zones either side.
      info_[dassl::kInfoBanded] = c.zones != 1 ? 1 : 0;
      w.iwork[dassl::kIworkLowerBand] = 2 * c.zone_equations - 1;
      w.iwork[dassl::kIworkUpperBand] = 2 * c.zone_equations - 1;
    }
    w.rwork[dassl::kRworkStep] = c.step;
    // DASSL takes the sensitivities' tolerances as vectors (INFO(2) = 2)
    // from a continuation call on; the first step is held to the tightest
    // of them.
    if (!satol_.empty()) {
      srtol_.assign(satol_.size(), rtols_);
      for (const double a : satol_) atols_ = std::min(atols_, a);
    }
  }

  StepOutcome advance(double& t, double* y, double* yp, double tend) override {
    std::array<int, dassl::kIsensWords> isens{};
    if (nsens_ > 0) isens[dassl::kIsensOn] = 1;
    isens[dassl::kIsensNpar] = nsens_;
    const bool vectors = info_[dassl::kInfoVectorTol] == 2;
    diviva::udassl(residual_, n_, t, y, yp, tend, info_.data(), isens.data(), rtol_.data(), atol_.data(),
                   vectors ? srtol_.data() : &rtols_, vectors ? satol_.data() : &atols_, idid_, w_.swork.data(),
                   words(w_.swork), w_.iswork.data(), words(w_.iswork), w_.rwork.data(), words(w_.rwork),
                   w_.iwork.data(), words(w_.iwork), w_.rpar, w_.ipar,
                   {.parameters = parameters_, .sizes = sizes_.empty() ? nullptr : sizes_.data()});
    if (idid_ >= 0 && !satol_.empty() && !vectors) {
      // The state's tolerances become vectors of n entries with them.
      rtol_.resize(static_cast<std::size_t>(n_), rtol_.front());
      atol_.resize(static_cast<std::size_t>(n_), atol_.front());
      info_[dassl::kInfoVectorTol] = 2;
    }
    return idid_ < 0 ? StepOutcome::kFailed : StepOutcome::kStepTaken;
  }
  int code() const override { return idid_; }
  // The error test of every step runs over the state and the sensitivities.
  SensitivityHold sensitivity_hold() const override {
    return nsens_ > 0 ? sensitivity_hold_of(kDassl) : SensitivityHold::kNone;
  }
  // The error test failed repeatedly: the estimate of the last attempt
  // shows which part failed it (the state's share alone must pass too).
  bool sensitivities_failed() const override {
    if (nsens_ <= 0 || idid_ != kErrorTestFailed) return false;
    const diviva::DasslErrorNorms norms = diviva::dassl_error_norms(n_, nsens_, w_.rwork.data());
    return norms.sensitivities > norms.state;
  }
  // DASSL predicts the next step from its history, not from y: the history
  // moves with the state (after an interpolated return, at the end, it no
  // longer matters).
  void state_moved(const double* dy) override {
    if (idid_ == dassl::kIdidStep && nsens_ == 0) diviva::dassl_move_solution(n_, dy, w_.rwork.data());
  }
  void report_step(double t) override {
    if (print_level_ > 2) dassl_step_report(iun6, t, w_.rwork.data(), w_.iwork.data());
  }
  long long matrices() const override {
    const int lnje = diviva::nwm001.lnje;
    return lnje > 0 && lnje <= words(w_.iwork) ? w_.iwork[static_cast<std::size_t>(lnje - 1)] : 0;
  }

 private:
  diviva::DasslRes residual_;
  diviva::ParameterSteps parameters_;
  int n_, nsens_, print_level_;
  std::vector<double> rtol_, atol_;  // DASSL may raise them
  double rtols_, atols_;
  std::vector<double> srtol_, satol_;  // per sensitivity component (INFO(2) = 2)
  std::vector<double> sizes_;  // typical sizes for the difference Jacobian, or none
  IntegratorWork w_;
  std::array<int, dassl::kInfoWords> info_{};
  int idid_ = 0;
};

// LIMEX with difference Jacobians, on an integration of its own.
class Limex final : public Integrator {
 public:
  Limex(const ModelEquations& eq, const IntegrationControl& c, const IntegratorWork& w)
      : eq_(eq),
        n_(c.n),
        print_level_(c.print_level),
        rtol_(c.rtol),
        atol_(c.scale.empty() ? std::vector<double>{c.atol} : std::vector<double>(c.scale.begin(), c.scale.end())),
        rtols_(c.rtols),
        atols_(c.atols),
        h_(c.step),
        continuation_(c.new_jacobian_every_step ? 3 : 2),
        w_(w) {
    iopt_[limex::kIoptColumns] = c.all_columns ? 1 : 0;
    iopt_[limex::kIoptNsens] = c.nsens;
    if (c.zones > 0) {
      iopt_[limex::kIoptStorage] = c.zones != 1 ? limex::kBlockTridiagonal : limex::kDense;
      iopt_[limex::kIoptNd0] = c.zone_equations;
      iopt_[limex::kIoptNd1] = c.zones;
    }
    if (!c.scale.empty()) iopt_[limex::kIoptAtolVector] = 1;
    if (c.time_dependent) iopt_[limex::kIoptTimeDerivative] = 1;
    run_.parameters = eq.parameters;
  }

  StepOutcome advance(double& t, double* y, double* yp, double tend) override {
    iopt_[limex::kIoptPrintOrError] = print_level_ > 2 ? limex::kMonitor : 0;
    // Every step under the run's bound.  An evaluation that fails at a trial
    // state (a stage far from the solution, a vanishing equilibrium constant)
    // makes LIMEX cut the step to a quarter of the failed substep, and it
    // hands that size back as the bound.  Kept, the bound held every later
    // step of the run: the cut of one failed stage during ignition limited
    // the steps in the equilibrium behind it to some 1e-6 s, and 4000 steps
    // ended short of TEND.  The bound is the cut of the failed step alone;
    // the next step starts from the size its own error estimate proposes.
    hmax_ = kLargestStep;
    diviva::xlimex(run_, n_, eq_.nzc, eq_.nzv, eq_.left, eq_.right, eq_.jacobian, t, y, yp, tend, rtol_,
                   atol_.data(), rtols_, atols_, hmax_, h_, iopt_.data(), words(w_.rwork), w_.rwork.data(),
                   words(w_.iwork), w_.iwork.data(), icall_, w_.rpar, w_.ipar);
    icall_ = continuation_;
    // The tolerances ask for more steps than LIMEX takes in one integration:
    // the listing names the way on.
    if (code() == limex::kTooManySteps) {
      fio::write(iun6,
                 "(' ',5X,'LIMEX TAKES AT MOST',I6,' STEPS IN ONE DATA SET AND THESE TOLERANCES NEED MORE: USE DASSL "
                 "(LEAVE OUT OPTION EXTRAP.), WHICH HAS NO SUCH LIMIT, OR A LOOSER RTOL')",
                 {run_.param.nstmax});
    }
    return code() < 0 ? StepOutcome::kFailed : StepOutcome::kStepTaken;
  }
  int code() const override { return iopt_[limex::kIoptPrintOrError]; }
  // LIMEX chooses and accepts its steps by the state's error alone; RTOS and
  // ATOS only end the extrapolation of each sensitivity within a step.
  SensitivityHold sensitivity_hold() const override {
    return iopt_[limex::kIoptNsens] > 0 ? sensitivity_hold_of(kLimex) : SensitivityHold::kNone;
  }
  long long matrices() const override { return iopt_[limex::kIoptDecompositions]; }

 private:
  ModelEquations eq_;
  int n_, print_level_;
  double rtol_;
  std::vector<double> atol_;
  double rtols_, atols_;
  double hmax_ = kLargestStep;
  double h_;
  int icall_ = 0;
  int continuation_;  // ICALL after the first step: 2 may keep the Jacobian, 3 forms it anew
  IntegratorWork w_;
  std::array<int, limex::kIoptWords> iopt_{};
  diviva::LimexIntegration run_;
};

// EULEX, one step per call; the derivative is not advanced.
class Eulex final : public Integrator {
  // Refused evaluations in one step before the integration fails (DASSL's
  // number).
  static constexpr int kMostRefusals = 10;
  // EULEX's own failures: more than kMostReductions step reductions within
  // one step; a step that no longer changes T.
  static constexpr int kTooManyReductions = -3;
  static constexpr int kMostReductions = 20;
  static constexpr int kStepTooSmall = -4;

 public:
  Eulex(const ModelEquations& eq, const IntegrationControl& c, const IntegratorWork& w)
      : derivative_(eq.derivative),
        n_(c.n),
        tol_(c.rtol),
        h_(c.step),
        step_(c.step),
        thabs_(c.atol / c.rtol),
        w_(w) {
    // A data set's error weights start afresh, whatever was integrated before.
    diviva::eulex_forget_magnitudes();
  }

  StepOutcome advance(double& t, double* y, double* /*yp*/, double tend) override {
    h_ = h_ > 0.0 ? h_ : step_;
    // An evaluation refused at a trial state (a midpoint of the step) ends
    // EULEX's call with T and Y at the last accepted step: the step is
    // retried at a quarter of its size, as DASSL retries it, and after
    // kMostRefusals refusals in one step the integration fails.
    for (int refusals = 0;; ++refusals) {
      kflag_ = 0;
      const double tried = h_;
      // Concentrations lie far below 1: their errors are bounded through ATOL,
      // as the other integrators bound them, not from 1 down.
      diviva::eulex(n_, derivative_, t, y, tend, tol_, hmax_, h_, kflag_, 1, w_.rpar, w_.ipar, thabs_);
      if (kflag_ != kEulexRefused - 100 || refusals + 1 >= kMostRefusals) break;
      h_ = 0.25 * tried;
    }
    fio::write(fio::star, "*", {"TIME,TEND,H,HMAX", t, tend, h_, hmax_});
    fio::write(fio::star, "*", {"KFLAG", kflag_});
    // EULEX runs silent: the failures it has no line for are named here.
    if (kflag_ == kTooManyReductions) {
      fio::write(iun6,
                 "(' ',5X,'ERROR - EULEX (OPTION EXTRAP. -1) CUT ITS STEP MORE THAN',I3,' TIMES IN ONE STEP AT T =',"
                 "1PE12.5,' S: ITS ERROR ESTIMATE DID NOT FALL BELOW RTOL',/,6X,'USE DASSL (LEAVE OUT OPTION',"
                 "' EXTRAP.) OR LIMEX (EXTRAP. 1); CHECK THE RATES OF THE MECHANISM FOR A VALUE FAR OUT OF RANGE')",
                 {kMostReductions, t});
    } else if (kflag_ == kStepTooSmall) {
      fio::write(iun6,
                 "(' ',5X,'ERROR - EULEX (OPTION EXTRAP. -1): ITS STEP NO LONGER CHANGES T =',1PE12.5,' S',/,6X,"
                 "'USE DASSL (LEAVE OUT OPTION EXTRAP.) OR LIMEX (EXTRAP. 1); CHECK THE RATES OF THE MECHANISM',"
                 "' FOR A VALUE FAR OUT OF RANGE')",
                 {t});
    }
    return kflag_ < 0 ? StepOutcome::kFailed : StepOutcome::kStepTaken;
  }
  int code() const override { return kflag_; }
  bool keeps_derivative() const override { return false; }

 private:
  diviva::EulexFcn derivative_;
  int n_;
  double tol_;
  double hmax_ = kLargestStep;
  double h_, step_, thabs_;
  IntegratorWork w_;
  int kflag_ = 0;
};

std::unique_ptr<Integrator> refuse_for_model(const ModelEquations& eq, const char* integrator) {
  fio::write(iun6, "(' ',5X,'ERROR - THE ',A,' CANNOT BE INTEGRATED BY ',A,' (OPTION EXTRAP.)')",
             {eq.model, integrator});
  return nullptr;
}

}  // namespace

SensitivityHold sensitivity_hold_of(int code) {
  switch (code) {
    case kDassl:
      return SensitivityHold::kErrorTest;
    case kLimex:
      return SensitivityHold::kAlongside;
    default:
      return SensitivityHold::kNone;  // EULEX carries none
  }
}

bool limits_steps(int code) {
  switch (code) {
    case kLimex:
      return true;  // NSTMAX steps in one integration
    default:
      return false;  // DASSL has no limit; EULEX's holds for one call, which takes one step here
  }
}

std::unique_ptr<Integrator> make_integrator(int code, const ModelEquations& equations,
                                            const IntegrationControl& control, const IntegratorWork& work) {
  switch (code) {
    case kDassl:
      if (equations.residual == nullptr) return refuse_for_model(equations, "DASSL");
      return std::make_unique<Dassl>(equations, control, work);
    case kLimex:
      if (equations.right == nullptr) return refuse_for_model(equations, "LIMEX");
      return std::make_unique<Limex>(equations, control, work);
    case kEulex:
      // The explicit integrator advances ordinary differential equations only.
      if (equations.derivative == nullptr) {
        fio::write(iun6, "(' ',5X,'ERROR - THE ',A,' NEEDS DASSL OR LIMEX (OPTION EXTRAP.)')", {equations.model});
        return nullptr;
      }
      return std::make_unique<Eulex>(equations, control, work);
    default:
      break;
  }
  fio::write(iun6,
             "(' ',5X,'ERROR - INTEGRATOR CODE',I6,' (OPTION EXTRAP.) UNKNOWN: -1 EULEX, 0 DASSL, 1 LIMEX')",
             {code});
  return nullptr;
}

}  // namespace qelsim
