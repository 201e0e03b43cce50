// The records of the problem file: each one, written by its format as qelpre
// writes it, is read back by the same format as qelsim reads it, and gives
// the values written; a record whose texts were changed is refused, a number
// written otherwise than the writer writes it is read as written or refused
// with its record, line and columns, and a writer or a reader that hands
// over another number of values than the record's fields fails.  The rows
// of every record come from its format's field places.

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "diviva/fortio/fortio.h"
#include "diviva/problem/fort3.h"
#include "support/folders.h"
#include "support/workdir.h"

namespace {

namespace fio = diviva::fortio;
namespace fort3 = diviva::fort3;
using fio::IoStat;
using qelkin::testing::InWorkDir;
using qelkin::testing::read_file;
using qelkin::testing::write_file;

// The items of one record, in order: groups of names (of a width), whole
// numbers and reals.
struct Group {
  char kind;  // 'A' names, 'I' whole numbers, 'R' reals
  int count;
  int width = 8;  // of a name
};

// Seven species, so that the records of five or twenty values run over;
// a list holds 33 values (past its longest line, of 30).
constexpr int kNs = 7;
constexpr int kListValues = 33;

char kind_of(const fio::FieldPlace& p) {
  const char c = p.edit[p.edit.find_first_not_of("0123456789P")];
  return c == 'A' ? 'A' : c == 'I' ? 'I' : 'R';
}

// The rows of a record, from its field places: a record passes one value
// per field; a list the fields before its repeated group and then
// kListValues of the repeated kind.
std::vector<Group> groups_of(const fort3::Record& r) {
  const std::vector<fio::FieldPlace> places = fio::field_places_all(r.format);
  std::vector<Group> g;
  auto add = [&](const fio::FieldPlace& p, int n) {
    const char k = kind_of(p);
    const int width = p.last - p.first + 1;
    if (!g.empty() && g.back().kind == k && (k != 'A' || g.back().width == width)) {
      g.back().count += n;
    } else {
      g.push_back({k, n, width});
    }
  };
  if (!r.list) {
    for (const fio::FieldPlace& p : places) add(p, 1);
    return g;
  }
  const char repeated = kind_of(places.back());
  std::size_t i = 0;
  for (; i < places.size() && kind_of(places[i]) != repeated; ++i) add(places[i], 1);
  add(places.back(), kListValues);
  return g;
}

struct Row {
  const char* name;
  fort3::Record record;
};

std::ostream& operator<<(std::ostream& os, const Row& r) { return os << r.name; }

// Values that every field of the file keeps exactly: short names, small whole
// numbers, and positive reals with three significant digits that also fit
// F6.3 (the points' fields of nine columns hold no sign).
struct Values {
  std::vector<std::vector<std::string>> names;
  std::vector<std::vector<int>> ints;
  std::vector<std::vector<double>> reals;

  explicit Values(const std::vector<Group>& groups, bool blank) {
    int k = 0;
    for (const Group& g : groups) {
      names.emplace_back();
      ints.emplace_back();
      reals.emplace_back();
      for (int i = 0; i < g.count; ++i, ++k) {
        if (g.kind == 'A') {
          std::string v = blank ? std::string() : std::string("N") + std::to_string(k % 10);
          v.resize(static_cast<std::size_t>(g.width), ' ');
          names.back().push_back(v);
        } else if (g.kind == 'I') {
          ints.back().push_back(blank ? -7 : (k % 9) + 1);
        } else {
          const double choices[] = {1.25, 2.5, 0.0, 12.5, 0.375, 0.125};
          reals.back().push_back(blank ? -7.0 : choices[k % 6]);
        }
      }
    }
  }
};

// A value of its own in every field of a record, each one that every field
// keeps exactly: reals 0.25, 0.5, ... (three significant digits at most, up
// to the 40 values of the longest record the tests write), whole numbers 1,
// 2, ... and names AA, AB, ...
Values distinct_values(const std::vector<Group>& groups) {
  Values v(groups, false);
  int k = 0;
  for (std::size_t g = 0; g < groups.size(); ++g) {
    for (int i = 0; i < groups[g].count; ++i, ++k) {
      if (groups[g].kind == 'A') {
        std::string name{static_cast<char>('A' + k / 26), static_cast<char>('A' + k % 26)};
        name.resize(static_cast<std::size_t>(groups[g].width), ' ');
        v.names[g][static_cast<std::size_t>(i)] = name;
      } else if (groups[g].kind == 'I') {
        v.ints[g][static_cast<std::size_t>(i)] = k + 1;
      } else {
        v.reals[g][static_cast<std::size_t>(i)] = 0.25 * (k + 1);
      }
    }
  }
  return v;
}

// The values of a record in the order of its fields, as text: a name as it
// stands, a number as the value it has, each after its kind (A, I or R).
std::vector<std::string> in_field_order(const Values& v, const std::vector<Group>& groups) {
  std::vector<std::string> out;
  for (std::size_t g = 0; g < groups.size(); ++g) {
    for (int i = 0; i < groups[g].count; ++i) {
      const auto at = static_cast<std::size_t>(i);
      if (groups[g].kind == 'A') {
        out.push_back("A " + v.names[g][at]);
      } else if (groups[g].kind == 'I') {
        out.push_back("I " + std::to_string(v.ints[g][at]));
      } else {
        std::ostringstream s;
        s.precision(17);
        s << "R " << v.reals[g][at];
        out.push_back(s.str());
      }
    }
  }
  return out;
}

fio::InArg in_arg(Values& v, const std::vector<Group>& groups, std::size_t i) {
  if (groups[i].kind == 'A') return fio::InArg(std::span<std::string>(v.names[i]));
  if (groups[i].kind == 'I') return fio::InArg(std::span<int>(v.ints[i]));
  return fio::InArg(std::span<double>(v.reals[i]));
}

fio::OutArg out_arg(const Values& v, const std::vector<Group>& groups, std::size_t i) {
  if (groups[i].kind == 'A') return fio::OutArg(std::span<const std::string>(v.names[i]));
  if (groups[i].kind == 'I') return fio::OutArg(std::span<const int>(v.ints[i]));
  return fio::OutArg(std::span<const double>(v.reals[i]));
}

void write_record(int unit, const fort3::Record& r, const std::vector<Group>& g, const Values& v) {
  switch (g.size()) {
    case 0: fort3::write(unit, r); break;
    case 1: fort3::write(unit, r, {out_arg(v, g, 0)}); break;
    case 2: fort3::write(unit, r, {out_arg(v, g, 0), out_arg(v, g, 1)}); break;
    case 3: fort3::write(unit, r, {out_arg(v, g, 0), out_arg(v, g, 1), out_arg(v, g, 2)}); break;
    case 4:
      fort3::write(unit, r, {out_arg(v, g, 0), out_arg(v, g, 1), out_arg(v, g, 2), out_arg(v, g, 3)});
      break;
    default: FAIL() << "more groups than the test handles";
  }
}

IoStat read_record(int unit, const fort3::Record& r, const std::vector<Group>& g, Values& v) {
  switch (g.size()) {
    case 0: return fort3::read(unit, r);
    case 1: return fort3::read(unit, r, {in_arg(v, g, 0)});
    case 2: return fort3::read(unit, r, {in_arg(v, g, 0), in_arg(v, g, 1)});
    case 3: return fort3::read(unit, r, {in_arg(v, g, 0), in_arg(v, g, 1), in_arg(v, g, 2)});
    case 4:
      return fort3::read(unit, r, {in_arg(v, g, 0), in_arg(v, g, 1), in_arg(v, g, 2), in_arg(v, g, 3)});
    default: return IoStat::error;
  }
}

const Row kRecords[] = {
    {"Options", fort3::kOptions},
    {"SpeciesCount", fort3::kSpeciesCount},
    {"ElementCount", fort3::kElementCount},
    {"SpeciesNames", fort3::kSpeciesNames},
    {"SpeciesMasses", fort3::kSpeciesMasses},
    {"ElementSymbols", fort3::kElementSymbols},
    {"ElementMasses", fort3::kElementMasses},
    {"Composition", fort3::kComposition},
    {"ConductivityFit", fort3::kConductivityFit},
    {"ConductivityFitMono", fort3::kConductivityFitMono},
    {"ViscosityFit", fort3::kViscosityFit},
    {"DiffusionFit", fort3::kDiffusionFit},
    {"WellDepths", fort3::kWellDepths},
    {"CollisionDiameters", fort3::kCollisionDiameters},
    {"DipoleData1", fort3::kDipoleData1},
    {"DipoleData2", fort3::kDipoleData2},
    {"DipoleData3", fort3::kDipoleData3},
    {"MassThermoFits", fort3::kMassThermoFits},
    {"ThermoFits", fort3::kThermoFits},
    {"ReactionCount", fort3::kReactionCount},
    {"ThirdBodyCount", fort3::kThirdBodyCount},
    {"Reaction", fort3::kReaction},
    {"FallOff", fort3::kFallOff},
    {"PointerCount", fort3::kPointerCount},
    {"Pointers", fort3::kPointers},
    {"PairFlags", fort3::kPairFlags},
    {"InertSpecies", fort3::kInertSpecies},
    {"Efficiencies", fort3::kEfficiencies},
    {"ManifoldCompositionHeading", fort3::kManifoldCompositionHeading},
    {"ManifoldValues", fort3::kManifoldValues},
    {"ControllingVectorCount", fort3::kControllingVectorCount},
    {"DomainLimitCount", fort3::kDomainLimitCount},
    {"UpdateLimitCount", fort3::kUpdateLimitCount},
    {"TableMarker", fort3::kTableMarker},
    {"TableCoordinates", fort3::kTableCoordinates},
    {"MixingPoint", fort3::kMixingPoint},
    {"AdditionalPoint", fort3::kAdditionalPoint},
    {"PartialEquilibriumCount", fort3::kPartialEquilibriumCount},
    {"QuasiSteadyCount", fort3::kQuasiSteadyCount},
    {"ZeroSpeciesCount", fort3::kZeroSpeciesCount},
    {"ReducedList", fort3::kReducedList},
    {"ComplexCount", fort3::kComplexCount},
    {"ComplexStoichiometry", fort3::kComplexStoichiometry},
    {"ComplexSpecies", fort3::kComplexSpecies},
    {"ComplexOrders", fort3::kComplexOrders},
    {"ComplexRate", fort3::kComplexRate},
    {"SpeciesFlags", fort3::kSpeciesFlags},
    {"PointCounts", fort3::kPointCounts},
    {"PressurePoint", fort3::kPressurePoint},
    {"VolumePoint", fort3::kVolumePoint},
    {"TemperaturePoint", fort3::kTemperaturePoint},
    {"MoleFractions", fort3::kMoleFractions},
    {"Times", fort3::kTimes},
    {"Tolerances", fort3::kTolerances},
    {"Wall", fort3::kWall},
    {"ZonesHeading", fort3::kZonesHeading},
    {"ZoneNumber", fort3::kZoneNumber},
    {"ZoneTemperature", fort3::kZoneTemperature},
    {"ZoneMoleFractions", fort3::kZoneMoleFractions},
    {"ZoneVolumeShares", fort3::kZoneVolumeShares},
    {"ZoneHeatTransfer", fort3::kZoneHeatTransfer},
    {"EngineHeading", fort3::kEngineHeading},
    {"EngineTiming", fort3::kEngineTiming},
    {"EngineGeometry", fort3::kEngineGeometry},
    {"EngineStroke", fort3::kEngineStroke},
};

class ProblemFileRecords : public qelkin::testing::InMemoryWorkDir, public ::testing::WithParamInterface<Row> {
 protected:
  void TearDown() override { fio::close(3); }

  // The record written with its values, a line "NEXT" after it; the file's
  // text.
  std::string written_file() {
    const Row& r = GetParam();
    const std::vector<Group> g = groups_of(r.record);
    write_record(3, r.record, g, Values(g, false));
    fio::write(3, "(A)", {"NEXT"});
    fio::close(3);
    return read_file("fort.3");
  }

  // Reads the record back from `text` (as fort.3).
  IoStat read_back(const std::string& text, Values* into = nullptr) {
    fio::close(3);
    write_file("fort.3", text);
    const std::vector<Group> g = groups_of(GetParam().record);
    Values read(g, true);
    const IoStat st = read_record(3, GetParam().record, g, read);
    if (into != nullptr) *into = read;
    return st;
  }
};

// The start of line `n` (from 1) of `text`.
std::size_t line_start(const std::string& text, int n) {
  std::size_t at = 0;
  for (int i = 1; i < n; ++i) at = text.find('\n', at) + 1;
  return at;
}

// The text of the field `p` of the record, in its line (from 1).
std::string field_text(const std::string& text, const fio::FieldPlace& p) {
  const std::size_t at = line_start(text, p.record + 1);
  const std::string line = text.substr(at, text.find('\n', at) - at);
  const auto from = static_cast<std::size_t>(p.first - 1);
  std::string f = line.size() > from ? line.substr(from, static_cast<std::size_t>(p.last - p.first + 1)) : "";
  f.resize(static_cast<std::size_t>(p.last - p.first + 1), ' ');
  return f;
}

// `text` with the field `p` replaced by `f` (of the field's width).
std::string with_field(std::string text, const fio::FieldPlace& p, const std::string& f) {
  const std::size_t at = line_start(text, p.record + 1) + static_cast<std::size_t>(p.first - 1);
  std::size_t end = text.find('\n', line_start(text, p.record + 1));
  if (end < at + f.size()) text.insert(end, at + f.size() - end, ' ');
  text.replace(at, f.size(), f);
  return text;
}

std::string right_justified(const std::string& v, const fio::FieldPlace& p) {
  const auto w = static_cast<std::size_t>(p.last - p.first + 1);
  return std::string(w > v.size() ? w - v.size() : 0, ' ') + v;
}

TEST_P(ProblemFileRecords, ReadBackByTheirOwnFormatGiveTheValuesWritten) {
  const fort3::Record& r = GetParam().record;
  const std::vector<Group> g = groups_of(r);
  const Values written(g, false);
  write_record(3, r, g, written);
  fio::write(3, "(A)", {"NEXT"});
  fio::rewind(3);
  Values read(g, true);
  ASSERT_EQ(read_record(3, r, g, read), IoStat::ok) << fort3::refusal() << "\n" << read_file("fort.3");
  EXPECT_EQ(read.names, written.names);
  EXPECT_EQ(read.ints, written.ints);
  EXPECT_EQ(read.reals, written.reals);
  // The read took the record's lines and no more.
  std::string next;
  ASSERT_EQ(fio::read_line(3, next), IoStat::ok);
  EXPECT_EQ(next, "NEXT");
}

// A record whose texts were changed by hand (a letter of the first text
// that stands there turned to lower case, or to '#' where it has none) is
// no record of its kind.
TEST_P(ProblemFileRecords, WithAChangedTextAreRefused) {
  const fort3::Record& r = GetParam().record;
  const std::size_t quote = r.format.find('\'');
  if (quote == std::string_view::npos) GTEST_SKIP() << "the record holds no text";
  std::string text = written_file();
  // The first text of the format stands in the record as written.
  const std::size_t end = r.format.find('\'', quote + 1);
  const std::string literal(r.format.substr(quote + 1, end - quote - 1));
  const std::size_t at = text.find(literal);
  ASSERT_NE(at, std::string::npos) << literal;
  const std::size_t letter = text.find_first_not_of(' ', at);
  ASSERT_LT(letter, at + literal.size());
  text[letter] = std::isupper(static_cast<unsigned char>(text[letter])) ? static_cast<char>(std::tolower(text[letter]))
                                                                          : '#';
  EXPECT_EQ(read_back(text), IoStat::error) << text;
  EXPECT_NE(fort3::refusal().find(literal), std::string::npos) << fort3::refusal();
  EXPECT_NE(fort3::refusal().find(std::string(r.name)), std::string::npos) << fort3::refusal();
}

// A number written without its exponent in a field of the record (1PE
// fields scale such a number by a tenth on a plain read) is read as its
// text spells it: the record gives the values written.
TEST_P(ProblemFileRecords, ANumberWithoutItsExponentIsReadAsWritten) {
  const std::string text = written_file();
  for (const fio::FieldPlace& p : fio::field_places_all(GetParam().record.format)) {
    if (kind_of(p) != 'R') continue;
    const double x = std::strtod(field_text(text, p).c_str(), nullptr);
    if (x == 0.0) continue;
    std::ostringstream plain;
    plain << x;  // 1.25, 12.5, 0.375: no exponent
    ASSERT_EQ(plain.str().find('e'), std::string::npos);
    Values read(groups_of(GetParam().record), true);
    const std::string spelt = with_field(text, p, right_justified(plain.str(), p));
    ASSERT_EQ(read_back(spelt, &read), IoStat::ok) << fort3::refusal() << "\n" << spelt;
    const Values written(groups_of(GetParam().record), false);
    EXPECT_EQ(read.reals, written.reals) << spelt;
    return;
  }
  GTEST_SKIP() << "the record holds no number other than 0";
}

// A field that holds nothing, or a number with a blank inside, is refused
// with the record, its line and the field's columns (a plain read takes
// the one for 0 and the other for the digits run together).
TEST_P(ProblemFileRecords, AnEmptyFieldOrABlankInsideANumberIsRefused) {
  const std::string text = written_file();
  for (const fio::FieldPlace& p : fio::field_places_all(GetParam().record.format)) {
    if (kind_of(p) == 'A') continue;
    const std::string columns = "columns " + std::to_string(p.first) + "-" + std::to_string(p.last);
    const std::string line = "line = " + std::to_string(p.record + 1);
    const std::string empty = with_field(text, p, std::string(static_cast<std::size_t>(p.last - p.first + 1), ' '));
    EXPECT_EQ(read_back(empty), IoStat::error) << empty;
    for (const std::string& part : {std::string(GetParam().record.name), columns, line, std::string("where its ")})
      EXPECT_NE(fort3::refusal().find(part), std::string::npos) << part << " in " << fort3::refusal();
    // A blank in place of the last digit but one of the number.
    std::string f = field_text(text, p);
    const std::size_t last = f.find_last_of("0123456789");
    const std::size_t before = f.find_last_of("0123456789", last - 1);
    if (before == std::string::npos || before == 0 || f[before - 1] == ' ') return;
    f[before] = ' ';
    const std::string inner = with_field(text, p, f);
    EXPECT_EQ(read_back(inner), IoStat::error) << inner;
    EXPECT_NE(fort3::refusal().find("a blank inside its number"), std::string::npos) << fort3::refusal();
    EXPECT_NE(fort3::refusal().find(columns), std::string::npos) << fort3::refusal();
    return;
  }
  GTEST_SKIP() << "the record holds no number";
}

// A value after the record's last one, or after the last field of any of
// its lines (a field added on the writer's side only, or by hand), is
// refused with the record, its line and columns.
TEST_P(ProblemFileRecords, AValueAfterTheLastIsRefused) {
  const std::string text = written_file();
  const std::size_t next = text.rfind("NEXT\n");
  ASSERT_NE(next, std::string::npos);
  int lines = 0;
  for (std::size_t i = 0; i < next; ++i) lines += text[i] == '\n' ? 1 : 0;
  for (int line = 1; line <= lines; ++line) {
    std::string spoilt = text;
    spoilt.insert(line_start(text, line + 1) - 1, "  1.0000E+00");
    EXPECT_EQ(read_back(spoilt), IoStat::error) << spoilt;
    for (const std::string& part : {std::string(GetParam().record.name), "line = " + std::to_string(line),
                                    std::string("E+00' in columns"), std::string("after its last value")})
      EXPECT_NE(fort3::refusal().find(part), std::string::npos) << part << " in " << fort3::refusal();
  }
}

// A writer that passes, or a reader that takes, one value more or fewer
// than a record's fields ends the program naming the record: a field added
// on one side only fails the first run that writes or reads it.
TEST_P(ProblemFileRecords, AWriterOrAReaderWithAnotherNumberOfValuesFails) {
  const fort3::Record& r = GetParam().record;
  if (r.list) GTEST_SKIP() << "a list holds as many values as its count says";
  std::vector<Group> more = groups_of(r);
  if (more.empty()) more.push_back({'R', 0});
  ++more.back().count;
  const std::string names = std::string(r.name);
  EXPECT_EXIT(
      {
        write_record(3, r, more, Values(more, false));
        std::exit(0);
      },
      ::testing::ExitedWithCode(3), "THE WRITER HANDS OVER");
  EXPECT_EXIT(
      {
        write_file("fort.3", "\n\n\n\n");
        Values v(more, true);
        (void)read_record(3, r, more, v);
        std::exit(0);
      },
      ::testing::ExitedWithCode(3), "RECORD " + names.substr(0, names.find('(')));
  if (more.back().count < 2) return;
  std::vector<Group> fewer = groups_of(r);
  --fewer.back().count;
  EXPECT_EXIT(
      {
        write_record(3, r, fewer, Values(fewer, false));
        std::exit(0);
      },
      ::testing::ExitedWithCode(3), "THE WRITER HANDS OVER");
}

// Each field of a record, written with a value of its own, is read back into
// the member that stands at its place in the reader's list, and into no
// other: a writer or a format that moves a value to another field (one
// that swaps ATOS and RTOS) fails here, where values repeated from field
// to field would hide it.
TEST_P(ProblemFileRecords, EachFieldCarriesItsOwnValueToItsOwnMember) {
  const fort3::Record& r = GetParam().record;
  const std::vector<Group> g = groups_of(r);
  const Values written = distinct_values(g);
  write_record(3, r, g, written);
  fio::write(3, "(A)", {"NEXT"});
  fio::close(3);
  const std::string text = read_file("fort.3");
  Values read(g, true);
  ASSERT_EQ(read_back(text, &read), IoStat::ok) << fort3::refusal() << "\n" << text;
  const std::vector<std::string> want = in_field_order(written, g);
  const std::vector<std::string> got = in_field_order(read, g);
  ASSERT_EQ(got.size(), want.size());
  const std::vector<fio::FieldPlace> places = fio::field_places_all(r.format);
  std::set<std::string> seen;
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_TRUE(seen.insert(want[i]).second) << "value " << want[i] << " written twice";
    std::string where = "member " + std::to_string(i + 1);
    if (i < places.size()) {
      where += " (line " + std::to_string(places[i].record + 1) + ", columns " + std::to_string(places[i].first) + "-" +
               std::to_string(places[i].last) + ", " + places[i].edit + ")";
    }
    EXPECT_EQ(got[i], want[i]) << where << " of " << r.name << "\n" << text;
  }
}

// The text of a record written with its own value in every field, and the
// lines of the record (the fields of the first line of a list).
struct Written {
  std::string text;
  std::vector<fio::FieldPlace> places;
  int lines = 0;
};

// The columns a refusal names ("column 7", "columns 13-32"), each as a pair.
std::vector<std::pair<int, int>> named_columns(const std::string& refusal) {
  std::vector<std::pair<int, int>> out;
  static const std::regex cols(R"(columns? +(\d+)(?: *- *(\d+))?)");
  for (auto it = std::sregex_iterator(refusal.begin(), refusal.end(), cols); it != std::sregex_iterator(); ++it) {
    const int a = std::stoi((*it)[1]);
    out.emplace_back(a, (*it)[2].matched ? std::stoi((*it)[2]) : a);
  }
  return out;
}

// Whether the refusal names record `r`, line `line` and columns that
// include `from`..`to` in part.
::testing::AssertionResult names_its_place(const std::string& refusal, const fort3::Record& r, int line, int from,
                                           int to) {
  if (refusal.find("RECORD " + std::string(r.name) + ":") == std::string::npos)
    return ::testing::AssertionFailure() << "no record name in: " << refusal;
  if (refusal.find("line = " + std::to_string(line) + ")") == std::string::npos)
    return ::testing::AssertionFailure() << "no line " << line << " in: " << refusal;
  for (const auto& [a, b] : named_columns(refusal)) {
    if (a <= to && b >= from) return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "no columns in " << from << "-" << to << " in: " << refusal;
}

// A digit in every column of a record that no field of its format takes (the
// columns that X, TR and T edits pass over, and the record's texts), on every
// line of a record and the first line of a list: each is refused, naming the
// record, the line and columns that hold the digit.  Before, a digit in a
// column that a skip passes over was dropped without a word.
TEST_P(ProblemFileRecords, ADigitInAColumnNoFieldTakesIsRefusedWithItsPlace) {
  const fort3::Record& r = GetParam().record;
  const std::vector<Group> g = groups_of(r);
  write_record(3, r, g, distinct_values(g));
  fio::write(3, "(A)", {"NEXT"});
  fio::close(3);
  const std::string text = read_file("fort.3");
  const std::vector<fio::FieldPlace> places = fio::field_places_all(r.format);
  const int lines = places.empty() ? 1 : places.back().record + 1;
  int tried = 0;
  for (int line = 1; line <= lines; ++line) {
    const std::size_t at = line_start(text, line);
    const std::size_t length = text.find('\n', at) - at;
    for (int col = 1; col <= static_cast<int>(length) + 1; ++col) {
      bool in_field = false;
      for (const fio::FieldPlace& p : places) in_field = in_field || (p.record + 1 == line && p.first <= col && col <= p.last);
      if (in_field) continue;
      std::string spoilt = text;
      const std::size_t c = at + static_cast<std::size_t>(col - 1);
      if (col > static_cast<int>(length)) {
        spoilt.insert(c, "7");
      } else {
        spoilt[c] = spoilt[c] == '7' ? '3' : '7';
      }
      ++tried;
      ASSERT_EQ(read_back(spoilt), IoStat::error) << "a digit in line " << line << ", column " << col << ":\n" << spoilt;
      EXPECT_TRUE(names_its_place(fort3::refusal(), r, line, col, col)) << "line " << line << ", column " << col;
    }
  }
  EXPECT_GT(tried, 0);
}

// The value a field's text spells, as in_field_order gives it: a name as
// it stands, a number trimmed and converted by the C library.
std::string spelt(const std::string& text, const fio::FieldPlace& p) {
  const std::string f = field_text(text, p);
  if (kind_of(p) == 'A') return "A " + f;
  const std::size_t a = f.find_first_not_of(' ');
  const std::string t = a == std::string::npos ? "" : f.substr(a, f.find_last_not_of(' ') - a + 1);
  if (kind_of(p) == 'I') return "I " + std::to_string(std::strtol(t.c_str(), nullptr, 10));
  std::ostringstream s;
  s.precision(17);
  s << "R " << std::strtod(t.c_str(), nullptr);
  return s.str();
}

// Every number of a record moved one column to the left or to the right
// (the number's text; its field's other columns left as they stand):
// - where it stays inside its field, every field is read with the value
//   written;
// - where a digit then stands in a column that no field takes (a skipped
//   column, a text of the record), the record is refused, naming it, the
//   line and columns at the number;
// - where it runs into the next field (fields without a column between
//   them, 20I3), the record is refused so, or every field is read as its
//   text now spells it.
// Before, a number moved out of its field was read as another number:
// 0.1479 as 1.479, an E of 496,400 as 96,400.
TEST_P(ProblemFileRecords, ANumberMovedOneColumnIsRefusedWithItsPlaceOrReadAsWritten) {
  const fort3::Record& r = GetParam().record;
  const std::vector<Group> g = groups_of(r);
  const Values written = distinct_values(g);
  write_record(3, r, g, written);
  fio::write(3, "(A)", {"NEXT"});
  fio::close(3);
  const std::string text = read_file("fort.3");
  const std::vector<std::string> want = in_field_order(written, g);
  const std::vector<fio::FieldPlace> places = fio::field_places_all(r.format);
  int moved = 0;
  for (std::size_t i = 0; i < places.size(); ++i) {
    const fio::FieldPlace& p = places[i];
    if (kind_of(p) == 'A') continue;
    const std::size_t at = line_start(text, p.record + 1);
    const std::size_t length = text.find('\n', at) - at;
    const std::string f = field_text(text, p);
    // the number's columns in the line (from 0, the end past it)
    const std::size_t from = static_cast<std::size_t>(p.first - 1) + f.find_first_not_of(' ');
    const std::size_t to = static_cast<std::size_t>(p.first - 1) + f.find_last_not_of(' ') + 1;
    for (int by : {-1, +1}) {
      if (by < 0 && from == 0) continue;
      std::string line = text.substr(at, length);
      line.resize(std::max(line.size(), to + 1), ' ');
      const std::string number = line.substr(from, to - from);
      line.replace(from, number.size(), std::string(number.size(), ' '));
      line.replace(from + static_cast<std::size_t>(by), number.size(), number);
      std::string spoilt = text;
      spoilt.replace(at, length, line.substr(0, line.find_last_not_of(' ') + 1));
      ++moved;
      // The column (from 1) the number moves into, and what takes it.
      const int into = by < 0 ? static_cast<int>(from) : static_cast<int>(to) + 1;
      const bool inside = into >= p.first && into <= p.last;
      bool next_field = false;
      for (const fio::FieldPlace& q : places) next_field = next_field || (&q != &p && q.record == p.record && q.first <= into && into <= q.last);
      const std::string what = "field " + std::to_string(i + 1) + " (line " + std::to_string(p.record + 1) +
                               ", columns " + std::to_string(p.first) + "-" + std::to_string(p.last) + ") moved by " +
                               std::to_string(by) + ":\n" + spoilt;
      Values read(g, true);
      if (read_back(spoilt, &read) == IoStat::error) {
        EXPECT_FALSE(inside) << "refused inside its field: " << fort3::refusal() << "\n" << what;
        EXPECT_TRUE(names_its_place(fort3::refusal(), r, p.record + 1, p.first - 1, p.last + 1)) << what;
        continue;
      }
      EXPECT_TRUE(inside || next_field) << "read with a digit outside every field\n" << what;
      const std::vector<std::string> got = in_field_order(read, g);
      if (inside) {
        EXPECT_EQ(got, want) << what;
      } else {
        for (std::size_t k = 0; k < places.size() && k < got.size(); ++k)
          EXPECT_EQ(got[k], spelt(spoilt, places[k])) << "field " << k + 1 << " after " << what;
      }
    }
  }
  if (moved == 0) GTEST_SKIP() << "the record holds no number";
}

// In a file of finite numbers (refuse_non_finite, as the engine reads
// fort.3), Infinity or NaN in a number field is refused at the field: the
// refusal names the record, the field's line and columns and what stands
// there.  Before, the refusal came after the whole record, quoted the last
// line it had read (for a list, the next line) and named an item by its
// count in the statement.
TEST_P(ProblemFileRecords, InfinityOrNaNIsRefusedAtItsField) {
  const fort3::Record& r = GetParam().record;
  const std::vector<Group> g = groups_of(r);
  write_record(3, r, g, distinct_values(g));
  fio::write(3, "(A)", {"NEXT"});
  fio::close(3);
  const std::string text = read_file("fort.3");
  int tried = 0;
  fio::refuse_non_finite(3);
  for (const fio::FieldPlace& p : fio::field_places_all(r.format)) {
    if (kind_of(p) != 'R') continue;
    for (const std::string v : {"NaN", "Inf", "-Infinity"}) {
      if (v.size() > static_cast<std::size_t>(p.last - p.first + 1)) continue;
      const std::string spoilt = with_field(text, p, right_justified(v, p));
      ++tried;
      EXPECT_EQ(read_back(spoilt), IoStat::error) << spoilt;
      const std::string columns = "columns " + std::to_string(p.first) + "-" + std::to_string(p.last);
      for (const std::string& part : {"RECORD " + std::string(r.name) + ":", "line = " + std::to_string(p.record + 1) + ")",
                                      columns, v + "' in", std::string("not finite")})
        EXPECT_NE(fort3::refusal().find(part), std::string::npos) << part << " in " << fort3::refusal();
    }
  }
  fio::refuse_non_finite(3, false);
  if (tried == 0) GTEST_SKIP() << "the record holds no real";
}

// Every number field of a record in the spellings a hand or another
// writer may give it, each read as written (every field of the record gives
// the value written) or refused naming the record, the line and the
// field's columns:
// - the digits of the exponent left out ("2.5E+", "2.5E", "2E-"), at the
//   edge of the field and with a blank after them, and a sign alone: no
//   number, refused (an edit reads them as 2.5, 2 and 0);
// - a blank inside the number: refused;
// - a tab in place of a blank of the field, and the value re-spelt (the
//   exponent letter D or e, a plus sign, a leading zero): read as written
//   or refused.
// The moves of a number and the digits in skipped columns are the cases
// above.
TEST_P(ProblemFileRecords, EverySpellingOfANumberIsReadAsWrittenOrRefusedWithItsPlace) {
  const fort3::Record& r = GetParam().record;
  const std::vector<Group> g = groups_of(r);
  const Values written = distinct_values(g);
  write_record(3, r, g, written);
  fio::write(3, "(A)", {"NEXT"});
  fio::close(3);
  const std::string text = read_file("fort.3");
  const std::vector<std::string> want = in_field_order(written, g);
  const std::vector<fio::FieldPlace> places = fio::field_places_all(r.format);
  int tried = 0;
  for (std::size_t i = 0; i < places.size(); ++i) {
    const fio::FieldPlace& p = places[i];
    if (kind_of(p) == 'A') continue;
    const auto width = static_cast<std::size_t>(p.last - p.first + 1);
    const std::string f = field_text(text, p);
    const std::size_t a = f.find_first_not_of(' ');
    const std::string t = a == std::string::npos ? "" : f.substr(a, f.find_last_not_of(' ') - a + 1);
    struct Case {
      std::string what, field;
      bool no_number;
    };
    std::vector<Case> cases;
    for (const std::string x : {"2.5E+", "2.5E", "2.5E-", "2E+", "2E-", "2E"}) {
      if (x.size() <= width) cases.push_back({"\"" + x + "\"", right_justified(x, p), true});
      if (x.size() + 1 <= width) cases.push_back({"\"" + x + " \"", right_justified(x + " ", p), true});
    }
    for (const std::string x : {"-", "+"}) {
      cases.push_back({"a bare \"" + x + "\"", right_justified(x, p), true});
      cases.push_back({"a bare \"" + x + "\" first", x + std::string(width - 1, ' '), true});
    }
    const std::size_t last = t.find_last_of("0123456789");
    const std::size_t before = last == std::string::npos || last == 0 ? std::string::npos : t.find_last_of("0123456789", last - 1);
    if (before != std::string::npos && before > 0) {
      std::string b = f;
      b[a + before] = ' ';
      cases.push_back({"a blank inside", b, true});
    }
    if (f[0] == ' ') {
      std::string tab = f;
      tab[0] = '\t';
      cases.push_back({"a tab for its first blank", tab, false});
    }
    std::vector<std::string> again;
    if (const std::size_t e = t.find('E'); e != std::string::npos) {
      for (const char letter : {'D', 'e', 'd'}) {
        std::string d = t;
        d[e] = letter;
        again.push_back(d);
      }
    }
    if (!t.empty() && t[0] != '-' && t[0] != '+') {
      again.push_back("+" + t);
      again.push_back("0" + t);
    }
    for (const std::string& s : again)
      if (s.size() < width) cases.push_back({"re-spelt \"" + s + "\"", right_justified(s, p), false});
    for (const Case& c : cases) {
      const std::string spoilt = with_field(text, p, c.field);
      const std::string what = "field " + std::to_string(i + 1) + " (line " + std::to_string(p.record + 1) +
                               ", columns " + std::to_string(p.first) + "-" + std::to_string(p.last) + ", " + p.edit +
                               "): " + c.what + ":\n" + spoilt;
      ++tried;
      Values read(g, true);
      if (read_back(spoilt, &read) == IoStat::ok) {
        EXPECT_FALSE(c.no_number) << "read, where no number stands: " << what;
        EXPECT_EQ(in_field_order(read, g), want) << what;
      } else {
        EXPECT_TRUE(names_its_place(fort3::refusal(), r, p.record + 1, p.first, p.last)) << what;
      }
    }
  }
  if (tried == 0) GTEST_SKIP() << "the record holds no number";
}

INSTANTIATE_TEST_SUITE_P(EveryKind, ProblemFileRecords, ::testing::ValuesIn(kRecords),
                         [](const ::testing::TestParamInfo<Row>& p) { return std::string(p.param.name); });

// The table above holds every record that fort3.h names.
TEST(ProblemFileDescription, EveryRecordIsInTheTest) {
  std::ifstream in(qelkin::testing::source_dir() + "/diviva/problem/fort3.h");
  std::stringstream text;
  text << in.rdbuf();
  const std::string s = text.str();
  std::set<std::string> named;
  const std::regex constant(R"(constexpr Record k(\w+)\{)");
  for (auto it = std::sregex_iterator(s.begin(), s.end(), constant); it != std::sregex_iterator(); ++it)
    named.insert((*it)[1]);
  std::set<std::string> tested;
  for (const Row& r : kRecords) tested.insert(r.name);
  EXPECT_FALSE(named.empty());
  EXPECT_EQ(named, tested);
}

// Adding a field, as docs/development.md says: the format gets the field,
// the writer its value and the reader its place.  Done on one side only, the
// first run fails; done on both, the record carries the value.
TEST(ProblemFileDescription, AFieldAddedToARecordTravelsOnlyWhenBothSidesHandItOver) {
  qelkin::testing::WorkDir dir;
  constexpr fort3::Record widened{"STROKE,LAMBDA,RON", "(1X,'STROKE,LAMBDA,RON',6X,5(1PE11.4,1X))"};
  const std::array<double, 4> old_values{0.1, 1.0, 95.0, 0.0};
  const std::array<double, 5> new_values{0.1, 1.0, 95.0, 0.0, 2.5};
  const auto old_writer = [&] {
    fort3::write(3, widened, {old_values});
    std::exit(0);
  };
  EXPECT_EXIT(old_writer(), ::testing::ExitedWithCode(3), "THE WRITER HANDS OVER 4 VALUES FOR THE 5 FIELDS");
  fort3::write(3, widened, {new_values});
  fio::rewind(3);
  const auto old_reader = [&] {
    std::array<double, 4> four{};
    (void)fort3::read(3, widened, {four});
    std::exit(0);
  };
  EXPECT_EXIT(old_reader(), ::testing::ExitedWithCode(3), "THE READER HANDS OVER 4 VALUES FOR THE 5 FIELDS");
  // The old reader on the new record: the value it does not take is refused.
  double a = 0, b = 0, c = 0, d = 0, e = 0;
  EXPECT_EQ(fort3::read(3, fort3::kEngineStroke, {a, b, c, d}), IoStat::error);
  EXPECT_NE(fort3::refusal().find("after its last value"), std::string::npos) << fort3::refusal();
  fio::rewind(3);
  ASSERT_EQ(fort3::read(3, widened, {a, b, c, d, e}), IoStat::ok) << fort3::refusal();
  EXPECT_EQ(e, 2.5);
  fio::close(3);
}

}  // namespace
