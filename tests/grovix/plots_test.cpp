// The engine's plot routines on PostScript windows: tick labels, axes,
// curve plots, one- and two-dimensional table plots and their faults.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "grovix/support.h"

namespace {

using diviva::GxValue;
using Grovix = grovix_test::Grovix;

std::size_t count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (auto p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

TEST(GrovixLabels, TickLabelsHaveSignDigitsAndExponent) {
  struct Case {
    float x;
    const char* text;
  };
  const Case cases[] = {
      {0.0F, " 0.00E+00"},   {250.0F, " 2.50E+02"}, {500.0F, " 5.00E+02"},  {750.0F, " 7.50E+02"},
      {1000.0F, " 1.00E+03"}, {1.0F, " 1.00E+00"},   {-0.5F, "-5.00E-01"},  {123456.0F, " 1.23E+05"},
      {9.9999F, " 1.00E+01"}, {1.5e-7F, " 1.50E-07"}, {-3.14159F, "-3.14E+00"}, {0.0999F, " 9.99E-02"},
  };
  auto label = [](float x) {
    float mant = 0.0F;
    int iexp = 0, ltext = 0;
    std::string sign, text;
    diviva::numana(x, mant, iexp, sign, text, ltext);
    return text;
  };
  for (const Case& c : cases) EXPECT_EQ(label(c.x), c.text) << c.x;
}

TEST(GrovixLabels, SubnormalValuesKeepTheirMantissa) {
  float mant = 0.0F;
  int iexp = 0, ltext = 0;
  std::string sign, text;
  diviva::numana(-5e-40F, mant, iexp, sign, text, ltext);
  EXPECT_EQ(iexp, -40);
  EXPECT_NEAR(mant, 5.0F, 0.01F);
  EXPECT_EQ(text.substr(0, 3), "-5.");
  EXPECT_EQ(text.substr(5), "E-40");
  EXPECT_EQ(ltext, 9);
}

TEST_F(Grovix, AxisWithFiveTicksFromZeroToThousand) {
  int t = 7, no = 0;
  diviva::krowop(t, no);
  diviva::kroset(7, no, 0, 37, GxValue(0));
  output_of([&] {
    diviva::pltax("x", 7, no, 0, 0.0F, 0.5F, 1.0F, 5, 0.0F, 1000.0F, "TIME    ");
    diviva::krowcl(7, no, 0);
  });
  const std::string ps = file("grovi_1.ps");
  // Axis and ticks in colour bicol(1) = 0; labels under the ticks, title at the end.
  EXPECT_NE(ps.find(" 0.0000 0.0000 0.0000 SC\nNP 0.000 420.000 M\n593.000 420.000 L\nS\n"
                    "NP 0.000 420.000 M\n0.000 436.800 L\nS\n"
                    "-29.650 386.400 M ( 0.00E+00) SH\n"
                    "NP 148.250 420.000 M\n148.250 436.800 L\nS\n"
                    "118.600 386.400 M ( 2.50E+02) SH\n"),
            std::string::npos)
      << ps;
  const std::vector<std::string> labels = {"( 0.00E+00) SH", "( 2.50E+02) SH", "( 5.00E+02) SH", "( 7.50E+02) SH",
                                           "( 1.00E+03) SH", "(TIME    ) SH"};
  std::size_t pos = 0;
  for (const std::string& l : labels) {
    pos = ps.find(l, pos);
    ASSERT_NE(pos, std::string::npos) << l;
  }
  EXPECT_NE(ps.find("593.000 352.800 M (TIME    ) SH\n"), std::string::npos);
}

TEST_F(Grovix, VerticalAxesPutTicksInsideOrOutside) {
  int t = 7, no = 0;
  diviva::krowop(t, no);
  diviva::kroset(7, no, 0, 37, GxValue(0));
  output_of([&] {
    diviva::pltax("YL", 7, no, 0, 0.5F, 0.0F, 1.0F, 2, -1.0F, 1.0F, "y1");
    diviva::pltax("YR", 7, no, 0, 0.5F, 0.0F, 1.0F, 2, -1.0F, 1.0F, "y2");
    diviva::krowcl(7, no, 0);
  });
  const std::string ps = file("grovi_1.ps");
  EXPECT_NE(ps.find("NP 296.500 0.000 M\n308.360 0.000 L\nS\n231.270 -8.400 M (-1.00E+00) SH\n"), std::string::npos)
      << ps;
  EXPECT_NE(ps.find("NP 296.500 0.000 M\n284.640 0.000 L\nS\n299.465 -8.400 M (-1.00E+00) SH\n"), std::string::npos);
  EXPECT_NE(ps.find("296.500 865.200 M (y1) SH\n"), std::string::npos);
}

class CurvePlot : public Grovix {
 protected:
  // Two variables over five times: variable 1 from 100 to 200, variable 2
  // from 10 to 20, stored by rows (Y(v, i)).
  std::vector<double> x{0.0, 1.0, 2.0, 3.0, 4.0};
  std::vector<double> y{100, 10, 125, 12.5, 150, 15, 175, 17.5, 200, 20};
  std::vector<std::string> names{"H2      ", "O(1D)   "};
  std::vector<double> ymin{0, 0}, ymax{0, 0};
  std::vector<float> rw = std::vector<float>(2000);
  double xmin = 0, xmax = 0;
  int nplot = 0, no = -1;

  std::string plot(std::vector<int> icurv, const char* swa = "N", const char* swi = "N") {
    return output_of([&] {
      diviva::gx2dpl(nplot, no, {.swa = swa, .swi = swi, .sws = "S", .swp = "P", .ltit = 10, .title = "  TITLE   "}, 5,
                     2, {.x = x.data(), .ldx = 1, .iox = 1, .xname = "t(s)    "},
                     {.tab = y.data(), .ldt = 2, .ioy = 2, .names = names.data()}, static_cast<int>(icurv.size()),
                     icurv.data(), xmin, xmax, ymin.data(), ymax.data(),
                     {.liw = 2000, .iw = nullptr, .lrw = 2000, .rw = rw.data()});
    });
  }
};

TEST_F(CurvePlot, PostScriptPlotGoesToItsFileAndCloses) {
  const std::string out = plot({1, 2});
  const std::regex expected(
      "Grovix - kroset :  wrong value for WDWDTH  600 !\n"
      "Grovix - kroclr :  not possible on TEX-files !\n"
      "Grovix - krowcl :  [0-9]+ lines written to Postscript file 'Postscript_9' !\n");
  EXPECT_TRUE(std::regex_match(out, expected)) << out;
  EXPECT_EQ(nplot, -1);
  EXPECT_EQ(no, 0);
  // The ranges of the data come back.
  EXPECT_EQ(xmin, 0.0);
  EXPECT_EQ(xmax, 4.0);
  EXPECT_EQ(ymin[0], 100.0);
  EXPECT_EQ(ymax[1], 20.0);
  const std::string ps = file("Postscript_9");
  // Window 593 x 370 at (20, 20), filled with colour 63.
  EXPECT_NE(ps.find("NP 19.400000 19.200001 M\n613.799988 19.200001 L\n613.799988 390.500000 L\n"
                    "19.400000 390.500000 L\n19.400000 19.200001 L\nclip\n 0.2745 0.0000 0.0000 SC\n"
                    "NP 19.400000 19.200001 M\n"),
            std::string::npos);
  // Axes and their labels in white.
  EXPECT_NE(ps.find("F\n 1.0000 1.0000 1.0000 SC\nNP 91.160 57.000 M\n375.800 57.000 L\nS\n"), std::string::npos);
  // Without a right axis there are no y1/y2 tags beside the legend.
  EXPECT_EQ(count(ps, "(y1) SH"), 1U);
  EXPECT_EQ(count(ps, "(y2) SH"), 0U);
  // Variable 2 (10..20) fits the axis 10..200 ten times enlarged.
  EXPECT_NE(ps.find("(O\\(1D\\)   ) SH\n"), std::string::npos);
  EXPECT_EQ(count(ps, "(*10     ) SH"), 1U);
  EXPECT_EQ(count(ps, "(        ) SH"), 1U);
  EXPECT_EQ(ps.find("showpage"), std::string::npos);
}

TEST_F(Grovix, SmallCurvePlotFileIsWrittenWhole) {
  std::vector<double> x{0, 1, 2}, y{1, 2, 3}, ymin{0}, ymax{0};
  std::vector<std::string> names{"T       "};
  std::vector<int> icurv{1};
  std::vector<float> rw(6);
  double xmin = 0, xmax = 0;
  int nplot = 0, no = -1;
  const std::string out = output_of([&] {
    diviva::gx2dpl(nplot, no, {.swa = "N", .swi = "N", .sws = "S", .swp = "P", .ltit = 1, .title = "T"}, 3, 1,
                   {.x = x.data(), .ldx = 3, .iox = 1, .xname = "t(s)    "},
                   {.tab = y.data(), .ldt = 3, .ioy = 1, .names = names.data()}, 1, icurv.data(), xmin, xmax,
                   ymin.data(), ymax.data(), {.liw = 0, .iw = nullptr, .lrw = 6, .rw = rw.data()});
  });
  EXPECT_EQ(file("Postscript_9"), grovix_test::golden("curve.ps"));
  EXPECT_EQ(out,
            "Grovix - kroset :  wrong value for WDWDTH  600 !\n"
            "Grovix - kroclr :  not possible on TEX-files !\n"
            "Grovix - krowcl :  156 lines written to Postscript file 'Postscript_9' !\n");
}

TEST_F(CurvePlot, RightAxisTagsTheLegend) {
  plot({1, -2});
  const std::string ps = file("Postscript_9");
  EXPECT_EQ(count(ps, "(y1) SH"), 2U);
  EXPECT_EQ(count(ps, "(y2) SH"), 2U);
  // Each curve fills its own axis: no scaling.
  EXPECT_EQ(count(ps, "(        ) SH"), 2U);
}

TEST_F(CurvePlot, AddModeKeepsTheWindowOpenAndItsRanges) {
  plot({1}, "A");
  EXPECT_EQ(nplot, 0);
  nplot = 1;
  xmin = 5.0;
  xmax = 6.0;
  const std::string out = plot({2}, "A");
  EXPECT_EQ(out, "");
  EXPECT_EQ(nplot, 1);
  // The ranges of the first call stay.
  EXPECT_EQ(xmin, 5.0);
  EXPECT_EQ(ymin[1], 0.0);
  output_of([&] { diviva::krowcl(-1, -1, 1); });
  const std::string ps = file("Postscript_9");
  EXPECT_EQ(count(ps, "( 0.00E+00) SH"), 1U);  // one horizontal axis only
}

TEST_F(CurvePlot, InteractivePostScriptPlotReturnsAtOnce) {
  const std::string out = plot({1}, "N", "I");
  EXPECT_EQ(out, "Grovix - kroset :  wrong value for WDWDTH  600 !\n");
  EXPECT_EQ(nplot, 0);
  output_of([&] { diviva::krowcl(-1, -1, 1); });
  const std::string ps = file("Postscript_9");
  EXPECT_NE(ps.find("(End ) SH\n"), std::string::npos);
  EXPECT_NE(ps.find("(Quit) SH\n"), std::string::npos);
}

TEST_F(CurvePlot, WrongLayoutStopsTheProgram) {
  std::vector<int> icurv{1};
  EXPECT_EXIT(qelkin::testing::stdout_on_stderr([&] {
                diviva::gx2dpl(nplot, no, {.swa = "N", .swi = "N", .sws = "S", .swp = "P", .ltit = 10, .title = "T"}, 5,
                               2, {.x = x.data(), .ldx = 1, .iox = 3, .xname = "t"},
                               {.tab = y.data(), .ldt = 2, .ioy = 2, .names = names.data()}, 1, icurv.data(), xmin,
                               xmax, ymin.data(), ymax.data(), {.liw = 0, .iw = nullptr, .lrw = 2000, .rw = rw.data()});
              }),
              ::testing::ExitedWithCode(1), "wrong IOX in GX2DPL");
  EXPECT_EXIT(qelkin::testing::stdout_on_stderr([&] {
                diviva::gx2dpl(nplot, no, {.swa = "N", .swi = "N", .sws = "S", .swp = "P", .ltit = 10, .title = "T"}, 5,
                               2, {.x = x.data(), .ldx = 1, .iox = 1, .xname = "t"},
                               {.tab = y.data(), .ldt = 2, .ioy = 2, .names = names.data()}, 1, icurv.data(), xmin,
                               xmax, ymin.data(), ymax.data(), {.liw = 0, .iw = nullptr, .lrw = 9, .rw = rw.data()});
              }),
              ::testing::ExitedWithCode(1), "LRW too small");
}

class TablePlot : public Grovix {
 protected:
  // Three points, two variables stored by rows: variable 1 the x values 0,
  // 0.5, 1; variable 2 the y values 0, 0.5, 1.
  std::vector<double> tab{0, 0, 0.5, 0.5, 1, 1};
  std::vector<std::string> names{"U       ", "V       "};
  std::vector<double> vmin{0, 0}, vmax{0, 0};
  std::vector<float> rw = std::vector<float>(100);
  int nplot = 0, no = -1, nxcor = 1, ncurv = 1;
  std::vector<int> icurv{2};

  std::string plot(int nedge, std::vector<int> edges) {
    return output_of([&] {
      diviva::gx2dx(nplot, no, {.swa = "N", .swi = "N", .sws = "S", .swp = "P", .ltit = 10, .title = "  ILDM    "},
                    nedge, 3, edges.data(), {.tab = tab.data(), .ldt = 2, .ioy = 2, .names = names.data()}, 8, nxcor,
                    ncurv, icurv.data(), vmin.data(), vmax.data(),
                    {.liw = 0, .iw = nullptr, .lrw = 100, .rw = rw.data()});
    });
  }
};

TEST_F(TablePlot, PointsJoinedInTheirOrder) {
  plot(0, {0, 0});
  const std::string ps = file("Postscript_9");
  EXPECT_NE(ps.find("NP 91.160 57.000 M\n233.480 205.000 L\n375.800 353.000 L\nS\n"), std::string::npos) << ps;
  EXPECT_EQ(count(ps, " M MK4\n"), 4U);  // legend and three points
  EXPECT_NE(ps.find("(U                   ) SH\n"), std::string::npos);
  EXPECT_EQ(nplot, -1);
}

TEST_F(TablePlot, VariableOutsideTheTableIsRefused) {
  nxcor = 3;
  EXPECT_EQ(plot(0, {0, 0}), "Grovix - gx2dx :  no variable 3 in the table !\n");
  EXPECT_FALSE(std::filesystem::exists("Postscript_9"));
  // A curve of a variable the table does not have is left out.
  nxcor = 1;
  icurv = {5};
  plot(0, {0, 0});
  EXPECT_EQ(nplot, -1);
  EXPECT_EQ(count(file("Postscript_9"), " M MK4\n"), 0U);
}

TEST_F(TablePlot, EdgesDrawOnlyTheirSegments) {
  plot(2, {1, 3, 3, 7});
  const std::string ps = file("Postscript_9");
  EXPECT_EQ(ps.find("233.480 205.000 L\n"), std::string::npos);
  EXPECT_NE(ps.find("NP 91.160 57.000 M\n375.800 353.000 L\nS\n"), std::string::npos);
  EXPECT_EQ(count(ps, " M MK4\n"), 4U);
}

TEST_F(Grovix, CellsColouredByTheirMeanValue) {
  // Six points; the cell of points 1-4 has the colour value 0.5 at every
  // point, points 5 and 6 span the range 0..1.
  const std::vector<double> tab{0, 0, 0.5, 1, 0, 0.5, 0, 1, 0.5, 1, 1, 0.5, 0.5, 0.5, 0.0, 0.5, 0.5, 1.0};
  const std::vector<std::string> names{"X       ", "Y       ", "T       "};
  std::vector<double> vmin{0, 0, 0}, vmax{0, 0, 0};
  std::vector<int> ie{1, 2, 3, 4};
  std::vector<int> ipv{1, 2, 3};
  int nplot = 0;
  const std::string out = output_of([&] {
    diviva::gx3dpl(nplot, {.swa = "N", .swi = "N", .sws = "N", .swp = "P", .ltit = 10, .title = "  ILDM    "}, 1, 6, 0,
                   {.tab = tab.data(), .ldt = 3, .ioy = 2, .names = names.data()}, ie.data(), 4, ipv.data(),
                   vmin.data(), vmax.data());
  });
  EXPECT_EQ(nplot, -1);
  EXPECT_EQ(vmax[2], 1.0);
  const std::string ps = file("Postscript_9");
  // Fill in colour 46 (green) over the points 1, 2, 4, 3, then the outline.
  EXPECT_NE(ps.find(" 0.0000 1.0000 0.0000 SC\nNP 91.160 57.000 M\n375.800 57.000 L\n375.800 353.000 L\n"
                    "91.160 353.000 L\n91.160 57.000 L\nF\n 0.0000 0.0000 0.0000 SC\nNP 91.160 57.000 M\n"),
            std::string::npos)
      << ps;
  // Markers in colour 33: blue with a trace of green.
  EXPECT_NE(ps.find(" 0.0000 0.0745 1.0000 SC\n91.160 57.000 M MK4\n"), std::string::npos);
  EXPECT_NE(ps.find("(T       ) SH\n"), std::string::npos);
  EXPECT_TRUE(std::regex_search(out, std::regex("lines written to Postscript file 'Postscript_9'")));
}

}  // namespace

namespace {

// Runs a table plot whose variables are asked on standard input, in a child
// process with ANSWERS as its standard input; the child reports what it read
// on standard error.
void table_plot_with_answers(const std::string& answers) {
  qelkin::testing::write_file("answers.txt", answers);
  if (std::freopen("answers.txt", "r", stdin) == nullptr) std::exit(3);
  std::vector<double> tab{0, 0, 0.5, 0.5, 1, 1};
  std::vector<std::string> names{"U       ", "V       "};
  std::vector<double> vmin{0, 0}, vmax{0, 0};
  std::vector<float> rw(100);
  std::vector<int> icurv(4, 0);
  int nplot = 0, no = -1, nxcor = 0, ncurv = 0;
  diviva::gx2dx(nplot, no, {.swa = "N", .swi = "N", .sws = "S", .swp = "P", .ltit = 10, .title = "  ILDM    "}, 0, 3,
                nullptr, {.tab = tab.data(), .ldt = 2, .ioy = 2, .names = names.data()}, 8, nxcor, ncurv, icurv.data(),
                vmin.data(), vmax.data(), {.liw = 0, .iw = nullptr, .lrw = 100, .rw = rw.data()});
  std::fprintf(stderr, "nxcor=%d ncurv=%d icurv=%d nplot=%d\n", nxcor, ncurv, icurv[0], nplot);
  std::fflush(stderr);
  std::exit(std::filesystem::exists("Postscript_9") ? 0 : 4);
}

TEST_F(TablePlot, VariablesAskedOnStandardInput) {
  EXPECT_EXIT(table_plot_with_answers("1\n1\n2\n"), ::testing::ExitedWithCode(0),
              "nxcor=1 ncurv=1 icurv=2 nplot=-1");
  // A variable the table does not have is asked again.
  EXPECT_EXIT(table_plot_with_answers("5\n1\n2\n2\n1\n-1\n"), ::testing::ExitedWithCode(0),
              "nxcor=2 ncurv=1 icurv=-1 nplot=-1");
  // No answer: the program ends.
  EXPECT_EXIT(qelkin::testing::stdout_on_stderr([&] { table_plot_with_answers(""); }), ::testing::ExitedWithCode(1),
              "ERROR READING THE ANSWER FROM STANDARD INPUT");
}

TEST_F(Grovix, CellsOfAnUnknownShapeStopTheProgram) {
  const std::vector<double> tab{0, 0, 0, 1, 1, 1};
  const std::vector<std::string> names{"X       ", "Y       ", "T       "};
  std::vector<double> vmin{0, 0, 0}, vmax{0, 0, 0};
  std::vector<int> ie{1, 2, 1, 2, 1};
  std::vector<int> ipv{1, 2, 3};
  int nplot = 0;
  EXPECT_EXIT(qelkin::testing::stdout_on_stderr([&] {
                diviva::gx3dpl(nplot, {.swa = "N", .swi = "N", .sws = "N", .swp = "P", .ltit = 10, .title = "T"}, 1, 2,
                               0, {.tab = tab.data(), .ldt = 3, .ioy = 2, .names = names.data()}, ie.data(), 5,
                               ipv.data(), vmin.data(), vmax.data());
              }),
              ::testing::ExitedWithCode(1), "NVC IS NOT 2, 3 OR 4 IN GX3DPL");
  // Cells naming points outside the table are left out.
  std::vector<int> ie2{1, 2, 3};
  output_of([&] {
    diviva::gx3dpl(nplot, {.swa = "N", .swi = "N", .sws = "N", .swp = "P", .ltit = 10, .title = "T"}, 1, 2, 0,
                   {.tab = tab.data(), .ldt = 3, .ioy = 2, .names = names.data()}, ie2.data(), 3, ipv.data(),
                   vmin.data(), vmax.data());
  });
  EXPECT_EQ(nplot, -1);
  EXPECT_EQ(file("Postscript_9").find(" M MK4\n"), std::string::npos);
}

}  // namespace
