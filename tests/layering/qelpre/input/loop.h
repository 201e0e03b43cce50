// A header of the reading layer that includes the one that includes it
// (see walk.h).
#pragma once
#include "walk.h"
