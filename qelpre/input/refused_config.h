#pragma once
// After the first refused number line of the configuration, the later lines
// of the configuration that the number rule refuses, named in the same run.

#include <string_view>

namespace qelpre {

class ConfigWalk;  // walk.h

// A number line of block `block` of the configuration `config` was
// just read and refused, and its message written: reads on through the
// later lines of the copy and names each that its reader would refuse
// whatever its key (misread_whatever_the_key), each with the message and
// in the record format of its block's reader, on `nfile6`, until
// mech::kMostRefusedLines lines are named in all (the first included).
// Looked at are the rest of `block` and the later blocks that the run
// reads after the manifold blocks, whatever refused the first line: the
// blocks that the block table marks keywords::Later::always (CONDITIONS) and
// the data-set blocks that the run's options `nopt` (diviva::opt::kCount
// words; nullptr: none read yet) say it reads, those that the block table
// marks keywords::Later::with_option, each when its option is above 0
// (HEATTRANS with option Wall, ENGINESIMULATION with option Engine).  A
// manifold block later in the text is read before them or not at all, and
// the MULTIZONE block is left out, as its kind of line depends on the key
// (REACTOR lines have a layout of their own); lines outside blocks,
// headings and END lines are not looked at.  The caller ends the run as it
// would have.  Returns the lines named here.
int name_later_refused_lines(ConfigWalk& config, int nfile6, std::string_view block, const int* nopt);

}  // namespace qelpre
