// The later refused number lines of the configuration.

#include "qelpre/input/refused_config.h"

#include <string>
#include <vector>

#include "diviva/fortio/fortio.h"
#include "qelpre/input/fields.h"
#include "qelpre/input/keywords.h"
#include "qelpre/numcols.h"
#include "qelpre/qelpre.h"

namespace qelpre {

namespace fortio = diviva::fortio;

namespace {

// How the reader of a block reads its number lines: the layouts it may read
// a line with (one for each way its keys use the fields) and the record
// format of its message.  No layouts: the block's lines are not looked at.
struct BlockLines {
  std::vector<LineLayout> kinds;
  std::string_view format;
  bool vectors = false;  // the lines begin with four blanks
};

// The vector lines of the manifold blocks: a coefficient is used when a
// name follows it, the two values when a name stands on the line.
std::vector<LineLayout> vector_kinds() {
  std::vector<LineLayout> kinds;
  for (int named = 0; named < 8; ++named) {
    std::vector<FieldUse> uses(5, FieldUse::value);
    for (int t = 0; t < 3; ++t)
      if ((named & (1 << t)) == 0) uses[static_cast<std::size_t>(t)] = FieldUse::blank;
    if (named == 0) uses[3] = uses[4] = FieldUse::blank;
    kinds.push_back(vector_line(std::move(uses)));
  }
  return kinds;
}

BlockLines lines_of(std::string_view block) {
  // The message formats of the readers: the CONDITIONS block and the blocks
  // read by read_item_line, the blocks that end the run at once, the
  // manifold vector blocks.
  static constexpr std::string_view kPage = "(1H1,5X,A,/,6X,A)", kNow = "(6X,A,/,6X,A)", kVector = "('0',5X,A,/,6X,A)";
  if (block == "CONDITIONS") {
    return {{item_line(true, FieldUse::value), item_line(true, FieldUse::blank), item_line(false, FieldUse::value),
             item_line(false, FieldUse::blank)},
            kPage};
  }
  if (block == "HEATTRANS") return {{item_line(true)}, kNow};
  if (block == "ENGINESIMULATION") return {{engine_line(true), engine_line(false)}, kNow};
  if (block == "Tabu") return {{item_line(true, FieldUse::value), item_line(false, FieldUse::unused)}, kPage};
  if (block == "FUEL" || block == "MIXP" || block == "CHAR")
    return {{item_line(true, FieldUse::blank), item_line(false, FieldUse::unused)}, kPage};
  if (block == "Parametrization" || block == "Limiting values") return {vector_kinds(), kVector, true};
  return {};
}

// The data-set blocks read besides CONDITIONS.
bool g_wall = false, g_engine = false;

// Whether the lines of a later block `block` are looked at.
bool looked_at_later(std::string_view block) {
  return block == "CONDITIONS" || (g_wall && block == "HEATTRANS") || (g_engine && block == "ENGINESIMULATION");
}

}  // namespace

void data_set_blocks_read(bool wall, bool engine) {
  g_wall = wall;
  g_engine = engine;
}

int name_later_refused_lines(int unit, int nfile6, std::string_view block) {
  int named = 0;
  std::string in(block);  // the block the lines stand in; empty: outside blocks
  BlockLines lines = lines_of(in);
  std::string line;
  while (named + 1 < mech::kMostRefusedLines) {
    line.assign(80, ' ');
    if (read_rec(unit, "(A80)", {line}) != fortio::IoStat::ok) break;
    if (in.empty()) {
      if (const keywords::Block* opened = keywords::block_opened_by(line)) {
        in = opened->name;
        lines = looked_at_later(in) ? lines_of(in) : BlockLines{};
      }
      continue;
    }
    if (end_line(line)) {
      in.clear();
      continue;
    }
    if (lines.kinds.empty() || line.find_first_not_of(' ') == std::string::npos) continue;
    // The vector lines begin with four blanks; the reader refuses any other
    // line for what stands in its first columns.
    if (lines.vectors && line.compare(0, 4, "    ") != 0) continue;
    if (const auto m = misread_whatever_the_key_in(unit, in, line, lines.kinds)) {
      fortio::write(nfile6, lines.format, {m->where, m->fault});
      ++named;
    }
  }
  return named;
}

}  // namespace qelpre
