// Every number field of every kind of line of fort.4, fort.9 and fort.1,
// written in spellings that the edits of the record layer would read as a
// value although they are no number, and in spellings that keep the value.
// Each is read as written or refused with its place (the line and the
// columns of the field):
// - the digits of the exponent left out ("1.5E+", "1.5E", "1.5E-"), at the
//   edge of the field or a blank before it: refused (an edit reads "1.5E+ "
//   as 1.5);
// - a sign alone ("-", "+"): refused (an edit reads it as 0);
// - a tab in place of a blank of the field: in fort.9 and fort.1 read as
//   the blank it stands for, giving the values of the line without it; on
//   the lines of the mechanism (where the walk refuses a tab in columns
//   1-72) read as written or refused;
// - the value re-spelt (the exponent letter D, a sign, a zero more): read
//   as the value written.
// The table is made from the kinds themselves (their fields and edits), so
// a field added to a kind is covered without a new case.  A few whole runs
// of qelpre on the hydrogen-air example close the file: the same spellings
// through the program, a negative A, the sticking form and a listed A of
// 1.00E+300.

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "qelpre/input/copy.h"
#include "qelpre/input/datacols.h"
#include "qelpre/input/mechkinds.h"
#include "qelpre/qelpre.h"
#include "qelpre/steps.h"
#include "qelpre/transport.h"
#include "qelpre_support.h"
#include "support/folders.h"

namespace qelpretest {
namespace {

namespace fs = std::filesystem;

// ---- The spellings -------------------------------------------------------------

struct Spelled {
  std::string what;   // for the trace
  std::string field;  // the field's columns as written, blank padded to its width
  bool no_number;     // a spelling that is no number: it must be refused
};

std::string right(const std::string& text, std::size_t width, std::size_t blanks_after = 0) {
  const std::string t = text + std::string(blanks_after, ' ');
  return std::string(width - t.size(), ' ') + t;
}

std::string trimmed(const std::string& s) {
  const auto b = s.find_first_not_of(' ');
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// The value in the shortest exponent form with the letter D and a point
// ("3.87D+04").
std::string with_letter_d(double v) {
  char buf[40];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  const std::string s(buf, r.ptr);
  const auto e = s.find('e');
  std::string m = s.substr(0, e);
  if (m.find('.') == std::string::npos) m += ".0";
  return m + "D" + s.substr(e + 1);
}

// The spellings of a number field of `width` columns read with an edit of
// letter `letter` ('I' whole, else real), whose text as written is
// `written` (blank padded) and whose value is `value`.
std::vector<Spelled> spellings(const std::string& written, char letter, double value) {
  const std::size_t width = written.size();
  std::vector<Spelled> out;
  // The digits of the exponent left out, at the edge and a blank before it.
  for (const std::string mantissa : {"1.5", "1.", "1"}) {
    bool any = false;
    for (const std::string x : {"E+", "E", "E-"}) {
      const std::string t = mantissa + x;
      for (std::size_t after : {0, 1}) {
        if (t.size() + after > width) continue;
        out.push_back({"\"" + t + "\"" + (after ? " and a blank" : " at the edge"), right(t, width, after), true});
        any = true;
      }
    }
    if (any) break;
  }
  // A sign alone, at the edge and in the first column.
  for (const std::string s : {"-", "+"}) {
    out.push_back({"\"" + s + "\" at the edge", right(s, width), true});
    if (width > 1) out.push_back({"\"" + s + "\" first", s + std::string(width - 1, ' '), true});
  }
  const std::string t = trimmed(written);
  if (t.empty()) return out;
  // A tab in place of the blank before the number.
  if (written[0] == ' ') {
    std::string f = written;
    f[0] = '\t';
    out.push_back({"a tab for its first blank", f, false});
  }
  // The same value re-spelt.
  std::vector<std::string> candidates;
  if (letter != 'I') candidates.push_back(with_letter_d(value));
  if (t[0] != '-' && t[0] != '+') candidates.push_back("+" + t);
  if (letter != 'I' && t.find('.') != std::string::npos && t.find_first_of("EeDd") == std::string::npos)
    candidates.push_back(t + "0");
  if (t[0] != '-' && t[0] != '+') candidates.push_back("0" + t);
  // A blank before the number stays (a number that fills its field touches
  // the one before it).
  const std::size_t room = written[0] == ' ' ? width - 1 : width;
  for (const std::string& c : candidates) {
    if (c.size() > room || c == t) continue;
    out.push_back({"re-spelt \"" + c + "\"", right(c, width), false});
    break;
  }
  return out;
}

std::string with_field(std::string line, int first, const std::string& field) {
  if (line.size() < static_cast<std::size_t>(first - 1) + field.size())
    line.resize(static_cast<std::size_t>(first - 1) + field.size(), ' ');
  line.replace(static_cast<std::size_t>(first - 1), field.size(), field);
  return line;
}

std::string field_of(const std::string& line, int first, int last) {
  std::string f(static_cast<std::size_t>(last - first + 1), ' ');
  for (int c = first; c <= last && c <= static_cast<int>(line.size()); ++c)
    f[static_cast<std::size_t>(c - first)] = line[static_cast<std::size_t>(c - 1)];
  return f;
}

std::string span(const diviva::fortio::FieldPlace& p) { return std::to_string(p.first) + "-" + std::to_string(p.last); }

// ---- fort.4: every kind of line of the mechanism text -------------------------------

struct MechLine {
  const qelpre::LineKind& (*kind)();
  std::string line;  // a line read as written, every value of it used
};

// The listing of each case is a file of the test's own folder.
class NumberSpellings : public qelkin::testing::InWorkDir {};

TEST_F(NumberSpellings, EveryNumberFieldOfTheMechanismIsReadAsWrittenOrRefusedWithItsPlace) {
  namespace mech = qelpre::mech;
  const std::vector<MechLine> lines = {
      {mech::reaction, "O       +H2      =H       +OH                 3.870E+04 2.7000   26.1918"},
      {mech::sticking, "O       +H2      =H       +OH                 3.870E-01"},
      {mech::vt, "$N2                                           1.000E+00 0.5000   1.2500"},
      {mech::fall_off_1, "#      7.400E+13  -0.370      0.0000"},
      {mech::fall_off_2, "#      9.400E+01   1.756E+03   5.182E+03   7.346E-01    0.00"},
      {mech::special, "@      1.000E+16   -0.50       12.50"},
      {mech::efficiencies, "            0.830    2.400   15.400"},
      {mech::complex_count, "  1"},
      {mech::complex_1, "  2.0 H2        1. + 1.0 O2       0.5                     1.000E+10"},
      {mech::complex_2, "  2.0 H2O       0.                                         0.0 80.0"},
  };
  const std::string where = "fort.4, line 7";
  const std::string listing = "spellings.lst";
  int fields = 0, refused = 0, read = 0;
  for (const MechLine& m : lines) {
    const qelpre::LineKind& kind = m.kind();
    const std::vector<std::string_view> roles(kind.roles().begin(), kind.roles().end());
    qelpre::LineValues base;
    ASSERT_TRUE(kind.read(6, m.line, where, roles, base)) << m.line;
    for (std::size_t k = 0; k < kind.places().size(); ++k) {
      const diviva::fortio::FieldPlace& p = kind.places()[k];
      if (p.edit[0] == 'A' || p.last > 80) continue;
      ++fields;
      const std::string role = kind.roles()[k];
      for (const Spelled& s : spellings(field_of(m.line, p.first, p.last), p.edit[0], base.number_at(k))) {
        const std::string line = with_field(m.line, p.first, s.field);
        SCOPED_TRACE(std::string(kind.name()) + " " + role + " (columns " + span(p) + "): " + s.what + ": \"" + line + "\"");
        diviva::fortio::open(kList, listing, diviva::fortio::OpenStatus::replace);
        qelpre::LineValues v;
        const bool ok = kind.read(kList, line, where, roles, v);
        diviva::fortio::close(kList);
        const std::string l = read_file(listing);
        if (ok) {
          ++read;
          EXPECT_FALSE(s.no_number) << "read as " << v.number_at(k);
          for (std::size_t j = 0; j < kind.places().size(); ++j)
            if (kind.places()[j].edit[0] != 'A') EXPECT_EQ(v.number_at(j), base.number_at(j)) << kind.roles()[j];
        } else {
          ++refused;
          EXPECT_NE(l.find(where), std::string::npos) << l;
          EXPECT_NE(l.find(span(p)), std::string::npos) << l;
          // A re-spelt value is read as written.
          EXPECT_FALSE(s.what.starts_with("re-spelt")) << l;
        }
      }
    }
  }
  EXPECT_GE(fields, 44);  // 3 + 3 + 3 + 3 + 5 + 3 + 8 + 1 + 7 + 8 fields of the kinds above
  EXPECT_GT(refused, 0);
  EXPECT_GT(read, 0);
}

// ---- fort.9 and fort.1, through their readers --------------------------------------

class DataSpellings : public ReaderTest {
 protected:
  // The values of the O2 record (its 17 numbers, the element slots), or
  // nothing when the reader refuses it; the listing.
  struct Thermo9 {
    bool ok = false;
    std::vector<double> values;
    std::string listing;
  };
  Thermo9 thermo(const std::vector<std::string>& record) {
    std::string text;
    for (const std::string& l : record) text += l + "\n";
    write_file("fort.9", text);
    auto run = std::make_unique<qelpre::Run>();
    run->ns = 1;
    run->nsymb[0] = qelpre::fixlen("O2", 8);
    const qelpre::TextWalk walk = qelpre::remcom(kList, 9, 12);
    Thermo9 out;
    qelpre::genthe(1, walk, kList, run->nsymb.data(), 0, run->ncheck.data(), run->hcpl.data(), run->hcph.data(),
                   run->hinf.data(), run->sele.data(), run->nele.data(), out.ok);
    for (int k = 0; k < 7; ++k) out.values.push_back(run->hcpl[static_cast<std::size_t>(k)]);
    for (int k = 0; k < 7; ++k) out.values.push_back(run->hcph[static_cast<std::size_t>(k)]);
    for (int k = 0; k < 3; ++k) out.values.push_back(run->hinf[static_cast<std::size_t>(k)]);
    for (int k = 0; k < 4; ++k) out.values.push_back(run->nele[static_cast<std::size_t>(k)]);
    for (int u : {9, 12}) diviva::fortio::close(u);
    out.listing = listing();
    fs::remove("fort.16");
    return out;
  }

  struct Transport1 {
    bool ok = false;
    std::vector<double> values;
    std::string listing;
  };
  Transport1 transport(const std::string& line) {
    write_file("fort.1", line + "\n");
    const std::string nsymb = qelpre::fixlen("O2", 8);
    int nlinm = -1;
    double xmolg = 0, sig = 0, eps = 0, di1 = 0, di2 = 0, di3 = 0, tlimi = 0, al = 0, bl = 0, zrinf = 0;
    bool found = false;
    qelpre::MolecularParameters mp{&nlinm, &xmolg, &sig, &eps, &di1, &di2, &di3, &tlimi, &al, &bl, &zrinf, &found};
    Transport1 out;
    qelpre::genspe(1, 1, kList, &nsymb, mp, out.ok, 0, 1);
    out.values = {static_cast<double>(nlinm), xmolg, eps, sig, di1, di2, di3};
    diviva::fortio::close(1);
    out.listing = listing();
    fs::remove("fort.16");
    return out;
  }
};

TEST_F(DataSpellings, EveryNumberFieldOfTheThermodynamicDataIsReadAsWrittenOrRefusedWithItsPlace) {
  const Thermo o = o2();
  std::string first = o.name;
  first.resize(24, ' ');
  first += o.elements;
  first.resize(44, ' ');
  first += o.temps;
  const std::vector<std::string> record = {first, o.l2, o.l3, o.l4};
  const Thermo9 base = thermo(record);
  ASSERT_TRUE(base.ok) << base.listing;
  // The kind of each line of a record.
  const qelpre::data::DataLine* kinds[] = {&qelpre::data::thermo_first(), &qelpre::data::thermo_five(),
                                           &qelpre::data::thermo_five(), &qelpre::data::thermo_four()};
  int fields = 0, tabs = 0;
  for (std::size_t n = 0; n < record.size(); ++n) {
    const qelpre::LineKind& kind = kinds[n]->kind();
    qelpre::LineValues values;
    ASSERT_TRUE(kinds[n]->values(record[n], values));
    for (std::size_t k = 0; k < kind.places().size(); ++k) {
      const diviva::fortio::FieldPlace& p = kind.places()[k];
      if (p.edit[0] == 'A') continue;
      ++fields;
      for (const Spelled& s : spellings(field_of(record[n], p.first, p.last), p.edit[0], values.number_at(k))) {
        std::vector<std::string> changed = record;
        changed[n] = with_field(record[n], p.first, s.field);
        SCOPED_TRACE("fort.9 line " + std::to_string(n + 1) + " " + kind.roles()[k] + " (columns " + span(p) + "): " +
                     s.what + ": \"" + changed[n] + "\"");
        const Thermo9 r = thermo(changed);
        if (s.what.starts_with("a tab")) ++tabs;
        // A re-spelling that fills its field up to a digit or a point of the
        // next field's number, or begins right after a number that fills the
        // field before: the two numbers touch, and are refused.
        const auto at = [&](int c) {
          return c >= 1 && static_cast<std::size_t>(c) <= changed[n].size() ? changed[n][static_cast<std::size_t>(c - 1)]
                                                                             : ' ';
        };
        const auto begins = [](char c) { return (c >= '0' && c <= '9') || c == '.'; };
        const bool touches = (at(p.last) != ' ' && begins(at(p.last + 1))) || (at(p.first - 1) != ' ' && begins(at(p.first)));
        if (s.no_number) {
          ASSERT_FALSE(r.ok) << r.listing;
        } else if ((s.what.starts_with("a tab") || s.what.starts_with("re-spelt")) && !touches) {
          ASSERT_TRUE(r.ok) << r.listing;
        }
        if (r.ok) {
          EXPECT_EQ(r.values, base.values);
        } else {
          EXPECT_NE(r.listing.find("fort.9, line " + std::to_string(n + 1)), std::string::npos) << r.listing;
          EXPECT_NE(r.listing.find(span(p)), std::string::npos) << r.listing;
        }
      }
    }
  }
  EXPECT_EQ(fields, 21);  // 4 atom counts and 3 temperatures, 5 + 5 + 4 coefficients
  EXPECT_GT(tabs, 0);
}

TEST_F(DataSpellings, EveryNumberFieldOfTheTransportDatabaseIsReadAsWrittenOrRefusedWithItsPlace) {
  const std::string line = "O2       1    31.999   107.400     3.458     0.000     1.600     3.800";
  const Transport1 base = transport(line);
  ASSERT_TRUE(base.ok) << base.listing;
  const qelpre::data::DataLine& kind = qelpre::data::transport();
  qelpre::LineValues values;
  ASSERT_TRUE(kind.values(line, values));
  int fields = 0;
  for (std::size_t k = 0; k < kind.kind().places().size(); ++k) {
    const diviva::fortio::FieldPlace& p = kind.kind().places()[k];
    if (p.edit[0] == 'A') continue;
    ++fields;
    for (const Spelled& s : spellings(field_of(line, p.first, p.last), p.edit[0], values.number_at(k))) {
      const std::string changed = with_field(line, p.first, s.field);
      SCOPED_TRACE("fort.1 " + kind.kind().roles()[k] + " (columns " + span(p) + "): " + s.what + ": \"" + changed + "\"");
      const Transport1 r = transport(changed);
      if (s.no_number) {
        ASSERT_FALSE(r.ok) << r.listing;
      } else {
        ASSERT_TRUE(r.ok) << r.listing;
      }
      if (r.ok) {
        EXPECT_EQ(r.values, base.values);
      } else {
        EXPECT_NE(r.listing.find("fort.1, line 1"), std::string::npos) << r.listing;
        EXPECT_NE(r.listing.find(span(p)), std::string::npos) << r.listing;
      }
    }
  }
  EXPECT_EQ(fields, 7);
}

// ---- Whole runs of qelpre ------------------------------------------------------------

class NumberSpellingRuns : public qelkin::testing::InWorkDir {
 protected:
  void SetUp() override {
    qelkin::testing::InWorkDir::SetUp();
    h2_air_inputs();
    fs::copy_file(fs::path(qelkin::testing::source_dir()) / "examples/h2-air/fort.1", "fort.1",
                  fs::copy_options::overwrite_existing);
  }
  // Runs qelpre on the inputs as they stand, then puts them back.
  ProgramRun run(const char* file, const std::string& from, const std::string& to) {
    const std::string before = read_file(file);
    edit(file, from, to);
    ProgramRun r = run_qelpre();
    r.listing += "\n[fort.3]\n" + read_file("fort.3");
    write_file(file, before);
    return r;
  }
  static std::string problem(const ProgramRun& r) { return r.listing.substr(r.listing.find("\n[fort.3]\n")); }
};

constexpr const char* kH2Line4 = " 3.33727920E+00-4.94024731E-05 4.99456778E-07-1.79566394E-10 2.00255376E-14";
constexpr const char* kReaction8 = "O       +H2      =H       +OH                 3.870E+04 2.7000   26.1918";
constexpr const char* kO2Transport = "O2       1    31.999   107.400     3.458     0.000     1.600     3.800";

TEST_F(NumberSpellingRuns, SpellingsThatAreNoNumberAreRefusedNamingTheFileLineAndColumns) {
  struct Case {
    const char* what;
    const char* file;
    std::string from, to, message;
  };
  const std::string exponent = "its exponent has no digits: write them after E+, or leave the exponent out";
  const std::vector<Case> cases = {
      {"A of a reaction, its exponent digits left out", "fort.4", kReaction8,
       "O       +H2      =H       +OH                 3.870E+   2.7000   26.1918",
       "fort.4, line 8: \"3.870E+\" in columns 46-55 (A) is no number: " + exponent},
      {"b of a reaction, a sign alone", "fort.4", kReaction8,
       "O       +H2      =H       +OH                 3.870E+04      -   26.1918",
       "fort.4, line 8: \"-\" in columns 56-62 (B) is no number: a sign alone: write the number after it, or 0"},
      {"a fall-off A, its exponent digits left out", "fort.4", "#      7.400E+13  -0.370      0.0000",
       "#      7.400E+    -0.370      0.0000",
       "ERROR - fort.4, line 28: INCORRECT NUMBER IN THE MECHANISM BLOCK, LINE:\n"
       " #      7.400E+    -0.370      0.0000" + std::string(44, ' ') + "\n"
       "      \"7.400E+\" in columns 7-16 (A) is no number: " + exponent},
      {"an efficiency of the COLL block, a sign alone", "fort.4", "            0.830    2.400   15.400",
       "            0.830    2.400        -", "\"-\" in columns 28-35 (EFFICIENCY 3) is no number"},
      {"a coefficient of fort.9, its exponent digits left out", "fort.9", kH2Line4,
       " 3.33727920E+  -4.94024731E-05 4.99456778E-07-1.79566394E-10 2.00255376E-14",
       "fort.9, line 4, columns 1-15 (E15.8): \"3.33727920E+\" is not a number: " + exponent},
      {"a temperature of fort.9, a sign alone", "fort.9", "200.000  3500.000 1000.00",
       "200.000         - 1000.00", "fort.9, line 3, columns 57-66 (E10.0): \"-\" is not a number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ProgramRun r = run(c.file, c.from, c.to);
    EXPECT_NE(r.listing.find(c.message), std::string::npos) << r.listing;
    EXPECT_NE(r.listing.find(kBanner), std::string::npos) << r.listing;
  }
}

TEST_F(NumberSpellingRuns, ATabInPlaceOfABlankOfTheDataFilesIsReadAsTheBlank) {
  const ProgramRun base = run("fort.9", kH2Line4, kH2Line4);
  ASSERT_EQ(base.listing.find("Anormal"), std::string::npos) << base.listing;
  const ProgramRun tab = run("fort.9", kH2Line4, std::string("\t") + (kH2Line4 + 1));
  EXPECT_EQ(problem(tab), problem(base));
  EXPECT_NE(tab.listing.find("WARNING - line     4 of fort.9 holds a tab character"), std::string::npos) << tab.listing;

  // fort.1, with option Transp.
  edit("fort.2", "TIGN   99/MOLE     /", "TIGN   99/MOLE     /TRAN    1/");
  const ProgramRun transport = run("fort.1", kO2Transport, kO2Transport);
  ASSERT_EQ(transport.listing.find("ABNORMAL"), std::string::npos) << transport.listing;
  const ProgramRun tabbed = run("fort.1", kO2Transport, "O2\t      1    31.999\t  107.400     3.458     0.000     1.600     3.800");
  EXPECT_EQ(problem(tabbed), problem(transport));
  // fort.4 counts a tab as one character and refuses it, naming its column
  // (here in the COLL block, after the reactions).
  const ProgramRun coll = run("fort.4", "            0.830    2.400   15.400", "            0.830    2.400  \t15.400");
  EXPECT_NE(coll.listing.find("(EFFICIENCY 3) is no number: column 29 holds a tab, which the columns of the line count "
                              "as one character, not as the blanks it stands for in an editor: write blanks\n"),
            std::string::npos)
      << coll.listing;
  const ProgramRun sign = run("fort.1", kO2Transport, "O2       1    31.999   107.400     3.458         -     1.600     3.800");
  EXPECT_NE(sign.listing.find("ERROR - Transport database fort.1, line 4: columns 41-50 (dipole moment, F10.3) hold "
                              "\"-\", which is not a number: a sign alone: write the number after it, or 0"),
            std::string::npos)
      << sign.listing;
}

TEST_F(NumberSpellingRuns, ARateThatIsNegativeOrInfiniteIsRefusedAtItsLine) {
  const std::string sticking = "AFTER STIC THE RATE IS A/(1 - A/2), WHICH IS ";
  struct Case {
    const char* what;
    std::string to, message;
  };
  const std::vector<Case> cases = {
      {"a negative A", "O       +H2      =H       +OH                -3.870E+04 2.7000   26.1918",
       "0     ERROR - fort.4, line 8: A IN COLUMNS 46-55 OF THE REACTION LINE IS -3.870E+04\n"
       "      A RATE CONSTANT IS NOT NEGATIVE: WRITE A IN CM, MOL, S, 0 OR ABOVE\n"},
      {"a sticking coefficient of 3", "STIC\nO       +H2      =H       +OH                 3.000E+00",
       "0     ERROR - fort.4, line 9: THE STICKING COEFFICIENT A IN COLUMNS 46-55 IS  3.000E+00\n      " + sticking +
           "NEGATIVE FOR A BELOW 0 OR ABOVE 2: WRITE A FROM 0 UP TO BELOW 2 (THE COEFFICIENT, NOT THE A OF AN "
           "ARRHENIUS RATE)\n"},
      {"the reaction's own A kept after STIC", "STIC\nO       +H2      =H       +OH                 2.000E+13",
       "THE STICKING COEFFICIENT A IN COLUMNS 46-55 IS  2.000E+13\n      " + sticking + "NEGATIVE"},
      {"a sticking coefficient of 2", "STIC\nO       +H2      =H       +OH                 2.000E+00",
       "THE STICKING COEFFICIENT A IN COLUMNS 46-55 IS  2.000E+00\n      " + sticking + "INFINITE FOR A = 2"},
      {"a negative sticking coefficient", "STIC\nO       +H2      =H       +OH                -1.000E-01",
       "THE STICKING COEFFICIENT A IN COLUMNS 46-55 IS -1.000E-01\n      " + sticking + "NEGATIVE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ProgramRun r = run("fort.4", kReaction8, c.to);
    EXPECT_NE(r.listing.find(c.message), std::string::npos) << r.listing;
    EXPECT_NE(r.listing.find(kBanner), std::string::npos) << r.listing;
  }
  // Just below 2 the rate is finite: 1.99/(1 - 0.995) = 398.
  const ProgramRun below = run("fort.4", kReaction8, "STIC\nO       +H2      =H       +OH                 1.990E+00");
  EXPECT_EQ(below.listing.find("Anormal"), std::string::npos) << below.listing;
  EXPECT_NE(below.listing.find("    5         :   O       +   H2                  ->  H       +   OH                 "
                               "          3.98E+02       0.50        0.00\n"),
            std::string::npos)
      << below.listing;
}

// The other factors of a rate constant: the first value of an "@" line,
// the factor X2 of a "$" line and A of a complex reaction (the fixture of
// the mechanism's forms).
TEST_F(NumberSpellingRuns, ANegativeFactorOfARateIsRefusedAtItsLine) {
  for (const char* f : {"fort.2", "fort.4"})
    fs::copy_file(fs::path(qelkin::testing::source_dir()) / "tests/qelpre/mutations/mechanism-forms" / f, f,
                  fs::copy_options::overwrite_existing);
  const ProgramRun base = run("fort.4", "MECHANISM", "MECHANISM");
  ASSERT_EQ(base.listing.find("Anormal"), std::string::npos) << base.listing;
  struct Case {
    const char* what;
    std::string from, to, message;
  };
  const std::vector<Case> cases = {
      {"@ line", "@      1.000E+16", "@     -1.000E+16",
       "0     ERROR - fort.4, line 42: VALUE 1 IN COLUMNS 7-16 OF THE @ LINE IS -1.000E+16\n"
       "      IT MULTIPLIES THE RATE CONSTANT OF THE SPECIAL FORM, WHICH IS NOT NEGATIVE: WRITE VALUE 1 0 OR ABOVE\n"},
      {"$ line", "1.000E+00 0.5000   1.2500", "1.000E+00-0.5000   1.2500",
       "0     ERROR - fort.4, line 40: B IN COLUMNS 56-62 OF THE $ LINE IS -5.000E-01\n"
       "      IT GIVES THE FACTOR B T**(1/2) OF THE VT FORM, WHICH IS NOT NEGATIVE: WRITE B 0 OR ABOVE\n"},
      {"complex reaction", "  1.000E+10", " -1.000E+10",
       "0     ERROR - fort.4, line 46: A IN COLUMNS 58-67 OF THE FIRST LINE OF A COMPLEX REACTION IS -1.000E+10\n"
       "      A RATE CONSTANT IS NOT NEGATIVE: WRITE A IN CM, MOL, S, 0 OR ABOVE\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ProgramRun r = run("fort.4", c.from, c.to);
    EXPECT_NE(r.listing.find(c.message), std::string::npos) << r.listing;
    EXPECT_NE(r.listing.find(kBanner), std::string::npos) << r.listing;
  }
}

TEST_F(NumberSpellingRuns, AValueThatAListingFieldCannotHoldIsListedWhole) {
  const ProgramRun r = run("fort.4", kReaction8, "O       +H2      =H       +OH                1.000E+300 2.7000   26.1918");
  EXPECT_EQ(r.listing.find("Anormal"), std::string::npos) << r.listing;
  // The 132-column listing: A in 1PE9.2 would be "1.00+300".
  EXPECT_NE(r.listing.find("    5         :   O       +   H2                  ->  H       +   OH                 "
                           "          1.00E+300       2.70       26.19\n"),
            std::string::npos)
      << r.listing;
  EXPECT_EQ(r.listing.find("1.00+300"), std::string::npos) << r.listing;
  // The 79-column listing as well.
  edit("fort.2", "TIGN   99/MOLE     /", "TIGN   99/MOLE     /TSO      /");
  const ProgramRun narrow = run("fort.4", kReaction8, "O       +H2      =H       +OH                1.000E+300 2.7000   26.1918");
  EXPECT_NE(narrow.listing.find("1.00E+300  2.70  26.2\n"), std::string::npos) << narrow.listing;
  EXPECT_EQ(narrow.listing.find("1.00+300"), std::string::npos) << narrow.listing;
  // The listing of a data set: O2 1.0E-120 among H2 2.0 and N2 3.76 is the
  // mole fraction 1.0E-120 / 5.76 = 1.736E-121, which 1PE9.2 would write
  // as "1.74-121".
  const ProgramRun set = run("fort.2", "O2      =       1.0 ", "O2      =  1.0E-120 ");
  EXPECT_NE(set.listing.find("        H2      : 3.47E-01   O2      : 1.74E-121   N2      : 6.53E-01\n"),
            std::string::npos)
      << set.listing;
}

}  // namespace
}  // namespace qelpretest
