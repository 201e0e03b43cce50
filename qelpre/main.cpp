// qelpre: no arguments; reads fort.2, fort.4 and fort.9 (and fort.1) in the
// working directory, writes fort.3 and its listing to standard output.

#include "qelpre/qelpre.h"

int main() { return qelpre::program(); }
