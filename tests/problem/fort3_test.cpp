// The records of the problem file: each one, written by its format as qelpre
// writes it, is read back by the same format as qelsim reads it, and gives
// the values written; a record whose texts were changed is refused.

#include <gtest/gtest.h>

#include <cctype>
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

struct Record {
  const char* name;
  std::string_view format;
  std::vector<Group> items;
};

std::ostream& operator<<(std::ostream& os, const Record& r) { return os << r.name; }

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

void write_record(int unit, const Record& r, const Values& v) {
  const auto& g = r.items;
  switch (g.size()) {
    case 0: fio::write(unit, r.format); break;
    case 1: fio::write(unit, r.format, {out_arg(v, g, 0)}); break;
    case 2: fio::write(unit, r.format, {out_arg(v, g, 0), out_arg(v, g, 1)}); break;
    case 3: fio::write(unit, r.format, {out_arg(v, g, 0), out_arg(v, g, 1), out_arg(v, g, 2)}); break;
    case 4:
      fio::write(unit, r.format, {out_arg(v, g, 0), out_arg(v, g, 1), out_arg(v, g, 2), out_arg(v, g, 3)});
      break;
    default: FAIL() << "more groups than the test handles";
  }
}

IoStat read_record(int unit, const Record& r, Values& v) {
  const auto& g = r.items;
  switch (g.size()) {
    case 0: return fio::read_as_written(unit, r.format);
    case 1: return fio::read_as_written(unit, r.format, {in_arg(v, g, 0)});
    case 2: return fio::read_as_written(unit, r.format, {in_arg(v, g, 0), in_arg(v, g, 1)});
    case 3: return fio::read_as_written(unit, r.format, {in_arg(v, g, 0), in_arg(v, g, 1), in_arg(v, g, 2)});
    case 4:
      return fio::read_as_written(unit, r.format,
                                  {in_arg(v, g, 0), in_arg(v, g, 1), in_arg(v, g, 2), in_arg(v, g, 3)});
    default: return IoStat::error;
  }
}

// Seven species, so that the records of five or twenty values run over.
constexpr int kNs = 7;

const Record kRecords[] = {
    {"Options", fort3::kOptions, {{'I', 40}}},
    {"SpeciesCount", fort3::kSpeciesCount, {{'I', 1}}},
    {"ElementCount", fort3::kElementCount, {{'I', 1}}},
    {"SpeciesNames", fort3::kSpeciesNames, {{'A', kNs}}},
    {"SpeciesMasses", fort3::kSpeciesMasses, {{'R', kNs}}},
    {"ElementSymbols", fort3::kElementSymbols, {{'A', 3, 2}}},
    {"ElementMasses", fort3::kElementMasses, {{'R', 3}}},
    {"Composition", fort3::kComposition, {{'R', 3 * kNs}}},
    {"ConductivityFit", fort3::kConductivityFit, {{'I', 1}, {'R', 4}}},
    {"ConductivityFitMono", fort3::kConductivityFitMono, {{'I', 1}, {'R', 4}}},
    {"ViscosityFit", fort3::kViscosityFit, {{'I', 1}, {'R', 4}}},
    {"DiffusionFit", fort3::kDiffusionFit, {{'I', 2}, {'R', 4}}},
    {"WellDepths", fort3::kWellDepths, {{'R', kNs}}},
    {"CollisionDiameters", fort3::kCollisionDiameters, {{'R', kNs}}},
    {"DipoleData1", fort3::kDipoleData1, {{'R', kNs}}},
    {"DipoleData2", fort3::kDipoleData2, {{'R', kNs}}},
    {"DipoleData3", fort3::kDipoleData3, {{'R', kNs}}},
    {"MassThermoFits", fort3::kMassThermoFits, {{'I', 1}, {'R', 17}}},
    {"ThermoFits", fort3::kThermoFits, {{'A', 1}, {'R', 17}}},
    {"ReactionCount", fort3::kReactionCount, {{'I', 1}}},
    {"ThirdBodyCount", fort3::kThirdBodyCount, {{'I', 1}}},
    {"Reaction", fort3::kReaction, {{'I', 6}, {'R', 3}, {'I', 1}, {'R', 3}}},
    {"FallOff", fort3::kFallOff, {{'R', 8}}},
    {"PointerCount", fort3::kPointerCount, {{'I', 1}}},
    {"Pointers", fort3::kPointers, {{'I', 15}}},
    {"PairFlags", fort3::kPairFlags, {{'I', 35}}},
    {"InertSpecies", fort3::kInertSpecies, {{'I', 1}}},
    {"Efficiencies", fort3::kEfficiencies, {{'A', 1, 4}, {'R', kNs}}},
    {"ManifoldCompositionHeading", fort3::kManifoldCompositionHeading, {}},
    {"ManifoldValues", fort3::kManifoldValues, {{'R', 3 * kNs}}},
    {"ControllingVectorCount", fort3::kControllingVectorCount, {{'I', 1}}},
    {"DomainLimitCount", fort3::kDomainLimitCount, {{'I', 1}}},
    {"UpdateLimitCount", fort3::kUpdateLimitCount, {{'I', 1}, {'A', 1, 20}}},
    {"TableMarker", fort3::kTableMarker, {{'I', 25}}},
    {"TableCoordinates", fort3::kTableCoordinates, {{'I', 3}}},
    {"MixingPoint", fort3::kMixingPoint, {{'I', 1}, {'R', 1}}},
    {"AdditionalPoint", fort3::kAdditionalPoint, {{'I', 1}, {'R', 1}}},
    {"PartialEquilibriumCount", fort3::kPartialEquilibriumCount, {{'I', 1}}},
    {"QuasiSteadyCount", fort3::kQuasiSteadyCount, {{'I', 1}}},
    {"ZeroSpeciesCount", fort3::kZeroSpeciesCount, {{'I', 1}}},
    {"ReducedList", fort3::kReducedList, {{'I', 20}}},
    {"ComplexCount", fort3::kComplexCount, {{'I', 1}}},
    {"ComplexStoichiometry", fort3::kComplexStoichiometry, {{'R', 6}}},
    {"ComplexSpecies", fort3::kComplexSpecies, {{'I', 6}}},
    {"ComplexOrders", fort3::kComplexOrders, {{'R', 6}}},
    {"ComplexRate", fort3::kComplexRate, {{'R', 3}}},
    {"SpeciesFlags", fort3::kSpeciesFlags, {{'I', 25}}},
    {"PointCounts", fort3::kPointCounts, {{'I', 3}}},
    {"PressurePoint", fort3::kPressurePoint, {{'R', 4}}},
    {"VolumePoint", fort3::kVolumePoint, {{'R', 4}}},
    {"TemperaturePoint", fort3::kTemperaturePoint, {{'R', 4}}},
    {"MoleFractions", fort3::kMoleFractions, {{'R', kNs}}},
    {"Times", fort3::kTimes, {{'R', 6}}},
    {"Tolerances", fort3::kTolerances, {{'R', 10}}},
    {"Wall", fort3::kWall, {{'R', 8}}},
    {"ZonesHeading", fort3::kZonesHeading, {}},
    {"ZoneNumber", fort3::kZoneNumber, {{'I', 1}}},
    {"ZoneTemperature", fort3::kZoneTemperature, {{'R', 1}}},
    {"ZoneMoleFractions", fort3::kZoneMoleFractions, {{'R', kNs}}},
    {"ZoneVolumeShares", fort3::kZoneVolumeShares, {{'R', 3}}},
    {"ZoneHeatTransfer", fort3::kZoneHeatTransfer, {{'R', 4}}},
    {"EngineHeading", fort3::kEngineHeading, {}},
    {"EngineTiming", fort3::kEngineTiming, {{'I', 1}, {'R', 3}}},
    {"EngineGeometry", fort3::kEngineGeometry, {{'R', 4}}},
    {"EngineStroke", fort3::kEngineStroke, {{'R', 4}}},
};

class ProblemFileRecords : public InWorkDir, public ::testing::WithParamInterface<Record> {
 protected:
  void TearDown() override { fio::close(3); }
};

TEST_P(ProblemFileRecords, ReadBackByTheirOwnFormatGiveTheValuesWritten) {
  const Record& r = GetParam();
  const Values written(r.items, false);
  write_record(3, r, written);
  fio::write(3, "(A)", {"NEXT"});
  fio::rewind(3);
  Values read(r.items, true);
  ASSERT_EQ(read_record(3, r, read), IoStat::ok) << fio::last_error() << "\n" << read_file("fort.3");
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
  const Record& r = GetParam();
  const std::size_t quote = r.format.find('\'');
  if (quote == std::string_view::npos) GTEST_SKIP() << "the record holds no text";
  const Values written(r.items, false);
  write_record(3, r, written);
  fio::close(3);
  std::string text = read_file("fort.3");
  // The first text of the format stands in the record as written.
  const std::size_t end = r.format.find('\'', quote + 1);
  const std::string literal(r.format.substr(quote + 1, end - quote - 1));
  const std::size_t at = text.find(literal);
  ASSERT_NE(at, std::string::npos) << literal;
  const std::size_t letter = text.find_first_not_of(' ', at);
  ASSERT_LT(letter, at + literal.size());
  text[letter] = std::isupper(static_cast<unsigned char>(text[letter])) ? static_cast<char>(std::tolower(text[letter]))
                                                                          : '#';
  write_file("fort.3", text);
  Values read(r.items, true);
  EXPECT_EQ(read_record(3, r, read), IoStat::error) << text;
  EXPECT_NE(fio::last_error().find(literal), std::string::npos) << fio::last_error();
}

INSTANTIATE_TEST_SUITE_P(EveryKind, ProblemFileRecords, ::testing::ValuesIn(kRecords),
                         [](const ::testing::TestParamInfo<Record>& p) { return std::string(p.param.name); });

// The table above holds every record that fort3.h names.
TEST(ProblemFileDescription, EveryRecordIsInTheTest) {
  std::ifstream in(std::string(QELKIN_SOURCE_DIR) + "/diviva/problem/fort3.h");
  std::stringstream text;
  text << in.rdbuf();
  const std::string s = text.str();
  std::set<std::string> named;
  const std::regex constant(R"(std::string_view k(\w+) =)");
  for (auto it = std::sregex_iterator(s.begin(), s.end(), constant); it != std::sregex_iterator(); ++it)
    named.insert((*it)[1]);
  std::set<std::string> tested;
  for (const Record& r : kRecords) tested.insert(r.name);
  EXPECT_FALSE(named.empty());
  EXPECT_EQ(named, tested);
}

}  // namespace
