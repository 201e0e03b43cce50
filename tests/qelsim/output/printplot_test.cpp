// Printer plots and plot dispatch: axis labels, whole plots against an
// expected text written with the same edit descriptors by a separate program
// (printplot/plot.f90), the pairing and page control of the dispatch, the
// plots drawn by the plotting library (PostScript files, and the screen
// plot without a display), and the value tables.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "diviva/grovix/grovix.h"
#include "diviva/grovix/window.h"
#include "diviva/physchem/physchem.h"
#include "qelsim/blocks.h"
#include "qelsim/output/endtra.h"
#include "support/folders.h"
#include "tests/qelsim/qelsim_support.h"
#include "support/capture.h"

namespace {

namespace qt = qelsim::testing;
using qelkin::testing::read_file;

using qelsim::testing::rstrip_lines;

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
  // Both curves against x; the x range given (the dispatch replaces it by
  // the data's unless KEEP) and the y ranges in ymin/ymax, or in LO/HI.
  qelsim::PlotAxes axes(double xmin, double xmax, int keep = 0, double* lo = nullptr, double* hi = nullptr) {
    return {.nx = 6,
            .x = x,
            .ldx = 1,
            .iox = 1,
            .xmin = xmin,
            .xmax = xmax,
            .xname = "  t(s)  ",
            .xsca = 1.0,
            .nvar = 2,
            .y = y,
            .ldy = 6,
            .ioy = 1,
            .keep = keep,
            .ymin = lo != nullptr ? lo : ymin,
            .ymax = hi != nullptr ? hi : ymax,
            .ynames = names,
            .ysca = 1.0};
  }
};

class PrinterPlot : public qt::EngineTest {};

TEST_F(PrinterPlot, SideBySideAndStackedAgainstExpectedText) {
  PlotData d;
  qt::with_listing("listing.txt", [&] {
    qelsim::pltsim(2, 1, 2, 6, d.axes(0, 0));
    qelsim::pltsim(-2, 1, 2, 6, d.axes(0, 0));
  });
  EXPECT_EQ(rstrip_lines(read_file("listing.txt")),
            rstrip_lines(read_file(qelkin::testing::test_dir() + "/output/printplot/plot.listing")));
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
    qelsim::pltsim(2, 1, 2, 6, d.axes(0, 0));
  });
  qt::with_listing("b.txt", [&] {
    qelsim::pltsim(2, 1, 2, 6,
                   {.nx = 6,
                    .x = x2,
                    .ldx = 2,
                    .iox = 2,
                    .xmin = 0,
                    .xmax = 0,
                    .xname = "  t(s)  ",
                    .xsca = 1.0,
                    .nvar = 2,
                    .y = yt,
                    .ldy = 2,
                    .ioy = 2,
                    .keep = 0,
                    .ymin = d.ymin,
                    .ymax = d.ymax,
                    .ynames = d.names,
                    .ysca = 1.0});
  });
  EXPECT_EQ(read_file("a.txt"), read_file("b.txt"));
}

TEST_F(PrinterPlot, AllZeroCurveLiesOnTheBottomLineAndLogAxis) {
  double x[3] = {0, 1, 2}, y[6] = {0, 0, 0, 1e-3, 1e-2, 1.0};
  double lo[2] = {0, 0}, hi[2] = {0, 0};
  const std::string names[2] = {"Z       ", "L       "};
  qt::with_listing("listing.txt", [&] {
    qelsim::pltsim(1, 1, 0, 6,
                   {.nx = 3,
                    .x = x,
                    .ldx = 1,
                    .iox = 1,
                    .xmin = 0,
                    .xmax = 0,
                    .xname = "  t(s)  ",
                    .xsca = 1.0,
                    .nvar = 2,
                    .y = y,
                    .ldy = 3,
                    .ioy = 1,
                    .keep = 0,
                    .ymin = lo,
                    .ymax = hi,
                    .ynames = names,
                    .ysca = 1.0});
    qelsim::pltsim(1, -2, 0, 6,
                   {.nx = 3,
                    .x = x,
                    .ldx = 1,
                    .iox = 1,
                    .xmin = 0,
                    .xmax = 0,
                    .xname = "  t(s)  ",
                    .xsca = 1.0,
                    .nvar = 2,
                    .y = y,
                    .ldy = 3,
                    .ioy = 1,
                    .keep = 0,
                    .ymin = lo,
                    .ymax = hi,
                    .ynames = names,
                    .ysca = 1.0});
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
    {
      qelsim::PlotAxes axes = d.axes(xmin, xmax);
      qelsim::plotou(nucall, 1, 3, ispo3, 6, 0, 0, "N", 6, "header", axes);
      xmin = axes.xmin;
      xmax = axes.xmax;
    }
  });
  EXPECT_EQ(nucall, 1);
  const auto three = read_file("three.txt");
  EXPECT_EQ(three.rfind("1\n", 0), 0u);                  // new page first
  EXPECT_EQ(count_of(three, "\n1\n"), 0);                // no second page
  EXPECT_EQ(count_of(three, " I+---------+"), 4 + 2);  // a pair side by side, then a single curve
  EXPECT_EQ(count_of(three, "Y2      "), 1);
  EXPECT_EQ(three.substr(three.size() - 2), " \n");      // closing line
  qt::with_listing("five.txt", [&] {
    {
      qelsim::PlotAxes axes = d.axes(xmin, xmax);
      qelsim::plotou(nucall, 1, 5, ispo5, 6, 0, 1, "N", 6, "header", axes);
      xmin = axes.xmin;
      xmax = axes.xmax;
    }
  });
  const auto five = read_file("five.txt");
  // Pages before the first and the third pair; narrow: pairs are stacked.
  EXPECT_EQ(count_of(five, "\n1\n") + (five.rfind("1\n", 0) == 0 ? 1 : 0), 2);
  EXPECT_EQ(count_of(five, "       I+---------+---------+---------+---------+---------+\n"), 2 * 5);
  // No curve, nothing drawn; the counter still moves.
  qt::with_listing("none.txt", [&] {
    {
      qelsim::PlotAxes axes = d.axes(xmin, xmax);
      qelsim::plotou(nucall, 1, 0, ispo5, 6, 0, 0, "N", 6, "header", axes);
      xmin = axes.xmin;
      xmax = axes.xmax;
    }
  });
  EXPECT_EQ(read_file("none.txt"), "");
  EXPECT_EQ(nucall, 3);
}

TEST_F(PrinterPlot, WrongLayoutEndsTheRun) {
  PlotData d;
  EXPECT_EXIT(qelkin::testing::stdout_on_stderr([&] {
                qelsim::pltsim(1, 1, 0, 6,
                               {.nx = 6,
                                .x = d.x,
                                .ldx = 1,
                                .iox = 3,
                                .xmin = 0,
                                .xmax = 0,
                                .xname = "  t(s)  ",
                                .xsca = 1.0,
                                .nvar = 2,
                                .y = d.y,
                                .ldy = 6,
                                .ioy = 1,
                                .keep = 0,
                                .ymin = d.ymin,
                                .ymax = d.ymax,
                                .ynames = d.names,
                                .ysca = 1.0});
              }),
              ::testing::ExitedWithCode(1), "wrong IOX in HORPL2");
}

// ---- Plots of the plotting library -------------------------------------------------

// No display for the lifetime of the object, and the plotting library in its
// start-up state before and after.
class NoDisplay {
 public:
  NoDisplay() {
    if (const char* d = std::getenv("DISPLAY")) old_ = d;
    unsetenv("DISPLAY");
    diviva::grovix_detail::reset_library();
  }
  ~NoDisplay() {
    diviva::grovix_detail::reset_library();
    if (old_) setenv("DISPLAY", old_->c_str(), 1);
  }
  NoDisplay(const NoDisplay&) = delete;
  NoDisplay& operator=(const NoDisplay&) = delete;

 private:
  std::optional<std::string> old_;
};

class LibraryPlot : public qt::EngineTest {
 protected:
  NoDisplay no_display_;
};

// Pages and curves of a finished PostScript file of the curve plot.
struct PsShape {
  bool finished = false;
  int pages = 0;          // pages begun
  int pages_stated = -1;  // the trailer's page count
  int curves = 0;         // legend names (at the legend's x position 0.77)
};

PsShape shape_of(const std::string& ps) {
  PsShape s;
  s.finished = ps.find("%%Trailer\n") != std::string::npos;
  s.pages = count_of(ps, "%%Page ? ");
  if (const auto p = ps.find("%%Pages: ", ps.find("%%Trailer")); p != std::string::npos && s.finished) {
    s.pages_stated = std::atoi(ps.c_str() + p + 9);
  }
  s.curves = count_of(ps, "\n476.610 ");
  return s;
}

TEST_F(LibraryPlot, PostScriptPlotIsOneFinishedPageWithOneLegendRowPerCurve) {
  PlotData d;
  const int ispo[2] = {1, 2};
  int nucall = 0;
  double xmin = 7, xmax = 7;  // replaced: ranges come from the data
  qt::with_listing("listing.txt", [&] {
    {
      qelsim::PlotAxes axes = d.axes(xmin, xmax);
      qelsim::plotou(nucall, 1, 2, ispo, -1, 0, 1, "N", 6, "header", axes);
      xmin = axes.xmin;
      xmax = axes.xmax;
    }
  });
  // The library closed the plot (-1), the dispatch counted up: a new series.
  EXPECT_EQ(nucall, 0);
  EXPECT_EQ(xmin, 0.0);
  EXPECT_EQ(xmax, 5.0);
  EXPECT_EQ(d.ymin[0], 0.0);
  EXPECT_EQ(d.ymax[0], 20.0);
  EXPECT_EQ(d.ymin[1], 5.0);
  EXPECT_EQ(d.ymax[1], 5.0);
  const auto out = read_file("listing.txt");
  EXPECT_EQ(count_of(out, "I+---------+"), 0);  // nothing printed in the listing
  EXPECT_NE(out.find("Grovix - kroset :  wrong value for WDWDTH  600 !"), std::string::npos);
  EXPECT_NE(out.find("lines written to Postscript file 'Postscript_9' !"), std::string::npos);
  EXPECT_EQ(out.find("NOTE"), std::string::npos);
  ASSERT_TRUE(std::filesystem::exists("Postscript_9"));
  EXPECT_FALSE(std::filesystem::exists("grovi_1.ps"));
  const auto ps = read_file("Postscript_9");
  const PsShape s = shape_of(ps);
  EXPECT_TRUE(s.finished);
  EXPECT_EQ(s.pages_stated, 1);
  EXPECT_EQ(s.pages, 1);
  EXPECT_EQ(s.curves, 2);
  EXPECT_EQ(count_of(ps, "(Y1      ) SH"), 1);
  EXPECT_EQ(count_of(ps, "(Y2      ) SH"), 1);
  // One legend marker and six point markers per curve.
  EXPECT_EQ(count_of(ps, " M MK"), 2 * (1 + 6));
  // x axis over the data: 0 .. 5.
  EXPECT_NE(ps.find("( 0.00E+00) SH"), std::string::npos);
  EXPECT_NE(ps.find("( 5.00E+00) SH"), std::string::npos);
}

TEST_F(LibraryPlot, GivenRangesAreKept) {
  PlotData d;
  const int ispo[1] = {1};
  int nucall = 0;
  double xmin = 0, xmax = 10;
  double lo[2] = {0, 0}, hi[2] = {40, 40};
  qt::with_listing("listing.txt", [&] {
    {
      qelsim::PlotAxes axes = d.axes(xmin, xmax, 1, lo, hi);
      qelsim::plotou(nucall, 1, 1, ispo, -1, 0, 0, "N", 6, "header", axes);
      xmin = axes.xmin;
      xmax = axes.xmax;
    }
  });
  EXPECT_EQ(xmax, 10.0);
  EXPECT_EQ(hi[0], 40.0);
  const auto ps = read_file("Postscript_9");
  EXPECT_NE(ps.find("( 1.00E+01) SH"), std::string::npos);  // x axis to 10
  EXPECT_NE(ps.find("( 3.00E+01) SH"), std::string::npos);  // y axis to 40, beyond the data's 20
  EXPECT_NE(ps.find("( 4.00E+01) SH"), std::string::npos);
}

TEST_F(LibraryPlot, ScreenPlotWithoutDisplayGoesToTheFileAndEndsTheCall) {
  PlotData d;
  const int ispo[2] = {1, 2};
  int nucall = 0;
  double xmin = 0, xmax = 0;
  // Narrow listing: an interactive window is asked for; without a display
  // nobody can answer its menu, so the file is finished within the call.
  qt::with_listing("listing.txt", [&] {
    {
      qelsim::PlotAxes axes = d.axes(xmin, xmax);
      qelsim::plotou(nucall, 1, 2, ispo, 0, 0, 1, "N", 6, "header", axes);
      xmin = axes.xmin;
      xmax = axes.xmax;
    }
  });
  EXPECT_EQ(nucall, 0);
  const auto out = read_file("listing.txt");
  EXPECT_NE(out.find("Grovix - krowop :  Failure to open display !"), std::string::npos);
  EXPECT_NE(out.find("Grovix - gx2dpl :  no X11 window, the plot goes to the PostScript file 'Postscript_9' !"),
            std::string::npos);
  EXPECT_EQ(count_of(out, "I+---------+"), 0);
  const PsShape s = shape_of(read_file("Postscript_9"));
  EXPECT_TRUE(s.finished);
  EXPECT_EQ(s.pages_stated, 1);
}

TEST_F(LibraryPlot, AddOptionDrawsTheSeriesIntoOneWindow) {
  PlotData d;
  const int first[1] = {1}, second[1] = {2};
  int nucall = 0;
  double xmin = 0, xmax = 0;
  qt::with_listing("listing.txt", [&] {
    // Two other PostScript windows take slots 0 and 1, so that the series'
    // window is not the window number the caller passes (1).
    for (int k = 0; k < 2; ++k) {
      int type = 7, other = 0;
      diviva::krowop(type, other);
    }
    {
      qelsim::PlotAxes axes = d.axes(xmin, xmax);
      qelsim::plotou(nucall, 1, 1, first, -1, 0, 0, "O", 6, "header", axes);
      xmin = axes.xmin;
      xmax = axes.xmax;
    }
    EXPECT_EQ(nucall, 1);  // add mode: the window stays open
    {
      qelsim::PlotAxes axes = d.axes(xmin, xmax, 1);
      qelsim::plotou(nucall, 1, 1, second, -1, 0, 0, "O", 6, "header", axes);
      xmin = axes.xmin;
      xmax = axes.xmax;
    }
    EXPECT_EQ(nucall, 2);
    diviva::krowcl(-1, -1, 1);
  });
  const auto out = read_file("listing.txt");
  EXPECT_FALSE(std::filesystem::exists("grovi_2.ps"));  // nothing drawn into the other window
  const auto ps = read_file("Postscript_9");
  EXPECT_EQ(shape_of(ps).pages_stated, 1);
  EXPECT_EQ(shape_of(ps).curves, 2);
  EXPECT_EQ(count_of(ps, "(Y1      ) SH"), 1);
  EXPECT_EQ(count_of(ps, "(Y2      ) SH"), 1);
  EXPECT_EQ(count_of(ps, "( 0.00E+00) SH"), 2);  // one set of axes: x and y start at 0
}

TEST_F(LibraryPlot, LongTrajectoryDoesNotEndTheRun) {
  // 1500 points: more than a work space of 2000 reals holds.
  std::vector<double> x(1500), y(1500);
  for (std::size_t i = 0; i < x.size(); ++i) x[i] = static_cast<double>(i), y[i] = 2.0 * static_cast<double>(i);
  const std::string names[1] = {"Y       "};
  const int ispo[1] = {1};
  double xmin = 0, xmax = 0, lo[1] = {0}, hi[1] = {0};
  int nucall = 0;
  qt::with_listing("listing.txt", [&] {
    {
      qelsim::PlotAxes axes{.nx = 1500,
                            .x = x.data(),
                            .ldx = 1,
                            .iox = 1,
                            .xmin = xmin,
                            .xmax = xmax,
                            .xname = "  t(s)  ",
                            .xsca = 1.0,
                            .nvar = 1,
                            .y = y.data(),
                            .ldy = 1500,
                            .ioy = 1,
                            .keep = 0,
                            .ymin = lo,
                            .ymax = hi,
                            .ynames = names,
                            .ysca = 1.0};
      qelsim::plotou(nucall, 1, 1, ispo, -1, 0, 0, "N", 6, "header", axes);
      xmin = axes.xmin;
      xmax = axes.xmax;
    }
  });
  EXPECT_EQ(nucall, 0);
  EXPECT_EQ(read_file("listing.txt").find("LRW too small"), std::string::npos);
  EXPECT_EQ(hi[0], 2998.0);
  EXPECT_TRUE(shape_of(read_file("Postscript_9")).finished);
}

TEST_F(LibraryPlot, DataSetWithPlotsWritesThePostScriptFileWithoutDisplay) {
  // Tables, Plots, Mole and the narrow listing: the state plot of the ten
  // flagged species and the temperature.
  qelkin::testing::write_file(
      "fort.3", qt::header_with({{15, 1}, {16, 1}, {17, 1}, {40, 1}}) +
                    qt::data_set({{101325.0, 0.0}}, {{1.0, 0.0}}, {{1000.0, 0.0}}, qt::h2_air(), 0.0, 1e-3, 10.0));
  ASSERT_EQ(qt::run_engine(), 0);
  const auto out = read_file("listing.txt");
  EXPECT_NE(out.find("CONGRATULATION"), std::string::npos);
  EXPECT_NE(out.find("no X11 window, the plot goes to the PostScript file 'Postscript_9'"), std::string::npos);
  EXPECT_EQ(count_of(out, "I+---------+"), 0);
  ASSERT_TRUE(std::filesystem::exists("Postscript_9"));
  const auto ps = read_file("Postscript_9");
  const PsShape s = shape_of(ps);
  EXPECT_TRUE(s.finished);
  EXPECT_EQ(s.pages_stated, 1);
  EXPECT_EQ(s.pages, 1);
  // Eleven curves: the ten species and the temperature.
  EXPECT_EQ(s.curves, 11);
  for (const char* name : {"(H2      ) SH", "(O2      ) SH", "(H2O     ) SH", "(N2      ) SH", "(AR      ) SH"}) {
    EXPECT_EQ(count_of(ps, name), 1) << name;
  }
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
