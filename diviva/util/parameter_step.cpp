// The caller's rule for the parameter increments of the sensitivity equations.

#include "diviva/util/parameter_step.h"

namespace diviva {

namespace {
ParameterStep g_rule = nullptr;
}  // namespace

void set_parameter_step(ParameterStep rule) { g_rule = rule; }

double parameter_step(int j, double p) { return g_rule != nullptr ? g_rule(j, p) : 0.0; }

}  // namespace diviva
