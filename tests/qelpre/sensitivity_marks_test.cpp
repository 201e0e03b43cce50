// Options LSens., GSens. and ISens. with nothing to compute the
// sensitivities with respect to: no reaction marked in fort.4 for LSens.,
// no species flagged (and the temperature prescribed) for the three.  The
// engine ended such a run with success and no sensitivity; the
// preprocessor refuses it naming the option, the line and columns of fort.2
// that set it, and what to mark.  Runs of the
// built preprocessor on examples/h2-air.

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "qelpre_support.h"
#include "support/folders.h"
#include "support/names.h"

namespace qelpretest {
namespace {

namespace fs = std::filesystem;

struct MarkCase {
  const char* what;
  const char* options;  // the second item of the OPTIONS line
  bool marked;          // reaction 4 of fort.4 marked with * in column 45
  bool flagged;         // the species flags of the SPECIES block kept
  const char* expect;   // refused: a text of the listing; accepted: empty
};

void PrintTo(const MarkCase& c, std::ostream* os) { *os << c.what; }

class SensitivityMarks : public ::testing::TestWithParam<MarkCase> {};

TEST_P(SensitivityMarks, AreThereOrTheRunIsRefused) {
  const MarkCase& c = GetParam();
  qelkin::testing::WorkDir wd;
  const fs::path ex = fs::path(qelkin::testing::source_dir()) / "examples" / "h2-air";
  fs::copy_file(ex / "fort.9", "fort.9");
  std::string mech;
  for (const std::string& l : lines_of(read_file((ex / "fort.4").string()))) {
    // The fourth reaction, O + HO2 = OH + O2: its mark column is blank.
    if (c.marked && l.rfind("O       +HO2     =OH      +O2", 0) == 0) {
      ASSERT_EQ(l[44], ' ');
      mech += l.substr(0, 44) + "*" + l.substr(45) + "\n";
      continue;
    }
    mech += l + "\n";
  }
  write_file("fort.4", mech);
  std::string config;
  for (std::string l : lines_of(read_file((ex / "fort.2").string()))) {
    if (l.rfind("TIGN   99/", 0) == 0) l = std::string("TIGN   99/MOLE     /") + c.options + "         /         /";
    if (!c.flagged && l.find("*") != std::string::npos && l.rfind("*", 0) != 0) {
      for (char& ch : l)
        if (ch == '*') ch = ',';
    }
    config += l + "\n";
  }
  write_file("fort.2", config);
  const ProgramRun r = run_qelpre();
  if (*c.expect == '\0') {
    EXPECT_EQ(r.status, 0) << r.listing;
    return;
  }
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(contains(r.listing, c.expect)) << r.listing;
  EXPECT_TRUE(ends_with(r.listing, kBanner)) << r.listing;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SensitivityMarks,
    ::testing::Values(
        MarkCase{"LSens without a marked reaction", "LSEN    1/", false, true,
                 "1     ERROR - Option LSens. 1 computes the sensitivities with respect to the reactions marked with * "
                 "in column 45 of fort.4,\n      and no reaction of fort.4 is marked: write * in column 45 of the "
                 "line of each reaction to be analysed\n"
                 "      OPTIONS block, line 11 of fort.2: \"TIGN   99/MOLE     /LSEN    1/         /         /\"\n"
                 "      the value in columns 27-29 asks for these sensitivities: mark the reactions in fort.4, or leave "
                 "out the option\n"},
        MarkCase{"LSens 2 without a marked reaction", "LSEN    2/", false, true,
                 "1     ERROR - Option LSens. 2 computes the sensitivities with respect to the reactions marked"},
        MarkCase{"LSens with a marked reaction", "LSEN    1/", true, true, ""},
        // Initial-value sensitivities follow the flagged species and the
        // temperature: the reaction marks are not theirs.
        MarkCase{"ISens without a marked reaction", "ISEN    1/", false, true, ""},
        MarkCase{"ISens 1, no species flagged, the temperature prescribed", "ISEN    1/TPRO    1/", false, false,
                 "1     ERROR - Option ISens. 1 computes the sensitivities of the species flagged in the SPECIES "
                 "block,\n      and no species is flagged (with TProfile 1 the temperature is not one of them): "
                 "write * after the name of each species to be analysed\n"
                 "      OPTIONS block, line 11 of fort.2: \"TIGN   99/MOLE     /ISEN    1/TPRO    1/         /         /\"\n"
                 "      the value in columns 27-29 asks for these sensitivities: flag the species in the SPECIES "
                 "block, or leave out the option\n"},
        MarkCase{"ISens 1, no species flagged, the temperature computed", "ISEN    1/", false, false, ""},
        MarkCase{"ISens 2, no species flagged, the temperature prescribed", "ISEN    2/TPRO    1/", false, false, ""},
        MarkCase{"LSens, no species flagged, the temperature prescribed", "LSEN    1/TPRO    1/", true, false,
                 "1     ERROR - Option LSens. 1 computes the sensitivities of the species flagged in the SPECIES "
                 "block,"},
        MarkCase{"GSens, no species flagged, the temperature prescribed", "GSEN    1/TPRO    1/", false, false,
                 "1     ERROR - Option GSens. 1 computes the sensitivities of the species flagged in the SPECIES "
                 "block,"},
        MarkCase{"GSens, species flagged, the temperature prescribed", "GSEN    1/TPRO    1/", false, true, ""}),
    qelkin::testing::CaseName());

}  // namespace
}  // namespace qelpretest
