#pragma once
// After a refused reaction of the mechanism text, the later lines that the
// readers would refuse, named in the same run.

#include "qelpre/input/mechwalk.h"

namespace qelpre::mech {

// After a refused reaction (`named` lines named so far): reads on in the
// mechanism text to the end of the reactions (END or 000) and checks the
// numbers of every later reaction line and its continuation lines ("$", "#", "@")
// as the reader does, writing each line's message to `lunit`, until
// kMostRefusedLines (numcols.h) are named in all.  The continuation lines
// of the reaction refused last are passed over.  Returns the lines named in
// all.
int more_refused_lines(MechanismWalk& text, int lunit, int named);

}  // namespace qelpre::mech
