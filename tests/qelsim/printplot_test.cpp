// Printer plots and plot dispatch: axis labels, whole plots against an
// expected text written with the same edit descriptors by a separate program
// (printplot/plot.f90), the pairing and page control of the dispatch, the
// plots that need the plotting library, and the value tables.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "diviva/physchem/physchem.h"
#include "qelsim/blocks.h"
#include "qelsim/output/endtra.h"
#include "qelsim/stages.h"
#include "qelsim_support.h"

namespace {

namespace qt = qelsim::testing;
using qelkin::testing::read_file;

std::string rstrip_lines(const std::string& text) {
  std::string out;
  for (auto l : qt::lines_of(text)) {
    while (!l.empty() && l.back() == ' ') l.pop_back();
    out += l + "\n";
  }
  return out;
}

int count_of(const std::string& text, const std::string& what) {
  int n = 0;
  for (auto p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

TEST(AxisLabel, MantissaExponentAndCutDigits) {
  struct Case {
    float x;
    const char* text;
    int iexp;
  };
  for (const Case& c : std::vector<Case>{{0.05F, " 5.00E-02", -2},
                                         {1.0F, " 1.00E+00", 0},
                                         {-999.9F, "-9.99E+02", 2},
                                         {0.0F, " 0.00E+00", 0},
                                         {12345.0F, " 1.23E+04", 4},
                                         {2.5e-12F, " 2.50E-12", -12}}) {
    float mant = 0;
    int iexp = 99, ltext = 0;
    std::string sign, text;
    qelsim::numana(c.x, mant, iexp, sign, text, ltext);
    EXPECT_EQ(text, c.text) << c.x;
    EXPECT_EQ(iexp, c.iexp) << c.x;
    EXPECT_EQ(ltext, 9);
    EXPECT_EQ(sign, c.x < 0 ? "-" : " ");
  }
}

// x = 0..5, Y1 = 4x, Y2 = 5 (Y(point, variable), leading dimension 6).
struct PlotData {
  double x[6] = {0, 1, 2, 3, 4, 5};
  double y[12] = {0, 4, 8, 12, 16, 20, 5, 5, 5, 5, 5, 5};
  double ymin[2] = {0, 0}, ymax[2] = {0, 0};
  std::string names[2] = {"Y1      ", "Y2      "};
};

class PrinterPlot : public qt::EngineTest {};

TEST_F(PrinterPlot, SideBySideAndStackedAgainstExpectedText) {
  PlotData d;
  qt::with_listing("listing.txt", [&] {
    qelsim::pltsim(2, 1, 2, 6, 6, d.x, 1, 1, 0, 0, "  t(s)  ", 1.0, 2, d.y, 6, 1, 0, d.ymin, d.ymax, d.names, 1.0);
    qelsim::pltsim(-2, 1, 2, 6, 6, d.x, 1, 1, 0, 0, "  t(s)  ", 1.0, 2, d.y, 6, 1, 0, d.ymin, d.ymax, d.names, 1.0);
  });
  EXPECT_EQ(rstrip_lines(read_file("listing.txt")),
            rstrip_lines(read_file(std::string(QELKIN_TEST_DIR) + "/printplot/plot.listing")));
}

TEST_F(PrinterPlot, TransposedLayoutGivesTheSamePlot) {
  PlotData d;
  double yt[12];  // Y(variable, point)
  for (int p = 0; p < 6; ++p) {
    for (int v = 0; v < 2; ++v) yt[v + 2 * p] = d.y[p + 6 * v];
  }
  double x2[12];  // X(1, i) of a matrix with leading dimension 2
  for (int p = 0; p < 6; ++p) x2[2 * p] = d.x[p], x2[2 * p + 1] = -1.0;
  qt::with_listing("a.txt", [&] {
    qelsim::pltsim(2, 1, 2, 6, 6, d.x, 1, 1, 0, 0, "  t(s)  ", 1.0, 2, d.y, 6, 1, 0, d.ymin, d.ymax, d.names, 1.0);
  });
  qt::with_listing("b.txt", [&] {
    qelsim::pltsim(2, 1, 2, 6, 6, x2, 2, 2, 0, 0, "  t(s)  ", 1.0, 2, yt, 2, 2, 0, d.ymin, d.ymax, d.names, 1.0);
  });
  EXPECT_EQ(read_file("a.txt"), read_file("b.txt"));
}

TEST_F(PrinterPlot, AllZeroCurveLiesOnTheBottomLineAndLogAxis) {
  double x[3] = {0, 1, 2}, y[6] = {0, 0, 0, 1e-3, 1e-2, 1.0};
  double lo[2] = {0, 0}, hi[2] = {0, 0};
  const std::string names[2] = {"Z       ", "L       "};
  qt::with_listing("listing.txt", [&] {
    qelsim::pltsim(1, 1, 0, 6, 3, x, 1, 1, 0, 0, "  t(s)  ", 1.0, 2, y, 3, 1, 0, lo, hi, names, 1.0);
    qelsim::pltsim(1, -2, 0, 6, 3, x, 1, 1, 0, 0, "  t(s)  ", 1.0, 2, y, 3, 1, 0, lo, hi, names, 1.0);
  });
  const auto l = qt::lines_of(read_file("listing.txt"));
  // Zero curve: range 0 .. 1e-13, points on line 21 (listing line 4 + 20).
  EXPECT_EQ(l[3].substr(0, 13), "  1.00E-13 I ");
  EXPECT_EQ(l[23], "  0.00E+00 I*                        *                        *");
  // Log axis: log10 range -3 .. 0, lines 1 (1.0), 14 (1e-2) and 21 (1e-3).
  const std::size_t b = 27;  // 27 lines per single plot
  EXPECT_EQ(l[b + 3].substr(0, 13), "  0.00E+00 I ");
  EXPECT_EQ(l[b + 3].find('*'), 62u);
  EXPECT_EQ(l[b + 3 + 13].find('*'), 37u);
  EXPECT_EQ(l[b + 23].substr(0, 13), " -3.00E+00 I*");
}

TEST_F(PrinterPlot, DispatchPairsCurvesAndStartsPages) {
  PlotData d;
  const int ispo3[3] = {1, 2, -1}, ispo5[5] = {1, 2, 1, 2, 1};
  int nucall = 0;
  double xmin = 0, xmax = 0;
  qt::with_listing("three.txt", [&] {
    qelsim::plotou(nucall, 1, 3, ispo3, 6, 0, 0, "N", 6, "header", 6, d.x, 1, 1, xmin, xmax, "  t(s)  ", 1.0, 2,
                   d.y, 6, 1, 0, d.ymin, d.ymax, d.names, 1.0);
  });
  EXPECT_EQ(nucall, 1);
  const auto three = read_file("three.txt");
  EXPECT_EQ(three.rfind("1\n", 0), 0u);                  // new page first
  EXPECT_EQ(count_of(three, "\n1\n"), 0);                // no second page
  EXPECT_EQ(count_of(three, " I+---------+"), 4 + 2);  // a pair side by side, then a single curve
  EXPECT_EQ(count_of(three, "Y2      "), 1);
  EXPECT_EQ(three.substr(three.size() - 2), " \n");      // closing line
  qt::with_listing("five.txt", [&] {
    qelsim::plotou(nucall, 1, 5, ispo5, 6, 0, 1, "N", 6, "header", 6, d.x, 1, 1, xmin, xmax, "  t(s)  ", 1.0, 2,
                   d.y, 6, 1, 0, d.ymin, d.ymax, d.names, 1.0);
  });
  const auto five = read_file("five.txt");
  // Pages before the first and the third pair; narrow: pairs are stacked.
  EXPECT_EQ(count_of(five, "\n1\n") + (five.rfind("1\n", 0) == 0 ? 1 : 0), 2);
  EXPECT_EQ(count_of(five, "       I+---------+---------+---------+---------+---------+\n"), 2 * 5);
  // No curve, nothing drawn; the counter still moves.
  qt::with_listing("none.txt", [&] {
    qelsim::plotou(nucall, 1, 0, ispo5, 6, 0, 0, "N", 6, "header", 6, d.x, 1, 1, xmin, xmax, "  t(s)  ", 1.0, 2,
                   d.y, 6, 1, 0, d.ymin, d.ymax, d.names, 1.0);
  });
  EXPECT_EQ(read_file("none.txt"), "");
  EXPECT_EQ(nucall, 3);
}

TEST_F(PrinterPlot, LibraryPlotsSayWhyTheyArePrinted) {
  PlotData d;
  const int ispo[2] = {1, 2};
  for (int nfile : {0, -1}) {
    int nucall = 0;
    double xmin = 0, xmax = 0;
    qt::with_listing("listing.txt", [&] {
      qelsim::plotou(nucall, 1, 2, ispo, nfile, 0, 0, "N", 6, "header", 6, d.x, 1, 1, xmin, xmax, "  t(s)  ", 1.0, 2,
                     d.y, 6, 1, 0, d.ymin, d.ymax, d.names, 1.0);
    });
    const auto out = read_file("listing.txt");
    EXPECT_NE(out.find(nfile == 0 ? "NOTE - SCREEN PLOTS NEED THE PLOTTING LIBRARY"
                                  : "NOTE - POSTSCRIPT PLOTS NEED THE PLOTTING LIBRARY"),
              std::string::npos);
    EXPECT_EQ(count_of(out, "I+---------+"), 4);  // the pair, printed in the listing
  }
}

TEST_F(PrinterPlot, WrongLayoutEndsTheRun) {
  PlotData d;
  EXPECT_EXIT(qelsim::pltsim(1, 1, 0, 6, 6, d.x, 1, 3, 0, 0, "  t(s)  ", 1.0, 2, d.y, 6, 1, 0, d.ymin, d.ymax,
                             d.names, 1.0),
              ::testing::ExitedWithCode(1), "");
}

// ---- Value tables ---------------------------------------------------------------------

TEST_F(PrinterPlot, ValueTableBlocksWideAndNarrow) {
  // 13 columns of 2 points; column i holds i and 10 i.
  std::vector<double> y(26);
  std::vector<std::string> names;
  std::vector<int> ispo;
  for (int i = 1; i <= 13; ++i) {
    y[static_cast<std::size_t>(2 * (i - 1))] = i;
    y[static_cast<std::size_t>(2 * (i - 1) + 1)] = 10.0 * i;
    names.push_back(std::string(1, 'S').append(std::to_string(i)));
    ispo.push_back(i);
  }
  const double x[2] = {0.0, 1e-3};
  qt::with_listing("wide.txt",
                   [&] { qelsim::horoul(13, ispo.data(), 6, 0, 2, x, "  t(s)  ", 1.0, y.data(), names.data(), 1.0); });
  const auto w = qt::lines_of(read_file("wide.txt"));
  ASSERT_EQ(w.size(), 1u + 2u * 5u + 1u);
  EXPECT_EQ(w[1], "    t(s)   | S1       | S2       | S3       | S4       | S5       | S6       | S7       | S8       |"
                  " S9       | S10      |");
  EXPECT_EQ(w[2], std::string(1, ' ').append(121, '-'));
  EXPECT_EQ(w[4], "  1.000E-03| 1.000E+01| 2.000E+01| 3.000E+01| 4.000E+01| 5.000E+01| 6.000E+01| 7.000E+01| 8.000E+01|"
                  " 9.000E+01| 1.000E+02|");
  EXPECT_EQ(w[6], "    t(s)   | S11      | S12      | S13      |");
  EXPECT_EQ(w[9], "  1.000E-03| 1.100E+02| 1.200E+02| 1.300E+02|");
  qt::with_listing("narrow.txt",
                   [&] { qelsim::horoul(7, ispo.data(), 6, 1, 2, x, "  t(s)  ", 1.0, y.data(), names.data(), 1.0); });
  const auto n = qt::lines_of(read_file("narrow.txt"));
  ASSERT_EQ(n.size(), 1u + 2u * 5u + 1u);
  EXPECT_EQ(n[2], std::string(1, ' ').append(77, '-'));
  EXPECT_EQ(n[6], "    t(s)   | S7       |");
  qt::with_listing("none.txt",
                   [&] { qelsim::horoul(0, ispo.data(), 6, 1, 2, x, "  t(s)  ", 1.0, y.data(), names.data(), 1.0); });
  EXPECT_EQ(read_file("none.txt"), "");
}

}  // namespace
