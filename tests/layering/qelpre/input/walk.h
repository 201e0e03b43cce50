// A stand-in for a header of the reading layer; with loop.h it makes a
// cycle of includes, which the layering check must name.
#pragma once
#include "loop.h"
