// The layer's quick ways against its general ones: the one-pass reading of
// the usual real fields gives the field-by-field scanner's answer (accepted
// or refused, and the same bits) on generated fields of every shape, and
// records taken from a file in buffered pieces are the records as they stand
// in the file (long lines, blank lines, carriage returns, NUL bytes, a last
// line without its line end).

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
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
                          "1.0.",      "E5",         "D-2",         "  7",        "7  ",        "0000000000000000000001.5"};
  for (const char* f : fields) {
    for (int d : {-1, 0, 2}) {
      for (int scale : {0, 3, -3}) {
        expect_same_reading(f, d, scale, false);
        expect_same_reading(f, d, scale, true);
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
