// The layer's quick ways against its general ones: the one-pass reading of
// the usual real fields gives the field-by-field scanner's answer (accepted
// or refused, and the same bits) on generated fields of every shape, the
// direct editing of the usual E and D fields writes the general editing's
// characters for values of every kind, and
// records taken from a file in buffered pieces are the records as they stand
// in the file (long lines, blank lines, carriage returns, NUL bytes, a last
// line without its line end).

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "diviva/fortio/detail.h"
#include "diviva/fortio/fortio.h"

namespace {

namespace fio = diviva::fortio;
namespace detail = diviva::fortio::detail;

struct ReadOutcome {
  bool ok = false;
  std::uint64_t bits = 0;
};

ReadOutcome read_with(bool general, std::string_view field, const detail::Node& n, const detail::EditState& st,
                      bool single) {
  double v = 12345.0;
  ReadOutcome r;
  r.ok = general ? detail::read_real_general(field, n, st, single, v) : detail::read_real(field, n, st, single, v);
  r.bits = r.ok ? std::bit_cast<std::uint64_t>(v) : 0;
  return r;
}

void expect_same_reading(std::string_view field, int d, int scale, bool blank_zero) {
  detail::Node n;
  n.op = detail::Op::E;
  n.w = static_cast<int>(field.size());
  n.d = d;
  detail::EditState st;
  st.scale = scale;
  st.blank_zero = blank_zero;
  for (bool single : {false, true}) {
    const ReadOutcome quick = read_with(false, field, n, st, single);
    const ReadOutcome general = read_with(true, field, n, st, single);
    ASSERT_EQ(quick.ok, general.ok) << "field '" << field << "' d=" << d << " scale=" << scale
                                    << " BZ=" << blank_zero << " single=" << single;
    ASSERT_EQ(quick.bits, general.bits) << "field '" << field << "' d=" << d << " scale=" << scale
                                        << " BZ=" << blank_zero << " single=" << single;
  }
}

TEST(QuickRealReading, RandomTextFieldsGetTheGeneralScannersAnswer) {
  std::mt19937_64 rng(20261215);
  // Digits weigh most; every character the scanner treats apart appears.
  const std::string alphabet = "0123456789012345678901234567890123456789 ...++--EeDdQqiInN,x\t";
  for (int i = 0; i < 400000; ++i) {
    const int len = 1 + static_cast<int>(rng() % 16);
    std::string f;
    for (int j = 0; j < len; ++j) f.push_back(alphabet[rng() % alphabet.size()]);
    expect_same_reading(f, static_cast<int>(rng() % 6) - 1, static_cast<int>(rng() % 5) - 2, rng() % 4 == 0);
  }
}

TEST(QuickRealReading, FieldsWrittenByTheLayerGetTheGeneralScannersAnswer) {
  std::mt19937_64 rng(7);
  const char* formats[] = {"(1PE11.4)", "(E20.13)", "(1PE20.13)", "(E25.17E3)", "(F12.3)", "(F6.3)",
                           "(ES14.6)",  "(1PE9.2)", "(D24.16)",   "(E11.4E4)",  "(F30.10)", "(G15.7)"};
  for (int i = 0; i < 100000; ++i) {
    // magnitudes from 1e-40 to 1e40, and numbers with few digits
    double x = std::ldexp(static_cast<double>(rng() >> 11), static_cast<int>(rng() % 270) - 53 - 135);
    if (i % 3 == 0) x = static_cast<double>(static_cast<int>(rng() % 200001) - 100000) / 1000.0;
    if (i % 7 == 0) x = 0.0;
    if (rng() % 2 == 0) x = -x;
    const char* fmt = formats[rng() % std::size(formats)];
    const std::string field = fio::write_string(fmt, {x});
    for (int d : {-1, 0, 4}) {
      for (int scale : {0, 1, -2}) {
        expect_same_reading(field, d, scale, false);
        expect_same_reading(field, d, scale, true);
      }
    }
    // the same text without its point or with its blanks gone
    std::string bare;
    for (char c : field) {
      if (c != '.' && c != ' ') bare.push_back(c);
    }
    expect_same_reading(bare, 3, 0, false);
    expect_same_reading("  " + bare + "  ", 3, 1, false);
    expect_same_reading("  " + bare + "  ", 3, 1, true);
  }
}

TEST(QuickRealReading, ChosenEdgeFieldsGetTheGeneralScannersAnswer) {
  const char* fields[] = {"",          " ",          "+",           "-",          ".",          "-.",
                          "1.",        ".5",         "1.5E",        "1.5E+",      "1.5E 3",     "1.5E+3 ",
                          "1.5E+3 4",  "1 5",        "1.5+3",       "1.5-3",      "1.5Q3",      "1.5e3",
                          "1.5d-3",    "1.5D+0003",  "1.5E+99999",  "1.5E+10000", "1.5E-9999",  "0E+99999",
                          "-0.0",      "-0",         "12345678901234567890", "9007199254740993",
                          "9007199254740992", "0.0000000000000000000001", "1E22", "1E23", "1E-22", "1E-23",
                          "inf",       "-Infinity",  "nan",         "+1.0",       "- 1.0",      "1..0",
                          "1.0.",      "E5",         "D-2",         "  7",        "7  ",        "0000000000000000000001.5",
                          // long mantissas and exponents beyond the exact powers of ten, up to and
                          // across the ends of the normal range
                          "1.2345678901234567E-300", "-3.5527136788005009E-15", "8.3144626181532395E+23",
                          "2.2250738585072011E-308", "2.2250738585072014E-308", "4.9E-324", "1.7976931348623157E+308",
                          "1.7976931348623159E+308", "123456789012345678E-40", "9007199254740993E30",
                          "-6.02214076E+23",  "1.00000000000000005551E0", "0.3E-25"};
  for (const char* f : fields) {
    for (int d : {-1, 0, 2}) {
      for (int scale : {0, 3, -3}) {
        expect_same_reading(f, d, scale, false);
        expect_same_reading(f, d, scale, true);
      }
    }
  }
}

// A value of any magnitude, sign and number of digits: random bits,
// numbers of few digits, halfway cases, zeros, the ends of the range.
double some_value(std::mt19937_64& rng, int i) {
  double x = 0.0;
  switch (i % 6) {
    case 0: x = std::bit_cast<double>(rng() & 0x7fefffffffffffffULL); break;
    case 1: x = std::ldexp(static_cast<double>(rng() >> 11), static_cast<int>(rng() % 240) - 53 - 120); break;
    case 2: x = static_cast<double>(static_cast<long>(rng() % 2000001) - 1000000) / 1000.0; break;
    case 3: x = (static_cast<double>(rng() % 100000) + 0.5) * std::pow(10.0, static_cast<int>(rng() % 40) - 25); break;
    case 4: x = i % 12 == 4 ? 0.0 : std::numeric_limits<double>::denorm_min() * static_cast<double>(rng() % 1000); break;
    default: x = i % 2 ? 9.9999999999999999e99 : 0.99999949999; break;
  }
  return rng() % 2 ? -x : x;
}

// E and D fields of `v` edited by the shortcut and by the general editing.
void expect_same_field(double v, detail::Op op, int w, int d, int e, int scale, bool plus) {
  detail::Node n;
  n.op = op;
  n.w = w;
  n.d = d;
  n.e = e;
  detail::EditState st;
  st.scale = scale;
  st.sign_plus = plus;
  std::string quick = "<", general = "<";
  const bool ok_quick = detail::edit_real(quick, v, n, st, false);
  const bool ok_general = detail::edit_real_general(general, v, n, st, false);
  char value[40];
  std::snprintf(value, sizeof value, "%.17g", v);
  ASSERT_EQ(ok_quick, ok_general) << value;
  ASSERT_EQ(quick, general) << value << " " << (op == detail::Op::D ? 'D' : 'E') << w << "." << d << "E" << e
                            << " scale " << scale << " plus " << plus;
}

TEST(QuickRealEditing, EAndDFieldsAreTheGeneralEditingsFields) {
  std::mt19937_64 rng(31);
  for (int i = 0; i < 300000; ++i) {
    const double v = some_value(rng, i);
    const int d = static_cast<int>(rng() % 18);
    const int w = rng() % 3 == 0 ? static_cast<int>(rng() % 70) : d + 4 + static_cast<int>(rng() % 6);
    const int e = static_cast<int>(rng() % 6) - 1;
    const int scale = static_cast<int>(rng() % 5) - 2;
    const detail::Op op = rng() % 4 == 0 ? detail::Op::D : detail::Op::E;
    expect_same_field(v, op, w, d, e, scale, rng() % 5 == 0);
  }
}

TEST(QuickRealEditing, TheFilesFieldsAreTheGeneralEditingsFields) {
  std::mt19937_64 rng(5);
  struct Field {
    int w, d, e, scale;
  };
  const Field fields[] = {{11, 4, -1, 1}, {11, 4, -1, 0}, {9, 2, -1, 1}, {10, 3, -1, 1}, {12, 5, -1, 1},
                          {20, 13, -1, 1}, {25, 17, 3, 0}, {25, 16, 3, 1}, {24, 16, -1, 0}, {16, 8, -1, 1},
                          {10, 3, -1, 0}, {8, 1, -1, 0}, {7, 1, -1, 1}, {6, 1, -1, 0}};
  for (int i = 0; i < 200000; ++i) {
    const double v = some_value(rng, i);
    for (const Field& f : fields) {
      expect_same_field(v, detail::Op::E, f.w, f.d, f.e, f.scale, false);
    }
  }
}

// A value through a field 1PEw.d, written and read back: the shortcut
// without the text against the text, for values of every kind (the point
// store's 1PE12.5 and other widths and digit counts).
TEST(QuickRealEditing, ThroughA1peFieldTheValueIsTheTextsValue) {
  std::mt19937_64 rng(17);
  struct Field {
    int w, d;
  };
  const Field fields[] = {{12, 5}, {11, 4}, {9, 2}, {13, 5}, {17, 9}, {22, 14}, {23, 15}, {8, 1}, {7, 0}, {11, 5}};
  std::vector<double> values = {1.0,
                                -1.0,
                                0.0,
                                -0.0,
                                std::numeric_limits<double>::infinity(),
                                -std::numeric_limits<double>::infinity(),
                                std::numeric_limits<double>::quiet_NaN(),
                                std::numeric_limits<double>::max(),
                                std::numeric_limits<double>::min(),
                                std::numeric_limits<double>::denorm_min(),
                                9.999995e-100,
                                9.9999949e-100,
                                1.0e-99,
                                9.999995e99,
                                9.9999949e99,
                                1.0e99,
                                1.234565,
                                1.2345650000000001,
                                2.5e-22,
                                2.5e-23,
                                1.0e22,
                                1.0e23,
                                0.99999949999,
                                0.9999995,
                                3.0e-300,
                                1.0e-308};
  for (int i = 0; i < 200000; ++i) values.push_back(some_value(rng, i));
  for (const double v : values) {
    for (const Field& f : fields) {
      const std::string format = "(1PE" + std::to_string(f.w) + "." + std::to_string(f.d) + ")";
      double by_text = v;
      const bool ok_text =
          fio::read_string(fio::write_string(format, {by_text}), format, {by_text}) == fio::IoStat::ok;
      double quick = v;
      const bool ok_quick = fio::through_1pe_field(quick, f.w, f.d);
      char value[40];
      std::snprintf(value, sizeof value, "%.17g", v);
      ASSERT_EQ(ok_quick, ok_text) << value << " " << format;
      if (!ok_text) continue;
      if (std::isnan(by_text)) {
        ASSERT_TRUE(std::isnan(quick)) << value << " " << format;
      } else {
        ASSERT_EQ(std::bit_cast<std::uint64_t>(quick), std::bit_cast<std::uint64_t>(by_text)) << value << " " << format;
      }
    }
  }
}

// Records of a file as read_line() hands them out, against the file's
// bytes split by hand.
TEST(RecordReading, BufferedPiecesGiveTheRecordsOfTheFile) {
  std::mt19937_64 rng(11);
  std::string bytes;
  std::vector<std::string> want;
  for (int i = 0; i < 400; ++i) {
    std::size_t len = rng() % 4 == 0 ? rng() % 20000 : rng() % 90;
    if (i % 50 == 0) len = 0;
    std::string rec;
    for (std::size_t j = 0; j < len; ++j) {
      const auto c = static_cast<char>(rng() % 8 == 0 ? "\0\r\t\xff"[rng() % 4] : ' ' + static_cast<char>(rng() % 95));
      rec.push_back(c);
    }
    const bool crlf = rng() % 5 == 0;
    bytes += rec;
    bytes += crlf ? "\r\n" : "\n";
    // one carriage return at the end of a record is dropped, as a line end
    if (crlf) rec.push_back('\r');
    if (!rec.empty() && rec.back() == '\r') rec.pop_back();
    want.push_back(rec);
  }
  bytes += "last record without a line end\r";
  want.emplace_back("last record without a line end");
  const std::string name = "shortcut_records.txt";
  {
    FILE* f = std::fopen(name.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  ASSERT_EQ(fio::open(57, name, fio::OpenStatus::old), fio::IoStat::ok);
  std::string line;
  for (std::size_t i = 0; i < want.size(); ++i) {
    ASSERT_EQ(fio::read_line(57, line), fio::IoStat::ok) << "record " << i + 1;
    ASSERT_EQ(line, want[i]) << "record " << i + 1;
  }
  EXPECT_EQ(fio::read_line(57, line), fio::IoStat::end);
  fio::close(57, true);
}

}  // namespace
