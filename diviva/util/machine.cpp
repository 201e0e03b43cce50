// Platform hooks: underflow control, processor timer and the date line.

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "diviva/fortio/fortio.h"
#include "diviva/util/util.h"

namespace diviva {

Bcpu bcpu;
Machin machin;

void nouflo() {}
void noufl() {}
void timint() {}
void settim() {}

void timer(int mode, double& t, double /*unused*/) {
  constexpr double processor_time = 0.0;  // no processor-time source on this platform
  if (mode == 0) {
    bcpu.tcpu = 0.0;
  } else {
    t = processor_time - bcpu.tcpu;
  }
}

void vmdate(int& iyear, int& imon, int& iday, int& ihour, int& imin, int& isec, int& idow) {
  iyear = 0;
  imon = 0;
  iday = 0;
  ihour = 0;
  imin = 0;
  isec = 0;
  idow = 0;
}

void addstr(int lsmax, int& lstr, std::string& str, int l, std::string_view src) {
  const int len = std::max(l, 0);
  long limit = static_cast<long>(str.size());
  if (lsmax > 0) limit = std::min<long>(limit, lsmax);
  for (int k = 0; k < len; ++k) {
    const long pos = static_cast<long>(lstr) - 1 + k;  // 0-based position in str
    if (pos < 0) continue;
    if (pos >= limit) break;
    str[static_cast<std::size_t>(pos)] = static_cast<std::size_t>(k) < src.size() ? src[static_cast<std::size_t>(k)] : ' ';
  }
  lstr += len;
}

namespace {

constexpr std::array<std::string_view, 7> weekday_names = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                           "Thursday", "Friday", "Saturday"};
constexpr std::array<std::string_view, 12> month_names = {"January", "February", "March",     "April",
                                                          "May",     "June",     "July",      "August",
                                                          "September", "October", "November", "December"};

template <std::size_t K>
std::string_view table_name(const std::array<std::string_view, K>& table, int index) {
  if (index < 1 || index > static_cast<int>(K)) return {};
  return table[static_cast<std::size_t>(index - 1)];
}

// Converts through the scratch unit 99: write with `format`, read the record back as text.
std::string convert(std::string_view format, std::initializer_list<fortio::OutArg> items, std::string_view text_format,
                    std::size_t width) {
  constexpr int unit = 99;
  fortio::write(unit, format, items);
  fortio::rewind(unit);
  std::string text(width, ' ');
  fortio::read(unit, text_format, {text});
  fortio::rewind(unit);
  return text;
}

}  // namespace

void date(std::string& str) {
  int iyear = 0, imon = 0, iday = 0, ihour = 0, imin = 0, isec = 0, idow = 0;
  vmdate(iyear, imon, iday, ihour, imin, isec, idow);

  const std::string cday = convert("(I2)", {iday}, "(A2)", 2);
  const std::string cyear = convert("(I4)", {iyear}, "(A4)", 4);
  std::string ctime = convert("(I2,':',I2,':',I2)", {ihour, imin, isec}, "(A8)", 8);
  if (ctime[3] == ' ') ctime[3] = '0';
  if (ctime[6] == ' ') ctime[6] = '0';

  if (str.size() < 80) str.resize(80, ' ');
  const std::string_view wday = table_name(weekday_names, idow);
  const std::string_view month = table_name(month_names, imon);
  const int lsmax = static_cast<int>(str.size());
  int lstr = 1;
  addstr(lsmax, lstr, str, 20, "                    ");
  addstr(lsmax, lstr, str, 8, ctime);
  addstr(lsmax, lstr, str, 4, " on ");
  addstr(lsmax, lstr, str, static_cast<int>(wday.size()), wday);
  addstr(lsmax, lstr, str, 2, ", ");
  addstr(lsmax, lstr, str, static_cast<int>(month.size()), month);
  addstr(lsmax, lstr, str, 1, " ");
  addstr(lsmax, lstr, str, 2, cday);
  addstr(lsmax, lstr, str, 2, ", ");
  addstr(lsmax, lstr, str, 4, cyear);
  addstr(lsmax, lstr, str, 3, "   ");

  fortio::write(6, "*", {std::string_view(str).substr(0, 80)});
}

}  // namespace diviva
