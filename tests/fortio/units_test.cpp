// Unit table, files, internal files, item lists and the program end.

#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "diviva/fortio/detail.h"
#include "diviva/fortio/fortio.h"
#include "diviva/util/number_text.h"
#include "support/capture.h"
#include "support/workdir.h"

namespace {

namespace fio = diviva::fortio;
using fio::IoStat;
using qelkin::testing::InWorkDir;
using qelkin::testing::read_file;
using qelkin::testing::write_file;

class Units : public InWorkDir {
 protected:
  void TearDown() override {
    for (int u : {3, 7, 8, 10, 11, 12, 20, 21, 29, 777}) fio::close(u);
  }
};

TEST_F(Units, ImplicitUnitIsFortNAndWriteReplacesOldContents) {
  write_file("fort.3", "old line 1\nold line 2\nold line 3\n");
  fio::write(3, "(2I5)", {1, 2});
  fio::write(3, "(A)", {"second"});
  fio::flush(3);
  EXPECT_EQ(read_file("fort.3"), "    1    2\nsecond\n");
  EXPECT_EQ(fio::file_name(3), "fort.3");
  EXPECT_TRUE(fio::is_open(3));
}

TEST_F(Units, RewindReadsBackAndWriteAfterReadTruncates) {
  fio::write(3, "(I3)", {1});
  fio::write(3, "(I3)", {2});
  fio::write(3, "(I3)", {3});
  fio::rewind(3);
  int a = 0, b = 0;
  EXPECT_EQ(fio::read(3, "(I3)", {a}), IoStat::ok);
  EXPECT_EQ(a, 1);
  fio::write(3, "(A)", {"new"});
  fio::rewind(3);
  std::string l1, l2, l3;
  EXPECT_EQ(fio::read_line(3, l1), IoStat::ok);
  EXPECT_EQ(fio::read_line(3, l2), IoStat::ok);
  EXPECT_EQ(fio::read_line(3, l3), IoStat::end);
  EXPECT_EQ(l1, "  1");
  EXPECT_EQ(l2, "new");
  fio::rewind(3);
  fio::write(3, "(A)", {"only"});
  fio::close(3);
  EXPECT_EQ(read_file("fort.3"), "only\n");
  (void)b;
}

TEST_F(Units, EndOfFileAndReadErrorsComeBackToTheCaller) {
  write_file("fort.7", "  12\nabc\n");
  int n = -1;
  EXPECT_EQ(fio::read(7, "(I4)", {n}), IoStat::ok);
  EXPECT_EQ(n, 12);
  EXPECT_EQ(fio::read(7, "(I4)", {n}), IoStat::error);
  EXPECT_NE(fio::last_error().find("integer"), std::string::npos);
  EXPECT_EQ(fio::read(7, "(I4)", {n}), IoStat::end);
  EXPECT_EQ(fio::read(7, "(I4)", {n}), IoStat::end);
}

// A file one program writes and another reads is read with the writer's
// format: its texts are passed over where they stand, and a record with
// other text in their columns is refused, naming the text and the columns.
// A field read as written holds a number when the grammar of every input
// says it is one (or a word of a value that is not finite), and the record
// layer reads it so; what the grammar refuses, the record layer refuses.
TEST(ReadAsWritten, TakesTheNumbersOfTheOneGrammar) {
  const char* const fields[] = {"3.870E+04", " -0.86 ", "+1.5", ".5", "5.", "1.5D+03", "1.5e3", "1.5Q3", "1.0-150",
                                "2.5+1", "Inf", "-Infinity", "NaN", "nan(0x1)", "7.400E+", "7.4E", "7.4-", "-", "+",
                                ".", "E5", "1.2.3", "1,5", "--1", "1E+5X", "Info"};
  for (const char* f : fields) {
    SCOPED_TRACE(f);
    double v = 0.0;
    std::string why;
    const bool number = diviva::numtext::parse(f).has_value() || diviva::numtext::non_finite_word(f);
    EXPECT_EQ(fio::detail::read_real_as_written(f, false, v, why), number) << why;
    if (diviva::numtext::parse(f)) EXPECT_EQ(why, "");
  }
  const char* const whole[] = {"7", " -12 ", "+0", "-", "1.", "1E2", "12a"};
  for (const char* f : whole) {
    long long v = 0;
    std::string why;
    EXPECT_EQ(fio::detail::read_integer_as_written(f, v, why), diviva::numtext::integer(f)) << f;
  }
}

TEST_F(Units, ReadAsWrittenPassesOverTheWritersTextsAndRefusesOthers) {
  constexpr const char* kZoneT = "(1X,'T(K)     : ',1PE11.4)";
  fio::write(3, kZoneT, {1234.5});
  fio::write(3, "(1X,'REACTOR',I2,':')", {7});
  fio::write(3, kZoneT, {300.0});
  fio::close(3);
  EXPECT_EQ(read_file("fort.3"), " T(K)     :  1.2345E+03\n REACTOR 7:\n T(K)     :  3.0000E+02\n");
  write_file("fort.7", read_file("fort.3") + " T(C)     :  3.0000E+02\n REAC\n");
  double t = 0.0;
  int l = 0;
  EXPECT_EQ(fio::read_as_written(7, kZoneT, {t}), IoStat::ok);
  EXPECT_DOUBLE_EQ(t, 1234.5);
  EXPECT_EQ(fio::read_as_written(7, "(1X,'REACTOR',I2,':')", {l}), IoStat::ok);
  EXPECT_EQ(l, 7);
  EXPECT_EQ(fio::read_as_written(7, kZoneT, {t}), IoStat::ok);
  EXPECT_DOUBLE_EQ(t, 300.0);
  EXPECT_EQ(fio::read_as_written(7, kZoneT, {t}), IoStat::error);
  EXPECT_NE(fio::last_error().find("'T(K)     : ' in columns 2-12 (it holds 'T(C)     : ')"), std::string::npos)
      << fio::last_error();
  // A record cut short holds blanks where the text should stand.
  EXPECT_EQ(fio::read_as_written(7, "(1X,'REACTOR',I2,':')", {l}), IoStat::error);
  EXPECT_NE(fio::last_error().find("(it holds 'REAC   ')"), std::string::npos) << fio::last_error();
  // The plain read keeps refusing a text in its format.
  fio::rewind(7);
  EXPECT_EQ(fio::read(7, kZoneT, {t}), IoStat::error);
  EXPECT_NE(fio::last_error().find("Constant not allowed in format for READ"), std::string::npos);
}

// Read as written, the columns that X, TR and T edits pass over between
// fields stand blank: a digit there (a number moved out of its field) is
// refused with its columns and line, where a plain read drops it and takes
// the field's rest as another number.  What stands after the last field
// is after the last value, as before; a file of finite numbers refuses
// Infinity and NaN at the field.
TEST_F(Units, ReadAsWrittenRefusesTextInTheColumnsItsFormatSkips) {
  struct Case {
    const char* format;
    const char* record;
    const char* refusal;  // empty: read
  };
  const Case cases[] = {
      {"(I3,2X,I3)", "  1    2", ""},
      {"(I3,2X,I3)", "  1 7  2", "Record holds '7' in column 5, which its format skips"},
      {"(I3,2X,I3)", "  12   2", "Record holds '2' in column 4, which its format skips"},
      {"(I3,TR2,I3)", "  1 7  2", "Record holds '7' in column 5,"},
      {"(I3,T9,I3)", "  1 45   2", "Record holds '45' in columns 5-6, which its format skips"},
      {"(I3,T9,I3)", "  1       2 3", "Record holds '3' in column 13, after its last value"},
      {"(2(1PE11.4,1X))", " 1.0000E+00  2.0000E+003", "Record holds '3' in column 24, after its last value"},
      {"(2(1PE11.4,1X))", " 1.0000E+00  2.0000E+0", ""},
      {"(2(1PE11.4,1X))", "  1.0000E+002.0000E+00", "Record holds '0' in column 12, which its format skips"},
      // Fields side by side: a number moved one column right touches the
      // next one and fills it, and each field alone would read another
      // number (1.0 and 55.2); a blank after the next number in its field,
      // a sign in its first column, or a first number that fills its own
      // field keeps them apart.
      {"(2(1PE16.9))", " 1.000000000E+05 5.200000000E+00", ""},
      {"(2(1PE16.9))", "  1.000000000E+055.200000000E+00",
       "Record holds '55.200000000E+00' in columns 17-32, where its number field stands: a number that touches the "
       "number of the field before it"},
      {"(2(1PE16.9))", " 1.000000000E+05.5200000000E+01", ""},
      {"(2(1PE16.9))", " 1.000000000E+05.52000000000E+01", "columns 17-32, where its number field stands: a number "
       "that touches"},
      {"(2(1PE16.9))", "-1.000000000E+05-5.200000000E+00", ""},
      {"(2(1PE16.9))", "10.0000000000E+4 5.200000000E+00", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.format) + " on '" + c.record + "'");
    write_file("fort.7", std::string(c.record) + "\n");
    fio::close(7);
    int a = 0, b = 0;
    double x = 0, y = 0;
    const bool reals = std::string(c.format).find('E') != std::string::npos;
    const IoStat st = reals ? fio::read_as_written(7, c.format, {x, y}) : fio::read_as_written(7, c.format, {a, b});
    if (*c.refusal == '\0') {
      EXPECT_EQ(st, IoStat::ok) << fio::last_error();
      continue;
    }
    EXPECT_EQ(st, IoStat::error);
    EXPECT_NE(fio::last_error().find(c.refusal), std::string::npos) << fio::last_error();
    EXPECT_NE(fio::last_error().find("line = 1)"), std::string::npos) << fio::last_error();
    // A plain read passes over the column.
    fio::close(7);
    if (!reals) EXPECT_EQ(fio::read(7, c.format, {a, b}), IoStat::ok);
  }
  fio::close(7);
  write_file("fort.7", " 1.0000E+00         NaN\n");
  double x = 0, y = 0;
  EXPECT_EQ(fio::read_as_written(7, "(2(1PE11.4,1X))", {x, y}), IoStat::ok);  // the file may hold NaN
  fio::close(7);
  fio::refuse_non_finite(7);
  EXPECT_EQ(fio::read_as_written(7, "(2(1PE11.4,1X))", {x, y}), IoStat::error);
  EXPECT_NE(fio::last_error().find("Record holds '        NaN' in columns 13-23, where its number field stands: a value "
                                   "that is not finite (Infinity or NaN) stands there"),
            std::string::npos)
      << fio::last_error();
  EXPECT_NE(fio::last_error().find("line = 1)"), std::string::npos) << fio::last_error();
  fio::refuse_non_finite(7, false);
  fio::close(7);
}

// A record takes at most as many characters as a write may build: a
// longest record reads whole, one character more (or a device of endless
// bytes such as /dev/zero) ends the read with an error instead of filling the
// memory.
TEST_F(Units, RecordsLongerThanTheLongestRecordAreAReadError) {
  const std::size_t most = diviva::fortio::detail::kMaxRecord;
  write_file("fort.7", std::string(most, 'x') + "\nnext\n" + std::string(most + 1, 'y') + "\n");
  std::string line;
  EXPECT_EQ(fio::read_line(7, line), IoStat::ok);
  EXPECT_EQ(line.size(), most);
  EXPECT_EQ(fio::read_line(7, line), IoStat::ok);
  EXPECT_EQ(line, "next");
  EXPECT_EQ(fio::read_line(7, line), IoStat::error);
  EXPECT_NE(fio::last_error().find("Record longer than 1048576 characters in file 'fort.7'"), std::string::npos)
      << fio::last_error();
  std::filesystem::create_symlink("/dev/zero", "fort.8");
  int n = 0;
  EXPECT_EQ(fio::read(8, "(I5)", {n}), IoStat::error);
  EXPECT_EQ(fio::read_line(8, line), IoStat::error);
}

TEST_F(Units, ReadingAMissingImplicitFileMeetsEndOfFile) {
  int n = 5;
  EXPECT_EQ(fio::read(21, "(I5)", {n}), IoStat::end);
  EXPECT_EQ(n, 5);
  EXPECT_NE(fio::last_error().find("fort.21"), std::string::npos);
}

// Every connection of a unit is its own: opening the file the unit is on
// again keeps it, a close, an open of another file or a replacing open
// makes a new one, never one given before.
TEST_F(Units, EveryConnectionOfAUnitIsItsOwn) {
  EXPECT_EQ(fio::connection(10), 0);
  ASSERT_EQ(fio::open(10, "a.dat", fio::OpenStatus::unknown), IoStat::ok);
  const long long first = fio::connection(10);
  EXPECT_NE(first, 0);
  ASSERT_EQ(fio::open(10, "a.dat", fio::OpenStatus::old), IoStat::ok);
  EXPECT_EQ(fio::connection(10), first);
  fio::close(10);
  EXPECT_EQ(fio::connection(10), 0);
  ASSERT_EQ(fio::open(10, "a.dat", fio::OpenStatus::old), IoStat::ok);
  const long long second = fio::connection(10);
  EXPECT_NE(second, 0);
  EXPECT_NE(second, first);
  ASSERT_EQ(fio::open(10, "b.dat", fio::OpenStatus::unknown), IoStat::ok);
  const long long third = fio::connection(10);
  EXPECT_NE(third, first);
  EXPECT_NE(third, second);
  ASSERT_EQ(fio::open(10, "b.dat", fio::OpenStatus::replace), IoStat::ok);
  EXPECT_NE(fio::connection(10), third);
  fio::close(10);
  // The implicit opening of a first transfer connects the unit too.
  fio::write(11, "(A)", {"x"});
  EXPECT_NE(fio::connection(11), 0);
  fio::close(11);
}

TEST_F(Units, OpenByNameWithStatus) {
  EXPECT_EQ(fio::open(10, "missing.dat", fio::OpenStatus::old), IoStat::error);
  EXPECT_NE(fio::last_error().find("missing.dat"), std::string::npos);
  EXPECT_FALSE(fio::is_open(10));
  EXPECT_EQ(fio::open(10, "a.dat", fio::OpenStatus::new_file), IoStat::ok);
  fio::write(10, "(A)", {"x"});
  fio::close(10);
  EXPECT_EQ(fio::open(10, "a.dat", fio::OpenStatus::new_file), IoStat::error);
  EXPECT_EQ(fio::open(10, "a.dat", fio::OpenStatus::old), IoStat::ok);
  EXPECT_EQ(fio::file_name(10), "a.dat");
  std::string s;
  EXPECT_EQ(fio::read_line(10, s), IoStat::ok);
  EXPECT_EQ(s, "x");
  fio::close(10, true);
  EXPECT_FALSE(std::filesystem::exists("a.dat"));
  EXPECT_EQ(fio::open(10, "b.dat", fio::OpenStatus::unknown), IoStat::ok);
  fio::close(10);
  EXPECT_TRUE(std::filesystem::exists("b.dat"));
}

TEST_F(Units, AppendPositionAddsAtTheEnd) {
  write_file("fort.777", "first run\n");
  ASSERT_EQ(fio::open(777, "fort.777", fio::OpenStatus::unknown, fio::Position::append), IoStat::ok);
  fio::write(777, "(A,1PE10.3)", {"tign", 1.5e-3});
  fio::close(777);
  EXPECT_EQ(read_file("fort.777"), "first run\ntign 1.500E-03\n");
}

TEST_F(Units, ScratchFilesVanishOnClose) {
  ASSERT_EQ(fio::open(8, {}, fio::OpenStatus::scratch), IoStat::ok);
  for (int i = 1; i <= 3; ++i) fio::write(8, "(I4,E12.4)", {i, 0.5 * i});
  fio::rewind(8);
  int k = 0;
  double x = 0;
  for (int i = 1; i <= 3; ++i) {
    ASSERT_EQ(fio::read(8, "(I4,E12.4)", {k, x}), IoStat::ok);
    EXPECT_EQ(k, i);
    EXPECT_DOUBLE_EQ(x, 0.5 * i);
  }
  EXPECT_EQ(fio::read(8, "(I4)", {k}), IoStat::end);
  fio::close(8);
  EXPECT_FALSE(std::filesystem::exists("fort.8"));
}

TEST_F(Units, BackspaceStepsBackOneRecord) {
  fio::write(11, "(A)", {"r1"});
  fio::write(11, "(A)", {"r2"});
  fio::write(11, "(A)", {"r3"});
  fio::backspace(11);
  fio::backspace(11);
  std::string s;
  ASSERT_EQ(fio::read_line(11, s), IoStat::ok);
  EXPECT_EQ(s, "r2");
  fio::backspace(11);
  fio::write(11, "(A)", {"new2"});
  fio::rewind(11);
  std::vector<std::string> all;
  while (fio::read_line(11, s) == IoStat::ok) all.push_back(s);
  EXPECT_EQ(all, (std::vector<std::string>{"r1", "new2"}));
  // after end of file, a backspace goes back before the end of file only
  fio::backspace(11);
  EXPECT_EQ(fio::read_line(11, s), IoStat::end);
  fio::backspace(11);
  fio::backspace(11);
  ASSERT_EQ(fio::read_line(11, s), IoStat::ok);
  EXPECT_EQ(s, "new2");
  fio::rewind(11);
  fio::backspace(11);  // at the start: nothing happens
  ASSERT_EQ(fio::read_line(11, s), IoStat::ok);
  EXPECT_EQ(s, "r1");
}

TEST_F(Units, EndfileCutsTheRest) {
  fio::write(12, "(A)", {"a"});
  fio::write(12, "(A)", {"b"});
  fio::rewind(12);
  std::string s;
  fio::read_line(12, s);
  fio::endfile(12);
  fio::close(12);
  EXPECT_EQ(read_file("fort.12"), "a\n");
}

TEST_F(Units, FileStillOpenForWritingIsFlushedBeforeAnotherUnitReadsIt) {
  fio::write(29, "(A)", {"title"});
  fio::write(29, "(2F8.3)", {1.0, 2.0});
  ASSERT_EQ(fio::open(20, "fort.29", fio::OpenStatus::old), IoStat::ok);
  std::string s;
  ASSERT_EQ(fio::read_line(20, s), IoStat::ok);
  EXPECT_EQ(s, "title");
  fio::write(29, "(2F8.3)", {3.0, 4.0});
  double a = 0, b = 0;
  ASSERT_EQ(fio::read(20, "(2F8.3)", {a, b}), IoStat::ok);
  ASSERT_EQ(fio::read(20, "(2F8.3)", {a, b}), IoStat::ok);
  EXPECT_EQ(a, 3.0);
  EXPECT_EQ(b, 4.0);
}

TEST_F(Units, RecordsKeepTrailingBlanksOfLiteralsButNotOfPositionEdits) {
  fio::write(3, "('%<    ',75X)");
  fio::write(3, "('>DATA',I5,A28)", {1, "title"});
  fio::write(3, "(A8,2X)", {"H2"});
  fio::close(3);
  EXPECT_EQ(read_file("fort.3"), "%<    \n>DATA    1                       title\n      H2\n");
}

TEST_F(Units, CommaEndsANumericFieldOfAFileRecord) {
  write_file("fort.7", "1,2\n1.5,3\n");
  int a = 0, b = 0;
  double x = 0;
  ASSERT_EQ(fio::read(7, "(2I5)", {a, b}), IoStat::ok);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
  ASSERT_EQ(fio::read(7, "(F5.2,I3)", {x, a}), IoStat::ok);
  EXPECT_EQ(x, 1.5);
  EXPECT_EQ(a, 3);
}

TEST_F(Units, ListDirectedRecordsReadBack) {
  fio::write(3, "*", {1, 2.5, "name", true});
  fio::rewind(3);
  int i = 0;
  double x = 0;
  std::string s(4, ' ');
  bool l = false;
  ASSERT_EQ(fio::read(3, "*", {i, x, s, l}), IoStat::ok);
  EXPECT_EQ(i, 1);
  EXPECT_EQ(x, 2.5);
  EXPECT_EQ(s, "name");
  EXPECT_TRUE(l);
}

TEST_F(Units, ExponentsBeyondNinetyNineReadBack) {
  double big = 1.23456e-150, out = 0;
  fio::write(3, "(1PE11.4)", {big});
  fio::rewind(3);
  std::string line;
  ASSERT_EQ(fio::read_line(3, line), IoStat::ok);
  EXPECT_EQ(line, " 1.2346-150");
  fio::rewind(3);
  ASSERT_EQ(fio::read(3, "(E11.4)", {out}), IoStat::ok);
  EXPECT_EQ(out, 1.2346e-150);
}

// A field narrower than its decimals (the point and d digits) is all
// asterisks, also for a count of decimals no output could hold; the values
// of the small cases are gfortran's.
TEST(Items, FieldsNarrowerThanTheirDecimalsAreAsterisks) {
  const struct {
    const char* format;
    double v;
    const char* expected;
  } cases[] = {
      {"(F3.3)", 1.5, "***"},           {"(E6.6)", 1.5, "******"},      {"(G5.5)", 1.5, "*****"},
      {"(ES4.5)", -1.5, "****"},        {"(F4.4)", 0.0, "****"},        {"(D5.5)", 1e-300, "*****"},
      {"(F5.5)", 1e300, "*****"},       {"(F6.999949219)", 1.5, "******"},
      {"(3(E9.999999999))", 2.0, "*********"},
      {"(F6.999949219)", -std::numeric_limits<double>::infinity(), "  -Inf"},
  };
  for (const auto& c : cases) EXPECT_EQ(fio::write_string(c.format, {c.v}), c.expected) << c.format;
}

TEST(Items, ArraysOfEveryKindAndPartialReads) {
  std::vector<double> v{1, 2, 3};
  std::array<int, 2> k{4, 5};
  std::vector<std::string> names{"AB", "CD"};
  std::vector<float> f{0.5f};
  EXPECT_EQ(fio::write_string("(3F4.1,2I2,2A3,F4.1)", {v, k, names, f}), " 1.0 2.0 3.0 4 5 AB CD 0.5");
  EXPECT_EQ(fio::write_string("(3I2)", {std::span<const int>(k.data(), 1), 7}), " 4 7");
  EXPECT_EQ(fio::write_string("(3I3)", {v.size(), 5u, 6L}), "  3  5  6");
  std::vector<double> in(3, -1);
  int n = 0;
  EXPECT_EQ(fio::read_string("1 2 3 4", "*", {in, n}), IoStat::ok);
  EXPECT_EQ(in, (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(n, 4);
  // items read before a failure keep their new values
  std::vector<int> m(3, 0);
  EXPECT_EQ(fio::read_string("  1  2  x", "(3I3)", {m}), IoStat::error);
  EXPECT_EQ(m, (std::vector<int>{1, 2, 0}));
  std::vector<std::string> t(2, std::string(3, ' '));
  EXPECT_EQ(fio::read_string("abcdefgh", "(2A4)", {t}), IoStat::ok);
  EXPECT_EQ(t, (std::vector<std::string>{"bcd", "fgh"}));
}

TEST(InternalFiles, WriteIntoAFixedLengthRecord) {
  std::string rec(10, '#');
  EXPECT_EQ(fio::write_internal(rec, "(I4)", {42}), IoStat::ok);
  EXPECT_EQ(rec, "  42      ");
  EXPECT_EQ(fio::write_internal(rec, "(I12)", {42}), IoStat::error);
  EXPECT_EQ(fio::write_internal(rec, "(I2/I2)", {1, 2}), IoStat::error);
  EXPECT_EQ(fio::write_string("(I2/I2)", {1, 2}), " 1\n 2");
  EXPECT_EQ(fio::write_string("(/)"), "\n");
}

// Widths and positions of a billion characters end the write with an error
// before the record is built (one such format once filled the memory).
TEST(InternalFiles, RecordsOfAbsurdLengthAreRefusedNotBuilt) {
  namespace detail = diviva::fortio::detail;
  const std::vector<double> v(3, 1.0);
  for (std::string_view format : {"(9B999999999I5)", "(I999999999)", "(999999999X,I2)", "(T999999999,'a')",
                                  "(I2,2000000X,A2)", "(I1,F999999999.3)"}) {
    SCOPED_TRACE(format);
    const detail::Format f = detail::parse_format_text(format);
    ASSERT_TRUE(f.error.empty()) << f.error;
    std::size_t produced = 0;
    const std::array<fio::OutArg, 4> items = {7, std::string_view("ab"), std::span<const double>(v), 3};
    const detail::Status st = detail::format_write(f, items, [&](std::string_view r) { produced += r.size(); });
    EXPECT_EQ(st.stat, IoStat::error);
    EXPECT_EQ(st.message, "End of record");
    EXPECT_EQ(produced, 0u);
  }
  // Likewise slashes that would end a billion records between two items.
  for (std::string_view format : {"(999900000/I5)", "(I1,999(999999/),I1)"}) {
    SCOPED_TRACE(format);
    const detail::Format f = detail::parse_format_text(format);
    ASSERT_TRUE(f.error.empty()) << f.error;
    const std::array<fio::OutArg, 2> items = {7, 8};
    const detail::Status st = detail::format_write(f, items, [](std::string_view) {});
    EXPECT_EQ(st.stat, IoStat::error);
    EXPECT_EQ(st.message, "Format writes more than 1048576 records without an item");
  }
  EXPECT_EQ(fio::write_string("(I1,1000(1000/),I1)", {1, 2}).size(), 1000002u);
  // And groups of position edits repeated ten billion times, in a read and a
  // write.
  {
    const detail::Format f = detail::parse_format_text("(I1,99999(99999(9X)),I1)");
    ASSERT_TRUE(f.error.empty()) << f.error;
    const std::array<fio::OutArg, 2> out = {7, 8};
    EXPECT_EQ(detail::format_write(f, out, [](std::string_view) {}).message,
              "Format carries out more than 1048576 edits without an item");
    int a = 0, b = 0;
    const std::array<fio::InArg, 2> in = {a, b};
    EXPECT_EQ(detail::format_read(f, in, [](std::string& r) { r = "1 2"; return true; }, false).message,
              "Format carries out more than 1048576 edits without an item");
    EXPECT_EQ(a, 1);
  }
  // A record of a hundred thousand characters is still written whole.
  EXPECT_EQ(fio::write_string("(I100000)", {5}).size(), 100000u);
}

TEST(InternalFiles, ConversionThroughARecordAsTheDateTextDoes) {
  std::string cday(2, ' '), ctime(8, ' ');
  std::string rec = fio::write_string("(I2)", {7});
  EXPECT_EQ(fio::read_string(rec, "(A2)", {cday}), IoStat::ok);
  EXPECT_EQ(cday, " 7");
  rec = fio::write_string("(I2,':',I2,':',I2)", {9, 5, 7});
  EXPECT_EQ(fio::read_string(rec, "(A8)", {ctime}), IoStat::ok);
  EXPECT_EQ(ctime, " 9: 5: 7");
}

TEST(InternalFiles, ShortRecordsArePaddedAndEndOfFileIsReported) {
  int a = -1, b = -1;
  EXPECT_EQ(fio::read_string("  5", "(2I5)", {a, b}), IoStat::ok);
  EXPECT_EQ(a, 5);
  EXPECT_EQ(b, 0);
  EXPECT_EQ(fio::read_string("1", "(I1/I1)", {a, b}), IoStat::end);
  double x = 0;
  EXPECT_EQ(fio::read_string("      1000", "(E10.2)", {x}), IoStat::ok);
  EXPECT_EQ(x, 10.0);
  // a comma ends a field of a file record, but not of a string
  EXPECT_EQ(fio::read_string("1,2", "(2I5)", {a, b}), IoStat::error);
}

// Records taken from a file and read again from memory are read as the file
// read them: a comma ends a numeric field there, as it does in read().
TEST(InternalFiles, RecordsOfAFileReadFromMemoryAsTheFileReadsThem) {
  qelkin::testing::WorkDir wd;
  write_file("fort.7", "1,2\n   12,5\n");
  int a = -1, b = -1, c = -1, d = -1;
  double x = -1, y = -1;
  ASSERT_EQ(fio::read(7, "(2I5/F10.3)", {a, b, x}), IoStat::ok);
  fio::close(7);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
  EXPECT_EQ(x, 0.012);
  ASSERT_EQ(fio::read_records("1,2\n   12,5", "(2I5/F10.3)", {c, d, y}), IoStat::ok);
  EXPECT_EQ(c, a);
  EXPECT_EQ(d, b);
  EXPECT_EQ(y, x);
  EXPECT_EQ(fio::read_string("   12,5", "(F10.3)", {y}), IoStat::error);
}

TEST(ProgramEnd, StopFlushesEveryUnitAndEndsWithTheStatus) {
  qelkin::testing::WorkDir wd;
  EXPECT_EXIT(qelkin::testing::file_on_stderr_at_exit("stdout.txt",
                                                      [&] {
                                                        std::freopen("stdout.txt", "w", stdout);
                                                        fio::write(6, "(' ',A)", {"listing line"});
                                                        fio::write(3, "(I3)", {3});
                                                        fio::write(fio::star, "(A)", {"star"});
                                                        fio::stop(3);
                                                      }),
              ::testing::ExitedWithCode(3), "listing line");
  EXPECT_EQ(read_file("fort.3"), "  3\n");
  EXPECT_EQ(read_file("stdout.txt"), " listing line\nstar\n");
}

TEST(ProgramEnd, OutputIsFlushedAtANormalExitToo) {
  qelkin::testing::WorkDir wd;
  EXPECT_EXIT(
      {
        std::freopen("stdout.txt", "w", stdout);
        fio::write(6, "(A)", {"end"});
        fio::write(9, "(A)", {"nine"});
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "^$");
  EXPECT_EQ(read_file("stdout.txt"), "end\n");
  EXPECT_EQ(read_file("fort.9"), "nine\n");
}

TEST(ProgramEnd, ListingRecordsReachAPipeAsWrittenAndOutliveATerminationSignal) {
  // Whoever reads the listing through a pipe (the front end) sees each
  // record when it is written; a program ended by SIGTERM has lost none.
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  EXPECT_EXIT(
      {
        std::fflush(stdout);
        ::dup2(ends[1], STDOUT_FILENO);
        fio::flush(6);
        fio::write(6, "(' ',A)", {"listing line"});
        fio::write(fio::star, "(A)", {"star"});
        std::raise(SIGTERM);
      },
      ::testing::KilledBySignal(SIGTERM), "");
  ::close(ends[1]);
  std::string got;
  char buf[256];
  for (ssize_t n; (n = ::read(ends[0], buf, sizeof buf)) > 0;) got.append(buf, static_cast<std::size_t>(n));
  ::close(ends[0]);
  EXPECT_EQ(got, " listing line\nstar\n");
}

TEST(ProgramEnd, BadFormatTextIsFatalWithAMessage) {
  EXPECT_EXIT(fio::write(6, "(I5,Q3)", {1}), ::testing::ExitedWithCode(2), "Unexpected element 'Q' in format");
  EXPECT_EXIT(fio::write(6, "(I5)", {1.5}), ::testing::ExitedWithCode(2), "Expected INTEGER for item 1");
  int n = 0;
  EXPECT_EXIT(fio::read_string("1", "(I5", {n}), ::testing::ExitedWithCode(2), "Missing right parenthesis");
}

// ---- files that cannot be written or read ------------------------------------------

namespace failures {

void report_and_end(const fio::WriteFailure& f) {
  std::fprintf(stderr, "handler: unit %d file %s: %s\n", f.unit, f.file.c_str(), f.reason.c_str());
  fio::stop(7);
}

}  // namespace failures

TEST(WriteFailures, TheProgramsHandlerNamesTheFileAndTheReason) {
  struct Case {
    const char* what;
    void (*prepare)();
    const char* reason;
  };
  const Case cases[] = {
      {"directory in place of the file", [] { std::filesystem::create_directory("fort.8"); }, "Is a directory"},
      {"disk full", [] { std::filesystem::create_symlink("/dev/full", "fort.8"); }, "No space left on device"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    qelkin::testing::WorkDir wd;
    write_file("fort.3", "kept\n");
    c.prepare();
    EXPECT_EXIT(
        {
          fio::on_write_failure(&failures::report_and_end);
          fio::write(3, "(A)", {"written"});
          fio::write(8, "(A)", {"state"});
          fio::flush_all();
          fio::stop(0);
        },
        ::testing::ExitedWithCode(7), std::string("handler: unit 8 file fort.8: ") + c.reason);
    // the other unit was flushed whole by the program end
    EXPECT_EQ(read_file("fort.3"), "written\n");
  }
}

TEST(WriteFailures, WithoutAHandlerTheRuntimeEndsWithStatusTwo) {
  qelkin::testing::WorkDir wd;
  std::filesystem::create_symlink("/dev/full", "fort.8");
  EXPECT_EXIT(
      {
        fio::write(8, "(A)", {"state"});
        fio::stop(0);
      },
      ::testing::ExitedWithCode(2), "Cannot write to file 'fort.8': No space left on device");
}

TEST(WriteFailures, AListingThatCannotBeWrittenEndsNonZero) {
  EXPECT_EXIT(
      {
        std::freopen("/dev/full", "w", stdout);
        fio::write(6, "(A)", {"listing"});
        fio::stop(0);
      },
      ::testing::ExitedWithCode(2), "Cannot write to standard output: No space left on device");
  // also when the program returns from main
  EXPECT_EXIT(
      {
        std::freopen("/dev/full", "w", stdout);
        fio::write(6, "(A)", {"listing"});
        std::exit(0);
      },
      ::testing::ExitedWithCode(2), "Cannot write to standard output");
}

TEST_F(Units, ADirectoryIsNamedAsSuchWhenOpened) {
  std::filesystem::create_directory("fort.9");
  for (auto status : {fio::OpenStatus::old, fio::OpenStatus::unknown, fio::OpenStatus::replace}) {
    EXPECT_EQ(fio::open(9, {}, status), IoStat::error);
    EXPECT_EQ(fio::last_error(), "Cannot open file 'fort.9': Is a directory");
  }
}

TEST(ProgramEnd, AStopHookTakesThePlaceOfTheProcessEnd) {
  qelkin::testing::WorkDir wd;
  struct Stopped {
    int status;
  };
  fio::set_stop_hook([](int status) { throw Stopped{status}; });
  try {
    fio::write(3, "(A)", {"line"});
    fio::stop(4);
  } catch (const Stopped& s) {
    EXPECT_EQ(s.status, 4);
  }
  fio::set_stop_hook(nullptr);
  EXPECT_EQ(read_file("fort.3"), "line\n");
}

// A count known only at the end: the heading is written with a placeholder
// and written again in place once the rows are there.
TEST_F(Units, ARecordIsWrittenAgainInPlaceWithoutMovingTheRest) {
  write_file("fort.29", "left over from an earlier run\n");
  const fio::RecordMark head = fio::next_record(29);
  EXPECT_EQ(head.offset, 0);
  fio::write(29, "('>DATA',I5,A4)", {0, "  ab"});
  fio::write(29, "(F6.2)", {1.5});
  const fio::RecordMark row2 = fio::next_record(29);
  EXPECT_EQ(row2.offset, 15 + 7);
  fio::write(29, "(F6.2)", {2.5});
  fio::flush(29);
  // Another reader sees the placeholder, then the count.
  EXPECT_EQ(read_file("fort.29"), ">DATA    0  ab\n  1.50\n  2.50\n");
  ASSERT_EQ(fio::rewrite_record(head, "('>DATA',I5,A4)", {2, "  ab"}), IoStat::ok);
  EXPECT_EQ(read_file("fort.29"), ">DATA    2  ab\n  1.50\n  2.50\n");
  // The unit goes on where it was.
  fio::write(29, "('<')");
  ASSERT_EQ(fio::rewrite_record(row2, "(F6.2)", {9.5}), IoStat::ok);
  fio::close(29);
  EXPECT_EQ(read_file("fort.29"), ">DATA    2  ab\n  1.50\n  9.50\n<\n");
}

// A count that has outgrown its field: the heading is replaced by a longer
// one, the records after it move, and the unit writes on at the new end
// (and in place of a mark beyond it, where that record now is).
TEST_F(Units, ARecordIsReplacedByALongerOneMovingTheRest) {
  const fio::RecordMark head = fio::next_record(29);
  fio::write(29, "('>DATA',I5,A4)", {0, "  ab"});
  fio::write(29, "(F6.2)", {1.5});
  fio::hold(29);
  fio::write(29, "(F6.2)", {2.5});  // still held: replace hands it on first
  ASSERT_EQ(fio::replace_record(head, "('>DATA',I10,A4)", {123456, "  ab"}), IoStat::ok);
  EXPECT_EQ(read_file("fort.29"), ">DATA    123456  ab\n  1.50\n  2.50\n");
  fio::write(29, "(F6.2)", {3.5});
  // In place from then on, at the width of the new record.
  ASSERT_EQ(fio::rewrite_record(head, "('>DATA',I10,A4)", {1234567, "  ab"}), IoStat::ok);
  fio::hold(29, false);
  fio::write(29, "('<')");
  fio::close(29);
  EXPECT_EQ(read_file("fort.29"), ">DATA   1234567  ab\n  1.50\n  2.50\n  3.50\n<\n");
  // A shorter record: the rest moves back and the file ends where it now ends.
  const fio::RecordMark again = fio::next_record(30);
  fio::write(30, "(A)", {"a long first record"});
  fio::write(30, "(A)", {"second"});
  ASSERT_EQ(fio::replace_record(again, "(A)", {"short"}), IoStat::ok);
  fio::write(30, "(A)", {"third"});
  fio::close(30);
  EXPECT_EQ(read_file("fort.30"), "short\nsecond\nthird\n");
  EXPECT_EQ(fio::replace_record(again, "(A)", {"gone"}), IoStat::error);  // the unit is closed
}

// Held records reach the file only when the unit itself is flushed: another
// reader finds the file as it was then, with every record whole, also when a
// record is longer than the C library's buffer.
TEST_F(Units, HeldRecordsWaitForTheFlushOfTheirUnit) {
  const std::string long_record(10000, 'x');
  fio::write(29, "(A)", {"head"});
  fio::flush(29);
  fio::hold(29);
  fio::write(29, "(A)", {long_record});
  fio::write(29, "(F6.2)", {1.5});
  fio::flush_all();
  EXPECT_EQ(read_file("fort.29"), "head\n");
  const fio::RecordMark head = fio::next_record(29);  // hands them on
  EXPECT_EQ(head.offset, 5 + 10001 + 7);
  fio::write(29, "(F6.2)", {2.5});
  ASSERT_EQ(fio::rewrite_record({29, head.path, 0}, "(A)", {"HEAD"}), IoStat::ok);
  EXPECT_EQ(read_file("fort.29"), "HEAD\n" + long_record + "\n  1.50\n  2.50\n");
  fio::write(29, "(F6.2)", {3.5});
  fio::hold(29, false);  // hands it on, and the next record goes straight through
  fio::write(29, "('<')");
  fio::flush_all();
  EXPECT_EQ(read_file("fort.29"), "HEAD\n" + long_record + "\n  1.50\n  2.50\n  3.50\n<\n");
  fio::hold(29);
  fio::write(29, "(A)", {"last"});
  fio::close(29);
  EXPECT_EQ(read_file("fort.29"), "HEAD\n" + long_record + "\n  1.50\n  2.50\n  3.50\n<\nlast\n");
}

// Held text far beyond one block of the store (records longer than a
// block, many short ones across block ends) comes out whole and in order,
// also the second time the store fills.
TEST_F(Units, HeldRecordsAcrossManyBlocksComeOutWhole) {
  const std::string huge(70000, 'y');
  std::string expected;
  for (int round = 0; round < 2; ++round) {
    fio::hold(29);
    fio::write(29, "(A)", {huge});
    expected += huge + "\n";
    for (int i = 0; i < 3000; ++i) {
      fio::write(29, "(I6)", {i});
      char row[8];
      std::snprintf(row, sizeof row, "%6d\n", i);
      expected += row;
    }
    fio::flush_all();
    EXPECT_EQ(read_file("fort.29").size(), round == 0 ? 0U : expected.size() - huge.size() - 1 - 3000 * 7);
    fio::flush(29);
    EXPECT_EQ(read_file("fort.29"), expected);
  }
  fio::close(29);
}

TEST_F(Units, ARecordIsNotWrittenAgainWhereItWouldMoveOrHasGone) {
  const fio::RecordMark head = fio::next_record(21);
  fio::write(21, "(A)", {"count    7"});
  fio::write(21, "(A)", {"row"});
  struct Case {
    const char* format;
    const char* text;
  };
  for (const Case& c : {Case{"(A)", "count    77"}, Case{"(A)", "count 7"}, Case{"(A,/)", "count    7"}}) {
    SCOPED_TRACE(std::string(c.format) + c.text);
    EXPECT_EQ(fio::rewrite_record(head, c.format, {c.text}), IoStat::error);
  }
  fio::flush(21);
  EXPECT_EQ(read_file("fort.21"), "count    7\nrow\n");
  // Rewound and written anew: the old record is gone.
  fio::rewind(21);
  fio::write(21, "(A)", {"new"});
  EXPECT_EQ(fio::rewrite_record(head, "(A)", {"count    8"}), IoStat::error);
  // Closed, or connected to another file: the mark no longer holds.
  fio::close(21);
  EXPECT_EQ(fio::rewrite_record(head, "(A)", {"new"}), IoStat::error);
  ASSERT_EQ(fio::open(21, "other"), IoStat::ok);
  fio::write(21, "(A)", {"new"});
  EXPECT_EQ(fio::rewrite_record(head, "(A)", {"old"}), IoStat::error);
  EXPECT_EQ(fio::next_record(fio::star).offset, -1);  // standard output has no places
  fio::close(21);
  EXPECT_EQ(read_file("fort.21"), "new\n");
  EXPECT_EQ(read_file("other"), "new\n");
}

TEST(ProgramEnd, TheStopActionWritesBeforeTheUnitsAreClosedOnce) {
  qelkin::testing::WorkDir wd;
  struct Stopped {
    int status;
  };
  static int runs = 0;
  runs = 0;
  fio::set_stop_hook([](int status) { throw Stopped{status}; });
  fio::at_stop([] {
    ++runs;
    fio::write(29, "('<')");
  });
  const char* expected[2] = {"row\n<\n", "row\n"};  // the second stop runs no action
  for (const char* e : expected) {
    try {
      fio::write(29, "(A)", {"row"});
      fio::stop(1);
    } catch (const Stopped& s) {
      EXPECT_EQ(s.status, 1);
    }
    EXPECT_EQ(read_file("fort.29"), e);
  }
  fio::set_stop_hook(nullptr);
  EXPECT_EQ(runs, 1);
}

}  // namespace

// A discarded unit takes records without writing them anywhere: an open
// file keeps its place, an unconnected unit is not connected, and the next
// records after the setting ends follow what was written before it.
TEST_F(Units, DiscardedUnitsDropTheirRecordsAndKeepTheirPlace) {
  fio::write(3, "(A)", {"before"});
  fio::discard(3);
  fio::discard(4);
  fio::write(3, "(A)", {"dropped"});
  fio::write(4, "(I5)", {7});
  fio::discard(3, false);
  fio::write(3, "(A)", {"after"});
  EXPECT_FALSE(fio::is_open(4));
  fio::discard_none();
  fio::close(3);
  EXPECT_EQ(read_file("fort.3"), "before\nafter\n");
  EXPECT_FALSE(std::filesystem::exists("fort.4"));
  fio::write(4, "(I5)", {7});
  fio::close(4);
  EXPECT_EQ(read_file("fort.4"), "    7\n");
}
