// A thermodynamic data file with many refused lines (a database converted
// by another tool): one run names them, up to mech::kMostRefusedLines, each
// with its own message, and ends once after them.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "qelpre/input/numcols.h"
#include "qelpre/qelpre.h"
#include "qelpre_support.h"

namespace qelpretest {
namespace {

// The O2 record under another name, with its second coefficient line
// damaged ("X" for "E" in its first field): the record does not read.
Thermo damaged(int k) {
  Thermo t = o2();
  t.name = "X" + std::to_string(k);
  t.l3 = "-1.0884577X+03" + t.l3.substr(14);
  return t;
}

class ManyRefusedLines : public ReaderTest {
 protected:
  // genthe on `data` (unit 12) for `species`; the listing.
  std::string read(const std::vector<std::string>& species, const std::string& data, bool& ok) {
    write_file("fort.12", data);
    auto run = std::make_unique<qelpre::Run>();
    run->ns = static_cast<int>(species.size());
    for (int i = 0; i < run->ns; ++i) run->nsymb[i] = qelpre::fixlen(species[i], 8);
    qelpre::genthe(run->ns, 12, kList, run->nsymb.data(), 0, run->ncheck.data(), run->hcpl.data(),
                   run->hcph.data(), run->hinf.data(), run->sele.data(), run->nele.data(), ok);
    return listing();
  }
};

// Sixty records that do not read after the O2 record: the reading goes on
// after each of the first 49, and stops at the 50th, which names the
// species of the run whose records stand there or later (N2, after them).
TEST_F(ManyRefusedLines, RecordsThatDoNotReadAreNamedUpToTheMostInOneRun) {
  ASSERT_EQ(qelpre::mech::kMostRefusedLines, 50);
  std::vector<Thermo> recs = {o2()};
  for (int k = 1; k <= 60; ++k) recs.push_back(damaged(k));
  recs.push_back(n2());
  bool ok = true;
  const std::string l = read({"O2", "N2"}, thermo_text(recs), ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(occurrences(l, "cannot be read, and the reading goes on after it:\n"), 49) << l;
  EXPECT_EQ(occurrences(l, "cannot be read"), 50) << l;
  // Record k begins in line 4k + 1; the 50th in line 201.
  EXPECT_NE(l.find("0     ERROR - Thermodynamic data: the record of fort.12 beginning in line 5 cannot be read, and the "
                   "reading goes on after it:\n"
                   "      fort.12, line 7, columns 1-15 (E15.8): \"-1.0884577X+033\" is not a number\n"
                   "      Line: -1.0884577X+033 5.45323129E+00 3.78245636E+00-2.99673416E-03 9.84730201E-06\n"
                   "0     ERROR - Thermodynamic data: the record of fort.12 beginning in line 9 cannot be read"),
            std::string::npos)
      << l;
  EXPECT_TRUE(ends_with(l, "0     ERROR - Thermodynamic data: the record of fort.12 beginning in line 201 cannot be "
                           "read, and the reading stops there:\n"
                           "      fort.12, line 203, columns 1-15 (E15.8): \"-1.0884577X+033\" is not a number\n"
                           "      Line: -1.0884577X+033 5.45323129E+00 3.78245636E+00-2.99673416E-03 9.84730201E-06\n"
                           "      Records not read for that reason: N2 (line 245)\n"))
      << l;
  EXPECT_FALSE(contains(l, "not found")) << l;
}

// Fifteen species, each record with four refused lines: its temperatures
// moved three columns left, and in each coefficient line a coefficient
// without a decimal point.  The 50 lines named are those of the first 12
// records and the first two of the 13th, in the order of the species.
TEST_F(ManyRefusedLines, LinesOfTheRecordsUsedAreNamedUpToTheMostInOneRun) {
  std::vector<Thermo> recs;
  std::vector<std::string> species;
  for (int k = 1; k <= 15; ++k) {
    Thermo t = o2();
    t.name = "S" + std::to_string(k);
    t.temps = " 200.000  3500.000 1000.00";
    t.l2 = "              3" + t.l2.substr(15);
    t.l3 = "             -1" + t.l3.substr(15);
    t.l4 = "              9" + t.l4.substr(15);
    recs.push_back(t);
    species.push_back(t.name);
  }
  bool ok = true;
  const std::string l = read(species, thermo_text(recs), ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(occurrences(l, "ERROR - Thermodynamic data of species"), 50) << l;
  EXPECT_EQ(occurrences(l, ": a temperature runs over the edge of its field"), 13) << l;
  EXPECT_EQ(occurrences(l, "without a decimal point"), 37) << l;
  EXPECT_TRUE(contains(l, "species S13      in fort.12, line 50: a coefficient without")) << l;
  EXPECT_FALSE(contains(l, "in fort.12, line 51")) << l;
  EXPECT_FALSE(contains(l, "S14")) << l;
  EXPECT_FALSE(contains(l, "not found")) << l;
}

// Refused lines of three kinds, named in the order of the file whatever the
// order of the species: before, the records used were named in the order of
// the species, then the records that do not read.
TEST_F(ManyRefusedLines, AreNamedInTheOrderOfTheFile) {
  Thermo s1 = o2(), s2 = damaged(2), s3 = o2();
  s1.name = "S1";
  s1.temps = " 200.000  3500.000 1000.00";  // three columns left
  s2.name = "S2";
  s3.name = "S3";
  s3.l2 = "              3" + s3.l2.substr(15);  // no decimal point
  bool ok = true;
  const std::string l = read({"S3", "S2", "S1"}, thermo_text({s1, s2, s3}), ok);
  EXPECT_FALSE(ok);
  const std::size_t first = l.find("species S1       in fort.12, line 1: a temperature");
  const std::size_t second = l.find("the record of fort.12 beginning in line 5 cannot be read");
  const std::size_t third = l.find("species S3       in fort.12, line 10: a coefficient without");
  ASSERT_NE(first, std::string::npos) << l;
  ASSERT_NE(second, std::string::npos) << l;
  ASSERT_NE(third, std::string::npos) << l;
  EXPECT_LT(first, second) << l;
  EXPECT_LT(second, third) << l;
}

// Eighty records, every other one used with its temperatures moved and
// every other one unreadable, the species listed backwards: the first fifty
// in the order of the file are named, and none after them.
TEST_F(ManyRefusedLines, TheFirstFiftyInTheOrderOfTheFileAreNamed) {
  std::vector<Thermo> recs;
  std::vector<std::string> species;
  for (int k = 1; k <= 80; ++k) {
    if (k % 2 == 0) {
      recs.push_back(damaged(k));
      continue;
    }
    Thermo t = o2();
    t.name = "S" + std::to_string(k);
    t.temps = " 200.000  3500.000 1000.00";
    recs.push_back(t);
    species.insert(species.begin(), t.name);
  }
  bool ok = true;
  const std::string l = read(species, thermo_text(recs), ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(occurrences(l, "ERROR - Thermodynamic data"), 50) << l;
  EXPECT_EQ(occurrences(l, ": a temperature runs over the edge of its field"), 25) << l;
  EXPECT_EQ(occurrences(l, "cannot be read"), 25) << l;
  // Record 50 begins in line 197, record 51 in line 201.
  EXPECT_TRUE(contains(l, "the record of fort.12 beginning in line 197 cannot be read")) << l;
  EXPECT_FALSE(contains(l, "line 201")) << l;
}

// A coefficient left out, its fifteen columns blank, was read as 0.
TEST_F(ManyRefusedLines, ACoefficientLeftOutIsRefused) {
  Thermo t = o2();
  t.l2 = t.l2.substr(0, 30) + std::string(15, ' ') + t.l2.substr(45);
  bool ok = true;
  const std::string l = read({"O2"}, thermo_text({t}), ok);
  EXPECT_FALSE(ok);
  std::string shown = t.l2;
  shown.erase(shown.find_last_not_of(' ') + 1);
  EXPECT_EQ(l, "0     ERROR - Thermodynamic data of species O2       in fort.12, line 2: a coefficient is left out:\n"
               "      columns 31-45 (line 2 of the record, E15.8) are blank and would be read as 0; write "
               "0.00000000E+00 for a coefficient 0\n"
               "      Line: " + shown + "\n");
}

// The last record has three lines, and a blank line follows them: the
// blank line is no fourth line (it would be read as four coefficients 0).
TEST_F(ManyRefusedLines, ALastRecordCompletedByABlankLineIsRefused) {
  const Thermo n = n2();
  std::string data = thermo_text({o2()});
  const std::string l1 = lines_of(thermo_text({n}))[0];
  data += l1 + "\n" + n.l2 + "\n" + n.l3 + "\n\n";
  bool ok = true;
  const std::string l = read({"O2", "N2"}, data, ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(l, "0     ERROR - Thermodynamic data: the record of fort.12 beginning in line 5 cannot be read, and the "
               "reading stops there:\n"
               "      the file ends within it, after 3 of its 4 lines\n"
               "      Line: " + l1 + "\n"
               "      Records not read for that reason: N2 (line 5)\n");
}

// A record one or two lines short: the lines after it were read four at a
// time out of step, and every later record was refused with it.  It is
// refused alone, and the reading goes on with the next record, from the
// line that begins it (a species name from column 1, or the record's line
// number 1 in column 80): the records of H2O and N2 after it read, and
// only O2 is named.
struct ShortRecord {
  const char* name;
  std::vector<int> left_out;  // lines of the O2 record left out (2-4)
  bool numbered;              // the line numbers 1-4 in column 80
};
void PrintTo(const ShortRecord& c, std::ostream* os) { *os << c.name; }

class ShortThermoRecord : public ManyRefusedLines, public ::testing::WithParamInterface<ShortRecord> {};

std::string numbered_line(std::string line, int n) {
  line.resize(79, ' ');
  return line + std::to_string(n);
}

TEST_P(ShortThermoRecord, IsRefusedAloneAndTheNextRecordsRead) {
  const ShortRecord& c = GetParam();
  std::string data;
  int written = 0;
  std::string next_first;  // the first line of the H2O record, as written
  for (const Thermo& t : {o2(), h2o(), n2()}) {
    const std::vector<std::string> l = lines_of(thermo_text({t}));
    for (int k = 0; k < 4; ++k) {
      if (t.name == "O2" && std::find(c.left_out.begin(), c.left_out.end(), k + 1) != c.left_out.end()) continue;
      const std::string line = c.numbered ? numbered_line(l[static_cast<std::size_t>(k)], k + 1)
                                          : l[static_cast<std::size_t>(k)];
      if (t.name == "H2O" && k == 0) next_first = line;
      data += line + "\n";
      ++written;
    }
  }
  bool ok = true;
  const std::string l = read({"O2", "H2O", "N2"}, data, ok);
  EXPECT_FALSE(ok);
  const int lines = 4 - static_cast<int>(c.left_out.size());
  const char* words[] = {"no", "one", "two", "three"};
  EXPECT_EQ(l, "0     ERROR - Thermodynamic data: the record of fort.12 beginning in line 1 has " +
                   std::string(words[lines]) + " of its four lines: line " + std::to_string(lines + 1) +
                   " begins the next record, and the reading goes on there:\n"
                   "      Line: " + next_first + "\n"
                   "      (a record is its first line with the name, two lines of five coefficients and one of four: "
                   "write the missing line)\n"
                   "      Records not read for that reason: O2 (line 1)\n");
}

INSTANTIATE_TEST_SUITE_P(
    Fort9, ShortThermoRecord,
    ::testing::Values(ShortRecord{"SecondLineLeftOut", {2}, false}, ShortRecord{"ThirdLineLeftOut", {3}, false},
                      ShortRecord{"FourthLineLeftOut", {4}, false}, ShortRecord{"TwoLinesLeftOut", {3, 4}, false},
                      ShortRecord{"NumberedThirdLineLeftOut", {3}, true},
                      ShortRecord{"NumberedTwoLinesLeftOut", {2, 3}, true}),
    [](const ::testing::TestParamInfo<ShortRecord>& i) { return std::string(i.param.name); });

// The same records whole, numbered in column 80, read without a word.
TEST_F(ManyRefusedLines, RecordsNumberedInColumn80Read) {
  std::string data;
  for (const Thermo& t : {o2(), h2o(), n2()}) {
    const std::vector<std::string> l = lines_of(thermo_text({t}));
    for (int k = 0; k < 4; ++k) data += numbered_line(l[static_cast<std::size_t>(k)], k + 1) + "\n";
  }
  bool ok = false;
  const std::string l = read({"O2", "H2O", "N2"}, data, ok);
  EXPECT_TRUE(ok) << l;
}

// Names with bytes that no name holds, in two records: both are named.
TEST_F(ManyRefusedLines, EveryNameWithAByteOfNoNameIsNamed) {
  Thermo a = o2(), b = n2();
  a.name = std::string("O2") + '\0';
  b.name = "N\xC2\xB2";
  bool ok = true;
  const std::string l = read({"O2", "N2"}, thermo_text({a, h2o(), b}), ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(occurrences(l, "which is no part of a name"), 2) << l;
  EXPECT_TRUE(contains(l, "fort.12, line 1, column 3 holds the byte 00 (hexadecimal)")) << l;
  EXPECT_TRUE(contains(l, "fort.12, line 9, column 2 holds the byte C2 (hexadecimal)")) << l;
}

// The whole program: sixty damaged records after those of the hydrogen-air
// example name fifty, then the abnormal end, once.
class ManyRefusedLinesRun : public qelkin::testing::InWorkDir {};

TEST_F(ManyRefusedLinesRun, EndsOnceAfterTheLinesNamed) {
  h2_air_inputs();
  std::vector<Thermo> recs;
  for (int k = 1; k <= 60; ++k) recs.push_back(damaged(k));
  write_file("fort.9", read_file("fort.9") + thermo_text(recs));
  const ProgramRun r = run_qelpre();
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(occurrences(r.listing, "cannot be read"), 50) << r.listing;
  EXPECT_EQ(occurrences(r.listing, "Anormal End"), 3) << r.listing;
  EXPECT_TRUE(ends_with(r.listing, "      Line: -1.0884577X+033 5.45323129E+00 3.78245636E+00-2.99673416E-03 "
                                   "9.84730201E-06\n" + kBanner))
      << r.listing;
}

}  // namespace
}  // namespace qelpretest
