// Window bookkeeping: creation, addressing by (ID, NO) with -1 wildcards,
// settings kept by the library, requests, associations, colour
// redefinition checks and the user-to-device scaling.

#include <string>
#include <vector>

#include "grovix/support.h"

namespace {

using diviva::GxValue;
using Grovix = grovix_test::Grovix;

int open_ps(int type) {
  int t = type, no = -1;
  EXPECT_EQ(diviva::krowop(t, no), 1);
  return no;
}

// Names of the files that received a drawing, in the order of the lines in
// the listing (each file is closed and reports its line count).
std::string close_all() {
  return Grovix::output_of([] { diviva::krowcl(-1, -1, 0); });
}

TEST_F(Grovix, DriverTypesAndRefusedTypes) {
  struct Case {
    int type, result, id;
    const char* message;
  };
  const Case cases[] = {
      {1, 1, 1, ""},
      {6, 1, 6, ""},
      {7, 1, 7, ""},
      {2, 0, -1, "Grovix - krowop :  Quickdraw driver only on Mac II\n"},
      {3, 0, -1, "Grovix - krowop :  Unknown driver type: 3 !\n"},
      {0, 0, -1, "Grovix - krowop :  Unknown driver type: 0 !\n"},
  };
  int expected_no = 0;
  for (const Case& c : cases) {
    int t = c.type, no = -7, r = -1;
    const std::string out = output_of([&] { r = diviva::krowop(t, no); });
    EXPECT_EQ(r, c.result) << c.type;
    EXPECT_EQ(t, c.id) << c.type;
    EXPECT_EQ(out, c.message) << c.type;
    if (c.result == 1) EXPECT_EQ(no, expected_no++);
    else EXPECT_EQ(no, -7);
  }
}

TEST_F(Grovix, WildcardsReachEveryWindowNewestFirst) {
  open_ps(1);  // (1, 0)
  open_ps(7);  // (7, 1)
  open_ps(1);  // (1, 2)
  const float x[1] = {0.5F}, y[1] = {0.5F};
  output_of([&] { EXPECT_EQ(diviva::kropl(-1, -1, 0, x, y, 1), 1); });
  // Every window got its file; closing all reports them newest first.
  EXPECT_EQ(close_all(),
            "Grovix - krowcl :  45 lines written to Postscript file 'grovi_3.ps' !\n"
            "Grovix - krowcl :  45 lines written to Postscript file 'grovi_2.ps' !\n"
            "Grovix - krowcl :  45 lines written to Postscript file 'grovi_1.ps' !\n");
}

TEST_F(Grovix, AddressingByIdAloneOrNumberAlone) {
  open_ps(1);  // (1, 0)
  open_ps(7);  // (7, 1)
  open_ps(1);  // (1, 2)
  const float x[1] = {0.5F}, y[1] = {0.5F};
  output_of([&] { EXPECT_EQ(diviva::kropl(1, -1, 0, x, y, 1), 1); });
  output_of([&] { EXPECT_EQ(diviva::kropl(-1, 1, 0, x, y, 1), 1); });
  std::string out = output_of([&] { EXPECT_EQ(diviva::kropl(6, -1, 0, x, y, 1), 0); });
  EXPECT_EQ(out, "Grovix - kropl :  no such window  id = 6  no = -1 !\n");
  out = output_of([&] { EXPECT_EQ(diviva::kropl(1, 1, 0, x, y, 1), 0); });
  EXPECT_EQ(out, "Grovix - kropl :  no such window  id = 1  no = 1 !\n");
  out = output_of([&] { EXPECT_EQ(diviva::krowcl(7, 0, 0), 0); });
  EXPECT_EQ(out, "Grovix - krowcl :  no such window  id = 7  no = 0 !\n");
  EXPECT_EQ(close_all(),
            "Grovix - krowcl :  45 lines written to Postscript file 'grovi_3.ps' !\n"
            "Grovix - krowcl :  45 lines written to Postscript file 'grovi_2.ps' !\n"
            "Grovix - krowcl :  45 lines written to Postscript file 'grovi_1.ps' !\n");
  out = output_of([&] { EXPECT_EQ(diviva::krowcl(-1, -1, 0), 0); });
  EXPECT_EQ(out, "Grovix - krowcl :  no such window  id = -1  no = -1 !\n");
}

TEST_F(Grovix, ArrayLengthAndTextLengthLimits) {
  const int no = open_ps(1);
  std::vector<float> x(1001, 0.5F), y(1001, 0.5F);
  struct Case {
    int which, n, result;
    const char* message;
  };
  const Case cases[] = {
      {0, 1000, 1, ""},
      {0, 1001, 0, "Grovix - kropl :  n = 1001 not allowed as array length !\n"},
      {1, -1, 0, "Grovix - kropm :  n = -1 not allowed as array length !\n"},
      {2, 1001, 0, "Grovix - krofl :  n = 1001 not allowed as array length !\n"},
      {2, 0, 1, ""},
  };
  for (const Case& c : cases) {
    int r = -1;
    const std::string out = output_of([&] {
      if (c.which == 0) r = diviva::kropl(1, no, 0, x.data(), y.data(), c.n);
      else if (c.which == 1) r = diviva::kropm(1, no, 0, x.data(), y.data(), c.n);
      else r = diviva::krofl(1, no, 0, x.data(), y.data(), c.n);
    });
    EXPECT_EQ(r, c.result) << c.n;
    EXPECT_EQ(out, c.message) << c.n;
  }
  const std::string longest(1000, 'a'), too_long(1001, 'a');
  int r = -1;
  EXPECT_EQ(output_of([&] { r = diviva::krotx(1, no, 0, 0.5, 0.5, longest); }), "");
  EXPECT_EQ(r, 1);
  EXPECT_EQ(output_of([&] { r = diviva::krotx(1, no, 0, 0.5, 0.5, too_long); }),
            "Grovix - krotx :  Text too long, n = 1001 !\n");
  EXPECT_EQ(r, 0);
  // A NUL ends the text before its declared length.
  std::string with_nul = "ab";
  with_nul += '\0';
  with_nul += std::string(2000, 'c');
  EXPECT_EQ(output_of([&] { r = diviva::krotx(1, no, 0, 0.5, 0.5, with_nul); }), "");
  EXPECT_EQ(r, 1);
  close_all();
  const std::string ps = file("grovi_1.ps");
  EXPECT_NE(ps.find("303.000 419.500 M (ab) SH\n"), std::string::npos);
}

TEST_F(Grovix, RequestsAnswerFromTheRecord) {
  const int no = open_ps(1);
  GxValue v(5);
  std::string out = output_of([&] { EXPECT_EQ(diviva::kroreq(-1, no, 1, v), 0); });
  EXPECT_EQ(out, "Grovix - kroreq :  no such window  id = -1  no = 0 !\n");
  EXPECT_EQ(v.kind, GxValue::Kind::integer);
  EXPECT_EQ(v.i, 0);

  struct IntCase {
    int key, value;
  };
  const IntCase ints[] = {{1, 0},  {2, 1},  {3, 1},  {4, 16}, {5, 64},  {6, 24},  {7, 4},   {8, 0},  {11, 0},
                          {32, 56}, {33, 56}, {34, 494}, {35, 727}, {37, 1}, {39, 1}, {42, 6}};
  for (const IntCase& c : ints) {
    EXPECT_EQ(diviva::kroreq(1, no, c.key, v), 1) << c.key;
    EXPECT_EQ(v.kind, GxValue::Kind::integer) << c.key;
    EXPECT_EQ(v.i, c.value) << c.key;
  }
  EXPECT_EQ(diviva::kroreq(1, no, 36, v), 1);
  EXPECT_EQ(v.s, "Grovix");
  EXPECT_EQ(diviva::kroreq(1, no, 28, v), 1);
  EXPECT_EQ(v.kind, GxValue::Kind::single);
  EXPECT_EQ(v.d, static_cast<double>(840.6F));

  // Scaling: equal scales 494 device units per user unit in both directions.
  const float x[1] = {0.0F}, y[1] = {0.0F};
  diviva::kropl(1, no, 0, x, y, 1);
  EXPECT_EQ(diviva::kroreq(1, no, 16, v), 1);
  EXPECT_EQ(v.d, 494.0);
  EXPECT_EQ(diviva::kroreq(1, no, 17, v), 1);
  EXPECT_EQ(v.d, 494.0);
  EXPECT_EQ(diviva::kroreq(1, no, 13, v), 1);
  EXPECT_EQ(v.d, static_cast<double>(static_cast<float>(1.0 / 494.0)));

  diviva::kroset(1, no, 0, 7, GxValue(8));
  EXPECT_EQ(diviva::kroreq(1, no, 14, v), 1);
  EXPECT_EQ(v.kind, GxValue::Kind::real);
  EXPECT_DOUBLE_EQ(v.d, 0.035277778);

  for (int key : {18, 19, 0, 44}) {
    out = output_of([&] { EXPECT_EQ(diviva::kroreq(1, no, key, v), 0); });
    EXPECT_EQ(out, "Grovix - kroreq :  Request for unknown type " + std::to_string(key) + " !\n");
  }
}

TEST_F(Grovix, PrecisionScaleFitAndUserWindowAreKeptByTheLibrary) {
  const int no = open_ps(1);
  GxValue v;
  std::string out = output_of([&] { EXPECT_EQ(diviva::kroset(1, no, 0, 7, GxValue(5)), 1); });
  EXPECT_EQ(out, "Grovix - kroset :  PREC = 5 not allowed, only SINGLE (4) or DOUBLE (8) !\n");
  diviva::kroreq(1, no, 7, v);
  EXPECT_EQ(v.i, 4);
  out = output_of([&] { EXPECT_EQ(diviva::kroset(1, no, 0, 37, GxValue(2)), 1); });
  EXPECT_EQ(out, "Grovix - kroset :  SCALFIT = 2 not allowed, only 0 or 1 !\n");
  diviva::kroreq(1, no, 37, v);
  EXPECT_EQ(v.i, 1);

  // Independent scales over the user window -1..1 x 0..2.
  diviva::kroset(1, no, 0, 37, GxValue(0));
  diviva::kroset(1, no, 0, 20, GxValue(-1.0F));
  diviva::kroset(1, no, 0, 21, GxValue(0.0F));
  diviva::kroset(1, no, 0, 22, GxValue(1.0F));
  diviva::kroset(1, no, 0, 23, GxValue(2.0F));
  diviva::kroreq(1, no, 24, v);
  EXPECT_EQ(v.d, -1.0);
  const float x[2] = {-1.0F, 1.0F}, y[2] = {0.0F, 2.0F};
  output_of([&] { diviva::kropl(1, no, 0, x, y, 2); });
  diviva::kroreq(1, no, 16, v);
  EXPECT_EQ(v.d, 247.0);
  diviva::kroreq(1, no, 17, v);
  EXPECT_EQ(v.d, 363.5);
  close_all();
  // The window's corners: (56, 56) and (56 + 494, 56 + 727).
  EXPECT_NE(file("grovi_1.ps").find("NP 56.000 56.000 M\n550.000 783.000 L\nS\n"), std::string::npos);
}

TEST_F(Grovix, CaptionsAndFileNamesLoseTheirBlanks) {
  const int no = open_ps(7);
  // The PostScript driver refuses captions; requests show the file name.
  EXPECT_EQ(diviva::kroset(7, no, 0, 36, GxValue("  Title  ")), 0);
  GxValue v;
  output_of([&] { EXPECT_EQ(diviva::kroset(7, no, 0, 38, GxValue("   ")), 0); });
  diviva::kroreq(7, no, 38, v);
  EXPECT_EQ(v.s, "");
  std::string name = "  out.ps   ";
  name += '\0';
  name += "ignored";
  output_of([&] { EXPECT_EQ(diviva::kroset(7, no, 0, 38, GxValue(name)), 1); });
  diviva::kroreq(7, no, 38, v);
  EXPECT_EQ(v.s, "out.ps");
  // A name whose text runs beyond 1024 characters is refused.
  const std::string long_name = std::string(10, ' ') + std::string(1020, 'n');
  EXPECT_EQ(diviva::kroset(7, no, 0, 38, GxValue(long_name)), 0);
  const std::string blanks_then_name = std::string(1100, ' ');
  output_of([&] { EXPECT_EQ(diviva::kroset(7, no, 0, 38, GxValue(blanks_then_name)), 0); });
  close_all();
}

TEST_F(Grovix, AssociationsDrawCloseAndEnd) {
  const int a = open_ps(1);  // (1, 0)
  const int b = open_ps(7);  // (7, 1)
  const int c = open_ps(7);  // (7, 2)
  EXPECT_EQ(diviva::kroadd(1, a, 7, b), 1);
  EXPECT_EQ(diviva::kroadd(7, b, 7, c), 1);
  // A cycle: drawing with ASSOC must still end.
  EXPECT_EQ(diviva::kroadd(7, c, 1, a), 1);
  const float x[1] = {0.5F}, y[1] = {0.5F};
  output_of([&] { EXPECT_EQ(diviva::kropl(1, a, 1, x, y, 1), 1); });
  EXPECT_EQ(diviva::krosub(7, c, 1, a), 1);
  // Closing b with its associates closes c too, and a's slot is emptied.
  std::string out = output_of([&] { EXPECT_EQ(diviva::krowcl(7, b, 1), 1); });
  EXPECT_EQ(out,
            "Grovix - krowcl :  45 lines written to Postscript file 'grovi_3.ps' !\n"
            "Grovix - krowcl :  45 lines written to Postscript file 'grovi_2.ps' !\n");
  out = output_of([&] { EXPECT_EQ(diviva::kropl(1, a, 1, x, y, 1), 1); });
  EXPECT_EQ(out, "");
  out = output_of([&] { EXPECT_EQ(diviva::krosub(1, a, 7, b), 0); });
  EXPECT_EQ(out, "Grovix - krosub :  no such window  assid = 7  assno = 1 !\n");
  close_all();
}

TEST_F(Grovix, AssociationSlotsAndTheirMessages) {
  const int a = open_ps(1);
  const int b = open_ps(7);
  for (int k = 0; k < 16; ++k) EXPECT_EQ(diviva::kroadd(1, a, 7, b), 1) << k;
  std::string out = output_of([&] { EXPECT_EQ(diviva::kroadd(1, a, 7, b), 0); });
  EXPECT_EQ(out, "Grovix - kroadd :  more than 16 associated windows !\n");
  out = output_of([&] { EXPECT_EQ(diviva::kroadd(6, 0, 7, b), 0); });
  EXPECT_EQ(out,
            "Grovix - kroadd :  no such window  id = 6  no = 0 !\n"
            "Grovix - kroadd :  no such window  assid = 7  assno = 1 !\n");
  out = output_of([&] { EXPECT_EQ(diviva::kroadd(1, a, 7, 5), 0); });
  EXPECT_EQ(out, "Grovix - kroadd :  no such window  assid = 7  assno = 5 !\n");
  // Removing the pair empties all its slots; a second removal finds none.
  out = output_of([&] { EXPECT_EQ(diviva::krosub(1, a, 7, b), 1); });
  EXPECT_EQ(out, "");
  EXPECT_EQ(diviva::kroadd(1, a, 7, b), 1);
  out = output_of([&] { EXPECT_EQ(diviva::krosub(7, b, 1, a), 0); });
  EXPECT_EQ(out, "Grovix - krosub :  no association between id 7, no 1 and assid 1, assno 0 !\n");
  out = output_of([&] { EXPECT_EQ(diviva::krosub(6, 3, 1, a), 0); });
  EXPECT_EQ(out,
            "Grovix - krosub :  no such window  id = 6  no = 3 !\n"
            "Grovix - krosub :  no such window  assid = 1  assno = 0 !\n");
  // Closing the associate with wildcards empties the slot that names it.
  output_of([&] { EXPECT_EQ(diviva::krowcl(7, -1, 0), 1); });
  out = output_of([&] { EXPECT_EQ(diviva::krosub(1, a, -1, -1), 0); });
  EXPECT_EQ(out, "Grovix - krosub :  no association between id 1, no 0 and assid -1, assno -1 !\n");
  close_all();
}

TEST_F(Grovix, ColourRedefinitionChecks) {
  std::string out = output_of([] { EXPECT_EQ(diviva::krocol(1, 40, 1, 2, 3), 0); });
  EXPECT_EQ(out, "Grovix - krocol :  no such driver  id = 1 !\n");
  open_ps(1);
  out = output_of([] { EXPECT_EQ(diviva::krocol(1, 31, 300, 0, -1), 0); });
  EXPECT_EQ(out,
            "Grovix - krocol :  COLNO = 31  not allowed as colornumber ! (32..95)\n"
            "Grovix - krocol :  RVAL = 300  not in range ! (0..255)\n"
            "Grovix - krocol :  BVAL = -1  not in range ! (0..255)\n");
  out = output_of([] { EXPECT_EQ(diviva::krocol(1, 96, 0, 256, 0), 0); });
  EXPECT_EQ(out,
            "Grovix - krocol :  COLNO = 96  not allowed as colornumber ! (32..95)\n"
            "Grovix - krocol :  GVAL = 256  not in range ! (0..255)\n");
  EXPECT_EQ(diviva::krocol(-1, 32, 255, 255, 255), 1);
  EXPECT_EQ(diviva::krocol(1, 95, 0, 0, 0), 1);
  close_all();
}

TEST_F(Grovix, InputCallsOnPostScriptWindows) {
  const int no = open_ps(1);
  float x1 = 5, y1 = 5, x2 = 5, y2 = 5;
  std::string out = output_of([&] { EXPECT_EQ(diviva::krogin(1, no, 4, x1, y1, x2, y2), 0); });
  EXPECT_EQ(out, "Grovix - krogeo :  geo = 4 not allowed !\n");
  EXPECT_EQ(x1, 0.0F);
  EXPECT_EQ(y2, 0.0F);
  EXPECT_EQ(diviva::krogin(1, no, 2, x1, y1, x2, y2), 0);
  int state = 3, button = 3, key = 3;
  double ex = 7, ey = 7;
  out = output_of([&] { EXPECT_EQ(diviva::kroev(1, 9, state, button, ex, ey, key), 0); });
  EXPECT_EQ(out, "Grovix - kroev :  no such window  id = 1  no = 9 !\n");
  EXPECT_EQ(state + button + key, 0);
  EXPECT_EQ(ex, 0.0);
  // The PostScript driver has no events: the values stay as they were.
  state = 3;
  EXPECT_EQ(diviva::krowt(1, no, state, button, ex, ey, key), 0);
  EXPECT_EQ(state, 3);
  std::string str(80, 'x');
  EXPECT_EQ(diviva::krostr(1, no, str), 1);
  EXPECT_EQ(str, std::string(80, 'x'));
  out = output_of([&] { EXPECT_EQ(diviva::krostr(4, 0, str), 0); });
  EXPECT_EQ(out, "Grovix - krostr :  no such window  id = 4  no = 0 !\n");
  close_all();
}

TEST_F(Grovix, TwinsConvertTheirValues) {
  const int no = open_ps(1);
  std::string out = output_of([&] { EXPECT_EQ(diviva::c_kroset(1, no, 0, 50, 1), 1); });
  EXPECT_EQ(out, "Grovix - kroset :  unknown type 50 !\n");
  out = output_of([&] { EXPECT_EQ(diviva::c_kroset(6, 0, 0, 20, 0.5), 0); });
  EXPECT_EQ(out, "Grovix - kroset :  no such window  id = 6  no = 0 !\n");
  EXPECT_EQ(diviva::c_kroset(1, no, 0, 21, 0.1), 1);
  GxValue v;
  diviva::kroreq(1, no, 21, v);
  EXPECT_EQ(v.d, static_cast<double>(0.1F));
  EXPECT_EQ(diviva::c_kroset(1, no, 0, 38, "twin.ps"), 1);
  out = output_of([&] { EXPECT_EQ(diviva::c_krotx(6, 0, 0, 0.5, 0.5, "x"), 0); });
  EXPECT_EQ(out, "Grovix - krotx :  no such window  id = 6  no = 0 !\n");
  EXPECT_EQ(diviva::c_krotx(1, no, 0, 0.5, 0.5, "x"), 1);
  out = output_of([&] { EXPECT_EQ(diviva::PrintGraph(1, no), 1); });
  EXPECT_NE(out.find("id=1, wdNo=0 is ready, prec=Single precission\n"), std::string::npos);
  EXPECT_NE(out.find("File = 'twin.ps'\n"), std::string::npos);
  close_all();
}

}  // namespace
