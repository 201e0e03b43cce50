// The kinds of line of the input texts.

#include "qelpre/input/linekind.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <utility>

#include "diviva/fortio/fortio.h"
#include "diviva/util/number_text.h"
#include "qelpre/input/configlines.h"
#include "qelpre/input/keywords.h"
#include "qelpre/input/mechio.h"
#include "qelpre/input/written.h"
#include "qelpre/input/records.h"

namespace qelpre {

namespace fortio = diviva::fortio;

namespace {

// The letter of an edit ("1PE14.6": E).
char letter_of(std::string_view edit) { return edit[edit.find_first_not_of("0123456789P")]; }

// Only blanks are cut, so a tab stays in the text. Text of blanks alone gives an empty string;
// past that test the second search must find a character, so the length cannot wrap.
std::string trimmed(std::string_view s) {
  const auto b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  return std::string(s.substr(b, s.find_last_not_of(' ') - b + 1));
}

}  // namespace

// The format string is taken from `columns`, so the fields placed here and the layout used by the
// number rule come from one source. `card_` keeps its 0 and `beside_names_` stays empty for these
// kinds.
LineKind::LineKind(std::string_view name, std::string_view section, std::string_view block,
                   const mech::LineLayout& columns, std::vector<std::string_view> roles)
    : name_(name), section_(section), block_(block), format_(columns.format),
      places_(fortio::field_places(columns.format)), fields_text_(columns.fields), columns_(columns) {
  for (const std::string_view r : roles) roles_.emplace_back(r);
  // The letters are worked out once here because the reading loops ask for them on every line;
  // "1PE14.6" is kept as 'E'.
  for (const fortio::FieldPlace& p : places_) letters_.push_back(letter_of(p.edit));
  // Roles and fields are paired by index alone, so one role too few or too many would put every
  // later name on the wrong columns. The program ends here instead of reading on with shifted
  // fields.
  if (roles_.size() != places_.size()) {
    std::fprintf(stderr, "qelpre: the line kind %s has %zu roles for %zu fields\n", name_.c_str(), roles_.size(),
                 places_.size());
    std::abort();
  }
}

// The name is set only after the delegated constructor has run, which is why the messages in that
// constructor identify the kind by its format string.
LineKind::LineKind(std::string_view name, std::string_view format, std::initializer_list<std::string_view> roles,
                   int card, bool names_kept)
    : LineKind(format, roles, card, names_kept) {
  name_ = name;
}

// Unlike the constructor for the mechanism text, this one lets the numbers of roles and fields
// differ. The loops that pair them therefore stop at the shorter of the two lists.
LineKind::LineKind(std::string_view format, std::initializer_list<std::string_view> roles, int card,
                   bool names_kept)
    : format_(format), card_(card), places_(fortio::field_places(format)) {
  for (const std::string_view r : roles) roles_.emplace_back(r);
  for (const fortio::FieldPlace& p : places_) letters_.push_back(letter_of(p.edit));
  if (names_kept) {
    // The columns that no edit reads right before or right after a name
    // field (a role "NAME ..." read as text).
    auto read_at = [&](int c) {
      for (const fortio::FieldPlace& p : places_)
        if (c >= p.first && c <= p.last) return true;
      return false;
    };
    // For the vector kind the names in 13-20, 29-36 and 45-52 give the candidates 12, 21, 28, 37,
    // 44 and 53; columns 21 and 37 are dropped because coefficients are read there. The field NAME
    // in 1-4 adds nothing: column 0 does not exist and column 5 is read.
    for (std::size_t k = 0; k < places_.size() && k < roles_.size(); ++k) {
      if (letter_of(places_[k].edit) != 'A' || roles_[k].rfind("NAME", 0) != 0) continue;
      for (const int c : {places_[k].first - 1, places_[k].last + 1})
        if (c >= 1 && !read_at(c) && std::find(beside_names_.begin(), beside_names_.end(), c) == beside_names_.end())
          beside_names_.push_back(c);
    }
    // Candidates were gathered field by field, without duplicates; sorting leaves them in column
    // order.
    std::sort(beside_names_.begin(), beside_names_.end());
  }
  // The number rule takes the text fields by an empty role.
  std::vector<std::string_view> rule_roles;
  // Only the roles handed to the number rule are emptied. `roles_` keeps the full names, since
  // lookups by role and messages need them for text fields too.
  for (std::size_t k = 0; k < roles_.size(); ++k)
    rule_roles.push_back(k < places_.size() && letter_of(places_[k].edit) == 'A' ? std::string_view{} : roles_[k]);
  // Positions past the last role give an empty role, so the fixed list of eighteen below can be
  // filled for a kind of any smaller size.
  auto at = [&](std::size_t k) { return k < rule_roles.size() ? rule_roles[k] : std::string_view{}; };
  // from_format takes its roles as a braced list: a kind has at most eighteen
  // fields (the roles after the last field are passed over).
  if (places_.size() > 18) {
    // A nineteenth field would have no place in the list below and its role would not reach the
    // number rule. The reaction terms, with six times three fields, use all eighteen places.
    std::fprintf(stderr, "qelpre: the line kind %s has more fields than a kind takes\n", format_.c_str());
    std::abort();
  }
  columns_ = mech::layout_of(format_, {at(0), at(1), at(2), at(3), at(4), at(5), at(6), at(7), at(8), at(9), at(10), at(11), at(12), at(13),
                                at(14), at(15), at(16), at(17)},
                               card);
  fields_text_ = std::string(columns_.fields);
}

// The match is exact, and the first field with the role wins. A result is always a valid index
// into both `roles_` and `places_`, so callers use it without a test of their own; an unknown role
// does not return.
std::size_t LineKind::field(std::string_view role) const {
  for (std::size_t k = 0; k < roles_.size() && k < places_.size(); ++k)
    if (roles_[k] == role) return k;
  std::fprintf(stderr, "qelpre: the line kind %s has no field %.*s\n", format_.c_str(), static_cast<int>(role.size()),
               role.data());
  std::abort();
}

std::string LineKind::span_of(std::string_view role) const {
  const fortio::FieldPlace& p = place(role);
  return std::to_string(p.first) + "-" + std::to_string(p.last);
}

std::string LineKind::columns_of(std::string_view role) const {
  const fortio::FieldPlace& p = places_[field(role)];
  return written::columns(p.first, p.last);
}

// Columns past the end of a short line count as blank. Any character other than a blank counts as
// held, a tab included.
bool LineKind::holds(std::string_view line, std::string_view role) const {
  const fortio::FieldPlace& p = places_[field(role)];
  for (int c = p.first; c <= p.last && c <= static_cast<int>(line.size()); ++c)
    if (line[static_cast<std::size_t>(c - 1)] != ' ') return true;
  return false;
}

std::optional<Misread> LineKind::without_value(const ConfigWalk& config, std::string_view block, std::string_view line,
                                               std::string_view role, std::string_view what) const {
  if (holds(line, role)) return std::nullopt;
  // The file and line number come from the last record read, so this must be called before the
  // reader takes another record from `config`.
  const SourceLine at = source_of_last_read(config);
  std::string shown(line);
  // On a line of blanks the search gives npos, and npos + 1 wraps to 0, so the whole text is
  // erased as intended.
  shown.erase(shown.find_last_not_of(' ') + 1);
  const std::string where = fortio::write_string("('ERROR - ',A,' block, line ',I0,' of ',A,': \"',A,'\"')",
                                                 {block, at.line, at.file, shown});
  if (!what.empty())
    return Misread{where, columns_of(role) + " are blank: " + std::string(what) +
                              " is missing (a blank field is not read as 0); write the value there"};
  // The key: the text before the first number field.
  std::size_t before = line.size();
  // The key is all text left of the first number field. In the conditions kind that field begins
  // in column 10, so columns 1-9 are taken, and the trimming below also drops an "=" written in
  // column 9.
  for (const fortio::FieldPlace& p : places_)
    if (letter_of(p.edit) != 'A') {
      // The smaller value keeps the cut inside a line that ends before the number field begins.
      before = std::min(before, static_cast<std::size_t>(p.first - 1));
      break;
    }
  std::string key(line.substr(0, before));
  key.erase(key.find_last_not_of(" =") + 1);
  return Misread{where,
                 columns_of(role) + " are blank: the value of " + key +
                     " is missing (a key without its value is not read as 0); write the value there"};
}

// The largest end column is taken, so the order of the fields does not matter. The conditions kind
// ends at column 43 and gives 44; a kind without fields would give 1.
int LineKind::after_fields() const {
  int last = 0;
  for (const fortio::FieldPlace& p : places_) last = std::max(last, p.last);
  return last + 1;
}

// Names are counted from "NAME 1" up to the first number missing, and the step is measured between
// the first two only, so the fields must be evenly spaced and of one width. In the species list
// NAME 1 begins in column 1 and NAME 2 in column 10: width 8, step 9, count 7.
names::NameLayout LineKind::name_fields(std::string_view marks) const {
  const fortio::FieldPlace& one = places_[field("NAME 1")];
  int count = 1;
  while (count < static_cast<int>(roles_.size()) &&
         std::find(roles_.begin(), roles_.end(), "NAME " + std::to_string(count + 1)) != roles_.end())
    ++count;
  const int step = count > 1 ? places_[field("NAME 2")].first - one.first : one.last - one.first + 1;
  return {one.first, one.last - one.first + 1, step, count, marks};
}

// Each field is looked up by its role, so an `n` larger than the number of numbered names in the
// kind ends the program.
std::string LineKind::name_columns(int n) const {
  std::string t;
  for (int k = 1; k <= n; ++k) {
    const fortio::FieldPlace& p = places_[field("NAME " + std::to_string(k))];
    t += (k > 1 ? ", " : "") + std::to_string(p.first) + "-" + std::to_string(p.last);
  }
  return t;
}

int LineKind::number_fields() const {
  int n = 0;
  for (std::size_t k = 0; k < places_.size() && k < roles_.size(); ++k)
    if (letter_of(places_[k].edit) != 'A') ++n;
  return n;
}

// A short list is padded with `FieldUse::blank`, but a longer one is not cut: reading_made hands
// two uses even to a kind with one number field. The result points at `columns_` of this kind, so
// the kind must outlive it.
LineLayout LineKind::layout(std::vector<FieldUse> uses) const {
  if (uses.size() < static_cast<std::size_t>(number_fields()))
    uses.resize(static_cast<std::size_t>(number_fields()), FieldUse::blank);
  return {&columns_, std::move(uses), beside_names_};
}

std::optional<Misread> LineKind::read(const ConfigWalk& config, std::string_view block, std::string& line,
                                      const std::vector<FieldUse>& uses, LineValues& values) const {
  values.stated_.clear();
  const LineLayout stated = layout(uses);
  // This check has to come before the values are read: it blanks the remark in `line`, and the
  // format would otherwise read into the remark's text.
  if (auto m = misread_in(config, block, line, stated)) return m;
  if (!this->values(line, values)) fatal_unreadable(config);
  // The number fields that the reader does not state (FieldUse::blank) are
  // not handed out, as on the lines of the mechanism (LineValues::at).
  values.stated_.assign(values.texts_.size(), true);
  // `uses` counts number fields only, while `stated_` counts all fields, so the two need separate
  // indices. In the vector kind COEFFICIENT 2 is field 3 but number 1. Text fields stay handed
  // out.
  std::size_t number = 0;
  for (std::size_t k = 0; k < values.stated_.size(); ++k)
    if (letters_[k] != 'A') values.stated_[k] = stated.uses[number++] != FieldUse::blank;
  return std::nullopt;
}

bool LineKind::values(std::string_view line, LineValues& values) const {
  // The storage of `values` is used again: a reader that reads line after
  // line into the same values allocates nothing per line.
  values.kind_ = this;
  values.stated_.clear();
  // Every vector is sized before the loop because the items refer to its elements; growing one
  // while the items are being gathered would leave them pointing at freed storage.
  const std::size_t n = std::min(places_.size(), roles_.size());
  values.texts_.resize(n);
  values.reals_.assign(n, 0.0);
  values.wholes_.assign(n, 0);
  values.blanks_.assign(n, true);
  // The list is kept per thread to save allocations. It is cleared on each call, since its entries
  // refer to the previous call's values.
  thread_local std::vector<fortio::InArg> items;
  items.clear();
  for (std::size_t k = 0; k < n; ++k) {
    const fortio::FieldPlace& p = places_[k];
    // A field that begins past the end of the line keeps its starting value of blank; asking
    // substr for it would throw.
    if (static_cast<std::size_t>(p.first) <= line.size())
      values.blanks_[k] = line.substr(static_cast<std::size_t>(p.first - 1), static_cast<std::size_t>(p.last - p.first + 1))
                              .find_first_not_of(' ') == std::string_view::npos;
    const char letter = letters_[k];
    values.texts_[k].clear();
    if (letter == 'A') {
      // The text gets the full width of its field before the read, eight characters for an A8
      // edit.
      values.texts_[k].assign(static_cast<std::size_t>(p.last - p.first + 1), ' ');
      items.emplace_back(values.texts_[k]);
    } else if (letter == 'I') {
      items.emplace_back(values.wholes_[k]);
    } else {
      items.emplace_back(values.reals_[k]);
    }
  }
  // On false `values` may be partly filled, so a caller must not use it then.
  if (fortio::read_string_items(line, format_, items) != fortio::IoStat::ok) return false;
  // The edits read some text that is no number as a value ("7.400E+" as
  // 7.4, a sign alone as 0): a field reads only a number, or blanks.
  for (std::size_t k = 0; k < n; ++k) {
    if (letters_[k] == 'A' || values.blanks_[k]) continue;
    const fortio::FieldPlace& p = places_[k];
    const auto from = static_cast<std::size_t>(p.first - 1);
    if (from >= line.size()) continue;
    if (!diviva::numtext::number_or_blank(line.substr(from, static_cast<std::size_t>(p.last - p.first + 1)))) return false;
  }
  for (std::size_t k = 0; k < n; ++k)
    if (letters_[k] == 'I') values.reals_[k] = values.wholes_[k];
  return true;
}

// This narrows what is handed out but does not look at what stands in the other fields; that is
// the work of only_stated. It must follow the plain reading, which clears `stated_`.
bool LineKind::values(std::string_view line, LineValues& values, Stated stated) const {
  if (!this->values(line, values)) return false;
  values.stated_.assign(values.texts_.size(), false);
  for (const std::string_view r : stated) values.stated_[field(r)] = true;
  return true;
}

// The result has the full width of the field even when the line is short: for a field in 10-19 and
// a line of 12 characters it is three characters and seven blanks.
std::string LineKind::written_in(std::string_view line, std::string_view role) const {
  const fortio::FieldPlace& p = places_[field(role)];
  std::string t(static_cast<std::size_t>(p.last - p.first + 1), ' ');
  for (int c = p.first; c <= p.last && c <= static_cast<int>(line.size()); ++c)
    t[static_cast<std::size_t>(c - p.first)] = line[static_cast<std::size_t>(c - 1)];
  return t;
}

// Fields are tried in the order of the format, so the leftmost role in that order is the one
// reported, and a line with several such fields names just the first.
std::optional<std::size_t> LineKind::unstated_in(std::string_view line, Stated stated) const {
  for (std::size_t k = 0; k < places_.size() && k < roles_.size(); ++k) {
    if (std::find(stated.begin(), stated.end(), roles_[k]) != stated.end()) continue;
    const fortio::FieldPlace& p = places_[k];
    for (int c = p.first; c <= p.last && c <= static_cast<int>(line.size()); ++c)
      if (line[static_cast<std::size_t>(c - 1)] != ' ') return k;
  }
  return std::nullopt;
}

std::string LineKind::unstated_fault(std::string_view line, Stated stated) const {
  // Every role stated is a role of the kind (a reader that names another
  // is a fault of the program, and ends here).
  for (const std::string_view r : stated) field(r);
  const std::optional<std::size_t> k = unstated_in(line, stated);
  if (!k) return {};
  return "COLUMNS " + span_of(roles_[*k]) + " (" + roles_[*k] + ") OF THIS LINE OF THE " + block_ + " BLOCK HOLD \"" +
         trimmed(written_in(line, roles_[*k])) + "\", WHERE NOTHING IS READ";
}

// The sentence is empty exactly when unstated_in finds no field, so once the first test has passed
// the optional below holds a value.
bool LineKind::only_stated(int lunit, std::string_view line, std::string_view where, Stated stated) const {
  if (unstated_fault(line, stated).empty()) return true;
  const std::string_view role = roles_[*unstated_in(line, stated)];
  // Seven items fill the seven A edits in order; the span is handed over twice, once for the fault
  // and once for the advice at the end.
  fortio::write(lunit,
                "('0',5X,'ERROR - ',A,'COLUMNS ',A,' (',A,') OF THIS LINE OF THE ',A,' BLOCK HOLD \"',A,"
                "'\", WHERE NOTHING IS READ',/,6X,'LINE: ',A,/,6X,'LEAVE COLUMNS ',A,' BLANK')",
                {where.empty() ? std::string() : std::string(where) + ": ", span_of(role), role, block_,
                 trimmed(written_in(line, role)), line.substr(0, line.find_last_not_of(' ') + 1), span_of(role)});
  return false;
}

// The whole line is read at once by `values`, which cannot say which field failed. Here each
// number field is cut out and read alone, with its own edit in brackets, such as "(E10.2)", until
// one fails.
std::string LineKind::unreadable(std::string_view line) const {
  for (std::size_t k = 0; k < places_.size(); ++k) {
    const fortio::FieldPlace& p = places_[k];
    if (letters_[k] == 'A') continue;
    const std::string text = mech::field(line, static_cast<std::size_t>(p.first - 1), static_cast<std::size_t>(p.last - p.first + 1));
    double x = 0.0;
    int i = 0;
    // Only the status matters; the numbers read into `i` and `x` are thrown away.
    const fortio::IoStat st = letters_[k] == 'I' ? fortio::read_string(text, "(" + p.edit + ")", {i})
                                                 : fortio::read_string(text, "(" + p.edit + ")", {x});
    // These are the same two conditions that `values` sets: the edit accepts the text, and the
    // text is a number or blank.
    if (st == fortio::IoStat::ok && diviva::numtext::number_or_blank(text)) continue;
    const std::string shown = trimmed(text);
    const std::string what = "\"" + shown + "\" in columns " + std::to_string(p.first) + "-" + std::to_string(p.last) +
                             " (" + roles_[k] + ") is no number";
    // A spelling that the edit alone would read as a value: the exponent's
    // digits left out, a sign alone.
    if (const std::string why = diviva::numtext::why_not(text); !why.empty()) return what + ": " + why;
    // `first` counts from 0 inside the field, so adding it to the field's first column gives the
    // column on the line: offset 2 in a field from column 46 is column 48.
    const std::size_t first = text.find_first_not_of(' ');
    const char c = text[first];
    const int col = p.first + static_cast<int>(first);
    // A mark one column right of its own column, into the number's field
    // ("*" for option LSens in column 46 instead of 45).
    if (first == 0 && k > 0 && letters_[k - 1] == 'A' && places_[k - 1].first == places_[k - 1].last &&
        places_[k - 1].last == p.first - 1 && col - 2 < static_cast<int>(line.size()) &&
        line[static_cast<std::size_t>(col - 2)] == ' ' && std::string_view("+-.0123456789").find(c) == std::string_view::npos) {
      return what + ": \"" + std::string(1, c) + "\" in column " + std::to_string(col) + " belongs in column " +
             std::to_string(col - 1) + " (" + roles_[k - 1] + "), one column left";
    }
    if (c == '!')
      return what + ": a remark is not read on this line; write it on a line of its own that begins with " +
             std::string(keywords::kCommentStars) + ", or leave it out";
    // This comes after the tests on the first character, as a comma is looked for anywhere in the
    // field.
    if (shown.find(',') != std::string::npos)
      return what + ": a number holds no comma (the decimal mark is a point, and a comma ends no field)";
    // A tab where the mechanism reads numbers (the COLL and COMP blocks;
    // the walk refuses one among the reactions itself).
    if (const std::size_t tab = text.find('\t'); tab != std::string::npos)
      return what + ": column " + std::to_string(p.first + static_cast<int>(tab)) +
             " holds a tab, which the columns of the line count as one character, not as the blanks it stands for "
             "in an editor: write blanks";
    return what + ": write the number alone in its columns";
  }
  return {};
}

// The second rule is tried only when the first accepts the line, so a line is refused by one rule
// and not by both.
bool LineKind::numbers_hold(int lunit, std::string_view line, std::string_view where) const {
  return mech::numbers_in_their_fields(lunit, line, columns_, where) &&
         mech::numbers_with_points(lunit, line, columns_, where);
}

bool LineKind::read(int lunit, std::string_view line, std::string_view where, Stated stated,
                    LineValues& v) const {
  // Unstated fields are checked first, so that text in a column the reader does not know is
  // reported as such and not as a bad number.
  if (!only_stated(lunit, line, where, stated)) return false;
  if (!values(line, v)) {
    // A number cut at a field's edge has its own message. When cut_number recognises one, the
    // general message and the cause are left out.
    if (mech::cut_number(lunit, line, columns_, where)) return false;
    mech::bad_line(lunit, block_, line, where);
    if (const std::string why = unreadable(line); !why.empty()) fortio::write(lunit, "(6X,A)", {why});
    return false;
  }
  if (!numbers_hold(lunit, line, where)) return false;
  for (std::size_t k = 0; k < places_.size(); ++k) {
    if (letters_[k] == 'A') continue;
    if (!mech::finite_values(lunit, block_, line, {v.reals_[k]}, where)) return false;
  }
  // Only the stated fields are handed out.
  v.stated_.assign(v.texts_.size(), false);
  for (const std::string_view r : stated) v.stated_[field(r)] = true;
  return true;
}

// An empty `stated_` means that every field may be taken. The `..._at` methods that take an index
// go straight to the storage and skip this check, so their callers must keep to stated fields
// themselves.
std::size_t LineValues::at(std::string_view role) const {
  const std::size_t k = kind_->field(role);
  if (!stated_.empty() && !stated_[k]) {
    std::fprintf(stderr, "qelpre: a reader of the line kind %.*s takes the field %.*s, which it does not state\n",
                 static_cast<int>(kind_->name().size()), kind_->name().data(), static_cast<int>(role.size()),
                 role.data());
    std::abort();
  }
  return k;
}

// The reference points into storage that the next line read into the same object overwrites; copy
// the text to keep it longer.
const std::string& LineValues::text(std::string_view role) const { return texts_[at(role)]; }
double LineValues::number(std::string_view role) const { return reals_[at(role)]; }
int LineValues::whole(std::string_view role) const { return wholes_[at(role)]; }
bool LineValues::blank(std::string_view role) const { return blanks_[at(role)]; }

namespace kinds {

// Each kind is a local static: it is built on the first call, and its address stays the same,
// which the layouts pointing at its columns rely on.
const LineKind& conditions() {
  static const LineKind k("conditions", "(A8,1X,E10.2,14X,E10.2)", {"NAME", "VALUE", "TIME"}, 73);
  return k;
}
const LineKind& item() {
  static const LineKind k("item", "(A8,1X,E10.2)", {"NAME", "VALUE"}, 73);
  return k;
}
// The name is split at columns 1-4 and 5-8, and the numbers fall in the same columns as in the
// conditions kind. There is no role "NAME 1", so name_fields cannot be used on it.
const LineKind& item_pair() {
  static const LineKind k("item_pair", "(2A4,1X,E10.2,14X,E10.2)", {"NAME", "NAME 2", "VALUE", "TIME"}, 73);
  return k;
}
const LineKind& engine() {
  static const LineKind k("engine", "(A17,1X,1PE14.6)", {"NAME", "VALUE"}, 73);
  return k;
}
const LineKind& zone_number() {
  static const LineKind k("zone_number", "(A8,1X,I3)", {"NAME", "ZONE"}, 73);
  return k;
}
const LineKind& species_list() {
  static const LineKind k("species_list", "(7(A8,A1))",
                          {"NAME 1", "FLAG 1", "NAME 2", "FLAG 2", "NAME 3", "FLAG 3", "NAME 4", "FLAG 4", "NAME 5",
                           "FLAG 5", "NAME 6", "FLAG 6", "NAME 7", "FLAG 7"},
                          0);
  return k;
}
const LineKind& reaction_terms() {
  static const LineKind k("reaction_terms", "(6(I2,1X,A8,A1))",
                          {"COEFFICIENT 1", "NAME 1", "MARK 1", "COEFFICIENT 2", "NAME 2", "MARK 2", "COEFFICIENT 3",
                           "NAME 3", "MARK 3", "COEFFICIENT 4", "NAME 4", "MARK 4", "COEFFICIENT 5", "NAME 5",
                           "MARK 5", "COEFFICIENT 6", "NAME 6", "MARK 6"},
                          0);
  return k;
}
// Each item takes ten columns (six, three and one skipped), so item 2 has its name in 11-16 and
// its value in 17-19, and the seven items fill 70 columns.
const LineKind& options() {
  static const LineKind k("options", "(7(A6,I3,1X))",
                          {"NAME 1", "VALUE 1", "NAME 2", "VALUE 2", "NAME 3", "VALUE 3", "NAME 4", "VALUE 4",
                           "NAME 5", "VALUE 5", "NAME 6", "VALUE 6", "NAME 7", "VALUE 7"},
                          0);
  return k;
}
const LineKind& vector() {
  // The names stay in their columns: a letter or a digit in a column beside
  // a name that no edit reads (12, 28, 44 and 53) is a name moved.
  static const LineKind k("vector", "(A4,F7.1,1X,A8,2(F7.3,1X,A8),2(1X,E9.2))",
                          {"NAME", "COEFFICIENT 1", "NAME 1", "COEFFICIENT 2", "NAME 2", "COEFFICIENT 3", "NAME 3",
                           "VALUE 1", "VALUE 2"},
                          73, true);
  return k;
}

const LineKind& exhaust() {
  static const LineKind k("exhaust", kExhaustRecordFormat, {"LABEL", "VALUE"}, 0);
  return k;
}
const LineKind& zone_count() {
  static const LineKind k("zone_count", kZoneCountFormat, {"ZONE COUNT"}, 0);
  return k;
}
const LineKind& zone_share() {
  static const LineKind k("zone_share", kZoneShareFormat, {"SHARE"}, 0);
  return k;
}

// Kinds are compared by function pointer, so one shared by several blocks or keys is listed once,
// at its first place. A null kind is skipped. The list is static, so the span stays valid.
std::span<const NamedKind> all() {
  static const std::vector<NamedKind> kAll = [] {
    std::vector<NamedKind> out;
    auto add = [&](keywords::KindOf k) {
      if (k == nullptr) return;
      for (const NamedKind& n : out)
        if (n.kind == k) return;
      out.push_back({k().name(), k});
    };
    for (const keywords::Block& b : keywords::kBlocks) {
      add(b.kind);
      for (const keywords::Key& k : b.keys) add(k.kind);
    }
    return out;
  }();
  return kAll;
}

const NamedKind& named(std::string_view name) {
  for (const NamedKind& k : all())
    if (k.name == name) return k;
  std::fprintf(stderr, "qelpre: no line kind %.*s\n", static_cast<int>(name.size()), name.data());
  std::abort();
}

std::string blocks_of(std::string_view name) {
  std::string out;
  for (const keywords::Block& b : keywords::kBlocks) {
    // A single flag covers the block and all its keys, so a block is listed once however many of
    // its keys use the kind.
    bool reads = b.kind != nullptr && b.kind().name() == name;
    for (const keywords::Key& k : b.keys) reads = reads || (k.kind != nullptr && k.kind().name() == name);
    if (reads) out += (out.empty() ? "" : "|") + std::string(b.name);
  }
  return out;
}

const NamedKind* reading(std::string_view block, std::string_view line) {
  const keywords::Block* b = nullptr;
  for (const keywords::Block& k : keywords::kBlocks)
    if (k.name == block) b = &k;
  if (b == nullptr || b->kind == nullptr) return nullptr;
  // A key whose lines are of a kind of their own (the REACTOR line that
  // begins a zone and gives its number).
  keywords::KindOf k = b->kind;
  // The key's own kind takes precedence. A line without a known key, or whose key has no kind, is
  // read with the block's kind.
  if (const keywords::Key* key = keywords::key_of(*b, line); key != nullptr && key->kind != nullptr) k = key->kind;
  for (const NamedKind& n : all())
    if (n.kind == k) return &n;
  return nullptr;
}

}  // namespace kinds

namespace names {

const NameLayout& species_list() {
  static const NameLayout l = kinds::species_list().name_fields(",/");
  return l;
}

// The columns equal those of the species lists; only the marks allowed beside a name differ, as
// here the column after a name can carry a flag.
const NameLayout& species_block() {
  static const NameLayout l = kinds::species_list().name_fields("*+>$,/");
  return l;
}

const NameLayout& reaction_terms() {
  static const NameLayout l = kinds::reaction_terms().name_fields(",/+=>");
  return l;
}

}  // namespace names

LineLayout item_line(bool used, std::optional<FieldUse> second) {
  const FieldUse first = used ? FieldUse::value : FieldUse::unused;
  if (!second) return kinds::item().layout({first});
  // A line whose value is not used uses no second number either.
  const FieldUse time = used || *second == FieldUse::blank ? *second : FieldUse::unused;
  return kinds::item_pair().layout({first, time});
}

LineLayout engine_line(bool used) { return kinds::engine().layout({used ? FieldUse::value : FieldUse::unused}); }

LineLayout zone_number_line() { return kinds::zone_number().layout({FieldUse::value}); }

LineLayout vector_line(std::vector<FieldUse> uses) { return kinds::vector().layout(std::move(uses)); }

LineLayout exhaust_record() { return kinds::exhaust().layout({FieldUse::value}); }

LineLayout zone_count_record() { return kinds::zone_count().layout({FieldUse::value}); }

LineLayout zone_share_record() { return kinds::zone_share().layout({FieldUse::value}); }

namespace {

// The vector lines: a coefficient's name field is named or blank, and the
// values follow a named coefficient.
std::vector<LineLayout> vector_kinds() {
  std::vector<LineLayout> out;
  // Each bit of `named` stands for one coefficient. For 5 (binary 101) the first and third are
  // values and the second is blank, with both vector values expected; for 0 all five fields are
  // blank.
  for (int named = 0; named < 8; ++named) {
    std::vector<FieldUse> uses(5, FieldUse::value);
    for (int t = 0; t < 3; ++t)
      if ((named & (1 << t)) == 0) uses[static_cast<std::size_t>(t)] = FieldUse::blank;
    if (named == 0) uses[3] = uses[4] = FieldUse::blank;
    out.push_back(kinds::vector().layout(std::move(uses)));
  }
  return out;
}

// The layouts of the lines of `block`, one for each way its keys use the
// fields of its kind (keywords::Key::second), each also with its values
// read and not used (a skipped line).
// None for a block whose keys have kinds of their own (MULTIZONE).
BlockReading reading_made(const keywords::Block& block) {
  BlockReading out;
  out.message = block.message;
  // The message is already set, so a block without layouts still gives its message to the caller.
  if (block.kind == nullptr) return out;
  for (const keywords::Key& k : block.keys)
    if (k.kind != nullptr) return out;
  if (block.kind == &kinds::vector) {
    out.kinds = vector_kinds();
    out.vectors = true;
    return out;
  }
  const LineKind& kind = block.kind();
  // The ways the keys read the second number field (a block without keys
  // reads the value alone).
  bool with_second = false, without_second = block.keys.empty();
  // The conditional picks which of the two flags is set, so after the loop both may be true when
  // the keys of the block differ.
  for (const keywords::Key& k : block.keys) (k.second ? with_second : without_second) = true;
  const bool two = kind.number_fields() > 1;
  // Layouts with used values are put before the unused ones, and within each group the form with
  // two numbers comes first.
  for (const bool second : {true, false}) {
    if (!(second ? with_second : without_second)) continue;
    out.kinds.push_back(kind.layout({FieldUse::value, second ? FieldUse::value : FieldUse::blank}));
  }
  for (const bool second : {true, false}) {
    if (!(second ? with_second : without_second)) continue;
    out.kinds.push_back(kind.layout({FieldUse::unused, second ? FieldUse::unused : FieldUse::blank}));
    // With a single number field the second entry matches no field, so another round would only
    // add the same layout again.
    if (!two) break;
  }
  return out;
}

}  // namespace

// The table is made once, on the first call, and the references returned stay valid for the whole
// run. An unknown block name gives the empty reading, not an error.
const BlockReading& reading_of(std::string_view block) {
  static const std::vector<std::pair<std::string_view, BlockReading>> kTable = [] {
    std::vector<std::pair<std::string_view, BlockReading>> t;
    for (const keywords::Block& b : keywords::kBlocks) t.emplace_back(b.name, reading_made(b));
    return t;
  }();
  static const BlockReading kNone{};
  for (const auto& [name, r] : kTable)
    if (name == block) return r;
  return kNone;
}

}  // namespace qelpre
