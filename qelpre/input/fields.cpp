// The lines of the configuration as the user wrote them, and its numbers as
// their fixed columns read them.

#include "qelpre/input/fields.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <map>
#include <vector>

#include "diviva/fortio/fortio.h"
#include "diviva/util/number_text.h"
#include "qelpre/input/layout.h"
#include "qelpre/input/numcols.h"
#include "qelpre/input/written.h"

namespace qelpre {

namespace fortio = diviva::fortio;

// ---- Numbers in fixed columns -------------------------------------------------

namespace {

using written::columns;
using written::parse;
using K = mech::Stretch::Kind;

std::string trimmed(std::string_view s) {
  const auto b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  return std::string(s.substr(b, s.find_last_not_of(' ') - b + 1));
}

// A number field of a line: its columns, the edit descriptor that reads it
// (Ew.d or Fw.d take a number without a decimal point with d implied
// decimals, 1PEw.d divides a number without an exponent by ten, Iw has
// neither) and what the line does with it.
struct NumberField {
  int first = 0, last = 0;  // columns, from 1
  int decimals = 0;         // d of the edit descriptor (0 for Iw)
  bool scaled = false;      // a 1P edit descriptor
  bool whole = true;        // an Iw edit descriptor (Ew.0 reads a real number)
  FieldUse use = FieldUse::value;
};

// Columns of a line that hold names (never a number).
struct TextColumns {
  int first = 0, last = 0;
};

// The fields of a layout as the checks of this file look at them, taken
// from its columns: the name columns, the number fields, the last column
// before the card columns (80 when the line has none) and the columns
// beside names.
struct Fields {
  std::vector<TextColumns> text;
  std::vector<NumberField> numbers;
  int last_column = 80;
  const std::vector<int>* beside_names = nullptr;
  bool card_apart = false;
};

Fields fields_of(const LineLayout& layout) {
  Fields out;
  out.beside_names = &layout.beside_names;
  out.card_apart = layout.card_apart;
  if (layout.columns == nullptr) return out;
  for (const mech::Stretch& s : layout.columns->stretches) {
    if (s.kind == K::kText) {
      out.text.push_back({s.first, s.last});
    } else if (s.kind == K::kNumber) {
      const auto e = written::edit(s.edit);
      NumberField f{s.first, s.last};
      if (e) {
        f.decimals = e->letter == 'I' ? 0 : e->decimals;
        f.scaled = e->scaled;
        f.whole = e->letter == 'I';
      }
      const std::size_t k = out.numbers.size();
      if (k < layout.uses.size()) f.use = layout.uses[k];
      out.numbers.push_back(f);
    } else if (s.kind == K::kCard) {
      out.last_column = std::min(out.last_column, s.first - 1);
    }
  }
  return out;
}

// The edit that reads the field.
written::Edit edit_of(const NumberField& f) {
  return {f.whole ? 'I' : 'E', f.last - f.first + 1, f.decimals, f.scaled};
}

std::string reading(const written::Number& n, const NumberField& f) { return written::reading(n, edit_of(f)); }

// The number as it should be written to be read as written: with a
// decimal point and, in a 1P field, with an exponent.
// A number that fills its field has no room for the point: then the same
// value with an exponent ("3000000000" as "3.E9").
std::string as_it_should_be(const written::Number& n, const NumberField& f) {
  if (f.scaled && n.exponent.empty()) return written::scientific(n);
  std::string meant = written::with_point(n);
  if (meant.size() > static_cast<std::size_t>(f.last - f.first + 1)) {
    const std::string x = written::exponent_form(n);
    if (x.size() < meant.size()) meant = x;
  }
  return meant;
}

// The field's columns of the line (blank beyond its end).
std::string content(std::string_view line, const NumberField& f) {
  std::string c(static_cast<std::size_t>(f.last - f.first + 1), ' ');
  for (int k = f.first; k <= f.last && k <= static_cast<int>(line.size()); ++k)
    c[static_cast<std::size_t>(k - f.first)] = line[static_cast<std::size_t>(k - 1)];
  return c;
}

// What the field gives for its text: the reading, or nothing when the edit
// cannot read it as a finite number.
std::optional<double> value_of(const std::string& text, const NumberField& f) {
  const auto v = written::read(text, edit_of(f));
  if (!v || !std::isfinite(*v)) return std::nullopt;
  return v;
}

// "is read as 1.00E-0", or "cannot be read ("...")": what the field makes
// of the part of a number in its columns.
std::string taken_by(std::string_view line, const NumberField& f) {
  const std::string part = trimmed(content(line, f));
  const auto p = parse(part);
  return value_of(part, f) && p ? "is read as " + reading(*p, f) : "cannot be read (\"" + part + "\")";
}

// A word of the line that begins as a number does (number_text.h).
bool numeric(std::string_view word) { return diviva::numtext::begins_number(word); }

}  // namespace

bool ends_or_skipped(std::string_view line) { return end_line(line) || line.substr(0, 4) == "****"; }

bool end_line(std::string_view line) {
  auto upper = [](char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); };
  return line.size() >= 3 && upper(line[0]) == 'E' && upper(line[1]) == 'N' && upper(line[2]) == 'D';
}

namespace {

// A word of the line: a run of characters other than blanks and "=".
struct Word {
  int first, last;  // columns
  std::string text;
};

// The words of `line` that begin in columns `from`-`to` (a word may run on
// past `to`).
std::vector<Word> words_of(std::string_view line, int from, int to) {
  std::vector<Word> out;
  const int n = static_cast<int>(line.size());
  auto gap = [&](int col) { return line[static_cast<std::size_t>(col - 1)] == ' ' || line[static_cast<std::size_t>(col - 1)] == '='; };
  for (int k = std::max(from, 1); k <= std::min(to, n);) {
    if (gap(k)) {
      ++k;
      continue;
    }
    int j = k;
    while (j < n && !gap(j + 1)) ++j;
    if (k == from && k > 1 && !gap(k - 1)) {  // the end of a word begun before `from`
      k = j + 1;
      continue;
    }
    out.push_back({k, j, std::string(line.substr(static_cast<std::size_t>(k - 1), static_cast<std::size_t>(j - k + 1)))});
    k = j + 1;
  }
  return out;
}

// A letter in a column beside a name: the name moved out of its columns,
// of which the name field reads a part or nothing.
std::optional<std::string> name_beside_its_columns(std::string_view line, const Fields& layout) {
  auto at = [&](int col) { return col >= 1 && col <= static_cast<int>(line.size()) ? line[static_cast<std::size_t>(col - 1)] : ' '; };
  for (const int c : *layout.beside_names) {
    if (std::isalpha(static_cast<unsigned char>(at(c))) == 0) continue;
    // The name field the letter stands next to (the one whose name it
    // touches first), and the name as written.
    const TextColumns* field = nullptr;
    for (const TextColumns& t : layout.text) {
      const bool left_of = t.first == c + 1, right_of = t.last == c - 1;
      if (!left_of && !right_of) continue;
      if (field == nullptr || at(left_of ? c + 1 : c - 1) != ' ') field = &t;
    }
    if (field == nullptr) continue;
    // The name: from the letter into the field right of it, or from the
    // field left of it through the letter.
    int first = c, last = c;
    if (field->first == c + 1) {
      while (last < field->last && at(last + 1) != ' ') ++last;
    } else {
      while (first > field->first && at(first - 1) != ' ') --first;
      while (last < 80 && std::isalnum(static_cast<unsigned char>(at(last + 1))) != 0) ++last;
    }
    const std::string name(line.substr(static_cast<std::size_t>(first - 1), static_cast<std::size_t>(last - first + 1)));
    std::string read;
    for (int k = std::max(first, field->first); k <= std::min(last, field->last); ++k) read += at(k);
    return name + " in " + columns(first, last) + (read.empty() ? " is not read" : " is read as " + read) +
           ": the name field is " + columns(field->first, field->last);
  }
  return std::nullopt;
}

// What the number rule (numcols.h) refuses on a line, as a sentence.  The
// rule decides; the sentence says it in the words of the configuration's
// messages.  A piece of a number standing apart in columns that no field
// reads, or in the card columns, is named by the checks of those columns
// when they name it (`apart` tells that the rule refused such a piece).
struct RuleVerdict {
  std::optional<std::string> fault;  // the sentence, for a refusal that is said here
  std::optional<std::string> apart;  // a refused piece apart, said when nothing else names it
};

// `line`: as read (no remark), names blanked, up to column 80.
// `as_written`: the same, up to the last column before the card columns.
RuleVerdict number_rule(std::string_view line, std::string_view as_written, const LineLayout& layout,
                        const Fields& fields) {
  auto at = [&](int col) {
    return col >= 1 && col <= static_cast<int>(line.size()) ? line[static_cast<std::size_t>(col - 1)] : ' ';
  };
  auto field_at = [&](int col) -> const NumberField* {
    for (const NumberField& f : fields.numbers)
      if (col >= f.first && col <= f.last) return &f;
    return nullptr;
  };
  // A minus sign in column `minus`, blanks between it and the number of
  // field `f`, which the field reads without the sign.
  auto sign_apart = [&](int minus, const NumberField& f) {
    int first = minus + 1;
    while (first <= f.last && at(first) == ' ') ++first;
    int last = first;
    while (at(last + 1) != ' ') ++last;
    const std::string next(line.substr(static_cast<std::size_t>(first - 1), static_cast<std::size_t>(last - first + 1)));
    const auto p = parse(next);
    return "- in " + columns(minus, minus) + " stands apart from " + next + " in " + columns(first, last) + ", which " +
           columns(f.first, f.last) + " read as " + (p ? reading(*p, f) : next) +
           ", without the sign: write the sign next to its number, in the field";
  };
  // A piece of a number in columns `first`-`last` standing apart from
  // field `f`, a blank between (or beside a blank field).
  auto piece_apart = [&](int first, int last, const NumberField* f) {
    const std::string written(line.substr(static_cast<std::size_t>(first - 1), static_cast<std::size_t>(last - first + 1)));
    std::string field;
    if (f != nullptr) {
      const std::string text = trimmed(content(line, *f));
      const auto p = parse(text);
      field = text.empty() ? ", beside " + columns(f->first, f->last) + ", which are blank and read as 0"
              : p         ? ", apart from the number of " + columns(f->first, f->last) + ", which are read as " + reading(*p, *f)
                          : ", apart from the number of " + columns(f->first, f->last);
    }
    return written + " in " + columns(first, last) + " stands outside the fields" + field +
           ": write the number without blanks, whole in its field";
  };
  RuleVerdict out;
  const mech::LineLayout& columns_read = *layout.columns;

  // A blank inside a number, or a piece of one standing apart from it.
  if (const mech::BlankInside b = mech::blank_inside(line, columns_read); b.column != 0) {
    const NumberField* f = field_at(b.first);
    if (f != nullptr && b.last <= f->last) {
      // A blank between characters of the field's number: the edit passes
      // over it, and a piece of the number beyond the field is not read
      // ("1.00 E-03" with its last digit past the field is read as 1.00E-0).
      const std::string text = trimmed(content(line, *f));
      int first = b.first, last = b.last;
      // The number as written, with what stands beside the field.
      while (first > 1 && at(first - 1) != ' ') --first;
      while (last < static_cast<int>(as_written.size()) && at(last + 1) != ' ') ++last;
      const std::string written(line.substr(static_cast<std::size_t>(first - 1), static_cast<std::size_t>(last - first + 1)));
      const auto p = parse(text);
      // Words where a number is read (a comment written as a line of the
      // block, an option or species line in an item block): no number with
      // a blank inside, but text.
      const bool words = !p && !diviva::numtext::number_chars_only(text);
      if (words) {
        out.fault = written + " in " + columns(first, last) + " is no number: " + columns(f->first, f->last) +
                    " hold \"" + text + "\", where a number is read: a comment line begins with **** or ----, " +
                    "a remark with ! after the last number";
        return out;
      }
      out.fault = written + " in " + columns(first, last) + " has a blank inside a number: " + columns(f->first, f->last) +
                  (p ? " read \"" + text + "\" as " + reading(*p, *f) : " hold \"" + text + "\"") +
                  ": write the number without blanks, whole in its field";
      return out;
    }
    const NumberField* g = field_at(b.last);
    if (f == nullptr && g != nullptr && at(b.first) == '-' && at(b.first + 1) == ' ') {
      out.fault = sign_apart(b.first, *g);
      return out;
    }
    // The piece outside the field, and the field.
    const NumberField* near = f != nullptr ? f : g;
    int first = b.first, last = b.last;
    if (near != nullptr && b.first < near->first) last = std::min(last, near->first - 1);
    if (near != nullptr && b.last > near->last) first = std::max(first, near->last + 1);
    while (first <= last && at(first) == ' ') ++first;
    while (last >= first && at(last) == ' ') --last;
    if (first <= last) out.apart = piece_apart(first, last, near);
    else out.apart = piece_apart(b.first, b.last, near);
  }

  // A number across the edge of its field, or cut at it.
  if (const mech::NumberAcross n = mech::number_across(line, columns_read); n.column != 0) {
    const NumberField* left = field_at(n.column - 1);
    const NumberField* right = field_at(n.column);
    if (at(n.column - 1) == '-' && at(n.column) == ' ' && left == nullptr && right != nullptr) {
      out.fault = sign_apart(n.column - 1, *right);
    } else if (at(n.column - 1) != ' ' && at(n.column) != ' ' && (left != nullptr || right != nullptr)) {
      // What runs past the field, and what the field makes of its part.
      // The number as written: the whole run of characters.
      const NumberField& f = left != nullptr ? *left : *right;
      int first = n.first, last = n.last;
      while (first > 1 && at(first - 1) != ' ') --first;
      while (last < static_cast<int>(line.size()) && at(last + 1) != ' ') ++last;
      const std::string written(line.substr(static_cast<std::size_t>(first - 1), static_cast<std::size_t>(last - first + 1)));
      out.fault = written + " in " + columns(first, last) + " runs past its field, " + columns(f.first, f.last) +
                  ", and " + taken_by(line, f);
    } else if (!out.apart) {
      // A piece on one side of the edge, a blank on the other.
      const bool piece_left = at(n.column - 1) != ' ';
      int first = piece_left ? n.column - 1 : n.column, last = first;
      while (first > 1 && at(first - 1) != ' ') --first;
      while (last < static_cast<int>(line.size()) && at(last + 1) != ' ') ++last;
      const NumberField* f = piece_left ? right : left;
      if (f == nullptr) f = piece_left ? left : right;
      out.apart = piece_apart(first, last, f);
    }
  }
  return out;
}

// A number across the edge of a field that the number rule lets pass, as
// a plus sign before the field ("+1.5E+01" from the column before it): it
// is read as written when the whole of it has the value that the field
// reads, and refused otherwise ("1.5,5" with its decimal comma past the
// field, "1.01325." with a second point in column 73).  Digits or letters
// in the card columns after a field are a card number, as the number rule
// has judged ("1.000E+0012": 1.000E+00 and the card number 12), unless
// the layout's card number stands apart (Fields::card_apart): then they
// are the rest of the number ("0.0000000000000200255376" from column 61 of
// a fort.9 line whose card columns begin in 76; "-1.94781510E-005" one
// column past its field), judged whole, past column 80 as well (in `full`,
// the line as written, beyond the 80 columns of `line`).  `line`: as read
// (no remark), names blanked, up to column 80.
std::optional<std::string> across_with_another_value(std::string_view line, const Fields& fields,
                                                     std::string_view full) {
  auto at = [&](int col) {
    return col >= 1 && col <= static_cast<int>(line.size()) ? line[static_cast<std::size_t>(col - 1)] : ' ';
  };
  // The last column of the run of characters that reaches column `col`, as
  // written (past column 80 as well).
  auto run_end = [&](int col) {
    int end = col;
    while (end < static_cast<int>(full.size()) && full[static_cast<std::size_t>(end)] != ' ') ++end;
    return end;
  };
  // Where two number fields touch (the coefficients of fort.9), the
  // number rule alone judges what stands across their edge: a word is
  // taken there as the pieces on either side.
  std::vector<Word> pieces;
  for (const Word& w : words_of(line, 1, static_cast<int>(line.size()))) {
    int from = w.first;
    for (const NumberField& f : fields.numbers) {
      if (f.last < from || f.last >= w.last) continue;
      const bool touching = std::any_of(fields.numbers.begin(), fields.numbers.end(),
                                        [&](const NumberField& g) { return g.first == f.last + 1; });
      if (!touching) continue;
      pieces.push_back({from, f.last, w.text.substr(static_cast<std::size_t>(from - w.first),
                                                    static_cast<std::size_t>(f.last - from + 1))});
      from = f.last + 1;
    }
    pieces.push_back({from, w.last, w.text.substr(static_cast<std::size_t>(from - w.first))});
  }
  for (const Word& w : pieces) {
    if (!numeric(w.text)) continue;
    for (const NumberField& f : fields.numbers) {
      const bool inside = w.first >= f.first && w.last <= f.last;
      if (inside || w.last < f.first || w.first > f.last) continue;
      if (f.last == fields.last_column && w.last > f.last && std::isalnum(static_cast<unsigned char>(at(f.last + 1))) != 0 &&
          !diviva::numtext::exponent_letter(at(f.last + 1)) && !fields.card_apart) {
        continue;  // a card number
      }
      const std::string part = trimmed(content(line, f));
      // The number as written, past column 80 as well.
      const int last = w.last == static_cast<int>(line.size()) ? std::max(w.last, run_end(w.last)) : w.last;
      const std::string text = last > w.last && full.size() >= static_cast<std::size_t>(last)
                                   ? std::string(full.substr(static_cast<std::size_t>(w.first - 1),
                                                             static_cast<std::size_t>(last - w.first + 1)))
                                   : w.text;
      const auto whole = written::read(text, {'E', static_cast<int>(text.size()), f.decimals, f.scaled});
      const auto in_field = value_of(part, f);
      if (parse(text) && parse(part) && whole && in_field && *whole == *in_field) continue;
      return text + " in " + columns(w.first, last) + " runs past its field, " + columns(f.first, f.last) +
             ", and " + taken_by(line, f);
    }
  }
  return std::nullopt;
}

// A number field that holds no number its edit reads as written: a
// decimal comma (a comma ends no field: "1,5" is no number), or (unless
// `commas_only`) text that is no number.  `line`: as read (no remark),
// names blanked.
std::optional<std::string> field_without_number(std::string_view line, const Fields& fields,
                                                bool commas_only = false) {
  for (const NumberField& f : fields.numbers) {
    const std::string text = trimmed(content(line, f));
    if (text.empty()) continue;
    if (const auto c = text.find(','); c != std::string::npos) {
      const auto p = parse(text.substr(0, c));
      return text + " in " + columns(f.first, f.last) +
             " has a decimal comma: the comma ends the number, the decimal mark is a point" +
             (p ? " (read as " + reading(*p, f) + ")" : std::string());
    }
    if (commas_only) continue;
    if (!value_of(text, f) || !parse(text)) {
      const auto v = !f.whole ? written::read(text, edit_of(f)) : std::nullopt;
      const bool infinite = v && !std::isfinite(*v);
      // A number of a magnitude the program does not hold says so.
      const std::string why = diviva::numtext::scan(text).whole ? diviva::numtext::why_not(text) : std::string();
      return columns(f.first, f.last) + " hold \"" + text + "\", which is not a " +
             (infinite ? "finite number" : f.whole ? "whole number" : "number") + (why.empty() ? "" : ": " + why);
    }
  }
  return std::nullopt;
}

// `shared_only`: only the checks that come before those of the fields'
// uses, which every line of a kind gets whatever its key.
std::optional<std::string> misread_in_columns_read(std::string_view as_written, const LineLayout& layout,
                                                   bool shared_only = false) {
  const Fields fields = fields_of(layout);
  // A number after the name, in the name columns.
  for (const TextColumns& t : fields.text) {
    const std::vector<Word> words = words_of(as_written, t.first, t.last);
    for (std::size_t k = 1; k < words.size(); ++k) {
      if (!numeric(words[k].text)) continue;
      return words[k].text + " in " + columns(words[k].first, words[k].last) + " is in the name's " +
             columns(t.first, t.last) + ", where no number is read";
    }
  }
  if (auto fault = name_beside_its_columns(as_written, fields)) return fault;

  // The line without its names: up to column 80 for the number rule, up to
  // the last column before the card columns for the other checks.
  std::string whole(as_written.substr(0, std::min<std::size_t>(as_written.size(), 80)));
  int last_text = 0;
  for (const TextColumns& t : fields.text) {
    last_text = std::max(last_text, t.last);
    for (int k = t.first; k <= t.last && k <= static_cast<int>(whole.size()); ++k) whole[static_cast<std::size_t>(k - 1)] = ' ';
  }
  const std::string line(whole.substr(0, std::min<std::size_t>(whole.size(), static_cast<std::size_t>(fields.last_column))));
  int first_field = fields.last_column + 1;
  for (const NumberField& f : fields.numbers) first_field = std::min(first_field, f.first);

  const RuleVerdict rule = number_rule(whole, line, layout, fields);
  if (rule.fault) return rule.fault;
  if (auto fault = across_with_another_value(whole, fields, as_written)) return fault;
  if (shared_only) return std::nullopt;

  // The words of the line that are numbers, each inside a field or not.
  std::optional<Word> stray;  // the first number outside the fields read (one in an unused field first)
  bool stray_in_field = false;
  std::optional<Word> not_used;  // the first number in a field the line does not use
  std::optional<Word> loose;     // the first number in columns no field reads
  const std::vector<Word> words = words_of(line, 1, static_cast<int>(line.size()));
  for (const Word& w : words) {
    // Inside a field whose value is used, inside one whose value is not,
    // or across the edge of one (which the number rule has judged).
    bool read = false, unread = false, refused = false, across = false;
    for (const NumberField& f : fields.numbers) {
      if (w.first >= f.first && w.last <= f.last) {
        (f.use == FieldUse::value ? read : unread) = true;
        refused = f.use == FieldUse::blank;
      } else if (w.first <= f.last && w.last >= f.first) {
        across = true;
      }
    }
    // A word that is no number: the line comes here without its remark
    // (the remark rule of layout.h), so it stands in a field or is a name.
    if (!numeric(w.text)) continue;
    if (read || across) continue;
    if (!stray || (unread && !stray_in_field)) {
      stray = w;
      stray_in_field = unread;
    }
    if (refused && !not_used) not_used = w;
    if (!unread && !loose) loose = w;
  }

  if (auto fault = field_without_number(line, fields)) return fault;

  if (stray) {
    for (const NumberField& f : fields.numbers) {
      if (f.use == FieldUse::value && trimmed(content(line, f)).empty()) {
        return columns(f.first, f.last) + " are blank and read as 0, while " + stray->text + " stands in " +
               columns(stray->first, stray->last) + ", outside the field";
      }
    }
  }

  if (not_used) {
    return not_used->text + " in " + columns(not_used->first, not_used->last) +
           " is not used on this line: write nothing there";
  }

  if (loose) {
    // The field nearest to it, and what that field reads.
    const NumberField* near = nullptr;
    auto gap = [&](const NumberField& f) { return f.last < loose->first ? loose->first - f.last : f.first - loose->last; };
    for (const NumberField& f : fields.numbers)
      if (f.use == FieldUse::value && (near == nullptr || gap(f) < gap(*near))) near = &f;
    std::string field;
    if (near != nullptr) {
      const std::string text = trimmed(content(line, *near));
      const auto p = parse(text);
      field = text.empty() ? " (" + columns(near->first, near->last) + " are blank)"
                           : p ? " (" + columns(near->first, near->last) + " are read as " + reading(*p, *near) + ")"
                               : std::string();
    }
    // It begins no remark either: a remark begins with "!" or a word.
    return loose->text + " in " + columns(loose->first, loose->last) + " stands outside the fields and is not read" +
           field + ": a remark begins with ! or a word; write ! before a remark, or the number in its field";
  }

  // A number in the card columns that is no card number (the line comes
  // without its remark).
  if (fields.last_column < 80) {
    for (const Word& w : words_of(as_written, fields.last_column + 1, 80)) {
      const bool card = mech::is_card_number(w.first, w.last, fields.last_column + 1);
      if (numeric(w.text) && !card) {
        return w.text + " in " + columns(w.first, w.last) + " stands in the card columns " +
               columns(fields.last_column + 1, 80).substr(8) +
               ", which are not read: a card number fills all of them";
      }
      if (!numeric(w.text)) break;  // a remark
    }
  }

  // A piece of a number apart that none of the checks above named.
  if (rule.apart) return rule.apart;

  for (const NumberField& f : fields.numbers) {
    if (f.use != FieldUse::value) continue;
    const std::string text = trimmed(content(line, f));
    const auto p = parse(text);
    if (!p || !p->nonzero) continue;
    const bool implied = p->point < 0 && (f.decimals > 0 || f.scaled);
    const bool divided = f.scaled && p->exponent.empty();
    if (!implied && !divided) continue;
    return text + " in " + columns(f.first, f.last) + " is read as " + reading(*p, f) +
           (divided ? " (a number without an exponent is divided by 10 here)" : "") + ": write " +
           as_it_should_be(*p, f);
  }
  return std::nullopt;
}

}  // namespace

int remark_of(std::string_view line, const LineLayout& layout) {
  const Fields fields = fields_of(layout);
  std::vector<layout::Columns> read;
  int from = 0;
  int first_field = fields.last_column + 1;
  for (const NumberField& f : fields.numbers) {
    read.push_back({f.first, f.last, f.use != FieldUse::blank});
    first_field = std::min(first_field, f.first);
  }
  for (const TextColumns& t : fields.text) from = std::max(from, t.last);
  return layout::remark_column(line, read, std::max(from, first_field) + 1);
}

namespace {

// `line` with the zeros that a number runs on with past the end of its
// field into columns no field reads blanked ("1000.00000" in a field that
// ends after "1000.000"): they do not change its value, so the number is
// read as written (its decimal point stands in the field).
std::string without_zeros_past_fields(std::string_view line, const LineLayout& layout) {
  std::string out(line);
  const Fields fields = fields_of(layout);
  auto in_a_field = [&](int col) {
    for (const NumberField& f : fields.numbers)
      if (col >= f.first && col <= f.last) return true;
    for (const TextColumns& t : fields.text)
      if (col >= t.first && col <= t.last) return true;
    return false;
  };
  const int n = static_cast<int>(out.size());
  for (const NumberField& f : fields.numbers) {
    if (f.last >= n || out[static_cast<std::size_t>(f.last)] == ' ' || out[static_cast<std::size_t>(f.last - 1)] == ' ')
      continue;
    int b = f.last;  // the first character of the number in the field
    while (b > f.first && out[static_cast<std::size_t>(b - 2)] != ' ') --b;
    int e = f.last + 1;  // the last character past the field
    while (e < n && out[static_cast<std::size_t>(e)] != ' ') ++e;
    const std::string_view inside(out.data() + b - 1, static_cast<std::size_t>(f.last - b + 1));
    const std::string_view past(out.data() + f.last, static_cast<std::size_t>(e - f.last));
    if (inside.find('.') == std::string_view::npos || past.find_first_not_of('0') != std::string_view::npos) continue;
    if (std::any_of(inside.begin(), inside.end(), diviva::numtext::exponent_letter) || !parse(inside)) continue;
    bool unread = true;
    for (int c = f.last + 1; c <= e; ++c) unread = unread && !in_a_field(c) && c < fields.last_column + 1;
    if (!unread) continue;
    for (int c = f.last + 1; c <= e; ++c) out[static_cast<std::size_t>(c - 1)] = ' ';
  }
  return out;
}

}  // namespace

std::optional<std::string> number_read_whole(std::string_view as_written, const LineLayout& layout) {
  const Fields fields = fields_of(layout);
  std::string whole(as_written.substr(0, std::min<std::size_t>(as_written.size(), 80)));
  for (const TextColumns& t : fields.text)
    for (int k = t.first; k <= t.last && k <= static_cast<int>(whole.size()); ++k) whole[static_cast<std::size_t>(k - 1)] = ' ';
  const std::string line(whole.substr(0, std::min<std::size_t>(whole.size(), static_cast<std::size_t>(fields.last_column))));
  if (auto fault = across_with_another_value(whole, fields, as_written)) return fault;
  return field_without_number(line, fields, true);
}

std::optional<std::string> misread_number(std::string_view whole, const LineLayout& layout) {
  const std::string read_as_written = without_zeros_past_fields(whole, layout);
  const std::string_view line = read_as_written;
  const int remark = remark_of(line, layout);
  // A remark that begins with a word runs over a field the line uses, and a
  // number stands there: the field is not read out of the remark, but the
  // number was meant to be read ("P = 1.0 bar 2.0E-3"); a remark begun with
  // "!" says that the rest of the line is one.
  if (remark > 0 && line[static_cast<std::size_t>(remark - 1)] != '!') {
    const Fields fields = fields_of(layout);
    for (const NumberField& f : fields.numbers) {
      if (f.use != FieldUse::value || f.last < remark) continue;
      const int from = std::max(f.first, remark);
      for (const Word& w : words_of(line, from, f.last)) {
        if (w.first < from || !numeric(w.text)) continue;
        std::size_t e = static_cast<std::size_t>(remark - 1);
        while (e < line.size() && line[e] != ' ') ++e;
        return w.text + " in " + columns(w.first, w.last) + " stands in the remark that begins with \"" +
               std::string(line.substr(static_cast<std::size_t>(remark - 1), e - static_cast<std::size_t>(remark - 1))) +
               "\" in " + columns(remark, remark) + ", and a field is not read out of a remark: write the remark " +
               "after the last number, or begin it with !";
      }
    }
  }
  return misread_in_columns_read(layout::without_remark(line, remark), layout);
}

std::optional<std::string> misread_or_read(std::string& line, const LineLayout& layout) {
  auto fault = misread_number(line, layout);
  if (fault) return fault;
  line = without_zeros_past_fields(line, layout);
  line = layout::without_remark(line, remark_of(line, layout));  // the reader reads no remark
  return std::nullopt;
}

std::optional<std::string> misread_whatever_the_key(std::string_view line, std::span<const LineLayout> kinds) {
  std::optional<std::string> shared;
  for (const LineLayout& kind : kinds) {
    auto fault = misread_in_columns_read(layout::without_remark(line, remark_of(line, kind)), kind, true);
    if (!fault || (shared && *shared != *fault)) return std::nullopt;
    shared = std::move(fault);
  }
  return shared;
}

std::string refused_value(std::string_view block, const SourceLine& at, const std::string& line,
                          std::string_view rule, double value, std::string_view unit, std::string_view columns) {
  std::string shown = line;
  shown.erase(shown.find_last_not_of(' ') + 1);
  std::string read = written::value(value) + std::string(unit);
  if (!columns.empty()) read += " in " + std::string(columns);
  return fortio::write_string("('ERROR - ',A,' block, line ',I0,' of ',A,': \"',A,'\": ',A,' (read ',A,')')",
                              {block, at.line, at.file, shown, rule, read});
}

}  // namespace qelpre
