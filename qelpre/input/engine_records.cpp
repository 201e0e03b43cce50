// The records of the engine model's files, each with its kind.

#include "qelpre/input/engine_records.h"

#include <string>

#include "qelpre/input/fields.h"
#include "qelpre/input/layout.h"

namespace qelpre {

namespace {

// `label` as the label columns of fort.32 hold it: filled with blanks.
bool label_is(const std::string& columns, std::string_view label) {
  return columns.compare(0, label.size(), label) == 0 &&
         columns.find_first_not_of(' ', label.size()) == std::string::npos;
}

}  // namespace

std::string_view name_of(EngineRecord record) {
  switch (record) {
    case EngineRecord::header: return "header";
    case EngineRecord::exhaust: return "exhaust";
    case EngineRecord::blank: return "blank";
    case EngineRecord::end: return "end";
    case EngineRecord::after_end: return "after_end";
    case EngineRecord::zone_count: return "zone_count";
    case EngineRecord::zone_share: return "zone_share";
    case EngineRecord::after_shares: return "after_shares";
  }
  return {};
}

const LineKind* kind_reading(EngineRecord record) {
  switch (record) {
    case EngineRecord::exhaust: return &kinds::exhaust();
    case EngineRecord::zone_count: return &kinds::zone_count();
    case EngineRecord::zone_share: return &kinds::zone_share();
    default: return nullptr;
  }
}

std::vector<EngineRecord> exhaust_records(const TextWalk& walk) {
  std::vector<EngineRecord> out;
  out.reserve(walk.records.size());
  bool ended = false;
  for (const WalkedRecord& r : walk.records) {
    if (ended) {
      out.push_back(EngineRecord::after_end);
      continue;
    }
    const std::string label = kinds::exhaust().written_in(r.text, "LABEL");
    if (label_is(label, kExhaustHeader)) {
      out.push_back(EngineRecord::header);
    } else if (label_is(label, kExhaustEnd)) {
      out.push_back(EngineRecord::end);
      ended = true;
    } else if (r.text.find_first_not_of(' ') == std::string::npos) {
      out.push_back(EngineRecord::blank);
    } else {
      out.push_back(EngineRecord::exhaust);
    }
  }
  return out;
}

int zone_count_of(std::string_view line) {
  const LineKind& kind = kinds::zone_count();
  LineValues v;
  if (!kind.values(layout::without_remark(line, remark_of(line, kind.layout({FieldUse::value}))), v)) return 0;
  return static_cast<int>(v.number("ZONE COUNT"));
}

std::vector<EngineRecord> fraction_records(const TextWalk& walk) {
  std::vector<EngineRecord> out;
  out.reserve(walk.records.size());
  const int shares = walk.size() > 0 ? zone_count_of(walk.at(1).text) : 0;
  for (int r = 1; r <= walk.size(); ++r) {
    if (r == 1)
      out.push_back(EngineRecord::zone_count);
    else if (r - 1 <= shares)
      out.push_back(EngineRecord::zone_share);
    else
      out.push_back(EngineRecord::after_shares);
  }
  return out;
}

}  // namespace qelpre
