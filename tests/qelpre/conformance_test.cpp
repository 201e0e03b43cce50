// Every number field of every kind of line of the input files (fort.1,
// fort.2, fort.4, fort.9, fort.32, fort.33), taken from the programs' own
// tables of line kinds (kinds::all, mech::all_kinds, the data and engine
// kinds), goes through the reader of its file with a table of spellings:
// - the same value re-spelt (the exponent letter D, a sign, a zero more);
// - the number moved one column to the left and one to the right;
// - a digit in each column that no field of the line reads (refused between
//   two fields, but on the first line of a fort.9 record, whose skipped
//   columns hold the record's comment and phase);
// - the digits of the exponent left out ("2.5E+");
// - a sign alone;
// - a blank inside the number;
// - a tab in place of a blank of the field;
// - a number in a field left blank;
// - a number of a magnitude that a double does not hold, too small
//   ("1.0E-400", which would be read as 0, and "1.0E-310", which would
//   lose digits);
// - two numbers of fields side by side that touch, a digit of the second
//   right after the last column of the first ("3.870E+042.7000").
// Each line is read as written (every number field gives the value its
// base line gives, and a number written in a blank field reaches a member)
// or refused with its place (the file, the line and the columns at the
// change).  The spellings that are no number or of a magnitude no double
// holds, a number with a blank inside or with a digit touching it from a
// column no field reads, and two numbers that touch, are refused.  A field or a kind added to the tables is covered
// here without a new case; a kind without a line of its own below gets one
// made from its fields.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "diviva/fortio/fortio.h"
#include "qelpre/engine.h"
#include "qelpre/input/copy.h"
#include "qelpre/input/datacols.h"
#include "qelpre/input/engine_records.h"
#include "qelpre/input/linekind.h"
#include "qelpre/input/mechkinds.h"
#include "qelpre/input/walk.h"
#include "qelpre/manifold.h"
#include "qelpre/qelpre.h"
#include "qelpre/steps.h"
#include "qelpre/transport.h"
#include "qelpre_support.h"
#include "support/capture.h"

namespace qelpretest {
namespace {

namespace fio = diviva::fortio;
using qelpre::LineKind;

// A reader that ends the run (fatal, stop) throws this in the test.
struct Stopped {
  int status;
};

// What the reader of a file made of a set of lines: whether it took them,
// the values of every number field of the line looked at (and of the
// record around it), and what it wrote.
struct Reading {
  bool ok = false;
  std::vector<double> values;
  std::string message;
};

// One kind of line of one file: the lines of a file that holds a line of
// the kind (line `at`, from 0), and the reader of such a file.
struct Subject {
  std::string name;
  const LineKind* kind = nullptr;
  std::vector<std::string> lines;
  std::size_t at = 0;
  std::function<Reading(const std::vector<std::string>&)> read;
};

// ---- Spellings of a field ------------------------------------------------------

enum class Want {
  either,   // read as written or refused with its place
  refusal,  // refused with its place
  changed,  // a value where the line held none: read into a member (some value changes) or refused
};

struct Spelling {
  std::string what;
  std::string line;
  int first = 0, last = 0;  // the columns changed
  Want want = Want::either;
};

std::string trimmed(const std::string& s) {
  const auto b = s.find_first_not_of(' ');
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

std::string field_of(const std::string& line, int first, int last) {
  std::string f(static_cast<std::size_t>(last - first + 1), ' ');
  for (int c = first; c <= last && c <= static_cast<int>(line.size()); ++c)
    f[static_cast<std::size_t>(c - first)] = line[static_cast<std::size_t>(c - 1)];
  return f;
}

std::string with_text(std::string line, int first, const std::string& text) {
  if (line.size() < static_cast<std::size_t>(first - 1) + text.size())
    line.resize(static_cast<std::size_t>(first - 1) + text.size(), ' ');
  line.replace(static_cast<std::size_t>(first - 1), text.size(), text);
  return line;
}

std::string right(const std::string& t, std::size_t width) {
  return t.size() >= width ? t : std::string(width - t.size(), ' ') + t;
}

// Whether column `c` (from 1) of a kind's line lies in one of its fields.
bool in_a_field(const LineKind& kind, int c) {
  for (const fio::FieldPlace& p : kind.places())
    if (p.record == 0 && p.first <= c && c <= p.last) return true;
  return false;
}

bool is_digitlike(char c) { return (c >= '0' && c <= '9') || c == '.'; }

// The spellings of the number field `p` of `line` (of kind `kind`).
std::vector<Spelling> spellings(const LineKind& kind, const std::string& line, const fio::FieldPlace& p) {
  std::vector<Spelling> out;
  const std::string written = field_of(line, p.first, p.last);
  const std::size_t width = written.size();
  const std::string t = trimmed(written);
  const bool whole = p.edit.find_first_of("I") != std::string::npos && p.edit.find('P') == std::string::npos;
  // No number: the digits of the exponent left out, a sign alone.
  for (const std::string s : {"2.5E+", "2.5E", "2.5E-", "2.E+", "2E+", "2E"}) {
    if (s.size() + 1 > width && s.size() > width) continue;
    out.push_back({"\"" + s + "\"", with_text(line, p.first, right(s, width)), p.first, p.last, Want::refusal});
    if (s.size() + 1 <= width)
      out.push_back({"\"" + s + " \"", with_text(line, p.first, right(s + " ", width)), p.first, p.last, Want::refusal});
  }
  for (const std::string s : {"-", "+"})
    out.push_back({"a bare \"" + s + "\"", with_text(line, p.first, right(s, width)), p.first, p.last, Want::refusal});
  // A number whose magnitude a double does not hold: below the smallest
  // normal number (read as 0, or with digits lost).
  if (!whole) {
    for (const std::string s : {"1.0E-400", "1.0E-310", "1.E-400", "1.E-310"}) {
      if (s.size() + 1 > width) continue;
      out.push_back({"\"" + s + "\", a magnitude no double holds", with_text(line, p.first, right(s, width)), p.first,
                     p.last, Want::refusal});
    }
  }
  // A number in a field left blank: it must reach a member or be refused.
  if (t.empty()) {
    const std::string n = whole || width < 3 ? "5" : "2.5";
    out.push_back({"\"" + n + "\" in the blank field", with_text(line, p.first, right(n, width)), p.first, p.last,
                   Want::changed});
    return out;
  }
  const std::size_t from = written.find(t);
  const int number_first = p.first + static_cast<int>(from);
  const int number_last = number_first + static_cast<int>(t.size()) - 1;
  // The value re-spelt.
  std::vector<std::string> again;
  if (!whole && t.find_first_of("Ee") != std::string::npos) {
    std::string d = t;
    d[d.find_first_of("Ee")] = 'D';
    again.push_back(d);
  }
  if (t[0] != '-' && t[0] != '+') again.push_back("+" + t);
  if (!whole && t.find('.') != std::string::npos && t.find_first_of("EeDd") == std::string::npos) again.push_back(t + "0");
  if (t[0] != '-' && t[0] != '+') again.push_back("0" + t);
  const std::size_t room = written[0] == ' ' ? width - 1 : width;
  for (const std::string& a : again) {
    if (a.size() > room) continue;
    out.push_back({"re-spelt \"" + a + "\"", with_text(line, p.first, right(a, width)), p.first, p.last, Want::either});
  }
  // Moved one column either way.
  for (int by : {-1, +1}) {
    const int to_first = number_first + by;
    if (to_first < 1) continue;
    std::string moved = with_text(line, number_first, std::string(t.size(), ' '));
    moved = with_text(moved, to_first, t);
    // The column it moves into.  Inside its field it is read with the value
    // written; out of it (into a column no field reads, or onto the number
    // of the next field) a read must still give every value as written, so
    // in practice it is refused.
    const int into = by < 0 ? to_first : number_last + 1;
    out.push_back({"moved by " + std::to_string(by), moved, std::min(p.first, into), std::max(p.last, into),
                   Want::either});
  }
  // A blank inside the number: the last digit but one.
  const std::size_t last = t.find_last_of("0123456789");
  if (last != std::string::npos && last > 0) {
    const std::size_t before = t.find_last_of("0123456789", last - 1);
    if (before != std::string::npos && before > 0) {
      std::string b = t;
      b[before] = ' ';
      out.push_back({"a blank inside \"" + b + "\"", with_text(line, number_first, b), number_first, number_last,
                     Want::refusal});
    }
  }
  // A tab for a blank of the field.
  const std::size_t blank = written.find(' ');
  if (blank != std::string::npos) {
    std::string tabbed = line;
    if (tabbed.size() < static_cast<std::size_t>(p.last)) tabbed.resize(static_cast<std::size_t>(p.last), ' ');
    tabbed[static_cast<std::size_t>(p.first - 1) + blank] = '\t';
    out.push_back({"a tab for a blank", tabbed, p.first, p.last, Want::either});
  }
  // A digit in the column before the number and in the one after it, where
  // no field reads them: the number written is another one, refused.
  for (int c : {number_first - 1, number_last + 1}) {
    if (c < 1 || c > 80 || in_a_field(kind, c)) continue;
    if (kind.card() > 0 && c >= kind.card()) continue;
    std::string d = line;
    if (d.size() < static_cast<std::size_t>(c)) d.resize(static_cast<std::size_t>(c), ' ');
    if (d[static_cast<std::size_t>(c - 1)] != ' ') continue;
    d[static_cast<std::size_t>(c - 1)] = '7';
    out.push_back({"a digit touching it in column " + std::to_string(c), d, c, c, Want::refusal});
  }
  return out;
}

// Every two number fields side by side (the second begins in the column
// after the first): the number of the first filling its field to the last
// column and that of the second, without its sign, from the first column
// of its own, so that a digit follows right after the first.  Where one
// number ends and the next begins cannot be told ("3.870E+042.7000" is
// 3.870E+04 and 2.7 or 3.870E+0 and 42.7): refused.
std::vector<Spelling> numbers_touching(const LineKind& kind, const std::string& line) {
  std::vector<Spelling> out;
  const auto& places = kind.places();
  for (std::size_t k = 0; k + 1 < places.size(); ++k) {
    const fio::FieldPlace& p = places[k];
    const fio::FieldPlace& q = places[k + 1];
    if (p.record != 0 || q.record != 0 || p.edit[0] == 'A' || q.edit[0] == 'A' || q.first != p.last + 1) continue;
    if (q.last > 80) continue;
    const auto pw = static_cast<std::size_t>(p.last - p.first + 1);
    const auto qw = static_cast<std::size_t>(q.last - q.first + 1);
    std::string left = trimmed(field_of(line, p.first, p.last));
    std::string next = trimmed(field_of(line, q.first, q.last));
    if (left.empty()) left = "2";
    if (next.empty()) next = "2";
    if (next[0] == '-' || next[0] == '+') next.erase(0, 1);
    if (left.size() > pw || next.size() > qw) continue;
    std::string t = with_text(line, p.first, right(left, pw));
    std::string n = next;
    n.resize(qw, ' ');
    t = with_text(t, q.first, n);
    out.push_back({"fields " + std::to_string(p.first) + "-" + std::to_string(p.last) + " and " +
                       std::to_string(q.first) + "-" + std::to_string(q.last) + ": two numbers touching",
                   t, p.last, q.first, Want::refusal});
  }
  return out;
}

// A digit in every column of `line` up to column 80 that no field of its
// kind reads (the card columns too, where a digit alone is no card number):
// read as written (no value changes) or refused with its place.  A digit
// that touches a number is refused, and so is one in a column that a skip
// of the format passes over between two fields of the line, where
// `skips_blank` says the file keeps such columns blank (a digit there is a
// number that no field reads).
std::vector<Spelling> digits_in_unread_columns(const LineKind& kind, const std::string& line, bool skips_blank) {
  std::vector<Spelling> out;
  int first_field = 81, last_number = 0;
  for (const fio::FieldPlace& p : kind.places()) {
    if (p.record != 0) continue;
    first_field = std::min(first_field, p.first);
    if (p.edit[0] != 'A') last_number = std::max(last_number, p.last);
  }
  for (int c = 1; c <= 80; ++c) {
    if (in_a_field(kind, c)) continue;
    std::string d = line;
    if (d.size() < static_cast<std::size_t>(c)) d.resize(static_cast<std::size_t>(c), ' ');
    const char was = d[static_cast<std::size_t>(c - 1)];
    d[static_cast<std::size_t>(c - 1)] = was == '7' ? '3' : '7';
    const bool touching = (c > 1 && is_digitlike(d[static_cast<std::size_t>(c - 2)])) ||
                          (static_cast<std::size_t>(c) < d.size() && is_digitlike(d[static_cast<std::size_t>(c)]));
    const bool between = skips_blank && c > first_field && c < last_number;
    out.push_back({"a digit in unread column " + std::to_string(c), d, c, c,
                   touching || between ? Want::refusal : Want::either});
  }
  return out;
}

// The columns a message names ("columns 46-55", "column 9", "46-55"), each
// as a pair.
std::vector<std::pair<int, int>> named_columns(const std::string& message) {
  std::vector<std::pair<int, int>> out;
  auto number_at = [&](std::size_t& i) {
    int n = 0;
    while (i < message.size() && message[i] >= '0' && message[i] <= '9') n = n * 10 + (message[i++] - '0');
    return n;
  };
  for (std::size_t i = 0; i < message.size();) {
    if (message[i] < '0' || message[i] > '9' || (i > 0 && message[i - 1] >= '0' && message[i - 1] <= '9')) {
      ++i;
      continue;
    }
    const bool after_column = i >= 7 && (message.compare(i - 7, 7, "column ") == 0 || message.compare(i - 7, 7, "COLUMN ") == 0);
    const bool after_columns = i >= 8 && (message.compare(i - 8, 8, "columns ") == 0 || message.compare(i - 8, 8, "COLUMNS ") == 0);
    const int a = number_at(i);
    std::size_t j = i;
    while (j < message.size() && message[j] == ' ') ++j;
    if (j < message.size() && message[j] == '-') {
      ++j;
      while (j < message.size() && message[j] == ' ') ++j;
      if (j < message.size() && message[j] >= '0' && message[j] <= '9') {
        out.emplace_back(a, number_at(j));
        i = j;
        continue;
      }
    }
    if (after_column || after_columns) out.emplace_back(a, a);
  }
  return out;
}

// Whether `message` names `file`, line `line` ("line 7", "LINE 7") and
// columns at `first`-`last` (or the one beside them).
::testing::AssertionResult names_its_place(const std::string& message, const std::string& file, int line, int first,
                                           int last) {
  if (message.find(file) == std::string::npos) return ::testing::AssertionFailure() << "no " << file << " in:\n" << message;
  bool line_named = false;
  for (const char* word : {"line ", "LINE ", "line = "}) {
    const std::string named = word + std::to_string(line);
    for (std::size_t at = message.find(named); at != std::string::npos && !line_named; at = message.find(named, at + 1)) {
      const std::size_t after = at + named.size();
      line_named = after >= message.size() || message[after] < '0' || message[after] > '9';
    }
  }
  if (!line_named) return ::testing::AssertionFailure() << "no line " << line << " in:\n" << message;
  for (const auto& [a, b] : named_columns(message))
    if (a <= last + 1 && b >= first - 1) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "no columns at " << first << "-" << last << " in:\n" << message;
}

// ---- The readers ------------------------------------------------------------------

// Runs `body`, catching the end of the run (fortio::stop).
bool runs(const std::function<void()>& body) {
  fio::set_stop_hook([](int status) { throw Stopped{status}; });
  bool ended = false;
  try {
    body();
  } catch (const Stopped&) {
    ended = true;
  }
  fio::set_stop_hook(nullptr);
  return !ended;
}

std::string lines_text(const std::vector<std::string>& lines) {
  std::string t;
  for (const std::string& l : lines) t += l + "\n";
  return t;
}

std::vector<double> numbers_of(const LineKind& kind, const qelpre::LineValues& v) {
  std::vector<double> out;
  for (std::size_t k = 0; k < kind.places().size(); ++k) {
    if (kind.places()[k].edit[0] == 'A') continue;
    const bool whole = kind.places()[k].edit.find('I') != std::string::npos;
    out.push_back(whole ? static_cast<double>(v.whole_at(k)) : v.number_at(k));
  }
  return out;
}

// fort.4: the lines of the mechanism, read by the kind as the readers of
// the mechanism text read them, every field stated.
Reading read_mechanism(const LineKind& kind, const std::vector<std::string>& lines) {
  Reading r;
  const std::vector<std::string_view> roles(kind.roles().begin(), kind.roles().end());
  fio::open(kList, "fort.16", fio::OpenStatus::replace);
  qelpre::LineValues v;
  r.ok = runs([&] { r.ok = kind.read(kList, lines[0], "fort.4, line 2", roles, v); }) && r.ok;
  fio::close(kList);
  r.message = read_file("fort.16");
  if (r.ok) r.values = numbers_of(kind, v);
  return r;
}

// fort.2: the configuration copied as the program copies it (a tab read as
// a blank there), the line after its block's heading read by its kind,
// every number field used.
Reading read_configuration(const LineKind& kind, const std::string& block, const std::vector<std::string>& lines) {
  Reading r;
  write_file("fort.2", lines_text(lines));
  std::string misread;
  const std::string listed = qelkin::testing::capture([&] {
    fio::open(kList, "fort.16", fio::OpenStatus::replace);
    r.ok = runs([&] {
      qelpre::ConfigWalk config = qelpre::ConfigWalk::of_copy(qelpre::remcom(kList, 2, 10));
      qelpre::config_rewind(config);
      std::string line(80, ' ');
      ASSERT_EQ(qelpre::read_rec(config, "(A80)", {line}), fio::IoStat::ok);
      ASSERT_EQ(qelpre::read_rec(config, "(A80)", {line}), fio::IoStat::ok);
      qelpre::LineValues v;
      const std::vector<qelpre::FieldUse> uses(static_cast<std::size_t>(kind.number_fields()), qelpre::FieldUse::value);
      if (const auto m = kind.read(config, block, line, uses, v)) {
        r.ok = false;
        misread = m->where + "\n" + m->fault + "\n";
        return;
      }
      r.ok = true;
      r.values = numbers_of(kind, v);
    }) && r.ok;
    for (int u : {2, 10, kList}) fio::close(u);
  });
  r.message = listed + misread + read_file("fort.16");
  return r;
}

// fort.2's option lines: the OPTIONS block through genopt, which checks its
// lines itself; the values of the options read.
Reading read_options(const std::vector<std::string>& lines) {
  Reading r;
  write_file("fort.2", lines_text(lines) + "END\n");
  std::array<std::string, 40> names;
  for (std::size_t k = 0; k < names.size(); ++k) names[k] = std::string(qelpre::kOptionNames[k]);
  std::array<int, 40> nopt{};
  r.message = qelkin::testing::capture([&] {
    fio::open(kList, "fort.16", fio::OpenStatus::replace);
    fio::open(3, "fort.3", fio::OpenStatus::replace);
    const bool went = runs([&] {
      qelpre::ConfigWalk config = qelpre::ConfigWalk::of_copy(qelpre::remcom(kList, 2, 10));
      qelpre::config_rewind(config);
      qelpre::genopt(40, config, kList, 3, names.data(), nopt.data(), r.ok);
    });
    r.ok = went && r.ok;
    for (int u : {2, 3, 10, kList}) fio::close(u);
  });
  r.message += read_file("fort.16");
  if (r.ok) r.values.assign(nopt.begin(), nopt.end());
  return r;
}

// fort.2's PART lines: the names of the block in their columns, then the
// line read by inrvec into its reaction vector (four species O, H2, H, OH).
Reading read_part(const std::vector<std::string>& lines) {
  Reading r;
  write_file("fort.2", lines_text(lines) + "END\n");
  const std::array<std::string, 4> names = {qelpre::fixlen("O", 8), qelpre::fixlen("H2", 8), qelpre::fixlen("H", 8),
                                            qelpre::fixlen("OH", 8)};
  std::array<int, 4> kv{};
  r.message = qelkin::testing::capture([&] {
    fio::open(kList, "fort.16", fio::OpenStatus::replace);
    const bool went = runs([&] {
      qelpre::ConfigWalk config = qelpre::ConfigWalk::of_copy(qelpre::remcom(kList, 2, 10));
      if (!qelpre::names_stay_in_their_columns(config, kList)) return;
      qelpre::config_rewind(config);
      std::string heading(80, ' ');
      ASSERT_EQ(qelpre::read_rec(config, "(A80)", {heading}), fio::IoStat::ok);
      bool finish = false;
      qelpre::inrvec(4, names.data(), config, kList, kv.data(), r.ok, finish);
    });
    r.ok = went && r.ok;
    for (int u : {2, 10, kList}) fio::close(u);
  });
  r.message += read_file("fort.16");
  if (r.ok) r.values.assign(kv.begin(), kv.end());
  return r;
}

// fort.9: a record of O2 through the reader of the thermodynamic data.
Reading read_thermo(const std::vector<std::string>& lines) {
  Reading r;
  write_file("fort.9", lines_text(lines));
  auto run = std::make_unique<qelpre::Run>();
  run->ns = 1;
  run->nsymb[0] = qelpre::fixlen("O2", 8);
  r.message = qelkin::testing::capture([&] {
    fio::open(kList, "fort.16", fio::OpenStatus::replace);
    const bool went = runs([&] {
      const qelpre::TextWalk walk = qelpre::remcom(kList, 9, 12);
      qelpre::genthe(1, walk, kList, run->nsymb.data(), 0, run->ncheck.data(), run->hcpl.data(), run->hcph.data(),
                     run->hinf.data(), run->sele.data(), run->nele.data(), r.ok);
    });
    r.ok = went && r.ok;
    for (int u : {9, 12, kList}) fio::close(u);
  });
  r.message += read_file("fort.16");
  if (!r.ok) return r;
  for (int k = 0; k < 7; ++k) r.values.push_back(run->hcpl[static_cast<std::size_t>(k)]);
  for (int k = 0; k < 7; ++k) r.values.push_back(run->hcph[static_cast<std::size_t>(k)]);
  for (int k = 0; k < 3; ++k) r.values.push_back(run->hinf[static_cast<std::size_t>(k)]);
  for (int k = 0; k < 4; ++k) r.values.push_back(run->nele[static_cast<std::size_t>(k)]);
  return r;
}

// fort.1: the line of O2 through the reader of the transport database.
Reading read_transport(const std::vector<std::string>& lines) {
  Reading r;
  write_file("fort.1", lines_text(lines));
  const std::string nsymb = qelpre::fixlen("O2", 8);
  int nlinm = -1;
  double xmolg = 0, sig = 0, eps = 0, di1 = 0, di2 = 0, di3 = 0, tlimi = 0, al = 0, bl = 0, zrinf = 0;
  bool found = false;
  qelpre::MolecularParameters mp{&nlinm, &xmolg, &sig, &eps, &di1, &di2, &di3, &tlimi, &al, &bl, &zrinf, &found};
  r.message = qelkin::testing::capture([&] {
    fio::open(kList, "fort.16", fio::OpenStatus::replace);
    const bool went = runs([&] { qelpre::genspe(1, 1, kList, &nsymb, mp, r.ok, 0, 1); });
    r.ok = went && r.ok;
    for (int u : {1, kList}) fio::close(u);
  });
  r.message += read_file("fort.16");
  if (r.ok) r.values = {static_cast<double>(nlinm), xmolg, eps, sig, di1, di2, di3};
  return r;
}

// fort.32 and fort.33 through their readers (a refusal ends the run).
qelpre::TextWalk walked(int unit, const std::vector<std::string>& lines) {
  write_file("fort." + std::to_string(unit), lines_text(lines));
  fio::open(unit, "fort." + std::to_string(unit), fio::OpenStatus::old);
  qelpre::TextWalk walk = qelpre::walk_text(unit);
  fio::close(unit);
  return walk;
}

Reading read_exhaust(const std::vector<std::string>& lines) {
  Reading r;
  const std::vector<std::string> names = {qelpre::fixlen("O2", 8), qelpre::fixlen("N2", 8)};
  double tegr = 0, pegr = 0, egrm = 0;
  std::vector<double> y(2, 0.0);
  r.message = qelkin::testing::capture([&] {
    r.ok = runs([&] { qelpre::redegr_walked(walked(32, lines), 2, names.data(), tegr, pegr, egrm, y.data(), 6); });
  });
  if (r.ok) r.values = {tegr, pegr, egrm, y[0], y[1]};
  return r;
}

Reading read_zone_fractions(const std::vector<std::string>& lines) {
  Reading r;
  std::vector<double> frac(3, 0.0);
  r.message = qelkin::testing::capture([&] {
    r.ok = runs([&] { qelpre::redmix_walked(walked(33, lines), 2, 3, 2, frac.data(), 6); });
  });
  if (r.ok) r.values = frac;
  return r;
}

// ---- The kinds of each file ----------------------------------------------------------

// A line of a kind, made from its fields where the table below has none:
// a name in every name field, a number in every number field.
std::string made_line(const LineKind& kind) {
  std::string line;
  int k = 0;
  for (const fio::FieldPlace& p : kind.places()) {
    if (p.record != 0) continue;
    const auto width = static_cast<std::size_t>(p.last - p.first + 1);
    std::string f;
    if (p.edit[0] == 'A') {
      f = std::string("H2").substr(0, width);
      f.resize(width, ' ');
    } else {
      const bool whole = p.edit.find('I') != std::string::npos;
      f = right(whole ? std::to_string(12 + k) : (width >= 8 ? "2.5E+01" : "2.5"), width);
      if (f.size() > width) f = right("1", width);
      ++k;
    }
    line = with_text(line, p.first, f);
  }
  return line;
}

// Lines of the mechanism that its readers take as they stand (a kind not
// named here gets a line made from its fields).
std::string mechanism_line(std::string_view kind) {
  if (kind == "reaction") return "O       +H2      =H       +OH                 3.870E+04 2.7000   26.1918";
  if (kind == "sticking") return "O       +H2      =H       +OH                 3.870E-01";
  if (kind == "vt") return "$N2                                           1.000E+00 0.5000   1.2500";
  if (kind == "fall_off_1") return "#      7.400E+13  -0.370      0.0000";
  if (kind == "fall_off_2") return "#      9.400E+01   1.756E+03   5.182E+03   7.346E-01    0.00";
  if (kind == "special") return "@      1.000E+16   -0.50       12.50";
  if (kind == "efficiencies") return "            0.830    2.400   15.400";
  if (kind == "complex_count") return "  1";
  if (kind == "complex_1") return "  2.0 H2        1. + 1.0 O2       0.5                     1.000E+10";
  if (kind == "complex_2") return "  2.0 H2O       0.                                         0.0 80.0";
  return {};
}

std::vector<Subject> subjects_of(const std::string& file) {
  std::vector<Subject> out;
  if (file == "fort.2") {
    for (const qelpre::kinds::NamedKind& k : qelpre::kinds::all()) {
      const LineKind* kind = &k.kind();
      std::string block(qelpre::kinds::blocks_of(k.name));
      block = block.substr(0, block.find('|'));
      if (k.name == "reaction_terms") {
        // Four terms, two left blank.
        out.push_back({std::string(k.name), kind, {"PART", "12 O       +13 H2      =14 H       +15 OH      "}, 1,
                       read_part});
        continue;
      }
      if (k.name == "options") {
        // Three options whose values may be any of many (the tables' and
        // plots' variables, the ignition criterion), four items left blank.
        out.push_back({std::string(k.name), kind, {"OPTIONS", "Tables 12/Plots  13/TIgnit 14/"}, 1, read_options});
        continue;
      }
      out.push_back({std::string(k.name), kind, {block, made_line(*kind)}, 1,
                     [kind, block](const std::vector<std::string>& l) { return read_configuration(*kind, block, l); }});
    }
  } else if (file == "fort.4") {
    for (const LineKind* kind : qelpre::mech::all_kinds()) {
      std::string line = mechanism_line(kind->name());
      if (line.empty()) line = made_line(*kind);
      out.push_back({std::string(kind->name()), kind, {line}, 0,
                     [kind](const std::vector<std::string>& l) { return read_mechanism(*kind, {l[1]}); }});
      // the line stands as line 2 for the message's check
      out.back().lines.insert(out.back().lines.begin(), "");
      out.back().at = 1;
    }
  } else if (file == "fort.9") {
    const Thermo o = o2();
    std::string first = o.name;
    first.resize(24, ' ');
    first += o.elements;
    first.resize(44, ' ');
    first += o.temps;
    const std::vector<std::string> record = {first, o.l2, o.l3, o.l4};
    const qelpre::data::DataLine* kinds[] = {&qelpre::data::thermo_first(), &qelpre::data::thermo_five(),
                                             &qelpre::data::thermo_five(), &qelpre::data::thermo_four()};
    for (std::size_t n = 0; n < record.size(); ++n)
      out.push_back({std::string(kinds[n]->name()) + " (line " + std::to_string(n + 1) + ")", &kinds[n]->kind(), record,
                     n, read_thermo});
  } else if (file == "fort.1") {
    out.push_back({"transport", &qelpre::data::transport().kind(),
                   {"O2       1    31.999   107.400     3.458     0.000     1.600     3.800"}, 0, read_transport});
  } else if (file == "fort.32") {
    out.push_back({"exhaust",
                   qelpre::kind_reading(qelpre::EngineRecord::exhaust),
                   {">Exhaust" + std::string(15, ' ') + "      Mass fractions", "T(egr)  :  1.500000E+03 [K]",
                    "p(egr)  :  3.250000E+00 [bar]", "m(egr)  :  4.000000E-05 [kg]", "O2      :  2.500000E-01",
                    "N2      :  7.500000E-01", "<"},
                   1, read_exhaust});
  } else if (file == "fort.33") {
    const std::vector<std::string> lines = {"   2", " 5.0000E-02", " 1.2500E-01"};
    out.push_back({"zone_count", qelpre::kind_reading(qelpre::EngineRecord::zone_count), lines, 0, read_zone_fractions});
    out.push_back({"zone_share", qelpre::kind_reading(qelpre::EngineRecord::zone_share), lines, 1, read_zone_fractions});
  }
  return out;
}

// In memory: the readers write and read some 2,500 small files.
class InputFieldSpellings : public qelkin::testing::InMemoryWorkDir, public ::testing::WithParamInterface<std::string> {};

TEST_P(InputFieldSpellings, EveryNumberFieldIsReadAsWrittenOrRefusedWithItsPlace) {
  struct Closed {
    ~Closed() {
      for (int u : {1, 2, 9, 10, 12, 32, 33, kList}) fio::close(u);
    }
  } closed;
  const std::string file = GetParam();
  const std::vector<Subject> subjects = subjects_of(file);
  ASSERT_FALSE(subjects.empty());
  int fields = 0, tried = 0, refused = 0;
  for (const Subject& s : subjects) {
    ASSERT_NE(s.kind, nullptr) << s.name;
    const Reading base = s.read(s.lines);
    ASSERT_TRUE(base.ok) << s.name << ": the base lines are refused:\n" << lines_text(s.lines) << base.message;
    const std::string& line = s.lines[s.at];
    // Digits in the unread columns of a line that holds no number field
    // (the names of a two-line reaction, of third bodies) are left to the
    // walk, which tells such lines from the others by what they hold.
    std::vector<Spelling> all;
    if (s.kind->number_fields() > 0) all = digits_in_unread_columns(*s.kind, line, file != "fort.9");
    for (Spelling& sp : numbers_touching(*s.kind, line)) all.push_back(sp);
    for (const fio::FieldPlace& p : s.kind->places()) {
      if (p.record != 0 || p.edit[0] == 'A' || p.last > 80) continue;
      ++fields;
      for (Spelling& sp : spellings(*s.kind, line, p)) {
        sp.what = "field " + std::to_string(p.first) + "-" + std::to_string(p.last) + " (" + p.edit + "): " + sp.what;
        all.push_back(sp);
      }
    }
    for (const Spelling& sp : all) {
      std::vector<std::string> changed = s.lines;
      changed[s.at] = sp.line;
      SCOPED_TRACE(file + " " + s.name + ", " + sp.what + ": \"" + sp.line + "\"");
      const Reading r = s.read(changed);
      ++tried;
      if (r.ok && sp.want == Want::changed) {
        EXPECT_NE(r.values, base.values) << "read, and no member took the value";
      } else if (r.ok) {
        EXPECT_EQ(sp.want, Want::either) << "read, where it must be refused:\n" << r.message;
        EXPECT_EQ(r.values, base.values) << "read as another value";
      } else {
        ++refused;
        EXPECT_TRUE(names_its_place(r.message, file, static_cast<int>(s.at) + 1, sp.first, sp.last));
      }
    }
  }
  EXPECT_GT(fields, 0);
  EXPECT_GT(refused, 0);
  RecordProperty("spellings", tried);
}

INSTANTIATE_TEST_SUITE_P(EveryInputFile, InputFieldSpellings,
                         ::testing::Values("fort.1", "fort.2", "fort.4", "fort.9", "fort.32", "fort.33"),
                         [](const ::testing::TestParamInfo<std::string>& p) {
                           std::string n = p.param;
                           n.erase(n.find('.'), 1);
                           return n;
                         });

}  // namespace
}  // namespace qelpretest
