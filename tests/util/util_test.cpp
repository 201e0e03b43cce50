// Platform hooks, date line, file opening, and the vector, matrix and name utilities.

#include "diviva/util/util.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "diviva/fortio/fortio.h"
#include "diviva/util/array.h"
#include "diviva/util/zeroed.h"
#include "support/workdir.h"

namespace {

namespace fs = std::filesystem;
using qelkin::testing::InWorkDir;

// ---- Names ---------------------------------------------------------------------

TEST(Equsym, CaseInsensitivePrefixComparison) {
  struct Case {
    int n;
    const char* a;
    const char* b;
    bool equal;
  };
  // A count of 0 or less compares nothing and gives equal. Only letters are folded: '@' and ' ',
  // or '[' and '{', lie 32 codes apart like 'A' and 'a' yet must differ. "END" equals "ENDS" at 3
  // because the fourth character is not looked at.
  const Case cases[] = {
      {0, "abc", "xyz", true},        {-3, "a", "b", true},          {3, "ab ", "AB ", true},
      {3, "ab1", "AB2", false},       {2, "ab1", "AB2", true},       {4, "MOLE", "mole", true},
      {8, "H2O     ", "h2o     ", true}, {8, "H2O     ", "H2O2    ", false}, {1, "O", "o", true},
      {1, "@", " ", false},           {2, "YL", "yl", true},         {3, "END", "ENDS", true},
      {4, "[ab", "{AB", false},       {11, "Temperature", "TEMPERATURE", true},
  };
  for (const Case& c : cases) EXPECT_EQ(diviva::equsym(c.n, c.a, c.b), c.equal) << c.n << " '" << c.a << "' '" << c.b << "'";
}

TEST(Equsym, PositionsBeyondAShortTextCountAsBlanks) {
  EXPECT_TRUE(diviva::equsym(8, "H2", "h2      "));
  // Position 3 compares a blank standing in for the end of "H2" with 'o', so a name never equals a
  // longer one that merely begins with it.
  EXPECT_FALSE(diviva::equsym(8, "H2", "h2o"));
  EXPECT_TRUE(diviva::equsym(4, "", "    "));
}

// The first code must equal the second or exceed it by 32, so the order of the arguments matters:
// 'a' (97) against 'A' (65) passes, the reverse does not. No check for letters is made, hence '@'
// (64) matches ' ' (32), unlike in equsym.
TEST(Olsame, CodeDifferenceOf32) {
  EXPECT_TRUE(diviva::olsame('a', 'A'));
  EXPECT_FALSE(diviva::olsame('A', 'a'));
  EXPECT_TRUE(diviva::olsame('@', ' '));
  EXPECT_TRUE(diviva::olsame('x', 'x'));
  EXPECT_FALSE(diviva::olsame('x', 'y'));
}

// ---- Vectors and matrices ----------------------------------------------------------

TEST(Idmax, SignedFirstExtreme) {
  const double a[] = {1, 3, 3, 2};
  const double b[] = {-5, -1};
  const double c[] = {2, 1, 1};
  // Positions count from 1 and the first of equal extremes wins: the 3 at position 2, not the one
  // at 3. Values compare with their sign, so -1 beats -5 below. A count of 0 or less gives 0,
  // which is no position.
  EXPECT_EQ(diviva::idmax(4, a, 1), 2);
  EXPECT_EQ(diviva::idmax(2, b, 1), 2);
  EXPECT_EQ(diviva::idmin(3, c, 1), 2);
  EXPECT_EQ(diviva::idmax(0, a, 1), 0);
  EXPECT_EQ(diviva::idmin(-1, a, 1), 0);
  EXPECT_EQ(diviva::idmax(1, b, 1), 1);
  EXPECT_EQ(diviva::idmin(1, b, 1), 1);
  // With a stride the result counts the elements visited, not the words: 3 is the second one
  // visited, though it lies in word 3.
  EXPECT_EQ(diviva::idmax(2, a, 2), 2);  // elements 1 and 3
  EXPECT_EQ(diviva::idmin(2, a, 3), 1);  // elements 1 and 4
}

TEST(Dsum, SignedSumWithStride) {
  const double a[] = {1, -2, 4, 8, -16};
  EXPECT_EQ(diviva::dsum(5, a, 1), -5.0);
  // Every second element: 1 + 4 - 16 = -11.
  EXPECT_EQ(diviva::dsum(3, a, 2), -11.0);
  EXPECT_EQ(diviva::dsum(0, a, 1), 0.0);
}

TEST(MixedCopies, StridesAndRounding) {
  const float s[] = {1.5f, 2.5f, 3.5f};
  double d[6] = {0, 0, 0, 0, 0, 0};
  // A negative stride starts at the far end of its array: the source is read as 3.5, 2.5, 1.5
  // while the target fills words 0, 2 and 4.
  diviva::sdcopy(3, s, -1, d, 2);
  EXPECT_EQ(std::vector<double>(d, d + 6), (std::vector<double>{3.5, 0, 2.5, 0, 1.5, 0}));
  const double x[] = {0.1, 1.0 / 3.0};
  float f[2] = {0, 0};
  diviva::dscopy(2, x, 1, f, 1);
  EXPECT_EQ(f[0], 0.1f);
  EXPECT_EQ(f[1], static_cast<float>(1.0 / 3.0));
  // A count of 0 must leave the target as the copy before it left it.
  diviva::dscopy(0, x, 1, f, 1);
  EXPECT_EQ(f[0], 0.1f);

  double v[5] = {1, 1, 1, 1, 1};
  diviva::scavec(3, 7.0, v, 2);
  EXPECT_EQ(std::vector<double>(v, v + 5), (std::vector<double>{7, 1, 7, 1, 7}));
  int iv[4] = {0, 0, 0, 0};
  // Two elements at stride -3 occupy words 3 and 0, so the array needs 1 + (2 - 1) * 3 = 4 words
  // and nothing is written before its start.
  diviva::iinive(2, 9, iv, -3);
  EXPECT_EQ(std::vector<int>(iv, iv + 4), (std::vector<int>{9, 0, 0, 9}));
  diviva::iinive(0, 5, iv, 1);
  EXPECT_EQ(iv[0], 9);
}

TEST(Round, UnitRoundoff) {
  // The gap between 1 and the next larger number: 2^-52 in double and 2^-23 in single precision.
  EXPECT_EQ(diviva::dround(), 2.220446049250313e-16);
  EXPECT_EQ(diviva::sround(), 1.1920929e-07f);
}

TEST(Drmmrm, ProductWithSignSwitch) {
  // A (2x3), B (3x2).
  const double a[] = {1, 4, 2, 5, 3, 6};
  // Both matrices are stored by columns, so A has the rows 1 2 3 and 4 5 6. The first element of
  // the product is 1*7 + 2*9 + 3*11 = 58, and the next word, 139, is in row 2 of the same column.
  const double b[] = {7, 9, 11, 8, 10, 12};
  const std::vector<double> ab = {58, 139, 64, 154};
  std::vector<double> c(4, 0.0);
  diviva::drmmrm(2, 3, 2, a, b, c.data(), 0);
  EXPECT_EQ(c, ab);
  // A switch of 1 adds the product to what c holds, 58 + 58 = 116, and -1 subtracts it. Two
  // subtractions then return to exact zeros, since these small whole numbers carry no rounding.
  diviva::drmmrm(2, 3, 2, a, b, c.data(), 1);
  EXPECT_EQ(c, (std::vector<double>{116, 278, 128, 308}));
  diviva::drmmrm(2, 3, 2, a, b, c.data(), -1);
  diviva::drmmrm(2, 3, 2, a, b, c.data(), -1);
  EXPECT_EQ(c, std::vector<double>(4, 0.0));
}

TEST(Diamat, LeavesRowsBeyondTheOrderAlone) {
  const double d[] = {2, 3};
  std::vector<double> a(6, 5.0);  // lda 3, n 2
  // Columns start 3 words apart but only 2 rows belong to the matrix: words 2 and 5 keep their 5,
  // while the off-diagonal words 1 and 3 are set to 0.
  diviva::diamat(2, d, a.data(), 3);
  EXPECT_EQ(a, (std::vector<double>{2, 0, 5, 0, 3, 5}));
}

TEST(Difnor, NormsAndPositions) {
  const double x[] = {1}, y[] = {3};
  // Starting values that no norm can have, so a result left unwritten would show.
  double scanor = -1, scamax = -1, unsnor = -1, unsmax = -1;
  int imax = 0, iumax = 0;
  diviva::difnor(1, x, 1, y, 1, 1.0, scanor, scamax, imax, unsnor, unsmax, iumax);
  EXPECT_DOUBLE_EQ(unsnor, 2.0);
  // The difference of 2 is divided by 3, the larger of the two values; the floor of 1.0 passed in
  // does not come into play here.
  EXPECT_DOUBLE_EQ(scanor, 2.0 / 3.0);
  EXPECT_EQ(imax, 1);
  EXPECT_EQ(iumax, 1);

  const double x2[] = {1, 1, 1}, y2[] = {1, 1, 1};
  // Neither value is a position among three elements, so any write would show. A caller must set
  // both positions beforehand, as they may come back unchanged.
  imax = 7;
  iumax = 8;
  diviva::difnor(3, x2, 1, y2, 1, 1.0, scanor, scamax, imax, unsnor, unsmax, iumax);
  EXPECT_EQ(imax, 7);  // untouched when every difference is 0
  EXPECT_EQ(iumax, 8);
  EXPECT_EQ(scanor, 0.0);

  // No elements: zero norms instead of a division by zero.
  diviva::difnor(0, x2, 1, y2, 1, 1.0, scanor, scamax, imax, unsnor, unsmax, iumax);
  EXPECT_EQ(scanor, 0.0);
  EXPECT_EQ(unsnor, 0.0);
  EXPECT_EQ(scamax, 0.0);
  EXPECT_EQ(unsmax, 0.0);
}

TEST(Scadif, ScaledDistance) {
  const double x[] = {1, 0}, y[] = {3, 0.5};
  // ((3-1)/3)^2 + ((0.5-0)/1)^2
  EXPECT_DOUBLE_EQ(diviva::scadif(2, x, y, 1.0), std::sqrt(4.0 / 9.0 + 0.25));
  EXPECT_EQ(diviva::scadif(0, x, y, 1.0), 0.0);
}

// ---- Platform hooks --------------------------------------------------------------

TEST(Timer, ProcessorTimeIsZero) {
  diviva::nouflo();
  diviva::noufl();
  diviva::timint();
  diviva::settim();
  // The stored time is shared state. Key 0 resets it and leaves t alone, key 1 writes t; the 5.0
  // and -1.0 make each effect visible.
  diviva::bcpu.tcpu = 5.0;
  double t = -1.0;
  diviva::timer(0, t);
  EXPECT_EQ(diviva::bcpu.tcpu, 0.0);
  EXPECT_EQ(t, -1.0);
  diviva::timer(1, t);
  EXPECT_EQ(t, 0.0);
  int y = 1, mo = 1, d = 1, h = 1, mi = 1, s = 1, w = 1;
  diviva::vmdate(y, mo, d, h, mi, s, w);
  EXPECT_EQ(y + mo + d + h + mi + s + w, 0);
}

TEST(Addstr, AppendsAndAdvances) {
  std::string str = "..........";
  // The position counts from 1 and names the next character to write: 3 characters from position 3
  // fill indices 2 to 4 and move it to 6.
  int lstr = 3;
  diviva::addstr(10, lstr, str, 3, "abcdef");
  EXPECT_EQ(str, "..abc.....");
  EXPECT_EQ(lstr, 6);
  diviva::addstr(10, lstr, str, 0, "xyz");
  EXPECT_EQ(str, "..abc.....");
  EXPECT_EQ(lstr, 6);
  diviva::addstr(10, lstr, str, -2, "xyz");
  EXPECT_EQ(str, "..abc.....");
  EXPECT_EQ(lstr, 6);
  // A source shorter than L is padded with blanks.
  diviva::addstr(10, lstr, str, 3, "x");
  EXPECT_EQ(str, "..abcx  ..");
  EXPECT_EQ(lstr, 9);
}

TEST(Addstr, NeverWritesPastTheEndOfTheText) {
  std::string str = "12345";
  int lstr = 4;
  // Only positions 4 and 5 exist, so just "ab" is stored, yet the position advances by the full 6
  // to 10. It can therefore point past the end of the text, and later use as an index needs a
  // check.
  diviva::addstr(99, lstr, str, 6, "abcdef");
  EXPECT_EQ(str, "123ab");
  EXPECT_EQ(str.size(), 5u);
  EXPECT_EQ(lstr, 10);
  // Nor past LSMAX.
  std::string t = "12345";
  lstr = 2;
  // The limit of 3 cuts before the text's own end: positions 2 and 3 take "ab", 4 and 5 stay.
  diviva::addstr(3, lstr, t, 4, "abcd");
  EXPECT_EQ(t, "1ab45");
}

// The date routine leaves a file in the current directory, so each test needs a folder of its own.
class DateLine : public InWorkDir {};

TEST_F(DateLine, ZeroDateFromTheStubGivesEmptyNames) {
  std::string str(100, '#');
  ::testing::internal::CaptureStdout();
  diviva::date(str);
  // Whatever unit 6 still holds must reach standard output before the capture ends, or the
  // comparison would miss it.
  diviva::fortio::flush(6);
  const std::string out = ::testing::internal::GetCapturedStdout();
  // The two empty strings stand where the names go, which a zero date leaves empty. The widths add
  // up to 20 + 8 + 4 + 2 + 1 + 2 + 2 + 4 + 3 = 46.
  const std::string line = std::string(20, ' ') + " 0:00:00" + " on " + "" + ", " + "" + " " + " 0" + ", " + "   0" + "   ";
  ASSERT_EQ(line.size(), 46u);
  EXPECT_EQ(str.substr(0, 46), line);
  EXPECT_EQ(str.substr(46), std::string(54, '#'));  // beyond the last character appended: unchanged
  std::string expected(1, ' ');  // list-directed record: leading blank, then the 80 characters
  expected.append(str, 0, 80);
  expected.push_back('\n');
  EXPECT_EQ(out, expected);
  EXPECT_TRUE(fs::exists("fort.99"));  // the conversion unit
}

TEST_F(DateLine, ShortTextIsGrownToEightyCharacters) {
  std::string str = "x";
  ::testing::internal::CaptureStdout();
  diviva::date(str);
  diviva::fortio::flush(6);
  ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(str.size(), 80u);
  // The 'x' is overwritten too: the line begins at the first character and not after the text
  // passed in.
  EXPECT_EQ(str.substr(0, 20), std::string(20, ' '));
}

// ---- File opening ----------------------------------------------------------------

class Opnfil : public InWorkDir {};

TEST_F(Opnfil, ModesAndFailures) {
  int ierr = -1;
  // Modes 2 and 7 are refused with 1. Mode 1 needs an existing file and creates none, mode 0
  // creates one, and -1 opens a scratch store.
  diviva::opnfil(2, 41, "fort.41", ierr);
  EXPECT_EQ(ierr, 1);
  EXPECT_FALSE(diviva::fortio::is_open(41));
  EXPECT_FALSE(fs::exists("fort.41"));

  diviva::opnfil(7, 41, "x.dat", ierr);
  EXPECT_EQ(ierr, 1);

  diviva::opnfil(1, 42, "missing.dat", ierr);
  EXPECT_EQ(ierr, 1);
  EXPECT_FALSE(fs::exists("missing.dat"));

  diviva::opnfil(0, 43, "new.dat", ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_TRUE(fs::exists("new.dat"));
  diviva::fortio::write(43, "(A)", {"hello"});
  // Closing comes before reading the file back through another stream, so that the record is
  // complete on disk.
  diviva::clsfil(43);
  EXPECT_EQ(qelkin::testing::read_file("new.dat"), "hello\n");

  diviva::opnfil(1, 44, "new.dat", ierr);
  EXPECT_EQ(ierr, 0);
  std::string text(5, ' ');
  EXPECT_EQ(diviva::fortio::read(44, "(A5)", {text}), diviva::fortio::IoStat::ok);
  EXPECT_EQ(text, "hello");
  diviva::clsfil(44);
  EXPECT_TRUE(fs::exists("new.dat"));  // a named file stays
}

TEST_F(Opnfil, ReconnectingAUnitKeepsTheNamedFile) {
  int ierr = -1;
  diviva::opnfil(0, 8, "fort.8", ierr);
  ASSERT_EQ(ierr, 0);
  diviva::fortio::write(8, "(A)", {"kept"});
  // The unit is still connected to fort.8 here. Opening it again must finish that file with its
  // record, and the later write must not reach it.
  diviva::opnfil(-1, 8, "", ierr);  // the unit now goes to a scratch store
  ASSERT_EQ(ierr, 0);
  diviva::fortio::write(8, "(A)", {"scratch"});
  diviva::clsfil(8);
  EXPECT_EQ(qelkin::testing::read_file("fort.8"), "kept\n");
}

TEST_F(Opnfil, ScratchFileDisappearsOnClose) {
  int ierr = -1;
  diviva::opnfil(-1, 8, "ignored.dat", ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_FALSE(fs::exists("ignored.dat"));
  diviva::fortio::write(8, "(I5)", {42});
  // After the write the unit stands behind the record; without going back, the read would find
  // nothing.
  diviva::fortio::rewind(8);
  int v = 0;
  EXPECT_EQ(diviva::fortio::read(8, "(I5)", {v}), diviva::fortio::IoStat::ok);
  EXPECT_EQ(v, 42);
  // The name is fetched while the unit is still open. It may be empty, in which case there is no
  // name to look for.
  const std::string name = diviva::fortio::file_name(8);
  diviva::clsfil(8);
  EXPECT_FALSE(diviva::fortio::is_open(8));
  if (!name.empty()) {
    EXPECT_FALSE(fs::exists(name));
  }
  // This also catches a scratch file left in the folder under a name the unit did not report.
  EXPECT_TRUE(fs::is_empty(fs::current_path()));
}

TEST(Array4, ColumnMajorWithTheFirstIndexFastest) {
  // A(2, 3, 2, 2): element (i, j, k, l) at word (i-1) + 2 (j-1) + 6 (k-1) + 12 (l-1).
  std::vector<int> w(24);
  // Each word holds its own offset, so an element's value tells directly which word was addressed.
  for (int n = 0; n < 24; ++n) w[static_cast<std::size_t>(n)] = n;
  const diviva::Array4<int> a(w.data(), 2, 3, 2, 2);
  EXPECT_EQ(a(1, 1, 1, 1), 0);
  EXPECT_EQ(a(2, 1, 1, 1), 1);
  EXPECT_EQ(a(1, 2, 1, 1), 2);
  EXPECT_EQ(a(1, 1, 2, 1), 6);
  EXPECT_EQ(a(1, 1, 1, 2), 12);
  EXPECT_EQ(a(2, 3, 2, 2), 23);
  // The column at j = 3, k = 1, l = 2 starts at 2*2 + 6*0 + 12*1 = 16 and runs over the 2 values
  // of the first index.
  const diviva::Array1<int> c = a.col(3, 1, 2);
  EXPECT_EQ(c.size(), 2);
  EXPECT_EQ(c(1), 16);
  EXPECT_EQ(c(2), 17);
}

}  // namespace

// A work array reads as zeros wherever it was not written, also after it
// shrank and grew again, and keeps what was written when it grows.
TEST(ZeroedArray, ZerosWhereNotWrittenAcrossResizes) {
  diviva::ZeroedArray<double> a(100000);
  EXPECT_EQ(a.size(), 100000U);
  EXPECT_EQ(a[0], 0.0);
  EXPECT_EQ(a[99999], 0.0);
  for (std::size_t i = 0; i < 10; ++i) a[i] = static_cast<double>(i + 1);
  // Elements 5 to 9 held 6 to 10 before the cut. Growing to 20 must show them as zeros, so old
  // contents may not reappear, while the first five survive.
  a.resize(5);
  a.resize(20);
  for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(a[i], static_cast<double>(i + 1)) << i;
  for (std::size_t i = 5; i < 20; ++i) EXPECT_EQ(a[i], 0.0) << i;
  // Growth beyond the first size of 100000 must carry the kept values along.
  a.resize(300000);
  EXPECT_EQ(a[4], 5.0);
  EXPECT_EQ(a[299999], 0.0);
  // Unlike resize, this keeps nothing: the 1 to 5 at the front are gone as well.
  a.assign_zeros(7);
  EXPECT_EQ(a.size(), 7U);
  for (const double v : a) EXPECT_EQ(v, 0.0);
  diviva::ZeroedArray<int> none;
  EXPECT_TRUE(none.empty());
  none.resize(3);
  EXPECT_EQ(none[2], 0);
}
