// Fuzz target: the record layer's format parser and field editing.  The
// first line of an input is a format text, the rest is data read with it;
// the items read are written back with the same format.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "diviva/fortio/detail.h"
#include "harness.h"

namespace detail = diviva::fortio::detail;
using diviva::fortio::InArg;
using diviva::fortio::OutArg;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view in = qelkin::fuzz::as_text(data, size);
  const std::size_t nl = in.find('\n');
  const std::string_view format = in.substr(0, nl);
  const std::string_view rest = nl == std::string_view::npos ? std::string_view() : in.substr(nl + 1);

  // Every format of the programs is a text of their own code, with widths,
  // digit counts and repeat counts of a few digits.  A number of six digits
  // or more may ask for a field of up to 10**9 characters (F0.d writes all d
  // digits, as it should), which says nothing about the layer but takes
  // seconds and gigabytes per item: such formats are left out.
  int digits = 0;
  for (const char c : format) {
    digits = (c >= '0' && c <= '9') ? digits + 1 : 0;
    if (digits > 5) return 0;
  }
  const detail::Format f = detail::parse_format_text(format);
  if (!f.error.empty()) return 0;

  // Read integers, reals, a logical and texts from the data lines.
  int i1 = 0, i2 = 0;
  double d1 = 0, d2 = 0;
  float s1 = 0;
  bool b = false;
  std::string t1(8, ' '), t2;
  std::array<double, 3> arr{};
  const std::array<InArg, 9> in_items = {i1, d1, t1, i2, d2, b, s1, t2, std::span<double>(arr)};
  std::size_t pos = 0;
  bool done = false;
  auto next = [&](std::string& r) {
    if (done) return false;
    const std::size_t e = rest.find('\n', pos);
    if (e == std::string_view::npos) {
      r.assign(rest.substr(pos));
      done = true;
    } else {
      r.assign(rest.substr(pos, e - pos));
      pos = e + 1;
    }
    return true;
  };
  detail::format_read(f, in_items, next, false);

  // And write them back (the sink bounds what one input may produce).
  std::size_t produced = 0;
  const std::array<OutArg, 9> out_items = {i1, d1, t1, i2, d2, b, s1, t2, std::span<const double>(arr)};
  detail::format_write(f, out_items, [&](std::string_view r) { produced += r.size(); });
  return 0;
}
