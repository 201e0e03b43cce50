#pragma once
// What follows the message of an equilibrium constant that came out 0 (the
// "ERROR IN -REVREA-" record): by default the constant is set to its floor
// and the computation goes on; a program whose results are then not to be
// trusted installs a handler that ends the run (null restores the default).
//
// An integrator evaluates its equations at trial states too (stages,
// Newton iterates, difference quotients of steps it may yet reject), where
// the temperature can fall far below that of any state it accepts.  While a
// KcTrial is open, an equilibrium constant that comes out 0 is only counted:
// no message, no handler, the constant takes its floor so the evaluation
// stays finite, and the caller rejects the evaluation so that the
// integrator shortens its step.

namespace diviva {

void set_kc_floor_handler(void (*handler)());

// Called before that message (outside trials), with the forward reaction of
// the pair (1-based; its reverse is the next) and the temperature: a program
// that knows the names and the files names there the reaction and the
// species data behind it (null: the message alone).
void set_kc_floor_describer(void (*describer)(int iunit, int reaction, double t));

// Equilibrium constants that came out 0 inside trials since the start of
// the program.
long long kc_trial_underflows();

class KcTrial {
 public:
  KcTrial();
  ~KcTrial();
  KcTrial(const KcTrial&) = delete;
  KcTrial& operator=(const KcTrial&) = delete;
  // An equilibrium constant came out 0 since this trial was opened.
  bool underflowed() const { return kc_trial_underflows() != start_; }

 private:
  long long start_;
};

}  // namespace diviva
