// In-memory ILDM table: property layout and names, the table file (golden
// text and round trip), the domain checks on hand-made states, the cell
// lattice bookkeeping on small 2-D lattices and the vertex neighbours.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <limits>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "diviva/fortio/fortio.h"
#include "qelsim/program.h"
#include "qelsim/blocks.h"
#include "qelsim/manifold/manifold.h"
#include "qelsim/manifold/manpoi.h"
#include "qelsim/manifold/newgen.h"
#include "support/capture.h"
#include "support/folders.h"
#include "support/names.h"
#include "tests/qelsim/qelsim_support.h"

namespace {

namespace qt = qelsim::testing;
namespace fio = diviva::fortio;
using qelkin::testing::read_file;
using qelkin::testing::write_file;

// ---- Layout ------------------------------------------------------------------------

class TableLayout : public qt::EngineTest {};

TEST_F(TableLayout, GroupsNamesAndStoredVertex) {
  qelsim::ildmop.inox = 0;
  qelsim::bchis.mixfra = 0;
  int ipar[40] = {}, bichkd[1] = {}, nprop = 0;
  ipar[38] = 5;
  std::vector<double> scal(12, -1);
  std::vector<std::string> sym(70);
  qt::with_listing("out.txt", [&] { qelsim::nsetup(1, 2, 8, 12, 6, 0, 15, sym.data(), ipar, bichkd, scal.data(), nprop); });
  const auto& b = qelsim::blocor;
  EXPECT_EQ((std::array<int, 7>{b.ilcoor, b.ilstat, b.ilrate, b.ilpar, b.ilp, b.nlp, b.ileig}),
            (std::array<int, 7>{1, 3, 15, 27, 42, 0, 42}));
  EXPECT_EQ(nprop, 65);
  EXPECT_EQ(bichkd[0], 2);
  EXPECT_EQ(ipar[38], 0);
  EXPECT_EQ(scal[0], 0.05);
  EXPECT_EQ(read_file("out.txt"), " constant mixture fraction used for the 2-dimensional table setup\n");

  std::vector<std::string> names = {"T", "P", "H2", "O2", "H", "O", "OH", "H2O", "HO2", "H2O2", "N2", "LONGNAME"};
  qelsim::tabsyg(2, 12, names.data(), 15, qelsim::diagnostic_names().data(), nprop, sym.data());
  EXPECT_EQ(sym[0], "  1-Rate");
  EXPECT_EQ(sym[1], "  2-Rate");
  EXPECT_EQ(sym[2], "T       ");
  EXPECT_EQ(sym[13], "LONGNAME");
  EXPECT_EQ(sym[14], "rT      ");
  EXPECT_EQ(sym[25], "rLONGNAM");
  EXPECT_EQ(sym[26], "Flag    ");
  EXPECT_EQ(sym[35], "ineg/LNF");
  EXPECT_EQ(sym[39], "     x4 ");
  EXPECT_EQ(sym[41], "la_r   1");
  EXPECT_EQ(sym[52], "la_r  12");
  EXPECT_EQ(sym[53], "la_i   1");
  EXPECT_EQ(sym[64], "la_i  12");

  // A stored vertex: the flag equals the vertex code whatever the solver said.
  std::vector<double> prop(65 * 2, 0.0), x(12), f(12), rv(15, 9.0), wr(12), wi(12);
  std::vector<double> cr = {1, 2, 3, 4, 5, 6, 7, 8};
  for (int i = 0; i < 12; ++i) {
    x[static_cast<std::size_t>(i)] = i + 1;
    f[static_cast<std::size_t>(i)] = -(i + 1);
    wr[static_cast<std::size_t>(i)] = 100 + i;
    wi[static_cast<std::size_t>(i)] = 200 + i;
  }
  qelsim::GeneratorTable g;
  g.n = 12;
  g.nc = 8;
  g.ndim = 2;
  g.nprop = 65;
  g.iret = {0, -7};
  g.prop = prop;
  qelsim::stoval(g, 2,
                 {.x = x.data(),
                  .f = f.data(),
                  .cvout = cr.data(),
                  .lrv = 15,
                  .rv = rv.data(),
                  .eig = {.wr = wr.data(), .wi = wi.data()}},
                 1);
  prop = g.prop;
  const double* v = prop.data() + 65;
  EXPECT_EQ(v[0], 7.0);
  EXPECT_EQ(v[1], 8.0);
  EXPECT_EQ(v[2], 1.0);
  EXPECT_EQ(v[14], -1.0);
  EXPECT_EQ(v[26], -7.0);
  EXPECT_EQ(v[27], 9.0);
  EXPECT_EQ(v[41], 100.0);
  EXPECT_EQ(v[64], 211.0);
  EXPECT_EQ(prop[0], 0.0);
}

TEST_F(TableLayout, UnusableSetUpsStop) {
  qelsim::ildmop.inox = 0;
  int ipar[40] = {}, bichkd[1] = {}, nprop = 0;
  std::vector<double> scal(12);
  // NPROP = NDIM + 4 NHPW + 15: 4207 stops, 4200 is accepted.
  EXPECT_EXIT(qelkin::testing::stdout_on_stderr(
                  [&] { qelsim::nsetup(1, 4, 8, 1047, 6, 0, 15, nullptr, ipar, bichkd, scal.data(), nprop); }),
              ::testing::ExitedWithCode(1), "NPROP = 4207 <=> MNPROP = 4200");
  qt::with_listing("out.txt", [&] { qelsim::nsetup(1, 1, 8, 1046, 6, 1, 15, nullptr, ipar, bichkd, scal.data(), nprop); });
  EXPECT_EQ(read_file("out.txt"), " mixture fraction is one of the 1 tabulation coordinates\n");
  EXPECT_EQ(nprop, 4200);
  EXPECT_EXIT(qelkin::testing::stdout_on_stderr(
                  [&] { qelsim::nsetup(1, 2, 8, 12, 6, 3, 15, nullptr, ipar, bichkd, scal.data(), nprop); }),
              ::testing::ExitedWithCode(1), "wrong numbers for table setup");
  EXPECT_EXIT(qelkin::testing::stdout_on_stderr(
                  [&] { qelsim::nsetup(1, 2, 8, 12, 6, -1, 15, nullptr, ipar, bichkd, scal.data(), nprop); }),
              ::testing::ExitedWithCode(1), "wrong numbers for table setup");
}

// ---- Table file --------------------------------------------------------------------

struct Table {
  int nprop = 7, ncel1 = 1, ncel2 = 2, nvert = 3, ndim = 1, nspec = 1, nreac = 5, mix = 1;
  std::vector<int> iy = {0, -1}, ivert = {1, 2, 3, 1}, icord = {0, 1, -1}, iret = {0, -1, 10};
  std::vector<double> prop = {0.0, 1e3, 1e5,  2.5, -1.25, 0.0, 1.5e-150, 3.0, 1.1e3, 1e5, 2.0,
                              0.125, -4.0, 7.0, -1.0, 9e2, 1e5, 3.0, 0.0, 1e10, 2e150};
  std::vector<std::string> names = {"  1-Rate", "H       ", "P       ", "H2      ", "rH      ", "rP      ", "rH2     "};
  std::vector<double> cmat = {1.0, 0.0, 0.0, 1.0, 0.5, -2.0};
};

class TableFile : public qt::EngineTest {
 protected:
  void SetUp() override {
    qt::EngineTest::SetUp();
    qelsim::ildmop.itheta = 1;
  }
  static void write_table(Table& t, int unit = 94) {
    qelsim::iogpar(1, unit, t.nprop, t.ncel1, t.ncel2, t.nvert, t.ndim, 2, t.nspec, t.nreac, t.iy.data(),
                   t.ivert.data(), t.icord.data(), t.iret.data(), t.prop.data(), t.names.data(), t.cmat.data(), t.mix,
                   2);
    fio::close(unit);
  }
  // Reads fort.94 into empty arrays with room for 10 cells and vertices.
  static Table read_table() { return read_table_into(nullptr); }
  static Table read_table_into(const qelsim::TableCapacity& cap) { return read_table_into(&cap); }
  static Table read_table_into(const qelsim::TableCapacity* cap) {
    Table r;
    r.nprop = 7;
    r.ndim = 1;
    r.ncel1 = r.ncel2 = r.nvert = r.nspec = r.nreac = r.mix = -5;
    r.iy.assign(10, 0);
    r.ivert.assign(20, 0);
    r.icord.assign(10, 0);
    r.iret.assign(10, 0);
    r.prop.assign(70, 0.0);
    r.names.assign(7, "");
    r.cmat.assign(6, 0.0);
    qelsim::iogpar(-1, 94, r.nprop, r.ncel1, r.ncel2, r.nvert, r.ndim, 2, r.nspec, r.nreac, r.iy.data(),
                   r.ivert.data(), r.icord.data(), r.iret.data(), r.prop.data(), r.names.data(), r.cmat.data(), r.mix,
                   2, cap);
    fio::close(94);
    return r;
  }
  // fort.94: the golden table with the first `from` replaced by `to`;
  // false when the golden table has no `from`.
  static bool write_spoiled(const std::string& from, const std::string& to) {
    std::string g = read_file(qelkin::testing::test_dir() + "/manifold/table.golden");
    const auto at = g.find(from);
    if (at == std::string::npos) return false;
    g.replace(at, from.size(), to);
    write_file("fort.94", g);
    return true;
  }
  // Reads fort.94 where the reader has to end the run with status 1 and a
  // message matching `pattern`; returns the listing.
  static std::string read_to_end(const qelsim::TableCapacity* cap, const std::string& pattern) {
    EXPECT_EXIT(qelkin::testing::file_on_stderr_at_exit("out.txt",
                                                        [&] {
                                                          qt::with_listing("out.txt", [&] {
                                                            Table r = read_table_into(cap);
                                                            (void)r;
                                                          });
                                                        }),
                ::testing::ExitedWithCode(1), pattern);
    return read_file("out.txt");
  }
};

TEST_F(TableFile, SectionsAsWrittenAndReadBack) {
  Table t;
  write_table(t);
  EXPECT_EQ(read_file("fort.94"), read_file(qelkin::testing::test_dir() + "/manifold/table.golden"));
  Table r = read_table();
  EXPECT_EQ(r.ncel1, 1);
  EXPECT_EQ(r.ncel2, 2);
  EXPECT_EQ(r.nvert, 3);
  EXPECT_EQ(r.ndim, 1);
  EXPECT_EQ(r.nprop, 7);
  EXPECT_EQ(r.nspec, 1);
  EXPECT_EQ(r.nreac, 5);
  EXPECT_EQ(r.mix, 1);
  EXPECT_EQ(r.names, t.names);
  r.iy.resize(2);
  r.ivert.resize(4);
  r.icord.resize(3);
  r.iret.resize(3);
  r.prop.resize(21);
  EXPECT_EQ(r.iy, t.iy);
  EXPECT_EQ(r.ivert, t.ivert);
  EXPECT_EQ(r.icord, t.icord);
  EXPECT_EQ(r.iret, t.iret);
  EXPECT_EQ(r.prop, t.prop);
  EXPECT_EQ(r.cmat, t.cmat);
}

TEST_F(TableFile, SectionsInAnyOrderAndRoundedValues) {
  // The reader searches every section from the start of the file.
  std::string g = read_file(qelkin::testing::test_dir() + "/manifold/table.golden");
  const auto tab = g.find(">TAB");
  write_file("fort.94", "text before\n" + g.substr(tab) + g.substr(0, tab));
  Table r = read_table();
  EXPECT_EQ(r.ncel2, 2);
  EXPECT_EQ(r.prop[20], 2e150);
  // Values come back rounded to 14 significant digits.
  Table t;
  t.prop[3] = 1.0 / 3.0;
  write_table(t);
  r = read_table();
  EXPECT_EQ(r.prop[3], 3.3333333333333e-01);
}

TEST_F(TableFile, MissingOrOversizedTableIsNoTable) {
  std::string g = read_file(qelkin::testing::test_dir() + "/manifold/table.golden");
  write_file("fort.94", g.substr(0, g.find(">TAB")));
  Table r;
  qt::with_listing("out.txt", [&] { r = read_table(); });
  EXPECT_EQ(read_file("out.txt"), " Error or end of file during input in IOGPAR\n");
  EXPECT_EQ(r.ncel1, 0);
  EXPECT_EQ(r.ncel2, 0);
  EXPECT_EQ(r.nprop, 7);
  EXPECT_EQ(r.mix, 1);
  EXPECT_EQ(r.names[6], "rH2     ");
  // A section that ends inside its values.
  write_file("fort.94", g.substr(0, g.find(" 1.5000000000000-150")));
  qt::with_listing("out.txt", [&] { r = read_table(); });
  EXPECT_EQ(r.ncel2, 0);
}

// A file whose counts do not fit the caller's arrays ends the run before
// anything is stored, naming the file and the count.
struct Oversize {
  const char* what;
  std::string from, to;
  const char* expected;
  friend void PrintTo(const Oversize& c, std::ostream* os) { *os << c.what; }
};

class TableFileOversize : public TableFile, public ::testing::WithParamInterface<Oversize> {};

TEST_P(TableFileOversize, EndsNamingFileAndCount) {
  const auto& c = GetParam();
  ASSERT_TRUE(write_spoiled(c.from, c.to)) << c.what;
  // Room for 10 cells and vertices, 7 properties, 1 species, 6 matrix values.
  const qelsim::TableCapacity cap{10, 10, 7, 1, 6};
  const auto out =
      read_to_end(&cap, "ERROR - TABLE FILE fort\\.94 DOES NOT FIT: " + qelkin::testing::regex_literal(c.expected));
  EXPECT_NE(out.find("ERROR - TABLE FILE fort.94 DOES NOT FIT: " + std::string(c.expected)), std::string::npos)
      << c.what << "\n" << out;
  EXPECT_NE(out.find("ABNORMAL END"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TableFileOversize,
    ::testing::Values(Oversize{"vertices", "       3       1       7", "      11       1       7", "VERTICES (NVERT) ="},
                      Oversize{"cells", "       1       2       3", "       1      11       3", "CELLS (NCELL) ="},
                      Oversize{"species", "       7       1       5", "       7       2       5", "SPECIES (NSPEC) ="},
                      Oversize{"properties", "       7 Properties", "       8 Properties", "PROPERTIES (>RED) ="},
                      Oversize{"dimension", "       3       1       7       1", "       3       2       7       1",
                               "DIMENSION (NDIM) ="},
                      Oversize{"matrix block", ">CMA\n", ">CMA\n 1.0000000000000E+00\n", "PARAMETRISATION VALUES"}),
    qelkin::testing::CaseName());

// A table whose numbers do not make a table ends the run with a message
// naming the file, the record (the line of the file) and the value, before
// any of it reaches the caller: vertex numbers outside 1..NVERT, a cell whose
// corners are not the lattice points of its origin (a vertex named twice, as
// a deletion pass would leave it), header counts one off, records that end
// early, blank fields and numbers that are not finite.
using Spoiled = Oversize;

class TableFileSpoiled : public TableFile, public ::testing::WithParamInterface<Spoiled> {};

TEST_P(TableFileSpoiled, EndsNamingFileRecordAndValue) {
  const auto& c = GetParam();
  ASSERT_TRUE(write_spoiled(c.from, c.to)) << c.what;
  const auto out = read_to_end(nullptr, "ERROR - TABLE FILE fort\\.94, RECORD");
  EXPECT_NE(out.find(std::string("ERROR - TABLE FILE fort.94, ") + c.expected), std::string::npos)
      << c.what << "\n" << out;
  EXPECT_NE(out.find("ABNORMAL END"), std::string::npos);
}

const std::string kLists = "       1       2       3       1\n";
const std::string kProp2 = " 1.0000000000000E+03";
const std::string kLastProps = " 0.0000000000000E+00 1.0000000000000E+10 2.0000000000000+150\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, TableFileSpoiled,
    ::testing::Values(
        Spoiled{"vertex0", kLists, "       1       0       3       1\n",
                "RECORD      18: VERTEX LISTS (IVERT): CELL 1, CORNER 2: VERTEX 0 OUTSIDE 1..3 (NVERT)"},
        Spoiled{"vertexMinus1", kLists, "       1       2      -1       1\n",
                "RECORD      18: VERTEX LISTS (IVERT): CELL 2, CORNER 1: VERTEX -1 OUTSIDE 1..3 (NVERT)"},
        Spoiled{"vertexHuge", kLists, "       1       2       399999999\n",
                "RECORD      18: VERTEX LISTS (IVERT): CELL 2, CORNER 2: VERTEX 99999999 OUTSIDE 1..3 (NVERT)"},
        Spoiled{"vertexTwice", kLists, "       1       1       3       1\n",
                "RECORD      18: VERTEX LISTS (IVERT): CELL 1, CORNER 2: VERTEX 1 HAS LATTICE COORDINATE 1 = 0, THE "
                "CORNER LIES AT 1"},
        Spoiled{"verticesOneLess", "       1       2       3       1       7", "       1       2       2       1       7",
                "RECORD      19: LATTICE COORDINATES (ICORD): MORE VALUES THAN THE HEADER COUNTS ('0       1      -1')"},
        Spoiled{"cellsOneMore", "       1       2       3       1       7", "       1       3       3       1       7",
                "RECORD      17: CELL ORIGINS (IY): THE RECORD ENDS AFTER 16 CHARACTERS, 3 VALUES OF 8 COLUMNS "
                "EXPECTED"},
        Spoiled{"firstCellPastTheCells", "       1       2       3       1       7",
                "       4       2       3       1       7",
                "RECORD      16: FIRST CELL OF THE NEXT SWEEP (NCEL1) = 4 OUTSIDE 0..3 (NCELL+1)"},
        Spoiled{"negativeReactions", "       7       1       5       0", "       7       1      -5       0",
                "RECORD      16: REACTIONS (NREAC) = -5 NEGATIVE"},
        Spoiled{"shortHeader", "       1       2       3       1       7       1       5       0       2\n",
                "       1       2       3       1       7       1\n",
                "RECORD      16: HEADER (>TAB): THE RECORD ENDS AFTER 48 CHARACTERS, 7 VALUES OF 8 COLUMNS EXPECTED"},
        Spoiled{"nanProperty", kProp2, "                 NaN",
                "RECORD      21: PROPERTIES (PROP): NON-FINITE NUMBER 'NaN' IN FIELD 2"},
        Spoiled{"infiniteProperty", " 1.1000000000000E+03", "           -Infinity",
                "RECORD      22: PROPERTIES (PROP): NON-FINITE NUMBER '-Infinity' IN FIELD 3"},
        Spoiled{"shortPropertyRecord", " 1.0000000000000E+10 2.0000000000000+150\n", " 1.0000000000000E+10\n",
                "RECORD      24: PROPERTIES (PROP): THE RECORD ENDS AFTER 40 CHARACTERS, 3 VALUES OF 20 COLUMNS "
                "EXPECTED"},
        Spoiled{"blankProperty", kProp2, std::string(20, ' '), "RECORD      21: PROPERTIES (PROP): BLANK FIELD 2"},
        Spoiled{"unreadableCode", "       0      -1      10", "       0      -1     1x0",
                "RECORD      20: VERTEX CODES (IRET): "},
        Spoiled{"infiniteParametrisation", "-2.0000000000000E+00\n", "            Infinity\n",
                "RECORD       5: PARAMETRISATION (>CMA): NON-FINITE NUMBER 'Infinity' IN FIELD 6"},
        Spoiled{"cutParametrisation", "5.0000000000000E-01-2.0000000000000E+00\n", "5.0000000000000E-01-2.000\n",
                "RECORD       5: PARAMETRISATION (>CMA): THE RECORD ENDS AFTER 106 CHARACTERS, 6 VALUES OF 20 "
                "COLUMNS EXPECTED"},
        // A record of a list written twice: the reader took the counted
        // values and passed over the rest, so a repeated record inside a
        // list moved every later value to another vertex, and one at the
        // end of the properties was not seen at all.  Each section ends
        // with its end record right after the values its counts give.
        Spoiled{"lastPropertyRecordTwice", kLastProps, kLastProps + kLastProps,
                "RECORD      25: SECTION >TAB DOES NOT END WHERE ITS COUNTS SAY: '0.0000000000000E+00 "
                "1.0000000000000E+10 2.0000000000000+150' INSTEAD OF THE END RECORD '<'"},
        Spoiled{"propertiesWithoutEnd", kLastProps + "<   \n", kLastProps,
                "RECORD      25: SECTION >TAB DOES NOT END WHERE ITS COUNTS SAY: END OF FILE INSTEAD OF THE END "
                "RECORD '<'"},
        Spoiled{"thetaTwice", ">THE\n1\n", ">THE\n1\n1\n",
                "RECORD       3: SECTION >THE DOES NOT END WHERE ITS COUNTS SAY: '1' INSTEAD OF THE END RECORD '<'"},
        Spoiled{"mixTwice", ">MIX\n1\n", ">MIX\n1\n1\n",
                "RECORD       9: SECTION >MIX DOES NOT END WHERE ITS COUNTS SAY: '1' INSTEAD OF THE END RECORD '<'"},
        Spoiled{"lastNameRecordTwice", "rH2     \n", "rH2     \nrH2     \n",
                "RECORD      14: SECTION >RED DOES NOT END WHERE ITS COUNTS SAY: 'rH2' INSTEAD OF THE END RECORD '<'"}),
    qelkin::testing::CaseName());

// A table with a value that is not finite is not written: the reader would
// refuse it, and a restart from it would move on from numbers that are no
// numbers.  The file keeps the table written before.
TEST_F(TableFile, NonFiniteTableIsNotWritten) {
  Table t;
  write_table(t);
  const std::string before = read_file("fort.94");
  for (const double bad : {std::nan(""), -std::numeric_limits<double>::infinity()}) {
    t.prop[8] = bad;  // property 2 (H) of vertex 2
    EXPECT_EXIT(qelkin::testing::file_on_stderr_at_exit("out.txt",
                                                        [&] {
                                                          qt::with_listing("out.txt", [&] { write_table(t); });
                                                        }),
                ::testing::ExitedWithCode(1),
                std::string("ERROR - TABLE FILE fort\\.94 NOT WRITTEN: PROPERTY     2 \\(H       \\) OF VERTEX       2 "
                            "IS ") + (std::isnan(bad) ? "NaN" : "INFINITE"));
    EXPECT_EQ(read_file("fort.94"), before);
  }
  t = Table{};
  t.cmat[3] = std::numeric_limits<double>::infinity();
  EXPECT_EXIT(qelkin::testing::file_on_stderr_at_exit(
                  "out.txt", [&] { qt::with_listing("out.txt", [&] { write_table(t); }); }),
              ::testing::ExitedWithCode(1), "ERROR - TABLE FILE fort\\.94 NOT WRITTEN: VALUE       4 OF THE PARAMETRISATION IS INFINITE");
  EXPECT_EQ(read_file("fort.94"), before);
}

// A file of endless bytes without a line end (a device named as the table
// file) is no table: the reader gives up after the longest record and the
// caller sees no table.
TEST_F(TableFile, EndlessBytesAreNoTable) {
  std::filesystem::create_symlink("/dev/zero", "fort.94");
  Table r;
  qt::with_listing("out.txt", [&] { r = read_table(); });
  EXPECT_EQ(read_file("out.txt"), " Error or end of file during input in IOGPAR\n");
  EXPECT_EQ(r.ncel2, 0);
}

// ---- Domain constraints --------------------------------------------------------------

// Constraints on states of three values: x1 >= 0 (target 10), x2 >= 0
// (target 20), x1 + x2 >= 1 (30), x3 >= -1 (40), x1 <= 4 (50).
void set_domain() {
  auto& d = qelsim::blimit;
  d.nlim = 5;
  d.alim.fill(0.0);
  const double a[5][3] = {{1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0, 0, 1}, {-1, 0, 0}};
  const double lo[5] = {0, 0, 1, -1, -4};
  for (int k = 1; k <= 5; ++k) {
    for (int j = 1; j <= 3; ++j) d.alim[static_cast<std::size_t>((k - 1) + 5 * (j - 1))] = a[k - 1][j - 1];
    d.b(1, k) = lo[k - 1];
    d.b(2, k) = 10.0 * k;
  }
  auto& u = qelsim::bulimi;
  u.nulim = 5;
  u.aulim = d.alim;
  u.bulim = d.blim;
}

TEST(DomainCheck, PointsInsideOnAndOutside) {
  set_domain();
  int irch = -9;
  double vhit = -1, alpha = 0;
  // On constraint 3 and 5: inside.
  double on[3] = {4.0, -0.0, 0.0};
  on[1] = -3.0 + 3.0;
  on[0] = 1.0;
  qelsim::chkdom(0, 3, on, on, irch, vhit, alpha);
  EXPECT_EQ(irch, 0);
  EXPECT_EQ(alpha, 1.0);
  EXPECT_EQ(vhit, -1.0);
  qelsim::chkudo(3, on, irch);
  EXPECT_EQ(irch, 0);
  // Violates constraints 2 and 5: mode 0 names the last, the user check the first.
  double out[3] = {5.0, -1.0, 0.0};
  qelsim::chkdom(0, 3, out, out, irch, vhit, alpha);
  EXPECT_EQ(irch, 5);
  EXPECT_EQ(vhit, 50.0);
  qelsim::chkudo(3, out, irch);
  EXPECT_EQ(irch, 2);
}

TEST(DomainCheck, StepIsPulledBackToTheFirstConstraintCrossed) {
  set_domain();
  int irch = -9;
  double vhit = 0, alpha = 0;
  // From (2, 2, 0) to (-2, -6, 0): x2 = 0 at tau 0.25, x1 = 0 at 0.5.
  const double xold[3] = {2, 2, 0};
  double x[3] = {-2, -6, 0};
  qelsim::chkdom(1, 3, xold, x, irch, vhit, alpha);
  EXPECT_EQ(irch, 2);
  EXPECT_EQ(vhit, 20.0);
  EXPECT_DOUBLE_EQ(alpha, 0.25);
  EXPECT_DOUBLE_EQ(x[0], 1.0);
  EXPECT_NEAR(x[1], 0.0, 1e-15);
  qelsim::chkdom(0, 3, x, x, irch, vhit, alpha);
  EXPECT_EQ(irch, 0);
  // A step that ends inside is left alone, even from outside.
  const double xout[3] = {-1, 3, 0};
  double xin[3] = {1, 1, 0};
  qelsim::chkdom(1, 3, xout, xin, irch, vhit, alpha);
  EXPECT_EQ(irch, 0);
  EXPECT_EQ(alpha, 1.0);
  EXPECT_EQ(xin[0], 1.0);
  // A step from outside that crosses no constraint stays at the old point.
  const double o1[3] = {1, 1, -3};
  double o2[3] = {2, 1, -2};
  qelsim::chkdom(1, 3, o1, o2, irch, vhit, alpha);
  EXPECT_EQ(irch, 4);
  EXPECT_EQ(vhit, 40.0);
  EXPECT_EQ(alpha, 0.0);
  EXPECT_EQ(o2[2], -3.0);
  // No constraints: everything is inside.
  qelsim::blimit.nlim = 0;
  qelsim::bulimi.nulim = 0;
  qelsim::chkdom(1, 3, o1, o2, irch, vhit, alpha);
  EXPECT_EQ(irch, 0);
  EXPECT_EQ(alpha, 1.0);
  qelsim::chkudo(3, o1, irch);
  EXPECT_EQ(irch, 0);
}

// ---- Cell lattice ------------------------------------------------------------------

class LatticeTest : public qt::EngineTest {};

TEST_F(LatticeTest, UnitCellCornersAndPairs) {
  int iunit[2 * 4], ipair[2 * 2 * 2];
  qt::with_listing("out.txt", [&] { qelsim::uniset(2, 4, iunit, ipair); });
  EXPECT_EQ(std::vector<int>(iunit, iunit + 8), (std::vector<int>{0, 0, 1, 0, 0, 1, 1, 1}));
  // ipair(k, s, p) at (k-1) + 2(s-1) + 4(p-1).
  auto pr = [&](int k, int s, int p) { return ipair[(k - 1) + 2 * (s - 1) + 4 * (p - 1)]; };
  EXPECT_EQ((std::vector<int>{pr(1, 1, 1), pr(1, 2, 1), pr(1, 1, 2), pr(1, 2, 2)}), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ((std::vector<int>{pr(2, 1, 1), pr(2, 2, 1), pr(2, 1, 2), pr(2, 2, 2)}), (std::vector<int>{1, 3, 2, 4}));
  EXPECT_NE(read_file("out.txt").find("vertex pairs for direction"), std::string::npos);
  int u3[3 * 8], p3[3 * 2 * 4];
  qt::with_listing("out.txt", [&] { qelsim::uniset(3, 8, u3, p3); });
  for (int k = 0; k < 3; ++k) {
    for (int p = 0; p < 4; ++p) {
      const int a = p3[k + 3 * 0 + 6 * p], b = p3[k + 3 * 1 + 6 * p];
      EXPECT_EQ(b - a, 1 << k) << k << " " << p;
    }
  }
  int ub[2 * 8], pb[2 * 2 * 4];
  EXPECT_EXIT(qelkin::testing::stdout_on_stderr([&] { qelsim::uniset(2, 8, ub, pb); }), ::testing::ExitedWithCode(1),
              "FATAL ERROR IN UNISET");
}

// A 2-D lattice: cells created by neicel, vertex lists by crecel.
struct Lattice {
  static constexpr int mc = 20, mv = 40;
  int ncell = 1, nvert = 0;
  std::vector<int> iy = std::vector<int>(2 * mc, 0), ivert = std::vector<int>(4 * mc, 0),
                   icord = std::vector<int>(2 * mv, 0), iret = std::vector<int>(mv, 0);
  int iunit[8];
  int ipair[8];
  Lattice() {
    qt::with_listing("uniset.txt", [&] { qelsim::uniset(2, 4, iunit, ipair); });
  }
  // Creates the vertex list of cell c with the given mode; returns ICR.
  int create(int c, int info = 4) {
    int icr = -1;
    qelsim::crecel(info, icr, 2, 4, &iy[static_cast<std::size_t>(2 * (c - 1))],
                   &ivert[static_cast<std::size_t>(4 * (c - 1))], mv, nvert, icord.data(), iret.data(), iunit, 6);
    return icr;
  }
  std::vector<int> cell(int c) const {
    return std::vector<int>(ivert.begin() + 4 * (c - 1), ivert.begin() + 4 * c);
  }
  std::vector<int> origin(int c) const { return std::vector<int>(iy.begin() + 2 * (c - 1), iy.begin() + 2 * c); }
};

TEST_F(LatticeTest, NeighbourCellsAndVertexLists) {
  Lattice l;
  int info = -1;
  qelsim::neicel(1, 2, l.ncell, Lattice::mc, l.iy.data(), 6, info);
  EXPECT_EQ(info, 0);
  ASSERT_EQ(l.ncell, 5);
  EXPECT_EQ(l.origin(2), (std::vector<int>{1, 0}));
  EXPECT_EQ(l.origin(3), (std::vector<int>{0, 1}));
  EXPECT_EQ(l.origin(4), (std::vector<int>{-1, 0}));
  EXPECT_EQ(l.origin(5), (std::vector<int>{0, -1}));
  // Cell 1 again: every neighbour exists.
  qelsim::neicel(1, 2, l.ncell, Lattice::mc, l.iy.data(), 6, info);
  EXPECT_EQ(l.ncell, 5);

  qt::with_listing("crecel.txt", [&] { EXPECT_EQ(l.create(1, 0), 1); });
  EXPECT_EQ(l.nvert, 4);
  EXPECT_EQ(l.cell(1), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(l.iret[0], 10);
  EXPECT_EQ(read_file("crecel.txt"),
            " Cell handled by CRECEL\n vertex | flag | vert.no.| coordinates\n"
            "     1     10          1       0    0\n     2     10          2       1    0\n"
            "     3     10          3       0    1\n     4     10          4       1    1\n");
  // Mode 5 rejects a cell with new corners and drops them again.
  qt::with_listing("crecel.txt", [&] { EXPECT_EQ(l.create(2, 5), 0); });
  EXPECT_EQ(l.nvert, 4);
  EXPECT_EQ(read_file("crecel.txt"), "");
  // Mode 1 rejects a cell whose reused vertices all have non-zero codes.
  qt::with_listing("crecel.txt", [&] { EXPECT_EQ(l.create(2, 1), 0); });
  EXPECT_EQ(l.nvert, 4);
  l.iret[1] = 0;
  qt::with_listing("crecel.txt", [&] { EXPECT_EQ(l.create(2, 1), 1); });
  EXPECT_EQ(l.nvert, 6);
  EXPECT_EQ(l.cell(2), (std::vector<int>{2, 5, 4, 6}));

  // Corner neighbours of corner 1 in cell 2 (filter: solved only / any).
  int nnv = 0, ivnb[4] = {};
  qelsim::ifnver(1, 1, 2, 4, &l.ivert[4], l.iret.data(), l.iunit, nnv, ivnb);
  EXPECT_EQ(nnv, 2);
  EXPECT_EQ((std::vector<int>{ivnb[0], ivnb[1]}), (std::vector<int>{2, 3}));
  // Codes of cell 2's corners: 0, 10, -1, 10.
  l.iret[3] = -1;
  qelsim::ifnver(0, 2, 2, 4, &l.ivert[4], l.iret.data(), l.iunit, nnv, ivnb);
  EXPECT_EQ(nnv, 1);
  EXPECT_EQ(ivnb[0], 1);
  qelsim::ifnver(0, 4, 2, 4, &l.ivert[4], l.iret.data(), l.iunit, nnv, ivnb);
  EXPECT_EQ(nnv, 0);
  qelsim::ifnver(-1, 4, 2, 4, &l.ivert[4], l.iret.data(), l.iunit, nnv, ivnb);
  EXPECT_EQ(nnv, 1);
  EXPECT_EQ(ivnb[0], 3);
}

TEST_F(LatticeTest, CapacitiesAndBadModesStop) {
  Lattice l;
  int info = 0;
  int n = 1;
  qelsim::neicel(1, 2, n, 5, l.iy.data(), 6, info);  // exactly five cells
  EXPECT_EQ(n, 5);
  n = 1;
  EXPECT_EXIT(qelkin::testing::stdout_on_stderr([&] { qelsim::neicel(1, 2, n, 4, l.iy.data(), 6, info); }),
              ::testing::ExitedWithCode(1), "Number of cells exceeds     4");
  // The message says what to change in fort.2, and of which data set.
  EXPECT_EXIT(qelkin::testing::stdout_on_stderr([&] {
                qelsim::run_summary.data_set = 3;
                qelsim::neicel(1, 2, n, 4, l.iy.data(), 6, info);
              }),
              ::testing::ExitedWithCode(1),
              "Number of cells exceeds     4\n The table of data set 3 grows beyond this room: in fort.2 give the "
              "vectors of the Parametrization block larger lattice steps,\n or bound its domain closer in the "
              "Limiting values block\n");
  auto full = [&l] {
    int icr = 0, nv = 2;
    qelsim::crecel(4, icr, 2, 4, l.iy.data(), l.ivert.data(), 3, nv, l.icord.data(), l.iret.data(), l.iunit, 6);
  };
  EXPECT_EXIT(qelkin::testing::stdout_on_stderr([&] { full(); }), ::testing::ExitedWithCode(1),
              "Number of vertices exceeds     3\n The table grows beyond this room: in fort.2 give the vectors of "
              "the Parametrization block larger lattice steps,\n or bound its domain closer in the Limiting values "
              "block\n");
  EXPECT_EXIT(qelkin::testing::stdout_on_stderr([&] { l.create(1, 6); }), ::testing::ExitedWithCode(1),
              "Wrong value of INFO:    6");
}

// Two cells side by side: cell 1 at (0,0) with vertices 1..4, cell 2 at (1,0)
// with 2, 5, 4, 6.  State of a vertex: its three properties from row 1.
struct TwoCells : Lattice {
  std::vector<double> prop = std::vector<double>(3 * mv, 0.0);
  TwoCells() {
    iy[2] = 1;
    ncell = 2;
    qt::with_listing("crecel.txt", [&] {
      create(1);
      create(2);
    });
    for (int v = 1; v <= nvert; ++v) {
      for (int r = 0; r < 3; ++r) prop[static_cast<std::size_t>(3 * (v - 1) + r)] = 10.0 * v + r;
      iret[static_cast<std::size_t>(v - 1)] = 0;
    }
  }
  // Deletion test MODE on cell C of these cells, handed over as a table.
  void del(int mode, int c, int& nc, int& nv) {
    qelsim::GeneratorTable g;
    g.n = 3;
    g.ndim = 2;
    g.n2dim = 4;
    g.nprop = 3;
    g.ncell = ncell;
    g.nvert = nvert;
    g.iy = std::move(iy);
    g.ivert = std::move(ivert);
    g.icord = std::move(icord);
    g.iret = std::move(iret);
    g.prop = std::move(prop);
    qelsim::delcel(g, mode, c, 1, 3, 0.4, nc, nv, 6);
    iy = std::move(g.iy);
    ivert = std::move(g.ivert);
    icord = std::move(g.icord);
    iret = std::move(g.iret);
    prop = std::move(g.prop);
    ncell = nc;
    nvert = nv;
  }
};

TEST_F(LatticeTest, CellDeletionMovesTheLastVertexAndCell) {
  qelsim::bulimi.nulim = 0;
  qelsim::blimit.nlim = 0;
  TwoCells t;
  ASSERT_EQ(t.nvert, 6);
  ASSERT_EQ(t.cell(2), (std::vector<int>{2, 5, 4, 6}));
  int nc = 0, nv = 0;
  // Mode 0 without bad vertices keeps the cell.
  t.del(0, 1, nc, nv);
  EXPECT_EQ(nc, 2);
  EXPECT_EQ(nv, 6);
  // A bad vertex in cell 1 (vertex 1): cell 1 goes with its two own vertices.
  t.iret[0] = -8;
  t.del(0, 1, nc, nv);
  EXPECT_EQ(nc, 1);
  EXPECT_EQ(nv, 4);
  // Vertex 1 took the place of vertex 6, vertex 3 that of vertex 5.
  EXPECT_EQ(t.cell(1), (std::vector<int>{2, 3, 4, 1}));
  EXPECT_EQ(t.origin(1), (std::vector<int>{1, 0}));
  EXPECT_EQ(t.prop[0], 60.0);
  EXPECT_EQ(t.prop[6], 50.0);
  EXPECT_EQ((std::vector<int>{t.icord[0], t.icord[1]}), (std::vector<int>{2, 1}));
  EXPECT_EQ((std::vector<int>{t.icord[4], t.icord[5]}), (std::vector<int>{2, 0}));
}

TEST_F(LatticeTest, AdditionalCheckAndSharedVertices) {
  qelsim::bulimi.nulim = 0;
  qelsim::blimit.nlim = 0;
  TwoCells t;
  int nc = 0, nv = 0;
  // Mode -1: no bad vertex but property 3 above 0.4 (all are): deleted; the
  // last cell is deleted onto itself and its shared vertices stay.
  t.del(-1, 2, nc, nv);
  EXPECT_EQ(nc, 1);
  EXPECT_EQ(nv, 4);
  EXPECT_EQ(t.cell(1), (std::vector<int>{1, 2, 3, 4}));
  // Mode 6 never deletes.
  t.del(6, 1, nc, nv);
  EXPECT_EQ(nc, 1);
}

struct ModeCase {
  int mode;
  int code;        // code of vertex 1 of cell 1
  double bound;    // lower bound of the one domain constraint x1 >= bound
  bool deleted;
};
void PrintTo(const ModeCase& c, std::ostream* os) {
  *os << "mode " << c.mode << ", vertex code " << c.code << ", bound " << c.bound << (c.deleted ? ": deleted" : ": kept");
}

class DeletionModes : public qt::EngineTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(DeletionModes, DeletesWhenTheModeSaysSo) {
  const auto& c = GetParam();
  qelsim::bulimi.nulim = 0;
  auto& d = qelsim::blimit;
  d.nlim = 1;
  d.alim.fill(0.0);
  d.alim[0] = 1.0;
  d.b(1, 1) = c.bound;
  TwoCells t;
  t.iret[0] = c.code;
  for (int v = 1; v <= t.nvert; ++v) t.prop[static_cast<std::size_t>(3 * (v - 1) + 2)] = 0.0;  // additional check passes
  int nc = 0, nv = 0;
  t.del(c.mode, 1, nc, nv);
  EXPECT_EQ(nc, c.deleted ? 1 : 2) << "mode " << c.mode << " code " << c.code;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DeletionModes,
    ::testing::Values(ModeCase{1, -1, 1000.0, true},     // boundary vertex outside the domain
                      ModeCase{1, -1, -1000.0, false},   // boundary vertex inside
                      ModeCase{1, -8, 1000.0, false},    // a bad vertex is left to mode 0
                      ModeCase{2, -8, 0.0, true},        // bad vertex inside the (empty) user domain
                      ModeCase{2, 0, 0.0, false},
                      ModeCase{4, 0, 0.0, false},        // no bad or boundary vertex
                      ModeCase{4, -1, -1000.0, true},
                      ModeCase{5, 0, 0.0, true},         // every vertex in the user domain
                      ModeCase{-1, 0, 0.0, false},       // nothing above the additional threshold
                      ModeCase{7, -8, 0.0, false}),
    [](const auto& info) {
      const auto sign = [](int v) { return (v < 0 ? "Minus" : "") + std::to_string(v < 0 ? -v : v); };
      return "Mode" + sign(info.param.mode) + "Code" + sign(info.param.code) + (info.param.deleted ? "Deleted" : "Kept");
    });

TEST_F(LatticeTest, VertexDeletionKeepsTheOrder) {
  TwoCells t;
  // Vertex 1 is held by cell 1 only: cell 1 and vertices 1 and 3 go.
  qelsim::delpoi(1, 2, 4, t.nvert, 3, Lattice::mc, t.ncell, t.iy.data(), t.icord.data(), t.iret.data(),
                 t.ivert.data(), t.prop.data());
  EXPECT_EQ(t.ncell, 1);
  EXPECT_EQ(t.nvert, 4);
  // Old 2, 4, 5, 6 are now 1, 2, 3, 4.
  EXPECT_EQ(t.cell(1), (std::vector<int>{1, 3, 2, 4}));
  EXPECT_EQ(t.origin(1), (std::vector<int>{1, 0}));
  EXPECT_EQ((std::vector<double>{t.prop[0], t.prop[3], t.prop[6], t.prop[9]}),
            (std::vector<double>{20, 40, 50, 60}));
  EXPECT_EQ(t.prop[12], 0.0);
  // A vertex in no cell changes nothing.
  t.nvert = 5;
  qelsim::delpoi(5, 2, 4, t.nvert, 3, Lattice::mc, t.ncell, t.iy.data(), t.icord.data(), t.iret.data(),
                 t.ivert.data(), t.prop.data());
  EXPECT_EQ(t.nvert, 5);
  EXPECT_EQ(t.ncell, 1);
}

TEST(Lattice, ColumnRemoval) {
  int a[6] = {1, 2, 3, 4, 5, 6};
  qelsim::ishift(1, a, 2, 3);
  EXPECT_EQ(std::vector<int>(a, a + 6), (std::vector<int>{3, 4, 5, 6, 0, 0}));
  double e[4] = {1, 2, 3, 4};
  qelsim::eshift(2, e, 2, 2);
  EXPECT_EQ(std::vector<double>(e, e + 4), (std::vector<double>{1, 2, 0, 0}));
}

// ---- Vertex neighbours -------------------------------------------------------------

// A 3 x 3 lattice, vertex v at (i, j), v = 1 + i + 3j, property p = 2i + 5j.
struct Grid {
  std::vector<int> icord, iret = std::vector<int>(9, 0);
  std::vector<double> p;
  Grid() {
    for (int j = 0; j < 3; ++j) {
      for (int i = 0; i < 3; ++i) {
        icord.push_back(i);
        icord.push_back(j);
        p.push_back(2.0 * i + 5.0 * j);
        p.push_back(-1.0 * i * i);
      }
    }
  }
};

TEST(Neighbours, InteriorAndCornerVertices) {
  Grid g;
  int nb[4], ierr = 9;
  qelsim::chknei(5, 9, 2, g.icord.data(), nb, ierr, g.iret.data(), 0);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(std::vector<int>(nb, nb + 4), (std::vector<int>{4, 6, 2, 8}));
  qelsim::chknei(1, 9, 2, g.icord.data(), nb, ierr, g.iret.data(), 1);
  EXPECT_EQ(ierr, -1);
  EXPECT_EQ(std::vector<int>(nb, nb + 4), (std::vector<int>{0, 2, 0, 4}));

  // Gradients: central inside, one-sided at the edge; property 2 is -i^2.
  double grad[4], dx[2] = {0.5, 1.0};
  qelsim::chknei(5, 9, 2, g.icord.data(), nb, ierr, g.iret.data(), 0);
  qelsim::calgra(2, 2, 2, g.p.data(), 5, grad, nb, dx, ierr);
  EXPECT_EQ(std::vector<double>(grad, grad + 4), (std::vector<double>{4.0, -4.0, 5.0, 0.0}));
  qelsim::chknei(3, 9, 2, g.icord.data(), nb, ierr, g.iret.data(), 0);
  qelsim::calgra(2, 2, 2, g.p.data(), 3, grad, nb, dx, ierr);
  EXPECT_EQ(std::vector<double>(grad, grad + 4), (std::vector<double>{4.0, -6.0, 5.0, 0.0}));
  int none[4] = {0, 0, 2, 0};
  EXPECT_EXIT(qelkin::testing::stdout_on_stderr([&] { qelsim::calgra(2, 2, 2, g.p.data(), 1, grad, none, dx, ierr); }),
              ::testing::ExitedWithCode(1), "Fatal error, no neighbours in dir\\.");
}

TEST(Neighbours, MarkedVerticesShiftTheSecondDirection) {
  Grid g;
  int nb[4], ierr = 0;
  // Vertex 4 = (0,1) marked, its direction-2 neighbours 1 = (0,0) marked and
  // 7 = (0,2) not: both are replaced by the vertex one step along axis 1.
  g.iret[3] = -66;
  g.iret[0] = -66;
  qelsim::chknei(4, 9, 2, g.icord.data(), nb, ierr, g.iret.data(), 1);
  EXPECT_EQ(std::vector<int>(nb, nb + 4), (std::vector<int>{0, 5, 2, 8}));
  // Without the replacement step, or for an unmarked vertex, nothing moves.
  qelsim::chknei(4, 9, 2, g.icord.data(), nb, ierr, g.iret.data(), 0);
  EXPECT_EQ(std::vector<int>(nb, nb + 4), (std::vector<int>{0, 5, 1, 7}));
  g.iret[3] = 0;
  qelsim::chknei(4, 9, 2, g.icord.data(), nb, ierr, g.iret.data(), 1);
  EXPECT_EQ(std::vector<int>(nb, nb + 4), (std::vector<int>{0, 5, 1, 7}));
  // Two marked neighbours: replaced whatever the vertex's own code; a
  // neighbour on the right edge has no vertex further along and is cleared.
  g.iret[8] = -66;
  g.iret[2] = -66;
  qelsim::chknei(6, 9, 2, g.icord.data(), nb, ierr, g.iret.data(), 1);
  EXPECT_EQ(std::vector<int>(nb, nb + 4), (std::vector<int>{5, 0, 0, 0}));
}

}  // namespace
