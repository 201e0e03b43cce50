// Every line of an input text as its readers take it.

#include "qelpre/input/linemap.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "diviva/fortio/fortio.h"
#include "qelpre/input/fields.h"
#include "qelpre/input/keywords.h"
#include "qelpre/input/linekind.h"
#include "qelpre/input/outside.h"
#include "qelpre/input/walk.h"
#include "qelpre/mechio.h"
#include "qelpre/numcols.h"
#include "qelpre/qelpre.h"

namespace qelpre {

namespace {

namespace fortio = diviva::fortio;

bool blank(std::string_view line) { return line.find_first_not_of(" \t") == std::string_view::npos; }

// The lines of a description, in the order of the text: a line that no
// record was made from (the copy dropped it) is a comment line of the block
// around it.
class Lines {
 public:
  void put(int line, std::string_view block, std::string_view role, std::string_view kind = "-") {
    while (static_cast<int>(out_.size()) < line - 1)
      out_.push_back({static_cast<int>(out_.size()) + 1, open_, "comment", "-"});
    if (line <= static_cast<int>(out_.size())) return;  // two records of one line: the first tells
    out_.push_back({line, std::string(block), std::string(role), std::string(kind)});
    open_ = role == "end" || role == "title" ? "-" : std::string(block);
  }
  // The lines up to line `last` of the text.
  std::vector<LineOf> take(int last) {
    while (static_cast<int>(out_.size()) < last)
      out_.push_back({static_cast<int>(out_.size()) + 1, open_, "comment", "-"});
    return std::move(out_);
  }

 private:
  std::vector<LineOf> out_;
  std::string open_ = "-";  // the block of the last line put, "-" after its END line
};

// The lines of a COLL block after its heading, as the efficiency step
// reads them (gencef): an optional TROE line first, then a line of third
// bodies and its line of efficiencies, pair after pair.  `at` counts the
// lines of the block read so far.
void efficiency_line(Lines& lines, int line, std::string_view block, std::string_view text, int& at, bool& troe) {
  if (at == 0 && mech::opens_with_troe(text)) {
    troe = true;
    lines.put(line, block, "mark");
  } else {
    const int pair_line = at - (troe ? 1 : 0);
    lines.put(line, block, "item", pair_line % 2 == 0 ? "third_bodies" : "efficiencies");
  }
  ++at;
}

}  // namespace

std::vector<LineOf> config_lines(int unit, int text_lines) {
  Lines lines;
  const ConfigWalk* walk = walk_of(unit);
  if (walk == nullptr) return {};
  const std::span<const keywords::Block> table = keywords::kBlocks;
  const keywords::Block* open = nullptr;
  bool options = false;
  int coll_at = 0;
  bool troe = false;
  for (const WalkedRecord& r : walk->records) {
    const std::string_view text = r.text;
    const std::string_view here = open != nullptr ? open->name : std::string_view("-");
    const keywords::Block* b = nullptr;
    switch (config_place(open, options, text, table, b)) {
      case ConfigPlace::before_options:
        // The option reader prints COMMENT lines before its heading and
        // refuses anything else.
        lines.put(r.line, "-", equsym(4, text, keywords::kComment) ? "comment" : "stray");
        break;
      case ConfigPlace::options_heading:
        options = true;
        [[fallthrough]];
      case ConfigPlace::heading:
      case ConfigPlace::heading_inside:
        open = b;
        coll_at = 0;
        troe = false;
        lines.put(r.line, b->name, "heading");
        break;
      case ConfigPlace::end:
        lines.put(r.line, here, "end");
        open = nullptr;
        break;
      case ConfigPlace::end_off_column:
      case ConfigPlace::stray:
        lines.put(r.line, here, "stray");
        break;
      case ConfigPlace::blank_item:
        lines.put(r.line, here, "blank");
        break;
      case ConfigPlace::item:
        if (blank(text)) {
          lines.put(r.line, here, "blank");
        } else if (open->name == "COLL") {
          efficiency_line(lines, r.line, here, text, coll_at, troe);
        } else {
          const kinds::NamedKind* k = kinds::reading(open->name, text);
          lines.put(r.line, here, "item", k != nullptr ? k->name : "-");
        }
        break;
      case ConfigPlace::between:
        lines.put(r.line, "-", blank(text) ? "blank" : equsym(4, text, keywords::kComment) ? "comment" : "stray");
        break;
    }
  }
  return lines.take(text_lines);
}

std::vector<LineOf> mechanism_lines(int munit, int text_lines) {
  // The copy as the order check of the text reads it (genmec).
  std::vector<std::string> text;
  fortio::rewind(munit);
  std::string card;
  while (mech::read_card(munit, card) == fortio::IoStat::ok) text.push_back(card);
  fortio::rewind(munit);
  const std::size_t n = text.size();
  std::vector<int> at(n);
  for (std::size_t k = 0; k < n; ++k) at[k] = source_of_record(munit, static_cast<int>(k) + 1).line;
  // Each record gets its place once, in any order; they are put in the
  // order of the text at the end.
  std::vector<LineOf> place(n);
  auto put = [&](std::size_t k, std::string_view block, std::string_view role, std::string_view kind = "-") {
    if (k < n) place[k] = {at[k], std::string(block), std::string(role), std::string(kind)};
  };
  for (std::size_t k = 0; k < n; ++k) put(k, "-", "title");

  // A COLL block from its heading at line h to its END line (the order
  // check), read as the efficiency step reads it; the record after it.
  auto coll_block = [&](std::size_t h) {
    put(h, "COLL", "heading");
    int pos = 0;
    bool troe = false;
    std::size_t k = h + 1;
    for (; k < n && !mech::ends_efficiencies(text[k]) && mech::mechanism_heading(text[k]).empty(); ++k) {
      if (pos == 0 && mech::opens_with_troe(text[k])) {
        troe = true;
        put(k, "COLL", "mark");
      } else {
        put(k, "COLL", "item", (pos - (troe ? 1 : 0)) % 2 == 0 ? "third_bodies" : "efficiencies");
      }
      ++pos;
    }
    if (k < n && mech::ends_efficiencies(text[k])) {
      put(k, "COLL", "end");
      ++k;
    }
    return k;
  };
  // A COMP block: its heading, the count line and two lines per reaction
  // (the complex-reaction step); the record after it.
  auto comp_block = [&](std::size_t h) {
    put(h, "COMP", "heading");
    std::size_t k = h + 1;
    if (k >= n) return k;
    put(k, "COMP", "item", "complex_count");
    int count = 0;
    if (fortio::read_string(text[k], mech::kComplexCountFormat, {count}) != fortio::IoStat::ok || count < 0)
      return k + 1;
    ++k;
    for (int i = 0; i < 2 * count && k < n; ++i, ++k) put(k, "COMP", "item", i % 2 == 0 ? "complex_1" : "complex_2");
    return k;
  };

  std::size_t heading = 0;
  while (heading < n && mech::mechanism_heading(text[heading]) != "MECH") ++heading;
  // Blocks before the heading are read by their steps as well.
  for (std::size_t k = 0; k < heading;) {
    const std::string_view h = mech::mechanism_heading(text[k]);
    if (h == "COLL")
      k = coll_block(k);
    else if (h == "COMP")
      k = comp_block(k);
    else
      ++k;
  }
  std::size_t k = heading;
  if (heading < n) {
    put(heading, "MECHANISM", "heading");
    // The reactions, as the mechanism step reads them one after the other
    // (inimin): a reaction line (or the two lines of the two-line form
    // after MAXI) with its continuation lines, up to the END (or 000) line.
    for (k = heading + 1; k < n; ++k) {
      const std::string& l = text[k];
      const std::string_view key = std::string_view(l).substr(0, 4);
      if (!mech::mechanism_heading(l).empty()) break;  // the order check refuses it
      if (mech::comment_key(key)) {
        put(k, "MECHANISM", "comment");
        continue;
      }
      if (mech::ends_mechanism(key)) {
        put(k, "MECHANISM", "end");
        ++k;
        break;
      }
      if (mech::blank(l)) {
        put(k, "MECHANISM", "blank");
        continue;
      }
      if (mech::marks_sticking(key)) {
        put(k, "MECHANISM", "mark");
        continue;
      }
      if (mech::opens_two_line_form(key)) {
        put(k, "MECHANISM", "mark");
        put(k + 1, "MECHANISM", "mark");  // the names of the two-line form
        put(k + 2, "MECHANISM", "item", "reaction");
        k += 2;
      } else {
        put(k, "MECHANISM", "item", "reaction");
      }
      if (k + 1 >= n) continue;
      switch (mech::continuation_of(text[k + 1])) {
        case mech::Continuation::vt:
          put(++k, "MECHANISM", "item", "vt");
          break;
        case mech::Continuation::special:
          put(++k, "MECHANISM", "item", "special");
          break;
        case mech::Continuation::fall_off:
          put(++k, "MECHANISM", "item", "fall_off_1");
          if (k + 1 < n) put(++k, "MECHANISM", "item", "fall_off_2");
          break;
        case mech::Continuation::none:
          break;
      }
    }
  }
  // After the mechanism: the COLL and COMP blocks, blank lines, and text
  // that the order check refuses.
  while (k < n) {
    const std::string_view h = mech::mechanism_heading(text[k]);
    if (h == "COLL") {
      k = coll_block(k);
    } else if (h == "COMP") {
      k = comp_block(k);
    } else {
      put(k, "-", mech::blank(text[k]) ? "blank" : "stray");
      ++k;
    }
  }

  Lines lines;
  for (const LineOf& p : place) lines.put(p.line, p.block, p.role, p.kind);
  return lines.take(text_lines);
}

}  // namespace qelpre
