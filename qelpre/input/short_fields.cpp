// Values of the configuration that a short field of the problem file cannot
// carry: the listing says which value the run uses instead.

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>

#include "qelpre/input/short_fields.h"

#include "diviva/fortio/fortio.h"

namespace qelpre {

namespace fortio = diviva::fortio;

namespace {

// The shortest decimal that gives `v` back, as the user would have written it.
std::string shortest(double v) {
  std::array<char, 32> text{};
  const auto put = std::to_chars(text.data(), text.data() + text.size(), v);
  return std::string(text.data(), put.ptr);
}

std::string trimmed(std::string_view s) {
  const auto b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  const auto e = s.find_last_not_of(' ');
  return std::string(s.substr(b, e - b + 1));
}

}  // namespace

double warn_if_field_cuts(int nfile6, std::string_view block, std::string_view item, double given,
                          std::string_view unit, int w, int d) {
  if (!std::isfinite(given)) return given;
  const std::string format = "(1PE" + std::to_string(w) + "." + std::to_string(d) + ")";
  const std::string field = fortio::write_string(format, {given});
  double used = given;
  if (fortio::read_string(field, format, {used}) != fortio::IoStat::ok) return given;
  // A decimal read back may land a unit or two of the last place away from a
  // value that came through other arithmetic; that is no cut.
  const double own = 4.0 * std::numeric_limits<double>::epsilon() * std::fabs(given);
  if (std::fabs(used - given) <= own) return given;
  fortio::write(nfile6,
                "(1H0,5X,'WARNING - ',A,': ',A,' = ',A,A,' is carried as ',A,A,' in the problem file, ',"
                "'the value used')",
                {std::string(block), std::string(item), shortest(given), std::string(unit), trimmed(field),
                 std::string(unit)});
  return used;
}

}  // namespace qelpre
