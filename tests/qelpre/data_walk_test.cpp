// The data files fort.9 and fort.1 are walked once into memory and every
// line is read from the walk by the kind of line its reader names for it:
// the kinds are the records of the format strings the readers read with,
// they hand the reader the values by role, and the messages name the lines
// of the walk, not of the file on disk.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "diviva/fortio/fortio.h"
#include "qelpre/input/datacols.h"
#include "qelpre/input/linekind.h"
#include "qelpre/input/walk.h"
#include "qelpre/qelpre.h"
#include "qelpre/steps.h"
#include "qelpre/transport.h"
#include "qelpre_support.h"
#include "support/names.h"

namespace qelpretest {
namespace {

namespace data = qelpre::data;

// ---- The kinds and the formats ------------------------------------------------------

// The record format of fort.9 split at its slashes, written out by hand;
// the kinds of the lines of a record are those records, and the kinds of
// the coefficient lines the formats their descriptions are made from.
TEST(DataLineKinds, AreTheRecordsOfTheFormatsTheReadersReadWith) {
  EXPECT_EQ(data::record_formats(data::kThermoRecordFormat),
            (std::vector<std::string>{"(A8,16X,4(A2,I3),2X,2E10.0,E8.0)", "(5E15.8)", "(5E15.8)", "(4E15.8)"}));
  EXPECT_EQ(data::record_formats("(A8)"), std::vector<std::string>{"(A8)"});
  EXPECT_EQ(data::thermo_first().format(), "(A8,16X,4(A2,I3),2X,2E10.0,E8.0)");
  EXPECT_EQ(data::thermo_five().format(), data::kThermoFiveCoefficients);
  EXPECT_EQ(data::thermo_four().format(), data::kThermoFourCoefficients);
  EXPECT_EQ(data::transport().format(), data::kTransportFormat);
  for (const char* name : {"thermo_first", "thermo_five", "thermo_four", "transport"}) {
    ASSERT_NE(data::data_line_named(name), nullptr) << name;
    EXPECT_EQ(data::data_line_named(name)->name(), name);
  }
  EXPECT_EQ(data::data_line_named("thermo"), nullptr);
}

// The number rule's description of each kind (its layout) has the number
// fields of the kind, column for column and edit for edit; the atom counts
// of the first line of a record are text there (their own check looks at
// them).
TEST(DataLineKinds, TheirLayoutsHaveTheirNumberFields) {
  for (const data::DataLine* kind : {&data::thermo_first(), &data::thermo_five(), &data::thermo_four(),
                                     &data::transport()}) {
    SCOPED_TRACE(std::string(kind->name()));
    std::string fields, stretches;
    const auto& places = kind->kind().places();
    for (std::size_t k = 0; k < places.size(); ++k) {
      if (places[k].edit[0] == 'A' || kind->kind().roles()[k].rfind("ATOMS", 0) == 0) continue;
      fields += std::to_string(places[k].first) + "-" + std::to_string(places[k].last) + " " + places[k].edit + ";";
    }
    for (const qelpre::mech::Stretch& s : kind->layout().stretches)
      if (s.kind == qelpre::mech::Stretch::kNumber)
        stretches += std::to_string(s.first) + "-" + std::to_string(s.last) + " " + std::string(s.edit) + ";";
    EXPECT_EQ(fields, stretches);
  }
  // The columns the messages name, counted by hand.
  EXPECT_EQ(data::thermo_first().columns("LOWER"), "47-56");
  EXPECT_EQ(data::thermo_first().columns("SWITCH"), "67-74");
  EXPECT_EQ(data::thermo_first().columns("ATOMS 2"), "32-34");
  EXPECT_EQ(data::transport().columns("WELL DEPTH", 4), "21-30, 31-40, 41-50, 51-60");
  EXPECT_EQ(data::transport().columns("ROTATION"), "61-70");
}

// The values of a line by their roles, as the format reads them.
TEST(DataLineKinds, HandTheValuesByTheirRoles) {
  qelpre::LineValues v;
  // The first line of the H2O record: "H2O" in columns 1-8, "H   2O   1"
  // from column 25, the temperatures from column 45.
  const std::string first = lines_of(thermo_text({h2o()}))[0];
  ASSERT_TRUE(data::thermo_first().values(first, v));
  EXPECT_EQ(v.text("NAME"), "H2O     ");
  EXPECT_EQ(v.text("SYMBOL 1"), "H ");
  EXPECT_EQ(v.whole("ATOMS 1"), 2);
  EXPECT_EQ(v.text("SYMBOL 2"), "O ");
  EXPECT_EQ(v.whole("ATOMS 2"), 1);
  EXPECT_EQ(v.text("SYMBOL 3"), "  ");
  EXPECT_EQ(v.whole("ATOMS 3"), 0);
  EXPECT_EQ(v.number("LOWER"), 200.0);
  EXPECT_EQ(v.number("UPPER"), 3500.0);
  EXPECT_EQ(v.number("SWITCH"), 1000.0);
  ASSERT_TRUE(data::thermo_four().values(" 0.05641515E-07-0.02444854E-10-0.10208999E+04 0.03950372E+02", v));
  EXPECT_EQ(v.number("COEFFICIENT 1"), 0.05641515E-07);
  EXPECT_EQ(v.number("COEFFICIENT 4"), 0.03950372E+02);
  ASSERT_TRUE(data::transport().values("O2       1    31.999   107.400     3.458     0.000     1.600     3.800", v));
  EXPECT_EQ(v.text("NAME"), "O2      ");
  EXPECT_EQ(v.whole("GEOMETRY"), 1);
  EXPECT_EQ(v.number("MOLAR MASS"), 31.999);
  EXPECT_EQ(v.number("ROTATION"), 3.8);
  // A comma ends no number field: "3,800" is no number, where the record
  // layer would end the field at the comma and read 0.003.
  EXPECT_FALSE(data::transport().values("O2       1    31.999   107.400     3.458     0.000     1.600     3,800", v));
  // A line the format cannot read, and a value of fort.1 that reads as
  // infinite (the unit of fort.1 refuses it).
  EXPECT_FALSE(data::thermo_five().values(" 0.0564151XE-07", v));
  EXPECT_FALSE(data::transport().values("O2       1    31.999  1.0E+999     3.458     0.000     1.600     3.800", v));
}

// Each kind checks a line and says what it found, for the reader's message.
TEST(DataLineKinds, CheckALineAndSayWhatTheyFound) {
  using Slot = data::DataLine::SlotFault;
  using Field = data::DataLine::FieldFault;
  Thermo ar_11 = ar();
  ar_11.elements = "AR1 1";
  const auto slot = data::thermo_first().slot_fault(lines_of(thermo_text({ar_11}))[0]);
  ASSERT_TRUE(slot.has_value());
  EXPECT_EQ(slot->kind, Slot::blank_inside);
  EXPECT_EQ(slot->slot, 1);
  EXPECT_EQ(slot->written_first, 27);
  EXPECT_EQ(slot->written_last, 29);
  EXPECT_EQ(slot->read_count, "11");
  EXPECT_FALSE(data::thermo_first().slot_fault(lines_of(thermo_text({ar()}))[0]).has_value());

  // The fifth coefficient without its point, the third left out.
  const std::string coefficients =
      "-0.09227977E+04 0.05980528E+02                0.14082404E-02" + std::string(13, ' ') + "-4";
  const std::vector<Field> faults = data::thermo_five().field_faults(coefficients);
  ASSERT_EQ(faults.size(), 2u);
  EXPECT_EQ(faults[0].kind, Field::left_out);
  EXPECT_EQ(faults[0].first, 31);
  EXPECT_EQ(faults[0].last, 45);
  EXPECT_EQ(faults[1].kind, Field::without_point);
  EXPECT_EQ(faults[1].first, 61);
  EXPECT_EQ(faults[1].edit, "E15.8");
  EXPECT_EQ(faults[1].point.written, "-4");

  // fort.1: the molar mass without its point; a blank field is 0 there.
  const std::vector<Field> points =
      data::transport().without_points("O2       1        32   107.400               0.000     1.600     3.800");
  ASSERT_EQ(points.size(), 1u);
  EXPECT_EQ(points[0].name, "molar mass");
  EXPECT_EQ(points[0].first, 11);
  EXPECT_EQ(points[0].last, 20);

  EXPECT_EQ(data::transport().name_byte("O2\x01      1    31.999"), 3);
  EXPECT_EQ(data::transport().name_byte("O2       1    31.999"), 0);
  EXPECT_EQ(data::thermo_first().name_byte("H2O\xc3\xa9"), 4);
}

// ---- Which kind reads each line -------------------------------------------------------

class DataWalks : public ReaderTest {};

TEST_F(DataWalks, NameTheKindOfEveryLineOfFort9) {
  // Two records, then blank lines that belong to no record.
  write_file("fort.12", thermo_text({o2(), n2()}) + "\n   \n");
  const qelpre::TextWalk walk = qelpre::walk_text(12);
  ASSERT_EQ(walk.size(), 10);
  EXPECT_EQ(data::thermo_line_kinds(walk),
            (std::vector<std::string>{"thermo_first", "thermo_five", "thermo_five", "thermo_four", "thermo_first",
                                      "thermo_five", "thermo_five", "thermo_four", "", ""}));
  fortio::close(12);
  // A blank line among the records is read by no kind (the reader refuses
  // it); the lines after it keep their places in the records.
  std::string t = thermo_text({o2(), n2()});
  t.insert(t.find("N2"), "\n");
  write_file("fort.12", t);
  EXPECT_EQ(data::thermo_line_kinds(qelpre::walk_text(12)),
            (std::vector<std::string>{"thermo_first", "thermo_five", "thermo_five", "thermo_four", "", "thermo_five",
                                      "thermo_five", "thermo_four", "thermo_first"}));
}

TEST_F(DataWalks, NameTheKindOfEveryLineOfFort1) {
  write_file("fort.1", text({"O2       1    31.999   107.400     3.458     0.000     1.600     3.800", "",
                             "AR       0    39.948   136.500     3.330     0.000     0.000     0.000"}));
  EXPECT_EQ(data::transport_line_kinds(qelpre::walk_text(1)),
            (std::vector<std::string>{"transport", "transport", "transport"}));
}

// ---- Read once ----------------------------------------------------------------------

// fort.9 with comment lines, copied by remcom as the program copies it; the
// N2 record has a coefficient without a decimal point.  The copy that remcom
// hands back is read after its file was written over on disk with another
// text of another length: the reader reads the data of the copy as made and
// names the lines of fort.9 it holds.
TEST_F(DataWalks, TheReaderTakesEveryLineFromTheWalk) {
  Thermo bad = n2();
  bad.l3 = "-0.09227977E+04 0.05980528E+02 0.03298677E+02 0.14082404E-02" + std::string(13, ' ') + "-4";
  write_file("fort.9", "**** comment\n" + thermo_text({o2()}) + "**** another comment\n**** and one more\n" +
                           thermo_text({bad, ar()}));
  const qelpre::TextWalk walk = qelpre::remcom(kList, 9, 12);
  fortio::close(12);
  write_file("fort.12", thermo_text({n2()}) + "other text\n");
  const std::vector<std::string> species = {"O2", "N2", "AR"};
  auto read = [&](auto&& source, int list, std::unique_ptr<qelpre::Run>& run, bool& ok) {
    run = std::make_unique<qelpre::Run>();
    run->ns = static_cast<int>(species.size());
    for (int i = 0; i < run->ns; ++i) run->nsymb[i] = qelpre::fixlen(species[i], 8);
    qelpre::genthe(run->ns, source, list, run->nsymb.data(), 0, run->ncheck.data(), run->hcpl.data(),
                   run->hcph.data(), run->hinf.data(), run->sele.data(), run->nele.data(), ok);
    fortio::close(list);
    return read_file("fort." + std::to_string(list));
  };
  std::unique_ptr<qelpre::Run> from_walk;
  bool ok_walk = true;
  const std::string by_walk = read(walk, 18, from_walk, ok_walk);
  EXPECT_FALSE(ok_walk);
  // The coefficient is named in line 10 of fort.9: the third line of the
  // N2 record, after the O2 record and three comment lines.
  EXPECT_EQ(by_walk,
            "0     ERROR - Thermodynamic data of species N2       in fort.9, line 10: a coefficient without a decimal "
            "point is read with 8 implied decimals\n"
            "      (line 3 of the record, columns 61-75, E15.8)\n"
            "      Line: -0.09227977E+04 0.05980528E+02 0.03298677E+02 0.14082404E-02             -4\n"
            "      Written: \"-4\" in columns 74-75 is read as -4.00000000E-08: write \"-4.\"\n");
  // The data of the walk, not of the text written over it: AR's record.
  EXPECT_EQ(from_walk->ncheck[2], 1);
  EXPECT_EQ(from_walk->sele[4 * 2], "AR");
  EXPECT_EQ(from_walk->nele[4 * 2], 1);
  EXPECT_DOUBLE_EQ(from_walk->hcph[7 * 2 + 5] / qelpre::RGAS, -0.07453750E+04);
}

// A copy of fort.9 made on unit 12, then the unit closed and opened again
// for a text of its own with as many records: a message names the lines of
// that text, not the lines of fort.9 the copy was made from.  (So does a
// unit written anew on its file without a close.)
TEST_F(DataWalks, AUnitOpenedAgainAfterACopyNamesItsOwnLines) {
  write_file("fort.9", "**** comment\n**** another comment\n" + thermo_text({o2(), n2()}));
  qelpre::remcom(kList, 9, 12);
  fortio::close(12);
  Thermo bad = n2();
  bad.l3 = "-0.09227977E+04 0.05980528E+02 0.03298677E+02 0.14082404E-02" + std::string(13, ' ') + "-4";
  const std::string text = thermo_text({o2(), bad});
  const std::string before_bad = text.substr(0, text.find(bad.l3));
  const int line = static_cast<int>(std::count(before_bad.begin(), before_bad.end(), '\n')) + 1;
  for (bool close_first : {true, false}) {
    SCOPED_TRACE(close_first ? "closed and opened again" : "written anew");
    if (close_first) {
      write_file("fort.12", text);
      fortio::open(12, {}, fortio::OpenStatus::old);
    } else {
      qelpre::remcom(kList, 9, 12);
      fortio::open(12, {}, fortio::OpenStatus::replace);
      fortio::write(12, "(A)", {text.substr(0, text.size() - 1)});
      fortio::rewind(12);
    }
    auto run = std::make_unique<qelpre::Run>();
    run->ns = 2;
    run->nsymb[0] = qelpre::fixlen("O2", 8);
    run->nsymb[1] = qelpre::fixlen("N2", 8);
    bool ok = true;
    qelpre::genthe(run->ns, 12, 17, run->nsymb.data(), 0, run->ncheck.data(), run->hcpl.data(), run->hcph.data(),
                   run->hinf.data(), run->sele.data(), run->nele.data(), ok);
    fortio::close(17);
    fortio::close(12);
    const std::string listing = read_file("fort.17");
    EXPECT_FALSE(ok);
    EXPECT_NE(listing.find("in fort.12, line " + std::to_string(line) + ":"), std::string::npos) << listing;
    EXPECT_EQ(listing.find("fort.9"), std::string::npos) << listing;
  }
}

// ---- A blank inside an atom count ---------------------------------------------------

// "AR1 1" was read as 11 atoms of argon (a molar mass of 0.439 kg/mol).  The
// I3 count of each slot is refused with a blank inside it, naming the
// columns of the count: slot 1 reads columns 27-29, slot 2 32-34, slot 4
// 42-44 (after the name in 1-8, columns 9-24 skipped, and a symbol in two
// columns before each count).
struct CountCase {
  const char* what;
  const char* species;
  std::string elements;  // columns 25-44
  std::string message;   // the text after "in fort.12, line 1: ", by hand
};

void PrintTo(const CountCase& c, std::ostream* os) { *os << c.what; }

class BlankInsideAnAtomCount : public ReaderTest, public ::testing::WithParamInterface<CountCase> {};

TEST_P(BlankInsideAnAtomCount, IsRefusedNamingTheColumnsOfTheCount) {
  const CountCase& c = GetParam();
  Thermo t = ar();
  t.name = c.species;
  t.elements = c.elements;
  write_file("fort.12", thermo_text({t}));
  auto run = std::make_unique<qelpre::Run>();
  run->ns = 1;
  run->nsymb[0] = qelpre::fixlen(c.species, 8);
  bool ok = true;
  qelpre::genthe(1, 12, kList, run->nsymb.data(), 0, run->ncheck.data(), run->hcpl.data(), run->hcph.data(),
                 run->hinf.data(), run->sele.data(), run->nele.data(), ok);
  EXPECT_FALSE(ok);
  std::string name = c.species;
  name.resize(8, ' ');
  std::string line = c.species;
  line.resize(24, ' ');
  line += c.elements;
  line.resize(44, ' ');
  line += "    300.000  5000.000 1000.00";
  EXPECT_EQ(listing(), "0     ERROR - Thermodynamic data of species " + name + " in fort.12, line 1: " + c.message +
                           "\n      Line: " + line + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BlankInsideAnAtomCount,
    ::testing::Values(
        CountCase{"slot 1", "AR", "AR1 1",
                  "the atom count of element slot 1 has a blank inside a number:\n"
                  "      \"1 1\" in columns 27-29 is read as 11 atoms; write the count without blanks, whole in its "
                  "three columns"},
        CountCase{"slot 2", "CH3", "C   1H 3 0",
                  "the atom count of element slot 2 has a blank inside a number:\n"
                  "      \"3 0\" in columns 32-34 is read as 30 atoms; write the count without blanks, whole in its "
                  "three columns"},
        CountCase{"slot 4", "HCNO", "H   1C   1N   1O 1 1",
                  "the atom count of element slot 4 has a blank inside a number:\n"
                  "      \"1 1\" in columns 42-44 is read as 11 atoms; write the count without blanks, whole in its "
                  "three columns"}),
    qelkin::testing::CaseName());

}  // namespace
}  // namespace qelpretest
