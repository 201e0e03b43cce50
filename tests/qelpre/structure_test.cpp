// The structure of the configuration: blocks written twice or out of their
// order, options and keys written twice, blank lines and END lines off
// column 1 inside a block, keys that the chosen mode does not read, names
// moved off their columns in the lists of the reduced mechanism.  Each is
// refused with a message that names the line; what is read as written
// (keys in lower case, a byte-order mark before any input file) gives the
// problem file of the unchanged input.  Runs of the built preprocessor on
// the examples, each with one change.

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "qelpre_support.h"
#include "support/folders.h"
#include "support/names.h"

namespace qelpretest {
namespace {

namespace fs = std::filesystem;

struct Change {
  const char* what;
  const char* example;  // folder of examples/
  const char* config;   // its configuration, copied to fort.2
  std::vector<std::pair<std::string, std::string>> edits;  // fort.2: the first `first` becomes `second`
  const char* message;  // lines of the refusal ("": the fort.3 of the unchanged example)
};

void PrintTo(const Change& c, std::ostream* os) { *os << c.what; }

// Copies an example's inputs into the working directory (the mechanism and
// the thermodynamic data of examples/h2-air where it has none of its own).
void example_inputs(const Change& c) {
  const fs::path all = fs::path(qelkin::testing::source_dir()) / "examples";
  const fs::path ex = all / c.example;
  fs::copy_file(ex / c.config, "fort.2", fs::copy_options::overwrite_existing);
  for (const char* f : {"fort.1", "fort.4", "fort.9"}) {
    if (fs::exists(ex / f)) fs::copy_file(ex / f, f, fs::copy_options::overwrite_existing);
    else if (std::string(f) != "fort.1") fs::copy_file(all / "h2-air" / f, f, fs::copy_options::overwrite_existing);
  }
}

std::vector<Change> refusals() {
  return {
      // Blocks that the configuration takes once.
      {"a second SPECIES block",
       "h2-air",
       "fort.2",
       {{"\nEND\n", "\nEND\nSPECIES\nH2      ,O2      ,\nEND\n"}},
       "1     ERROR - Line 16 of fort.2 begins a second SPECIES block (the first begins in line 13):\n"
       "      the configuration takes one SPECIES block\n"},
      {"a second OPTIONS block",
       "h2-air",
       "fort.2",
       {{"SPECIES\n", "OPTIONS\nEXTR    1/\nEND\nSPECIES\n"}},
       "1     ERROR - Line 13 of fort.2 begins a second OPTIONS block (the first begins in line 10):\n"
       "      the configuration takes one OPTIONS block\n"},
      {"a second MIXP block",
       "h2-air-tgilm",
       "fort.2",
       {{"QUAS\n", "MIXP\nRHO     =       1.0\nEND\nQUAS\n"}},
       "1     ERROR - Line 48 of fort.2 begins a second MIXP block (the first begins in line 40):\n"},
      {"a second Tabu block",
       "h2-air-tgilm",
       "fort.2",
       {{"FUEL\n", "Tabulation\nCHI     =        0.                     1.0\nEND\nFUEL\n"}},
       "1     ERROR - Line 33 of fort.2 begins a second Tabu block (the first begins in line 29):\n"},
      {"a second Parametrization block",
       "h2-air-tgilm",
       "fort.2",
       {{"Limiting values\n", "Parametrization\n        1.0 OH                                    0.00E+00  1.00E+00\n"
                              "END\nLimiting values\n"}},
       "1     ERROR - Line 21 of fort.2 begins a second Parametrization block (the first begins in line 17):\n"},
      {"a second COLL block",
       "h2-air",
       "fort.2",
       {{"CONDITIONS\n", "COLL\nEND\nCOLL\nEND\nCONDITIONS\n"}},
       "1     ERROR - Line 19 of fort.2 begins a second COLL block (the first begins in line 17):\n"},
      {"a second FUEL block for a table of one stream",
       "h2-air-tgilm",
       "fort.2",
       {{"MIXP\n", "FUEL\nP       =   1.01325\nT       =      300.\nH2      =       1.0\nEND\nMIXP\n"}},
       "1     ERROR - Line 40 of fort.2 begins FUEL block no. 2: the table takes 1 mixing stream(s)\n"},
      // The manifold vector blocks are read in one order.
      {"Update Limits before Limiting values",
       "h2-air-tgilm",
       "fort.2",
       {{"Limiting values\n", "Update Limits\nEND\nLimiting values\n"}},
       "1     ERROR - The Limiting values block of line 23 of fort.2 stands after the Update Limits block of line 21:\n"
       "      these blocks are read in the order Parametrization, Limiting values, Update Limits\n"},
      {"Parametrization after Limiting values",
       "h2-air-ildm",
       "fort.2.1d",
       {{"Parametrization\n", "Limiting values\nEND\nParametrization\n"}},
       "1     ERROR - The Parametrization block of line 18 of fort.2 stands after the Limiting values block of line 16:\n"
       "      these blocks are read in the order Parametrization, Limiting values, Update Limits\n"},
      // An option written twice.
      {"EXTR written twice",
       "h2-air",
       "fort.2",
       {{"TIGN   99/MOLE     /", "EXTR    1/MOLE     /\nEXTR   -1/TIGN   99/"}},
       "1     ERROR - OPTIONS block: Extrap. is given twice, in lines    11 and    12 of fort.2\n"},
      {"TIGN written twice on one line",
       "h2-air",
       "fort.2",
       {{"TIGN   99/MOLE     /", "TIGN   99/MOLE     /TIGN    3/"}},
       "1     ERROR - OPTIONS block: TIgnit. is given twice, in line    11 of fort.2, columns 1-6 and columns 21-26: "
       "give it once\n"},
      // Lines inside a block.
      {"a blank line inside CONDITIONS",
       "h2-air",
       "fort.2",
       {{"NT      =      100. \n", "NT      =      100. \n\n"}},
       "1     ERROR - CONDITIONS block, line 21 of fort.2 is blank: every line of the block up to its END line is "
       "an item\n      (a comment line begins with **** or ----)\n"},
      {"a blank line inside HEATTRANS",
       "h2-air-wall",
       "fort.2",
       {{"HEATTRANS\n", "HEATTRANS\n\n"}},
       "1     ERROR - HEATTRANS block, line 27 of fort.2 is blank: every line of the block up to its END line is "
       "an item\n"},
      {"a blank line inside MULTIZONE",
       "h2-air-multizone",
       "fort.2",
       {{"REACTOR   2\n", "REACTOR   2\n   \n"}},
       "1     ERROR - MULTIZONE block, line 27 of fort.2 is blank: every line of the block up to its END line is "
       "an item\n"},
      {"a blank line inside ENGINESIMULATION",
       "h2-air-engine-firing",
       "fort.2",
       {{"ENGINESIMULATION\n", "ENGINESIMULATION\n\n"}},
       "1     ERROR - ENGINESIMULATION block, line 26 of fort.2 is blank: every line of the block up to its END "
       "line is an item\n"},
      {"an END line off column 1",
       "h2-air",
       "fort.2",
       {{"N2      =      3.76 \nEND", "N2      =      3.76 \n END"}},
       "1     ERROR - CONDITIONS block, line 27 of fort.2: \" END\"\n"
       "      an END line begins in column 1; END written further right is not read as the end of the block\n"},
      {"a species listed twice",
       "h2-air",
       "fort.2",
       {{"H2O2    ,N2      ,AR ", "H2O2    ,N2      ,H2 "}},
       "1     ERROR - In species input: H2 is listed twice, as species no.    1 in line    14 and as species no.   "
       "10 in line    15 of fort.2\n"},
      {"text between the blocks",
       "h2-air",
       "fort.2",
       {{"SPECIES\n", "the species of the run\nSPECIES\n"}},
       "1     ERROR - Line    13 of fort.2 stands outside every block and begins no block heading: \"the species of "
       "the run\"\n      A block begins with its heading in column 1 and ends with a line beginning END; text "
       "between the blocks is not read\n      (a comment line begins with **** or ----)\n"},
      // Options and keys that the chosen model does not read.
      {"STOM with Mulzon",
       "h2-air-multizone",
       "fort.2",
       {{"MULZ    2/", "MULZ    2/STOM    1/"}},
       "1     ERROR - THE REACTION-FLOW ANALYSIS (OPTION STOMECH) IS NOT AVAILABLE FOR\n"
       "      THE MULTI-ZONE, WALL AND ENGINE MODELS\n"},
      {"LAMBDA in engine mode 1",
       "h2-air-engine-firing",
       "fort.2",
       {{"ENGINE-SPEED       2.0E+03\n", "ENGINE-SPEED       2.0E+03\nLAMBDA             1.0E+00\n"}},
       "      ERROR - ENGINESIMULATION block, line 33 of fort.2: \"LAMBDA             1.0E+00\"\n"
       "      LAMBDA is not read in engine mode 1 (option Engine 1); it is read from mode 2 on:\n"
       "      remove the line or choose that mode\n"},
      {"EGR-RETAINMENT in engine mode 1",
       "h2-air-engine-firing",
       "fort.2",
       {{"ENGINE-SPEED       2.0E+03\n", "ENGINE-SPEED       2.0E+03\nEGR-RETAINMENT     1.0E-01\n"}},
       "      EGR-RETAINMENT is not read in engine mode 1 (option Engine 1); it is read from mode 3 on:\n"},
      // Names of the reduced-mechanism lists off their columns.
      {"HO2 one column left in ZERO",
       "h2-air-tgilm",
       "fort.2",
       {{"O       ,\n", "O       HO2     ,\n"}},
       "1     ERROR - ZERO block, line 52 of fort.2: \"O       HO2     ,\"\n"
       "      column 9 is no part of a name (names in columns 1-8, 10-17, 19-26 ...): a name moved off its columns "
       "is read as another name\n"},
      {"H2O2 one column left in QUAS",
       "h2-air-tgilm",
       "fort.2",
       {{"QUAS\nHO2     ,H2O2    ,", "QUAS\nHO2     H2O2     ,"}},
       "1     ERROR - QUAS block, line 49 of fort.2: \"HO2     H2O2     ,\"\n      column 9 is no part of a name"},
      {"O2 one column left in PART",
       "h2-air-tgilm",
       "fort.2",
       {{" 1 H       + 1 O2      =", " 1 H       + 1O2       ="}},
       "1     ERROR - PART block, line 55 of fort.2: \" 1 H       + 1O2       = 1 O       + 1 OH\"\n"
       "      column 15 is no part of a name (names in columns 4-11, 16-23, 28-35 ...)"},
  };
}

class Structure : public ::testing::TestWithParam<Change> {};

TEST_P(Structure, IsRefusedNamingTheLine) {
  const Change& c = GetParam();
  qelkin::testing::WorkDir wd;
  example_inputs(c);
  for (const auto& [from, to] : c.edits) edit("fort.2", from, to);
  ProgramRun r = run_qelpre();
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(contains(r.listing, c.message)) << r.listing;
  EXPECT_TRUE(ends_with(r.listing, kBanner)) << r.listing;
}

INSTANTIATE_TEST_SUITE_P(Cases, Structure, ::testing::ValuesIn(refusals()), qelkin::testing::CaseName());

// Written otherwise, read as written: the problem file of the unchanged
// example, and no warning.
struct Same {
  const char* what;
  const char* example;
  const char* config;
  std::vector<std::pair<std::string, std::string>> edits;  // fort.2
  const char* marked = nullptr;                           // an input file that begins with a byte-order mark
};

void PrintTo(const Same& c, std::ostream* os) { *os << c.what; }

std::vector<Same> equivalents() {
  return {
      {"keys of Tabu, FUEL and MIXP in lower case",
       "h2-air-tgilm",
       "fort.2",
       {{"H(T0)   =   -2.0E+6", "h(t0)   =   -2.0E+6"},
        {"P       =       1.0     ", "p       =       1.0     "},
        {"P       =   1.01325\nT ", "p       =   1.01325\nt "},
        {"RHO     =       1.0\nH(T0)   =        0.\nPHI ", "rho     =       1.0\nh(T0)   =        0.\nphi "}}},
      {"a byte-order mark before fort.2", "h2-air", "fort.2", {}, "fort.2"},
      {"a byte-order mark before fort.4", "h2-air", "fort.2", {}, "fort.4"},
      {"a byte-order mark before fort.9", "h2-air", "fort.2", {}, "fort.9"},
      {"a byte-order mark before fort.1", "h2-air-relax", "fort.2", {}, "fort.1"},
  };
}

class ReadAsWritten : public ::testing::TestWithParam<Same> {};

TEST_P(ReadAsWritten, GivesTheSameProblemFile) {
  const Same& c = GetParam();
  qelkin::testing::WorkDir wd;
  example_inputs({c.what, c.example, c.config, {}, ""});
  ProgramRun before = run_qelpre();
  ASSERT_EQ(before.status, 0) << before.listing;
  const std::string fort3 = read_file("fort.3");
  for (const auto& [from, to] : c.edits) edit("fort.2", from, to);
  if (c.marked != nullptr) write_file(c.marked, "\xEF\xBB\xBF" + read_file(c.marked));
  ProgramRun r = run_qelpre();
  EXPECT_EQ(r.status, 0) << r.listing;
  EXPECT_EQ(read_file("fort.3"), fort3);
  EXPECT_EQ(r.listing, before.listing);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReadAsWritten, ::testing::ValuesIn(equivalents()), qelkin::testing::CaseName());


// A line longer than the record layer takes (a file of endless bytes, a
// binary pasted in) in every input file: the run ends naming the file and
// the line, never reads the text only up to that line as if it ended there.
// fort.2 shows why: its second data set stands after the line, and a copy
// that ended there ran the first data set alone, with success.
struct LongLine {
  const char* what;
  const char* folder;   // examples/<folder>, or the fixture folder beside the mutation check
  bool fixture;
  const char* file;     // the file that gets the line
  const char* before;   // the line is put before the first occurrence of this text
  const char* message;  // lines of the refusal
};

void PrintTo(const LongLine& c, std::ostream* os) { *os << c.what; }

class LongLines : public ::testing::TestWithParam<LongLine> {};

TEST_P(LongLines, EndTheRunNamingTheLine) {
  const LongLine& c = GetParam();
  qelkin::testing::WorkDir wd;
  const fs::path src = fs::path(qelkin::testing::source_dir());
  if (c.fixture) {
    for (const auto& e : fs::directory_iterator(src / "tests" / "qelpre" / "mutations" / c.folder))
      fs::copy_file(e.path(), e.path().filename(), fs::copy_options::overwrite_existing);
    if (!fs::exists("fort.4")) fs::copy_file(src / "examples" / "h2-air" / "fort.4", "fort.4");
    if (!fs::exists("fort.9")) fs::copy_file(src / "examples" / "h2-air" / "fort.9", "fort.9");
  } else {
    example_inputs({c.what, c.folder, "fort.2", {}, ""});
  }
  std::string config = read_file("fort.2");
  if (std::string(c.file) == "fort.2") {
    // A second data set after the long line.
    const std::size_t cond = config.find("CONDITIONS");
    config += std::string(c.before) + config.substr(cond);
    write_file("fort.2", config);
  }
  std::string text = read_file(c.file);
  const std::size_t at = std::string(c.file) == "fort.2" ? text.rfind(c.before) : text.find(c.before);
  ASSERT_NE(at, std::string::npos);
  text.insert(at, std::string((std::size_t{1} << 20) + 10, 'X') + "\n");
  write_file(c.file, text);
  const ProgramRun r = run_qelpre();
  EXPECT_EQ(r.status, 1) << r.listing.substr(0, 4000);
  EXPECT_TRUE(contains(r.listing, c.message)) << r.listing.substr(0, 4000);
  EXPECT_TRUE(ends_with(r.listing, kBanner)) << r.listing.substr(0, 4000);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LongLines,
    ::testing::Values(
        LongLine{"fort.2 between two data sets", "h2-air", false, "fort.2", "CONDITIONS",
                 "0     ERROR - DEFECT INPUT ON UNIT   2\n"
                 "      fort.2, line 28 cannot be read (Record longer than 1048576 characters in file 'fort.2'): "
                 "no line from there on would be read\n"
                 "      (shorten that line)\n"},
        LongLine{"fort.4 among the reactions", "h2-air", false, "fort.4", "H2O2",
                 "      fort.4, line "},
        LongLine{"fort.9 between two records", "h2-air", false, "fort.9", "H2O2",
                 "      fort.9, line "},
        LongLine{"fort.1 between two species", "h2-air-relax", false, "fort.1", "O2  ",
                 "1     ERROR - Transport database fort.1, line "},
        LongLine{"fort.32 among its records", "engine-egr", true, "fort.32", "H2      :",
                 "      ERROR - Exhaust file fort.32, line 5"},
        LongLine{"fort.33 among the shares", "engine-egr", true, "fort.33", " 2.0000E-01",
                 "fort.33, line 3 cannot be read (Record longer than 1048576 characters in file 'fort.33'): no "
                 "line from there on is read (shorten that line)"}),
    qelkin::testing::CaseName());

}  // namespace
}  // namespace qelpretest
