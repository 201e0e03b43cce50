// PostScript driver: whole files against hand-written expectations, the page
// frame, colour lines, settings, bounding box and the line count.

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "grovix/support.h"

namespace {

using diviva::GxValue;
using grovix_test::golden;
using Grovix = grovix_test::Grovix;

int open_ps(int type) {
  int t = type, no = -1;
  EXPECT_EQ(diviva::krowop(t, no), 1);
  EXPECT_EQ(t, type);
  return no;
}

// Lines of TEXT from the one after the first line equal to FROM (exclusive)
// up to the end.
std::string after(const std::string& text, const std::string& from) {
  const auto p = text.find("\n" + from + "\n");
  return p == std::string::npos ? std::string("<missing " + from + ">") : text.substr(p + from.size() + 2);
}

TEST_F(Grovix, PortraitFileIsWrittenWholeAsDrawn) {
  const std::string out = output_of([] {
    const int no = open_ps(1);
    EXPECT_EQ(no, 0);
    const float x[3] = {0.0F, 0.5F, 1.0F}, y[3] = {0.0F, 0.5F, 1.0F};
    EXPECT_EQ(diviva::kropl(1, no, 0, x, y, 3), 1);
    EXPECT_EQ(diviva::kroset(1, no, 0, 9, GxValue(2)), 1);
    EXPECT_EQ(diviva::krotx(1, no, 0, 0.5F, 0.25F, "A(b)"), 1);
    EXPECT_EQ(diviva::kroset(1, no, 0, 3, GxValue(3)), 1);
    EXPECT_EQ(diviva::kroset(1, no, 0, 10, GxValue(2)), 1);
    const float mx[1] = {0.25F}, my[1] = {0.75F};
    EXPECT_EQ(diviva::kropm(1, no, 0, mx, my, 1), 1);
    EXPECT_EQ(diviva::kroset(1, no, 0, 1, GxValue(3)), 0);
    EXPECT_EQ(diviva::kroset(1, no, 0, 1, GxValue(2)), 1);
    EXPECT_EQ(diviva::kroset(1, no, 0, 42, GxValue(4)), 1);
    EXPECT_EQ(diviva::kroclr(1, no, 0), 1);
    EXPECT_EQ(diviva::kroset(1, no, 0, 8, GxValue(2)), 1);
    const float x2[2] = {0.0F, 1.0F}, y2[2] = {1.0F, 0.0F};
    EXPECT_EQ(diviva::kropl(1, no, 0, x2, y2, 2), 1);
    EXPECT_EQ(diviva::krowcl(1, no, 0), 1);
  });
  EXPECT_EQ(file("grovi_1.ps"), golden("portrait.ps"));
  EXPECT_EQ(out,
            "Grovix - kroset :  wrong value for PENSIZE 3 !\n"
            "Grovix - krowcl :  66 lines written to Postscript file 'grovi_1.ps' !\n");
}

TEST_F(Grovix, TenPointLineOnWhitePortraitPageCounts54Lines) {
  const std::string out = output_of([] {
    const int no = open_ps(1);
    float x[10], y[10];
    for (int i = 0; i < 10; ++i) x[i] = y[i] = 0.1F * static_cast<float>(i);
    diviva::kropl(1, no, 0, x, y, 10);
    diviva::krowcl(1, no, 0);
  });
  EXPECT_EQ(out, "Grovix - krowcl :  54 lines written to Postscript file 'grovi_1.ps' !\n");
}

TEST_F(Grovix, InclusionPictureHasNoShowpageAndRefusesNewPicture) {
  const std::string out = output_of([] {
    const int no = open_ps(7);
    const float x[2] = {0.0F, 1.0F}, y[2] = {0.0F, 1.0F};
    diviva::kropl(7, no, 0, x, y, 2);
    EXPECT_EQ(diviva::kroclr(7, no, 0), 0);
    diviva::krowcl(7, no, 0);
  });
  const std::string ps = file("grovi_1.ps");
  EXPECT_EQ(ps.find("showpage"), std::string::npos);
  EXPECT_NE(ps.find("\n%%Trailer\n%%Pages: 1\n"), std::string::npos);
  // Type 7 fills the page: 593 x 840 points from the origin, equal scales.
  EXPECT_NE(ps.find("\nNP 0.000 123.500 M\n593.000 716.500 L\nS\n"), std::string::npos);
  EXPECT_EQ(out,
            "Grovix - kroclr :  not possible on TEX-files !\n"
            "Grovix - krowcl :  46 lines written to Postscript file 'grovi_1.ps' !\n");
}

TEST_F(Grovix, BlackBackgroundIsFilledBeforeTheFirstDrawing) {
  output_of([] {
    const int no = open_ps(1);
    diviva::kroset(1, no, 0, 39, GxValue(0));
    diviva::kroset(1, no, 0, 8, GxValue(1));
    const float x[1] = {0.5F}, y[1] = {0.5F};
    diviva::kropl(1, no, 0, x, y, 1);
    diviva::krowcl(1, no, 0);
  });
  const std::string ps = file("grovi_1.ps");
  EXPECT_EQ(after(ps, "2 setlinejoin"),
            "NP 55.400002 55.200001 M\n"
            "550.799988 55.200001 L\n"
            "550.799988 783.500000 L\n"
            "55.400002 783.500000 L\n"
            "55.400002 55.200001 L\n"
            "clip\n"
            " 0.0000 0.0000 0.0000 SC\n"
            "NP 55.400002 55.200001 M\n"
            "550.799988 55.200001 L\n"
            "550.799988 783.500000 L\n"
            "55.400002 783.500000 L\n"
            "55.400002 55.200001 L\n"
            "F\n"
            " 1.0000 1.0000 1.0000 SC\n"
            "NP 303.000 419.500 M\n"
            "S\n"
            "showpage\n"
            "%%Trailer\n"
            "%%Pages: 1\n");
}

TEST_F(Grovix, LandscapeFrameAndTextTurnedByNinetyDegrees) {
  output_of([] {
    const int no = open_ps(6);
    // Independent scales: x over the width 727, y over the height 494.
    diviva::kroset(6, no, 0, 37, GxValue(0));
    diviva::krotx(6, no, 0, 0.5F, 0.5F, "T");
    diviva::krowcl(6, no, 0);
  });
  const std::string ps = file("grovi_1.ps");
  EXPECT_EQ(after(ps, "2 setlinejoin"),
            "NP 551.799988 55.200001 M\n"
            "551.799988 783.500000 L\n"
            "56.400002 783.500000 L\n"
            "56.400002 55.200001 L\n"
            "551.799988 55.200001 L\n"
            "clip\n"
            " 1.0000 1.0000 1.0000 SC\n"
            "NP 551.000000 56.000000 M\n"
            "551.000000 783.000000 L\n"
            "57.000000 783.000000 L\n"
            "57.000000 56.000000 L\n"
            "551.000000 56.000000 L\n"
            "F\n"
            " 0.0000 0.0000 0.0000 SC\n"
            "304.000 419.500 M 90 R (T) SH -90 R\n"
            "showpage\n"
            "%%Trailer\n"
            "%%Pages: 1\n");
  EXPECT_NE(ps.find("%%BoundingBox: 304.00  419.50  304.00  419.50\n"), std::string::npos);
}

TEST_F(Grovix, ColourLinesOnlyWhenTheColourChanges) {
  output_of([] {
    const int no = open_ps(1);
    const float x[2] = {0.0F, 1.0F}, y[2] = {0.0F, 0.0F};
    diviva::kropl(1, no, 0, x, y, 2);
    diviva::kropl(1, no, 0, x, y, 2);
    diviva::kroset(1, no, 0, 9, GxValue(3));
    diviva::krotx(1, no, 0, 0.0F, 0.0F, "t");
    diviva::kropl(1, no, 0, x, y, 2);
    diviva::krowcl(1, no, 0);
  });
  const std::string ps = file("grovi_1.ps");
  EXPECT_EQ(after(ps, "clip"),
            " 0.0000 0.0000 0.0000 SC\n"
            "NP 56.000 172.500 M\n550.000 172.500 L\nS\n"
            "NP 56.000 172.500 M\n550.000 172.500 L\nS\n"
            " 0.0000 1.0000 0.0000 SC\n"
            "56.000 172.500 M (t) SH\n"
            " 0.0000 0.0000 0.0000 SC\n"
            "NP 56.000 172.500 M\n550.000 172.500 L\nS\n"
            "showpage\n%%Trailer\n%%Pages: 1\n");
}

TEST_F(Grovix, ColourTableDefaultsAndRedefinition) {
  struct Case {
    int colour;
    const char* line;
  };
  const Case cases[] = {
      {1, " 1.0000 1.0000 1.0000 SC"},  {5, " 0.0000 1.0000 1.0000 SC"},  {7, " 1.0000 1.0000 0.0000 SC"},
      {8, " 0.0000 0.0000 0.0000 SC"},  {19, " 0.4783 0.4783 0.4783 SC"}, {31, " 1.0000 1.0000 1.0000 SC"},
      {32, " 0.0000 0.0000 0.6000 SC"}, {46, " 0.5333 0.5333 1.0000 SC"}, {53, " 1.0000 0.5333 1.0000 SC"},
      {60, " 1.0000 0.5333 0.5333 SC"}, {68, " 1.0000 0.0000 0.0000 SC"}, {83, " 1.0000 1.0000 0.0000 SC"},
      {84, " 1.0000 1.0000 0.2706 SC"}, {88, " 1.0000 1.0000 0.5373 SC"}, {95, " 1.0000 1.0000 1.0000 SC"},
  };
  output_of([&] {
    const int no = open_ps(1);
    const float x[1] = {0.0F}, y[1] = {0.0F};
    for (const Case& c : cases) {
      diviva::kroset(1, no, 0, 8, GxValue(c.colour));
      diviva::kropl(1, no, 0, x, y, 1);
    }
    // A redefined colour is written anew even when it is the current one.
    EXPECT_EQ(diviva::krocol(1, 95, 51, 102, 0), 1);
    diviva::kropl(1, no, 0, x, y, 1);
    diviva::krowcl(1, no, 0);
  });
  const std::string ps = file("grovi_1.ps");
  std::string expected;
  for (const Case& c : cases) expected += std::string(c.line) + "\nNP 56.000 172.500 M\nS\n";
  expected += " 0.2000 0.4000 0.0000 SC\nNP 56.000 172.500 M\nS\n";
  EXPECT_EQ(after(ps, "clip"), expected + "showpage\n%%Trailer\n%%Pages: 1\n");
}

TEST_F(Grovix, SettingsAreCheckedWithTheirMessages) {
  struct Case {
    int key, value, result;
    const char* message;
  };
  const Case cases[] = {
      {1, 3, 0, "Grovix - kroset :  wrong value for PENSIZE 3 !"},
      {2, -1, 0, "Grovix - kroset :  wrong value for FONTSIZE -1 !"},
      {3, 7, 0, "Grovix - kroset: unknown marker 7 !"},
      {8, 96, 0, "Grovix - kroset :  unknown pencolor 96 !"},
      {9, -1, 0, "Grovix - kroset :  unknown fontcolor -1 !"},
      {10, 96, 0, "Grovix - kroset :  unknown markercolor 96 !"},
      {11, 100, 0, "Grovix - kroset :  unknown gray 100 !"},
      {32, 594, 0, "Grovix - kroset :  wrong value for WDORGX  594 !"},
      {33, 841, 0, "Grovix - kroset :  wrong value for WDORGY  841 !"},
      {34, 538, 0, "Grovix - kroset :  wrong value for WDWDTH  538 !"},
      {35, 785, 0, "Grovix - kroset :  wrong value for WDHGHT  785 !"},
      {36, 0, 0, ""},
      {39, 96, 0, "Grovix - kroset :  unknown backgroundcolor 96 !"},
      {40, 1, 0, "Grovix - kroset :  BUFFER only on X11 !"},
      {41, 1, 0, ""},
      {42, 7, 0, "Grovix - kroset :  wrong value for LINESTYLE 7 !"},
      {43, 0, 0, "Grovix - kroset :  unkown type 43 !"},
      {32, 593, 1, ""},
      {34, 0, 1, ""},
      {42, 6, 1, ""},
      {2, 0, 1, ""},
  };
  open_ps(1);
  for (const Case& c : cases) {
    int result = -1;
    const std::string out = output_of([&] { result = diviva::kroset(1, 0, 0, c.key, GxValue(c.value)); });
    EXPECT_EQ(result, c.result) << "key " << c.key;
    EXPECT_EQ(out, c.message[0] != '\0' ? std::string(c.message) + "\n" : std::string()) << "key " << c.key;
  }
  output_of([] { diviva::krowcl(1, 0, 0); });
  const std::string ps = file("grovi_1.ps");
  EXPECT_EQ(after(ps, "2 setlinejoin"), "[] 0 SD\n8.0000 H SF\nshowpage\n%%Trailer\n%%Pages: 1\n");
}

TEST_F(Grovix, NothingDrawnLeavesTheEmptyBoundingBox) {
  const std::string out = output_of([] {
    open_ps(1);
    diviva::kroset(1, 0, 0, 11, GxValue(2));
    diviva::krowcl(1, 0, 0);
  });
  EXPECT_NE(file("grovi_1.ps").find("%%BoundingBox: 999.00  999.00   -1.00   -1.00\n"), std::string::npos);
  EXPECT_EQ(out, "Grovix - krowcl :  36 lines written to Postscript file 'grovi_1.ps' !\n");
}

TEST_F(Grovix, WindowNeverReadyLeavesNoFile) {
  output_of([] {
    open_ps(1);
    diviva::kroset(1, 0, 0, 20, GxValue(2.0F));
    diviva::krowcl(1, 0, 0);
  });
  EXPECT_FALSE(std::filesystem::exists("grovi_1.ps"));
}

TEST_F(Grovix, CurveFarOutsideKeepsTheBoundingBoxFields) {
  output_of([] {
    open_ps(1);
    const float x[2] = {-100.0F, 100.0F}, y[2] = {-100.0F, 100.0F};
    diviva::kropl(1, 0, 0, x, y, 2);
    diviva::krowcl(1, 0, 0);
  });
  const std::string ps = file("grovi_1.ps");
  EXPECT_NE(ps.find("%%BoundingBox:-999.99 -999.99 9999.99 9999.99\n%%EndComments\n"), std::string::npos);
}

TEST_F(Grovix, NewFileNameFinishesTheOldFileAndStartsAFreshOne) {
  const std::string out = output_of([] {
    open_ps(1);
    const float x[2] = {0.0F, 1.0F}, y[2] = {0.0F, 1.0F};
    diviva::kropl(1, 0, 0, x, y, 2);
    EXPECT_EQ(diviva::kroset(1, 0, 0, 38, GxValue("  second.ps  ")), 1);
    const float x2[1] = {0.5F}, y2[1] = {0.5F};
    diviva::kropl(1, 0, 0, x2, y2, 1);
    diviva::krowcl(1, 0, 0);
  });
  EXPECT_EQ(out,
            "Grovix - krowcl :  46 lines written to Postscript file 'grovi_1.ps' !\n"
            "Grovix - krowcl :  45 lines written to Postscript file 'second.ps' !\n");
  const std::string ps = file("second.ps");
  EXPECT_NE(ps.find("%%Title: second.ps\n"), std::string::npos);
  // Its own frame, colour and box: nothing of the first file.
  EXPECT_NE(ps.find("clip\n 0.0000 0.0000 0.0000 SC\nNP 303.000 419.500 M\nS\n"), std::string::npos);
  EXPECT_NE(ps.find("%%BoundingBox: 303.00  419.50  303.00  419.50\n"), std::string::npos);
}

TEST_F(Grovix, FileThatCannotBeCreatedIsReportedAndRetried) {
  std::filesystem::create_directory("dir.ps");
  const std::string out = output_of([] {
    open_ps(1);
    EXPECT_EQ(diviva::kroset(1, 0, 0, 38, GxValue("dir.ps")), 0);
    const float x[1] = {0.5F}, y[1] = {0.5F};
    EXPECT_EQ(diviva::kropl(1, 0, 0, x, y, 1), 0);
    EXPECT_EQ(diviva::krowcl(1, 0, 0), 1);
  });
  EXPECT_EQ(out,
            "Grovix - krowop :  Can not open file 'dir.ps' !\n"
            "Grovix - krowop :  Can not open file 'dir.ps' !\n");
}

TEST_F(Grovix, SixteenFilesAtMost) {
  const std::string out = output_of([] {
    for (int k = 0; k < 16; ++k) EXPECT_EQ(open_ps(k % 2 == 0 ? 1 : 7), k);
    int t = 6, no = -1;
    EXPECT_EQ(diviva::krowop(t, no), 0);
    EXPECT_EQ(t, -1);
    // A closed slot is taken again.
    EXPECT_EQ(diviva::krowcl(7, 3, 0), 1);
    t = 6;
    EXPECT_EQ(diviva::krowop(t, no), 1);
    EXPECT_EQ(t, 6);
    EXPECT_EQ(no, 3);
    diviva::GxValue v;
    EXPECT_EQ(diviva::kroreq(6, 3, 38, v), 1);
    EXPECT_EQ(v.s, "grovi_4.ps");
  });
  EXPECT_EQ(out, "Grovix - krowop :  More then 16 postscript files !\n");
}

}  // namespace
