// A line of fort.2 outside every block that begins no block heading would
// not be read at all: a heading moved off column 1 leaves its block out of
// the run (the QUAS, ZERO, MIXP, CHAR and Tabu blocks are optional, so the
// run went on without them).  Such a line is refused, naming its line of
// fort.2; blank lines, COMMENT lines and comments between the blocks stay
// accepted.  Runs of the built preprocessor on the examples, one line
// changed or added.

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "qelpre_support.h"
#include "support/folders.h"
#include "support/names.h"

namespace qelpretest {
namespace {

namespace fs = std::filesystem;

struct Outside {
  const char* what;
  const char* example;  // fort.2 of examples/, with the fort.4 and fort.9 of examples/h2-air
  const char* line;     // the first line that is exactly this ...
  const char* becomes;  // ... becomes these lines
  const char* message;  // the first line of the refusal ("": accepted)
};

void PrintTo(const Outside& c, std::ostream* os) { *os << c.what; }

const char* const kSecond =
    "      A block begins with its heading in column 1 and ends with a line beginning END; text between the blocks is "
    "not read\n";

std::vector<Outside> cases() {
  return {
      {"MIXP heading two columns right", "h2-air-tgilm/fort.2", "MIXP", "  MIXP",
       "1     ERROR - Line    40 of fort.2 stands outside every block and begins no block heading: \"  MIXP\""},
      {"QUAS heading one column right", "h2-air-tgilm/fort.2", "QUAS", " QUAS",
       "1     ERROR - Line    48 of fort.2 stands outside every block and begins no block heading: \" QUAS\""},
      {"ZERO heading three columns right", "h2-air-tgilm/fort.2", "ZERO", "   ZERO",
       "1     ERROR - Line    51 of fort.2 stands outside every block and begins no block heading: \"   ZERO\""},
      {"Tabulation heading one column right", "h2-air-tgilm/fort.2", "Tabulation", " Tabulation",
       "1     ERROR - Line    29 of fort.2 stands outside every block and begins no block heading: \" Tabulation\""},
      {"MIXP heading of the ILDM example one column right", "h2-air-ildm/fort.2.1d", "MIXP", " MIXP",
       "1     ERROR - Line    37 of fort.2 stands outside every block and begins no block heading: \" MIXP\""},
      {"an item after the END of CONDITIONS", "h2-air/fort.2", "N2      =      3.76 ",
       "END\nO2      =       1.0", "1     ERROR - Line    27 of fort.2 stands outside every block and begins no "
                                 "block heading: \"O2      =       1.0\""},
      {"blank lines, comments and COMMENT lines between the blocks", "h2-air/fort.2", "SPECIES",
       "\n**** the species\nCOMMENT  the species of the mechanism\n   \nSPECIES", ""},
  };
}

class TextOutsideBlocks : public ::testing::TestWithParam<Outside> {};

TEST_P(TextOutsideBlocks, IsRefusedNamingTheLine) {
  const Outside& c = GetParam();
  qelkin::testing::WorkDir wd;
  const fs::path ex = fs::path(qelkin::testing::source_dir()) / "examples";
  for (const char* f : {"fort.4", "fort.9"}) fs::copy_file(ex / "h2-air" / f, f);
  std::vector<std::string> lines = lines_of(read_file((ex / c.example).string()));
  std::string t;
  bool done = false;
  for (const auto& l : lines) {
    if (!done && l == c.line) {
      t += std::string(c.becomes) + "\n";
      done = true;
    } else {
      t += l + "\n";
    }
  }
  ASSERT_TRUE(done) << c.line;
  write_file("fort.2", t);
  ProgramRun r = run_qelpre();
  if (*c.message == '\0') {
    EXPECT_EQ(r.status, 0) << r.listing;
    return;
  }
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(contains(r.listing, std::string(c.message) + "\n" + kSecond)) << r.listing;
  EXPECT_TRUE(ends_with(r.listing, kBanner)) << r.listing;
}

INSTANTIATE_TEST_SUITE_P(Cases, TextOutsideBlocks, ::testing::ValuesIn(cases()), qelkin::testing::CaseName());

}  // namespace
}  // namespace qelpretest
