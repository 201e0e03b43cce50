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
// difference over the parameter's whole value is exact) it says so with the
// problem it hands to the integrator.

namespace diviva {

// The parameters RPAR(first .. first+count-1) (1-based) enter the equations
// affinely: their increment is the parameter's whole value (1 for a zero
// parameter).  The others, and all of them with count 0 (the default), take
// the integrator's own increments.
struct ParameterSteps {
  int first = 1;
  int count = 0;
  // The products of the sensitivity equations may come from one Jacobian
  // by central differences where there are more parameters than components
  // (the sensitivities of every reaction, where it costs 2 n evaluations
  // against two per parameter).  Off, each product is a difference along
  // its own sensitivity, which measurement found the more accurate where a
  // value's error is named (local sensitivities).
  bool products_by_jacobian = false;

  // Increment for parameter j (1-based) at its value p; 0 leaves the choice
  // to the integrator.
  double step(int j, double p) const {
    if (count <= 0 || j < first || j >= first + count) return 0.0;
    return p != 0.0 ? p : 1.0;
  }
};

}  // namespace diviva
