// A header in a subfolder of the reading layer that includes a header of
// the steps: the layering check must name it as it names one beside it.
#pragma once
#include "qelpre/state_rules.h"
#include "../walk.h"
