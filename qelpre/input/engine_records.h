#pragma once
// The records of the engine model's files, walked once into memory
// (walk_text of walk.h), each with its kind.
//
// The exhaust file fort.32 holds a header (">Exhaust" in columns 1-8), one
// record of a label and its value a line (T(egr), p(egr), m(egr), then the
// mass fractions by species: the line kind kinds::exhaust) and the end
// record ("<" in columns 1-8); nothing is read after it.  The zone-fraction
// file fort.33 holds the zone count in its first line (kinds::zone_count)
// and one share a line after it (kinds::zone_share), as many as the count
// announces.  The readers (redegr and redmix of enginp_egr.cpp) take the
// kind of every record from here and read it accordingly; a test helper
// prints the same kinds for the checks that change input lines.

#include <string_view>
#include <vector>

#include "qelpre/input/linekind.h"
#include "qelpre/input/walk.h"

namespace qelpre {

// The labels of fort.32 that carry no value: the header and the end record
// (each in the label columns, filled with blanks).
inline constexpr std::string_view kExhaustHeader = ">Exhaust";
inline constexpr std::string_view kExhaustEnd = "<";

enum class EngineRecord {
  header,        // fort.32: the header, kExhaustHeader in the label columns
  exhaust,       // fort.32: a label and its value (kinds::exhaust)
  blank,         // fort.32: a blank line before the end record
  end,           // fort.32: the end record, kExhaustEnd in the label columns
  after_end,     // fort.32: a line after the end record
  zone_count,    // fort.33: the first line, the zone count (kinds::zone_count)
  zone_share,    // fort.33: a line of the shares the count announces (kinds::zone_share)
  after_shares,  // fort.33: a line after those
};

// The name of a kind of record as the test helper prints it: the name of
// the line kind that reads it ("exhaust", "zone_count", "zone_share"), or
// "header", "blank", "end", "after_end", "after_shares".
std::string_view name_of(EngineRecord record);
// The line kind that reads a record of this kind; nullptr for a record
// that no line kind reads (header, blank lines, end record, the lines after
// the data).
const LineKind* kind_reading(EngineRecord record);

// The kind of every record of the walk of fort.32, in order: a header, a
// blank line or the end record by its label columns, any other line before
// the end record a record of a label and its value; every line after the
// first end record comes after the end.
std::vector<EngineRecord> exhaust_records(const TextWalk& walk);

// The zone count of fort.33 as the zone_count kind reads `line` (its
// remark blanked), 0 when it cannot.
int zone_count_of(std::string_view line);

// The kind of every record of the walk of fort.33, in order: the first
// line the zone count, the next zone_count_of(first line) lines (none for a
// count below 1) the shares, the rest after the shares.
std::vector<EngineRecord> fraction_records(const TextWalk& walk);

}  // namespace qelpre
