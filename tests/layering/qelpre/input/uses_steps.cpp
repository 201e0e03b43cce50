// A file of the reading layer that includes headers of the steps above it
// (the layering check must name each of them; see tests/CMakeLists.txt).
#include "qelpre/genmec.h"
#include "qelpre/sensmarks.h"
#include "qelpre/state_rules.h"
#include "qelpre/input/walk.h"
