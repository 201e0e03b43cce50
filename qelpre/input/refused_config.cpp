// The later refused number lines of the configuration.

#include "qelpre/input/refused_config.h"

#include <string>
#include <vector>

#include "diviva/fortio/fortio.h"
#include "qelpre/input/configlines.h"
#include "qelpre/input/fields.h"
#include "qelpre/input/keywords.h"
#include "qelpre/input/linekind.h"
#include "qelpre/input/numcols.h"
#include "qelpre/input/records.h"

namespace qelpre {

namespace fortio = diviva::fortio;

namespace {

// Whether the lines of a later block `block` are looked at: as the block
// table says, for the options of the run `nopt` (nullptr: none read yet).
bool looked_at_later(const keywords::Block& block, const int* nopt) {
  switch (block.later) {
    case keywords::Later::always: return true;
    case keywords::Later::with_option:
      return nopt != nullptr && diviva::opt::value(nopt, block.read_by.option) > 0;
    case keywords::Later::no: break;
  }
  return false;
}

}  // namespace

int name_later_refused_lines(ConfigWalk& config, int nfile6, std::string_view block, const int* nopt) {
  int named = 0;
  std::string in(block);  // the block the lines stand in; empty: outside blocks
  static const BlockReading kNone{};
  const BlockReading* lines = &reading_of(in);
  std::string line;
  while (named + 1 < mech::kMostRefusedLines) {
    line.assign(80, ' ');
    if (read_rec(config, keywords::kLine, {line}) != fortio::IoStat::ok) break;
    if (in.empty()) {
      if (const keywords::Block* opened = keywords::block_opened_by(line)) {
        in = opened->name;
        lines = looked_at_later(*opened, nopt) ? &reading_of(in) : &kNone;
      }
      continue;
    }
    if (end_line(line)) {
      in.clear();
      continue;
    }
    if (lines->kinds.empty() || line.find_first_not_of(' ') == std::string::npos) continue;
    // The vector lines begin with four blanks; the reader refuses any other
    // line for what stands in its first columns.
    if (lines->vectors && line.compare(0, 4, "    ") != 0) continue;
    if (const auto m = misread_whatever_the_key_in(config, in, line, lines->kinds)) {
      fortio::write(nfile6, lines->message, {m->where, m->fault});
      ++named;
    }
  }
  return named;
}

}  // namespace qelpre
