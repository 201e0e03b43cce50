// qelsim: the simulation engine.  No arguments; reads fort.3 in the working
// directory and writes its listing to standard output.

#include "qelsim/program.h"

int main() { return qelsim::qelsim_main(); }
