/*
 * Checks lines of fixed-column names for text that the name fields would cut or run together. A
 * layout is first derived from the format strings, then the checks walk a line with it, field by
 * field, and return the first finding. A default result, column 0, means nothing was found. The
 * checks print nothing, so the message is left to the caller.
 */
#include "qelpre/input/namecols.h"

#include <cctype>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "diviva/fortio/fortio.h"
#include "qelpre/input/keywords.h"
#include "qelpre/input/numcols.h"

namespace qelpre::names {

namespace {

char at(std::string_view line, int col) {
  return col >= 1 && static_cast<std::size_t>(col) <= line.size() ? line[static_cast<std::size_t>(col - 1)] : ' ';
}

bool in_a_field(int col, const NameLayout& layout) {
  // For fields 1-8 and 10-17 (step 9), column 9 gives remainder 8, not below the width, and is a
  // gap; column 10 gives 0.
  return col >= layout.first && col < layout.first + layout.count * layout.step &&
         (col - layout.first) % layout.step < layout.width;
}

// The verdict on one column next to a name field.
bool part_of_a_name(std::string_view line, int col, const NameLayout& layout) {
  const char c = at(line, col);
  if (c == ' ') return false;
  if (std::isalnum(static_cast<unsigned char>(c)) != 0) return true;
  // Tested before the touching rule, so a comma right after a full field still separates.
  if (layout.marks.find(c) != std::string_view::npos) return false;
  return in_a_field(col - 1, layout) && at(line, col - 1) != ' ';
}

}  // namespace

NameLayout name_fields_of(std::string_view format, std::string_view line_format, std::string_view marks) {
  const std::vector<diviva::fortio::FieldPlace> places = diviva::fortio::field_places(format);
  const std::vector<diviva::fortio::FieldPlace> line = diviva::fortio::field_places(line_format);
  if (places.empty() || line.empty()) {
    std::fprintf(stderr, "qelpre: the format %.*s places no name fields\n", static_cast<int>(format.size()),
                 format.data());
    std::abort();
  }
  // Only fields ending inside the line's first field count: with A8,1X and 80 columns the ninth
  // ends in 80, the tenth in 89.
  int count = 0;
  while (static_cast<std::size_t>(count) < places.size() && places[static_cast<std::size_t>(count)].last <= line[0].last)
    ++count;
  const int width = places[0].last - places[0].first + 1;
  // The layout keeps `marks` as a view, so its characters must outlive the layout.
  return {places[0].first, width, count > 1 ? places[1].first - places[0].first : width, count, marks};
}

const NameLayout& third_bodies() {
  static const NameLayout l = name_fields_of(mech::kThirdBodiesFormat, keywords::kLine, ",/");
  return l;
}

OffName name_off_its_field(std::string_view line, const NameLayout& layout) {
  const int end = static_cast<int>(line.size());
  // The columns before and after each field, in the order of the line.
  for (int k = 0, start = layout.first; k < layout.count && start <= end; ++k, start += layout.step) {
    for (const int col : {start - 1, start + layout.width}) {
      if (col < 1 || col > end || in_a_field(col, layout)) continue;
      // With one-column gaps, column 9 before field 10-17 was already checked as the column after
      // field 1-8.
      if (col == start - 1 && start > layout.first && col == start - layout.step + layout.width) continue;  // seen
      if (part_of_a_name(line, col, layout)) return {col, at(line, col)};
    }
  }
  return {};
}

TwoNames two_names_in_a_field(std::string_view line, const NameLayout& layout) {
  const int end = static_cast<int>(line.size());
  for (int k = 0, start = layout.first; k < layout.count && start <= end; ++k, start += layout.step) {
    const int last = start + layout.width - 1 < end ? start + layout.width - 1 : end;
    const std::string_view f = line.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(last - start + 1));
    const std::size_t b = f.find_first_not_of(' ');
    if (b == std::string_view::npos) continue;
    const std::string_view written = f.substr(b, f.find_last_not_of(' ') - b + 1);
    // Outer blanks are trimmed, so a blank left here parts two names. The result views `line`,
    // which must outlive it.
    if (written.find(' ') != std::string_view::npos) return {start, start + layout.width - 1, written};
  }
  return {};
}

int foreign_byte(std::string_view line, int first, int last) {
  for (int c = first < 1 ? 1 : first; c <= last && static_cast<std::size_t>(c) <= line.size(); ++c) {
    const auto b = static_cast<unsigned char>(line[static_cast<std::size_t>(c - 1)]);
    // Columns count bytes, so a multi-byte character is reported at its first byte.
    if (b < 0x20 || b >= 0x7F) return c;
  }
  return 0;
}

}  // namespace qelpre::names
