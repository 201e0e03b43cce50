#pragma once
// Increments of the difference quotients df/dp_j that the stiff integrators
// form for the right-hand sides of the sensitivity equations.
//
// Each integrator has its own increment, a small fraction of the parameter,
// which suits equations of any form in p.  Its rounding error, the rounding of
// f divided by the increment, is large for a small increment: with sqrt(eps)
// times the value it is some 1e7 times that of f, noise that the error test of
// sensitivities near zero sees as error and answers with ever smaller steps.
// Where the caller knows better (equations affine in a parameter, so that a
// difference over the parameter's whole value is exact) it installs its own
// rule here.

namespace diviva {

// Increment for parameter j (1-based) at its value p; 0 leaves the choice to
// the integrator.
using ParameterStep = double (*)(int j, double p);

// Installs the rule (nullptr: the integrators' own increments everywhere).
void set_parameter_step(ParameterStep rule);

// The installed rule's increment for parameter j at p, or 0 without a rule.
double parameter_step(int j, double p);

}  // namespace diviva
