// A file of the reading layer that includes a step header through a macro
// (the check resolves it as the compiler does, through the #define line),
// and a header through a macro that no #define line gives a name: the
// layering check cannot tell that file and must name the include.
#define STEP_HEADER "qelpre/program.h"
#include STEP_HEADER
#include UNKNOWN_HEADER
