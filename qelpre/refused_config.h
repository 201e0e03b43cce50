#pragma once
// After the first refused number line of the configuration, the later lines
// of the configuration that the number rule refuses, named in the same run.

#include <string_view>

namespace qelpre {

// A number line of block `block` of the configuration copy on `unit` was
// just read and refused, and its message written: reads on through the
// later lines of the copy and names each that its reader would refuse
// whatever its key (misread_whatever_the_key), each with the message and
// in the record format of its block's reader, on `nfile6`, until
// mech::kMostRefusedLines lines are named in all (the first included).
// The lines of a block are looked at from its heading to its END line;
// lines outside blocks and headings are not, nor the lines of the blocks
// whose kind of line depends on its key (MULTIZONE: REACTOR lines are read
// with another layout) or whose lines are no number lines.  The caller ends
// the run as it would have.  Returns the lines named here.
int name_later_refused_lines(int unit, int nfile6, std::string_view block);

}  // namespace qelpre
