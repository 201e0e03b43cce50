// How a line of an input file is laid out (see layout.h).

#include "qelpre/input/layout.h"

#include <cctype>

#include "diviva/fortio/fortio.h"
#include "diviva/util/number_text.h"

namespace qelpre::layout {

namespace {

// What a number and its characters are is the grammar's
// (diviva/util/number_text.h); the remark rule asks it about the words it
// finds beside the fields.
using diviva::numtext::digit;
using diviva::numtext::exponent_letter;
using diviva::numtext::sign;

// A word that begins as a number does: a digit, or a sign or a point
// before one.
bool numeric(std::string_view w) { return diviva::numtext::begins_number(w); }

// A word that can be the end of a number cut by a blank: an exponent
// ("E+03", "D3") or a sign alone.
bool number_end(std::string_view w) {
  if (w.size() == 1 && sign(w[0])) return true;
  if (w.empty() || !exponent_letter(w[0])) return false;
  std::size_t i = 1;
  if (i < w.size() && sign(w[i])) ++i;
  return i == w.size() || digit(w[i]);
}

// A character that stands in no number (nor a decimal comma or the '=' of
// an item line).
bool no_number_char(char c) { return c != ' ' && c != ',' && c != '=' && !diviva::numtext::number_char(c); }

}  // namespace

int remark_column(std::string_view line, std::span<const Columns> fields, int from) {
  const int n = static_cast<int>(line.size());
  auto at = [&](int col) { return col >= 1 && col <= n ? line[static_cast<std::size_t>(col - 1)] : ' '; };
  auto in_field = [&](int col) {
    for (const Columns& f : fields)
      if (col >= f.first && col <= f.last) return &f;
    return static_cast<const Columns*>(nullptr);
  };
  for (int c = std::max(from, 1); c <= n; ++c) {
    const char ch = at(c);
    // A "!" begins a remark wherever it stands, over a field too (a number
    // holds none): the field is then blank.  Between two digits of a
    // number ("1.0!325") it is no remark but a slip for the digit 1 on the
    // same key: left in its field, the number rule refuses it there.
    if (ch == '!' && !(digit(at(c + 1)) && (digit(at(c - 1)) || at(c - 1) == '.'))) return c;
    if (ch == ' ' || in_field(c) != nullptr) continue;
    bool begins = false;
    const bool after_blank = at(c - 1) == ' ' || at(c - 1) == '=';
    if (after_blank) {
      int e = c;
      while (e < n && at(e + 1) != ' ' && at(e + 1) != '=') ++e;
      const std::string_view w = line.substr(static_cast<std::size_t>(c - 1), static_cast<std::size_t>(e - c + 1));
      // Marks alone (".", "-") are a piece of a number moved off its
      // field, which the number rule names, not a remark.
      begins = !numeric(w) && !number_end(w) && w.find_first_not_of("+-.,") != std::string_view::npos;
    } else if (const Columns* f = in_field(c - 1); f != nullptr && f->last == c - 1) {
      begins = no_number_char(ch);  // touching the end of the field's number
    }
    if (begins) return c;
  }
  return 0;
}

int item_after(std::string_view line, std::size_t last) {
  if (line.size() <= last) return 0;
  const std::size_t first = line.find_first_not_of(" \t,/", last);
  if (first == std::string_view::npos || std::isalnum(static_cast<unsigned char>(line[first])) == 0) return 0;
  return static_cast<int>(first) + 1;
}

std::string without_remark(std::string_view line, int column) {
  std::string out(line);
  if (column >= 1 && static_cast<std::size_t>(column) <= out.size())
    out.replace(static_cast<std::size_t>(column - 1), std::string::npos, out.size() - static_cast<std::size_t>(column - 1), ' ');
  return out;
}

std::vector<Field> fields_of(std::string_view format) {
  std::vector<Field> out;
  for (const diviva::fortio::FieldPlace& p : diviva::fortio::field_places(format)) out.push_back({p.first, p.last, p.edit});
  return out;
}

}  // namespace qelpre::layout
