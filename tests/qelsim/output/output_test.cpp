// Output files and listings of a single-zone data set compared whole with
// expected texts: result table fort.29, trajectory plot file fort.28, state
// blocks of fort.18, the point store fort.8 and the output-time listing.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "diviva/fortio/fortio.h"
#include "diviva/physchem/physchem.h"
#include "qelsim/blocks.h"
#include "qelsim/output/mulout.h"
#include "qelsim/output/output.h"
#include "support/folders.h"
#include "tests/qelsim/qelsim_support.h"

namespace {

namespace qt = qelsim::testing;
namespace fio = diviva::fortio;

using qelsim::testing::rstrip_lines;

std::string golden(const char* name) {
  return rstrip_lines(qelkin::testing::read_file(qelkin::testing::test_dir() + "/output/golden/" + name));
}

class OutputFiles : public qt::EngineTest {};

TEST_F(OutputFiles, ResultTableAndTrajectoryPlotFile) {
  diviva::bsspv.sspv[0] = 0.002;
  diviva::bsspv.sspv[1] = 0.032;
  const std::string names[3] = {"A       ", "B       ", " T (K)  "};
  const std::string titles[4] = {"  t(s)  ", "  T(K)  ", " conc.  ", " P(BAR) "};
  const double t[2] = {0.0, 1e-3}, temp[2] = {1000.0, 1500.0}, c3[2] = {12.0, 8.0}, p[2] = {1.0, 1.0};
  const double y[6] = {4.0, 1.0, 2.0, 3.0, 1000.0, 1500.0};  // Y(NPT, NEQ)
  qelsim::stoplo(1, 3, 2, " Concentrations (mol/m**3)  ", titles, names, t, temp, c3, p, y, 28, 29);
  fio::close(28);
  fio::close(29);
  EXPECT_EQ(rstrip_lines(qelkin::testing::read_file("fort.29")), golden("golden.fort29"));
  EXPECT_EQ(rstrip_lines(qelkin::testing::read_file("fort.28")), golden("golden.fort28"));
  // Every data line of the table: one blank and 18 characters per column.
  const auto l = qt::lines_of(qelkin::testing::read_file("fort.29"));
  for (int i : {3, 4}) EXPECT_GE(l[static_cast<std::size_t>(i)].size(), 1u + 7u * 18u - 1u);
}

TEST_F(OutputFiles, SecondDataSetAppendsBlockAndZoneWithoutVariableList) {
  diviva::bsspv.sspv[0] = 0.002;
  const std::string names[2] = {"A       ", " T (K)  "};
  const std::string titles[4] = {"  t(s)  ", "  T(K)  ", " conc.  ", " P(BAR) "};
  const double t[1] = {0.0}, temp[1] = {900.0}, c3[1] = {1.0}, p[1] = {1.0}, y[2] = {1.0, 900.0};
  qelsim::stoplo(1, 2, 1, " Concentrations (mol/m**3)  ", titles, names, t, temp, c3, p, y, 28, 29);
  qelsim::stoplo(2, 2, 1, "      Mole fractions        ", titles, names, t, temp, c3, p, y, 28, 29);
  fio::close(28);
  fio::close(29);
  const auto f29 = qelkin::testing::read_file("fort.29");
  const auto f28 = qelkin::testing::read_file("fort.28");
  EXPECT_NE(f29.find(">DATA    1 Concentrations (mol/m**3)"), std::string::npos);
  EXPECT_NE(f29.find(">DATA    1      Mole fractions"), std::string::npos);
  EXPECT_EQ(f28.find("VARIABLES ="), 0u);
  EXPECT_EQ(f28.find("VARIABLES =", 1), std::string::npos);
  EXPECT_NE(f28.find("ZONE I=   1", f28.find("ZONE I=   1") + 1), std::string::npos);
}

TEST_F(OutputFiles, StateBlockAndItsReader) {
  const double v[7] = {1.0, -2.5e-3, 325.0, 0.0, 1e-10, 6.0, 1500.0};
  const double vp[7] = {0.1, 0.2, -0.3, 0.4, 0.5, 0.6, -7.0e5};
  qelsim::outrst(7, 1.25e-4, 18, v, vp);
  fio::close(18);
  EXPECT_EQ(rstrip_lines(qelkin::testing::read_file("fort.18")), golden("golden.fort18"));
  // Read back: time from the full-precision field.
  double t = 0, y[7], yp[7];
  int ierr = -1;
  qelsim::inprst(7, t, 18, y, yp, ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_DOUBLE_EQ(t, 1.25e-4);
  EXPECT_DOUBLE_EQ(y[2], 325.0);
  EXPECT_DOUBLE_EQ(yp[6], -7.0e5);
  qelsim::inprst(7, t, 18, y, yp, ierr);
  EXPECT_EQ(ierr, 1);  // after the last block
}

TEST_F(OutputFiles, PointStoreWrittenAndReadBack) {
  qelsim::bout.kinte = 0;
  qelsim::bout.kgsen = 0;
  qelsim::boptl.itemp = 0;
  qelsim::bsens.words.fill(0);
  const std::string names[3] = {"A       ", "B       ", " T (K)  "};
  const double y1[3] = {4.0, 2.0, 1000.0}, y2[3] = {1.0, 3.0, 1500.0};
  qt::with_listing("listing.txt", [&] {
    qelsim::horou1(1, 2, names, 0.0, 6, 8, y1, 3);
    qelsim::horou1(2, 2, names, 1e-3, 6, 8, y2, 3);
  });
  fio::flush(8);
  EXPECT_EQ(rstrip_lines(qelkin::testing::read_file("fort.8")), golden("golden.fort8"));
  EXPECT_EQ(qelkin::testing::read_file("listing.txt"), "");  // print level 0
  // Read back the window of the species 2..3.
  double tt[2], tk[2], p[2], ct[2], w[4];
  qt::with_listing("trace.txt", [&] { qelsim::horio2(3, 2, 3, 8, 2, tt, tk, p, ct, w); });
  EXPECT_DOUBLE_EQ(tt[1], 1e-3);
  EXPECT_DOUBLE_EQ(tk[0], 1000.0);
  EXPECT_DOUBLE_EQ(ct[1], 4.0);
  EXPECT_DOUBLE_EQ(w[0], 2.0);     // W(1, 1) = species 2 of point 1
  EXPECT_DOUBLE_EQ(w[3], 1500.0);  // W(2, 2) = component 3 of point 2
}

// A value below 1e-99 in an E edit with a two-digit exponent field loses its
// exponent letter (7.499-103), which no reader but a Fortran one takes for
// 7.499e-103: the point store and the Tecplot files write such values as 0
// in the same columns, and keep 1e-99 itself.
TEST_F(OutputFiles, ValuesBelowTheExponentRangeAreWrittenAsZeroInTheirColumns) {
  // Trajectory plot file fort.28 of a single-zone data set (molar masses 1
  // and 2: the species columns are 7.499e-103 / 1 and 2e-99 / 2).
  diviva::bsspv.sspv[0] = 1.0;
  diviva::bsspv.sspv[1] = 2.0;
  const std::string names[3] = {"A       ", "B       ", " T (K)  "};
  const std::string titles[4] = {"  t(s)  ", "  T(K)  ", " conc.  ", " P(BAR) "};
  const double t[1] = {0.0}, temp[1] = {1000.0}, c3[1] = {2.0}, p[1] = {1.0};
  const double y[3] = {7.499e-103, 2.0e-99, 1000.0};
  qelsim::stoplo(1, 3, 1, " Concentrations (mol/m**3)  ", titles, names, t, temp, c3, p, y, 28, 29);
  fio::close(28);
  fio::close(29);
  EXPECT_EQ(rstrip_lines(qelkin::testing::read_file("fort.28")),
            "VARIABLES =\n"
            "\"  t(s)  \",\"  T(K)  \",\" conc.  \",\" P(BAR) \",\"A       \",\"B       \",\n"
            "ZONE I=   1, J=1, F=POINT\n"
            "    0.000E+00  1.000E+03  2.000E+00  1.000E+00  0.000E+00  1.000E-99\n");

  // Point store fort.8 (total concentration 4 mol/m^3 at 1000 K: 0.332572 bar).
  qelsim::bout.kinte = 0;
  qelsim::bout.kgsen = 0;
  qelsim::boptl.itemp = 0;
  qelsim::bsens.words.fill(0);
  const double y1[3] = {4.0, -7.499e-103, 1000.0};
  qt::with_listing("listing.txt", [&] { qelsim::horou1(1, 2, names, 0.0, 6, 8, y1, 3); });
  fio::flush(8);
  EXPECT_EQ(rstrip_lines(qelkin::testing::read_file("fort.8")),
            ">TIM  1        0.00000E+00  1.00000E+03  3.32572E-01  4.00000E+00\n"
            "  4.00000E+00  0.00000E+00  1.00000E+03\n");

  // Averages (fort.28 of the zone models, fort.38 of the engine) and the
  // zone files fort.48 and fort.49: eight values, seven to a record.
  const std::vector<double> row = {1.0e-3, 7.499e-103, -2.5e-120, 1.0e-99, 300.0, 0.0, -1.234e-50, 5.0e-100};
  const std::string header = " Mass fractions             ";
  const std::vector<std::string> vars = {"  t(s)  ", "  T(K)  "};
  const std::string values =
      "    1.000E-03  0.000E+00  0.000E+00  1.000E-99  3.000E+02  0.000E+00 -1.234E-50\n"
      "    0.000E+00\n";
  const std::string variables = "VARIABLES =\n\"  t(s)  \",\"  T(K)  \",\n";
  qelsim::write_average_points(38, header, vars, 1, [&](int) { return row; });
  qelsim::write_zone_points(header, vars, 1, 1, [&](int, int) { return row; });
  for (const int u : {38, 48, 49}) fio::close(u);
  EXPECT_EQ(rstrip_lines(qelkin::testing::read_file("fort.38")),
            "TITLE= \"Output from MULZON -Average Values- Mass fractions             \"\n" + variables +
                "ZONE I=   1, J=1, F=POINT\n" + values);
  for (const char* f : {"fort.48", "fort.49"}) {
    EXPECT_EQ(rstrip_lines(qelkin::testing::read_file(f)),
              "TITLE= \"Output from MULZON -Reactorwise- Mass fractions             \"\n" + variables +
                  "ZONE I=   1, J=1, F=POINT\n" + values)
        << f;
  }
}

// A data set of more than 999 output points: the count of the point line
// must not overflow its three columns (it printed ">TIM***"); from the
// 1000th point on it takes the six blanks after it, so every point line
// keeps its 13 columns before the values and the store reads back whole.
TEST_F(OutputFiles, PointStoreKeepsItsColumnsBeyond999Points) {
  qelsim::bout.kinte = 0;
  qelsim::bout.kgsen = 0;
  qelsim::boptl.itemp = 0;
  qelsim::boptl.ideton = 0;
  qelsim::bsens.words.fill(0);
  const std::string names[2] = {"A       ", " T (K)  "};
  const int npt = 10001;
  qt::with_listing("listing.txt", [&] {
    for (int n = 1; n <= npt; ++n) {
      const double y[2] = {1.0 + n, 1000.0 + n};
      qelsim::horou1(n, 1, names, 1.0e-6 * n, 6, 8, y, 2);
    }
  });
  fio::flush(8);
  const auto lines = qt::lines_of(qelkin::testing::read_file("fort.8"));
  ASSERT_EQ(lines.size(), 2u * npt);
  struct Case {
    int n;
    const char* head;  // the first 13 columns of its point line
  };
  for (const Case& c : {Case{1, ">TIM  1      "}, Case{999, ">TIM999      "}, Case{1000, ">TIM     1000"},
                        Case{9999, ">TIM     9999"}, Case{10000, ">TIM    10000"}, Case{10001, ">TIM    10001"}}) {
    const std::string& l = lines[static_cast<std::size_t>(2 * (c.n - 1))];
    SCOPED_TRACE(l);
    EXPECT_EQ(l.substr(0, 13), c.head);
    EXPECT_EQ(l.size(), 13u + 4u * 13u);
    EXPECT_EQ(l.find('*'), std::string::npos);
  }
  std::vector<double> tt(npt), tk(npt), p(npt), ct(npt), w(npt);
  qt::with_listing("trace.txt",
                   [&] { qelsim::horio2(2, 1, 1, 8, npt, tt.data(), tk.data(), p.data(), ct.data(), w.data()); });
  for (const int n : {1, 999, 1000, 9999, 10000, 10001}) {
    const auto i = static_cast<std::size_t>(n - 1);
    EXPECT_NEAR(tt[i], 1.0e-6 * n, 1e-15) << n;
    EXPECT_DOUBLE_EQ(tk[i], 1000.0 + n) << n;
    EXPECT_DOUBLE_EQ(w[i], 1.0 + n) << n;
  }
}

// Counts beyond their usual fields: fort.28's "ZONE I=" beyond 9,999
// points and fort.29's ">DATA" beyond 99,999 rows are written in full
// (never as asterisks), and the files of smaller counts keep their layout.
TEST_F(OutputFiles, CountsBeyondTheirUsualFieldsAreWrittenInFull) {
  diviva::bsspv.sspv[0] = 0.002;
  const std::string names[2] = {"A       ", " T (K)  "};
  const std::string titles[4] = {"  t(s)  ", "  T(K)  ", " conc.  ", " P(BAR) "};
  struct Case {
    int npt;
    const char* zone;  // the ZONE line of fort.28
    const char* data;  // the first line of fort.29
  };
  for (const Case& c : {Case{9999, "ZONE I=9999, J=1, F=POINT", ">DATA 9999      Mole fractions"},
                        Case{10000, "ZONE I=10000, J=1, F=POINT", ">DATA10000      Mole fractions"},
                        Case{100000, "ZONE I=100000, J=1, F=POINT", ">DATA    100000      Mole fractions"}}) {
    SCOPED_TRACE(c.npt);
    const auto n = static_cast<std::size_t>(c.npt);
    std::vector<double> t(n, 0.0), temp(n, 1000.0), c3(n, 1.0), p(n, 1.0), y(2 * n, 1.0);
    qelsim::stoplo(1, 2, c.npt, "      Mole fractions        ", titles, names, t.data(), temp.data(), c3.data(),
                   p.data(), y.data(), 28, 29);
    fio::close(28);
    fio::close(29);
    const auto f28 = qt::lines_of(qelkin::testing::read_file("fort.28"));
    const auto f29 = qt::lines_of(qelkin::testing::read_file("fort.29"));
    ASSERT_GE(f28.size(), 3u);
    ASSERT_GE(f29.size(), 1u);
    EXPECT_EQ(f28[2], c.zone);
    EXPECT_EQ(rstrip_lines(f29[0] + "\n"), std::string(c.data) + "\n");
    EXPECT_EQ(f29.size(), n + 4);  // heading, blank and title lines, the rows, the closing line
    std::remove("fort.28");
    std::remove("fort.29");
  }
}

TEST_F(OutputFiles, OutputTimeListingFourEntriesPerLine) {
  qelsim::boptl.itemp = 0;
  qelsim::bsens.words.fill(0);
  const std::string names[7] = {"A       ", "B       ", "C       ", "D       ", "E       ", "F       ", " T (K)  "};
  const double y[7] = {1, 2, 3, 4, 5, 6, 1000.0};
  qt::with_listing("listing.txt", [&] {
    qelsim::bout.kinte = 2;  // all components; the temperature is in the heading
    qelsim::bout.kmole = 0;
    qelsim::horou1(1, 6, names, 0.0, 6, 8, y, 7);
    qelsim::bout.kmole = 1;
    qelsim::horou1(2, 6, names, 0.0, 6, 8, y, 7);
  });
  qelsim::bout.kinte = 0;
  qelsim::bout.kmole = 0;
  EXPECT_EQ(rstrip_lines(qelkin::testing::read_file("listing.txt")), golden("golden.listing"));
}

// The result table while a data set runs: with a sync interval of zero,
// after k output points it holds the heading (with the count k), the blank
// and title lines and k rows, on the disk for another reader; at the end of
// the data set the block is the one written whole from the point store.
class GrowingResultTable : public qt::EngineTest {
 protected:
  void SetUp() override {
    qt::EngineTest::SetUp();
    qelsim::bout = qelsim::Bout{};
    qelsim::boptl.itemp = 0;
    qelsim::boptl.ideton = 0;
    qelsim::bsens.words.fill(0);
    diviva::bsspv.sspv[0] = 0.002;
    diviva::bsspv.sspv[1] = 0.032;
    qelsim::result_block_sync_interval(std::chrono::milliseconds(0));
  }
  void TearDown() override {
    qelsim::result_block_sync_interval(std::chrono::milliseconds(100));
    qelsim::bout = qelsim::Bout{};
    qt::EngineTest::TearDown();
  }
  // fort.29 as another program sees it now, trailing blanks dropped.
  static std::string seen() {
    std::ifstream in("fort.29");
    std::stringstream ss;
    ss << in.rdbuf();
    return rstrip_lines(ss.str());
  }
  // End of a data set of npt points of two species and the temperature.
  void end_of_data_set(int nca, int npt) {
    std::vector<double> cvec(5), svec(5), time(npt), t(npt), ctot(npt), p(npt), y(3 * npt);
    const double smax[3] = {1, 1, 1};
    int ipar[20] = {};
    qt::with_listing("end.txt", [&] {
      qelsim::horou2(
          nca, 2, 3, 3, names, 8, 6, 0,
          {.npt = npt, .time = time.data(), .t = t.data(), .ctot = ctot.data(), .p = p.data(), .y = y.data()},
          cvec.data(), svec.data(), smax, ipar);
    });
  }
  const std::string names[3] = {"A       ", "B       ", " T (K)  "};
  // Points 1 and 2 of a data set, `check`, then the run stops.
  template <class Check>
  void two_points_and_stop(Check check) {
    struct Stopped {};
    fio::set_stop_hook([](int) { throw Stopped{}; });
    qt::with_listing("points.txt", [&] {
      try {
        qelsim::horou1(1, 2, names, 0.0, 6, 8, y1, 3);
        qelsim::horou1(2, 2, names, 1e-3, 6, 8, y2, 3);
        check();
        fio::stop(1);
      } catch (const Stopped&) {
      }
    });
    fio::set_stop_hook(nullptr);
  }
  // Two points: pressure 1e-5 * ctot * T * 8.3143 bar = 0.498858 bar both.
  const double y1[3] = {4.0, 2.0, 1000.0}, y2[3] = {1.0, 3.0, 1500.0};
  const std::string titles =
      "           t(s)              T(K)             conc.             P(BAR)           A                 B        "
      "          T (K)\n";
  const std::string row1 =
      "  0.000000000E+000  0.100000000E+004  0.600000000E+001  0.498858000E+000  0.400000000E+001  0.200000000E+001"
      "  0.100000000E+004\n";
  const std::string row2 =
      "  0.100000000E-002  0.150000000E+004  0.400000000E+001  0.498858000E+000  0.100000000E+001  0.300000000E+001"
      "  0.150000000E+004\n";
};

TEST_F(GrowingResultTable, EveryOutputPointIsARowAtOnceAndTheEndLeavesTheWholeBlock) {
  const std::string conc = " Concentrations (mol/m**3)\n\n";
  qt::with_listing("points.txt", [&] { qelsim::horou1(1, 2, names, 0.0, 6, 8, y1, 3); });
  EXPECT_EQ(seen(), ">DATA    1" + conc + titles + row1);
  qt::with_listing("points.txt", [&] { qelsim::horou1(2, 2, names, 1e-3, 6, 8, y2, 3); });
  EXPECT_EQ(seen(), ">DATA    2" + conc + titles + row1 + row2);
  end_of_data_set(1, 2);
  const std::string first = ">DATA    2" + conc + titles + row1 + row2 + "<\n";
  EXPECT_EQ(seen(), first);

  // A second data set in mole fractions: 4/6 and 2/6 at the first point.
  qelsim::bout.kmole = 1;
  qt::with_listing("points.txt", [&] { qelsim::horou1(1, 2, names, 0.0, 6, 8, y1, 3); });
  const std::string mole = ">DATA    1      Mole fractions\n\n" + titles +
                           "  0.000000000E+000  0.100000000E+004  0.600000000E+001  0.498858000E+000  0.666666667E+000"
                           "  0.333333333E+000  0.100000000E+004\n";
  EXPECT_EQ(seen(), first + mole);
  end_of_data_set(2, 1);
  fio::close(29);
  EXPECT_EQ(seen(), first + mole + "<\n");
}

// A block that outgrows the five digits of its heading's count: the heading
// is written again with a field of ten, the rows after it moving, and the
// block ends whole with its count.
TEST_F(GrowingResultTable, ABlockBeyond99999RowsCountsThemInFull) {
  qelsim::result_block_sync_interval(std::chrono::hours(1));
  const std::string header = "      Mole fractions        ";
  qelsim::result_block_begin(qelsim::kDataHeading, "('<    ',75X)", header);
  fio::write(29, qelsim::kDataHeading.format(0), {0, header});
  qelsim::result_block_started();
  const int rows = 100001;
  for (int k = 1; k <= rows; ++k) qelsim::result_block_row("(1X,F8.0)", {static_cast<double>(k)});
  ASSERT_TRUE(qelsim::result_block_close(qelsim::kDataHeading, rows, header));
  fio::close(29);
  const auto lines = qt::lines_of(qelkin::testing::read_file("fort.29"));
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(rows) + 2);
  EXPECT_EQ(lines[0], ">DATA    100001" + header);
  EXPECT_EQ(lines[1].substr(0, 1), " ");
  EXPECT_EQ(lines.back().substr(0, 1), "<");
}

TEST_F(GrowingResultTable, ARunThatEndsInTheMiddleOfADataSetLeavesAClosedBlock) {
  two_points_and_stop([] {});
  EXPECT_EQ(seen(), ">DATA    2 Concentrations (mol/m**3)\n\n" + titles + row1 + row2 + "<\n");
}

// Rows that come faster than the sync interval wait: another reader finds
// the block as it was at the last sync, whole and with the count of its
// rows; the end of the data set, or of the run, brings the rest.
TEST_F(GrowingResultTable, RowsWithinTheSyncIntervalWaitAndTheFileStaysWhole) {
  qelsim::result_block_sync_interval(std::chrono::hours(1));
  const std::string conc = " Concentrations (mol/m**3)\n\n";
  qt::with_listing("points.txt", [&] { qelsim::horou1(1, 2, names, 0.0, 6, 8, y1, 3); });
  EXPECT_EQ(seen(), ">DATA    1" + conc + titles + row1);
  qt::with_listing("points.txt", [&] { qelsim::horou1(2, 2, names, 1e-3, 6, 8, y2, 3); });
  EXPECT_EQ(seen(), ">DATA    1" + conc + titles + row1);
  end_of_data_set(1, 2);
  EXPECT_EQ(seen(), ">DATA    2" + conc + titles + row1 + row2 + "<\n");

  two_points_and_stop(
      [&] { EXPECT_EQ(seen(), ">DATA    2" + conc + titles + row1 + row2 + "<\n>DATA    1" + conc + titles + row1); });
  EXPECT_EQ(seen(), ">DATA    2" + conc + titles + row1 + row2 + "<\n>DATA    2" + conc + titles + row1 + row2 + "<\n");
}

// However short the interval, the rows do not all wait for the end: once
// some 16 kB of them wait, they go to the file with their count, and the
// file is whole at every point.
TEST_F(GrowingResultTable, ManyRowsWithinTheSyncIntervalReachTheFileInPieces) {
  qelsim::result_block_sync_interval(std::chrono::hours(1));
  int last_count = 1;
  int syncs = 0;
  for (int npt = 1; npt <= 400; ++npt) {
    const double y[3] = {4.0, 2.0, 1000.0 + npt};
    qt::with_listing("points.txt", [&] { qelsim::horou1(npt, 2, names, 1e-6 * (npt - 1), 6, 8, y, 3); });
    const std::string now = seen();
    const int count = std::stoi(now.substr(5, 5));
    // the heading counts the rows the file holds
    const auto rows = std::count(now.begin(), now.end(), '\n') - 3;
    ASSERT_EQ(count, rows) << "after point " << npt;
    if (count != last_count) ++syncs;
    last_count = count;
  }
  // about 130 characters a row: a sync every 120 or so rows
  EXPECT_GE(syncs, 2);
  EXPECT_LE(syncs, 5);
  end_of_data_set(1, 400);
  const std::string whole = seen();
  EXPECT_EQ(whole.substr(0, 10), ">DATA  400");
  EXPECT_EQ(whole.substr(whole.size() - 2), "<\n");
}

}  // namespace
