// Every line of an input text as its readers take it.

#include "qelpre/input/linemap.h"

#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "diviva/fortio/fortio.h"
#include "qelpre/input/datacols.h"
#include "qelpre/input/mechkinds.h"
#include "qelpre/input/mechorder.h"
#include "qelpre/input/mechwalk.h"
#include "qelpre/input/engine_records.h"
#include "qelpre/input/fields.h"
#include "qelpre/input/keywords.h"
#include "qelpre/input/linekind.h"
#include "qelpre/input/outside.h"
#include "qelpre/input/walk.h"
#include "qelpre/input/mechio.h"
#include "qelpre/input/numcols.h"
#include "qelpre/input/records.h"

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

std::vector<LineOf> config_lines(const ConfigWalk& config, int text_lines) {
  Lines lines;
  const ConfigWalk* walk = &config;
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

std::vector<LineOf> mechanism_lines(const TextWalk& copy, int text_lines) {
  // The blocks of the text as the order check finds them (genmec).
  std::vector<std::string> text;
  const MechanismWalk walk(copy);
  const std::vector<MechanismPlace> order = mechanism_order(walk, text);
  const std::size_t n = text.size();
  std::vector<LineOf> place(n);
  for (std::size_t k = 0; k < n; ++k)
    place[k] = {walk.source(static_cast<int>(k) + 1).line, std::string(order[k].block),
                std::string(order[k].role), "-"};
  auto item = [&](std::size_t k) { return k < n && place[k].role == "item"; };
  auto set = [&](std::size_t k, std::string_view role, std::string_view kind) {
    place[k].role = role;
    place[k].kind = kind;
  };
  bool sticking = false;  // the next reaction follows STIC
  for (std::size_t k = 0; k < n;) {
    const std::string& block = place[k].block;
    if (!item(k)) {
      ++k;
      continue;
    }
    if (block == "MECHANISM") {
      // A reaction (or the two lines of the two-line form after MAXI) with
      // its continuation line, as the mechanism step reads them one after
      // the other (inimin), each named by the kind that reads it; STIC
      // marks the reaction after it, which its own kind reads.
      const std::string_view key = text[k];
      if (mech::comment_key(key) || mech::marks_sticking(key)) {
        sticking = sticking || mech::marks_sticking(key);
        set(k++, mech::comment_key(key) ? "comment" : "mark", "-");
        continue;
      }
      if (mech::opens_two_line_form(key)) {
        set(k++, "mark", "-");
        if (item(k)) set(k++, "item", mech::two_line_first().name());  // the species of the two-line form
        if (!item(k)) continue;
      }
      set(k++, "item", (sticking ? mech::sticking() : mech::reaction()).name());
      sticking = false;
      if (!item(k)) continue;
      switch (mech::continuation_of(text[k])) {
        case mech::Continuation::vt:
          set(k++, "item", mech::vt().name());
          break;
        case mech::Continuation::special:
          set(k++, "item", mech::special().name());
          break;
        case mech::Continuation::fall_off:
          set(k++, "item", mech::fall_off_1().name());
          if (item(k)) set(k++, "item", mech::fall_off_2().name());
          break;
        case mech::Continuation::none:
          break;
      }
    } else if (block == "COLL") {
      // An optional TROE line first, then a line of third bodies and its
      // line of efficiencies, pair after pair (gencef).
      bool first = true;
      int pair = 0;
      for (; item(k) && place[k].block == "COLL"; ++k, first = false) {
        if (first && mech::opens_with_troe(text[k]))
          set(k, "mark", "-");
        else
          set(k, "item", (pair++ % 2 == 0 ? mech::third_bodies() : mech::efficiencies()).name());
      }
    } else if (block == "COMP") {
      // The count, then two lines per reaction (gencre).
      set(k++, "item", mech::complex_count().name());
      for (int half = 0; item(k) && place[k].block == "COMP"; ++k, ++half)
        set(k, "item", (half % 2 == 0 ? mech::complex_1() : mech::complex_2()).name());
    } else {
      ++k;
    }
  }
  Lines lines;
  for (const LineOf& p : place) lines.put(p.line, p.block, p.role, p.kind);
  return lines.take(text_lines);
}

namespace {

// The records of a walked data text, each described by `role_kind(record
// index)` (a pair of role and kind), in the lines of the text the user
// wrote: a line that no record was made from is a comment line.
template <typename RoleKind>
std::vector<LineOf> data_lines(const TextWalk& walk, int text_lines, RoleKind role_kind) {
  Lines lines;
  for (std::size_t n = 0; n < walk.records.size(); ++n) {
    const auto [role, kind] = role_kind(n);
    lines.put(walk.records[n].line, "-", role, kind);
  }
  return lines.take(text_lines);
}

// A line that a kind reads, by the name of its kind; "" for none: the line
// is blank, or text that no reader takes.
std::pair<std::string_view, std::string_view> read_by(std::string_view kind, std::string_view text) {
  if (!kind.empty()) return {"item", kind};
  return {blank(text) ? "blank" : "stray", "-"};
}

std::pair<std::string_view, std::string_view> engine_line(EngineRecord record, std::string_view text) {
  switch (record) {
    case EngineRecord::header: return {"heading", "-"};
    case EngineRecord::end: return {"end", "-"};
    case EngineRecord::blank: return {"blank", "-"};
    default: break;
  }
  return read_by(kind_reading(record) != nullptr ? name_of(record) : std::string_view(), text);
}

}  // namespace

std::vector<LineOf> thermo_lines(const TextWalk& walk, int text_lines) {
  const std::vector<std::string> kinds = data::thermo_line_kinds(walk);
  return data_lines(walk, text_lines, [&](std::size_t n) { return read_by(kinds[n], walk.records[n].text); });
}

std::vector<LineOf> transport_lines(int unit, int text_lines) {
  const TextWalk walk = walk_text(unit);
  const std::vector<std::string> kinds = data::transport_line_kinds(walk);
  return data_lines(walk, text_lines, [&](std::size_t n) { return read_by(kinds[n], walk.records[n].text); });
}

std::vector<LineOf> exhaust_lines(int unit, int text_lines) {
  const TextWalk walk = walk_text(unit);
  const std::vector<EngineRecord> records = exhaust_records(walk);
  return data_lines(walk, text_lines, [&](std::size_t n) { return engine_line(records[n], walk.records[n].text); });
}

std::vector<LineOf> fraction_lines(int unit, int text_lines) {
  const TextWalk walk = walk_text(unit);
  const std::vector<EngineRecord> records = fraction_records(walk);
  return data_lines(walk, text_lines, [&](std::size_t n) { return engine_line(records[n], walk.records[n].text); });
}

}  // namespace qelpre
