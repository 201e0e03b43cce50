// A file of the reading layer that includes a step header spelt in other
// ways than "qelpre/genmec.h": each names the same file, and the layering
// check must name each of them (see tests/CMakeLists.txt).  The includes of
// the reading layer's own headers, however spelt, keep the rules.
#include <qelpre/genmec.h>
#include "../genmec.h"
#include "qelpre//genmec.h"
#include "qelpre/./genmec.h"
#  include "./../input/../program.h"
#include "walk.h"
#include "../input/walk.h"
#include <qelpre/input/walk.h>
#include <vector>
