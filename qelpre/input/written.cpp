// A number as it stands in a fixed-column field, and what the field's edit
// descriptor makes of it (see written.h).

#include "qelpre/input/written.h"

#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "diviva/fortio/fortio.h"

namespace qelpre::written {

namespace fortio = diviva::fortio;
using diviva::numtext::digit;

std::optional<Edit> edit(std::string_view d) {
  Edit e;
  if (const std::size_t p = d.find_first_of("Pp"); p != std::string_view::npos) {
    e.scaled = true;
    d.remove_prefix(p + 1);
  }
  if (d.empty()) return std::nullopt;
  e.letter = static_cast<char>(std::toupper(static_cast<unsigned char>(d[0])));
  if (std::string_view("EDFGI").find(e.letter) == std::string_view::npos) return std::nullopt;
  std::size_t i = 1;
  for (; i < d.size() && digit(d[i]); ++i) e.width = 10 * e.width + (d[i] - '0');
  if (i < d.size() && d[i] == '.') {
    for (++i; i < d.size() && digit(d[i]); ++i) e.decimals = 10 * e.decimals + (d[i] - '0');
  } else if (e.letter != 'I') {
    return std::nullopt;
  }
  return e;
}

std::string format(const Edit& e) {
  std::string f = e.scaled ? "(1P" : "(";
  f += e.letter;
  f += std::to_string(e.width);
  if (e.letter != 'I') f.append(".").append(std::to_string(e.decimals));
  return f + ")";
}

bool implied_decimals(const Edit& e) { return e.letter != 'I' && e.decimals > 0; }

std::optional<double> read(std::string_view text, const Edit& e) {
  // What is no number is not read, whatever the edit would make of it.
  if (!diviva::numtext::number_or_blank(text)) return std::nullopt;
  return edit_value(text, e);
}

std::optional<double> edit_value(std::string_view text, const Edit& e) {
  if (e.letter == 'I') {
    int i = 0;
    if (fortio::read_string(text, format(e), {i}) != fortio::IoStat::ok) return std::nullopt;
    return i;
  }
  double v = 0.0;
  if (fortio::read_string(text, format(e), {v}) != fortio::IoStat::ok) return std::nullopt;
  return v;
}

std::string reading(const Number& n, const Edit& e) {
  if (e.decimals == 0 && !e.scaled && n.point < 0) return n.sign + n.digits + n.exponent;
  int at = n.point >= 0 ? n.point : static_cast<int>(n.digits.size()) - e.decimals;
  if (e.scaled && n.exponent.empty()) --at;
  std::string d = n.digits;
  while (at > 1 && d.size() > 1 && d[0] == '0') {
    d.erase(0, 1);
    --at;
  }
  std::string out;
  if (at <= 0) {
    out = "0." + std::string(static_cast<std::size_t>(-at), '0') + d;
  } else if (at >= static_cast<int>(d.size())) {
    out = d + std::string(static_cast<std::size_t>(at) - d.size(), '0') + ".";
  } else {
    out = d.substr(0, static_cast<std::size_t>(at)) + "." + d.substr(static_cast<std::size_t>(at));
  }
  return n.sign + out + n.exponent;
}

namespace {

std::string mantissa_with_point(const Number& n) {
  return n.point >= 0 ? n.digits.substr(0, static_cast<std::size_t>(n.point)) + "." +
                            n.digits.substr(static_cast<std::size_t>(n.point))
                      : n.digits + ".";
}

}  // namespace

std::string with_point(const Number& n) { return n.sign + mantissa_with_point(n) + n.exponent; }

std::string exponent_form(const Number& n) {
  std::string digits;
  const std::string& m = n.point >= 0 ? n.digits.substr(0, static_cast<std::size_t>(n.point)) : n.digits;
  for (char c : m)
    if (!(digits.empty() && c == '0')) digits += c;
  const long exponent = static_cast<long>(digits.size()) - 1 + diviva::numtext::exponent_of(n);
  if (n.point >= 0) digits += n.digits.substr(static_cast<std::size_t>(n.point));
  digits.erase(digits.find_last_not_of('0') + 1);
  if (digits.empty()) digits.push_back('0');  // a zero
  std::string x = n.sign;
  x.append(1, digits[0]).append(".").append(digits.substr(1)).append("E").append(std::to_string(exponent));
  return x;
}

std::string scientific(const Number& n) {
  const double v = std::strtod((n.sign + mantissa_with_point(n)).c_str(), nullptr);
  std::array<char, 40> text{};
  const auto put = std::to_chars(text.data(), text.data() + text.size(), v, std::chars_format::scientific);
  std::string s(text.data(), put.ptr);
  const auto e = s.find('e');
  std::string m = s.substr(0, e);
  if (m.find('.') == std::string::npos) m += ".0";
  return m + "E" + s.substr(e + 1);
}

WithoutPoint without_point(std::string_view line, int first, int last, std::string_view descriptor) {
  const auto e = edit(descriptor);
  if (!e || !implied_decimals(*e)) return {};
  auto at = [&](int col) { return col >= 1 && static_cast<std::size_t>(col) <= line.size() ? line[col - 1] : ' '; };
  std::string text;
  for (int c = first; c <= last; ++c) text += at(c);
  const Number n = scan(text);
  // A number with a point anywhere, a zero, or no number (inf, nan).
  if (n.text.find('.') != std::string::npos || !n.nonzero) return {};
  const auto v = read(text, *e);
  if (!v || !std::isfinite(*v)) return {};

  WithoutPoint out;
  out.first = first + static_cast<int>(text.find_first_not_of(' '));
  out.last = out.first + static_cast<int>(n.text.size()) - 1;
  out.decimals = e->decimals;
  out.written = n.text;
  const std::string ds = std::to_string(e->decimals);
  if (e->letter == 'F' && std::fabs(*v) < 1e15) {
    out.read = fortio::write_string("(F40." + ds + ")", {*v});
  } else {
    out.read = fortio::write_string("(1PE40." + ds + ")", {*v});
  }
  out.read.erase(0, out.read.find_first_not_of(' '));
  out.meant = n.text.substr(0, n.mantissa_end) + "." + n.text.substr(n.mantissa_end);
  // A number that fills its field has no room for the point: the same
  // value with an exponent ("2000000000" as "2.E9"), when that is shorter.
  if (out.meant.size() > static_cast<std::size_t>(last - first + 1)) {
    const std::string x = exponent_form(n);
    if (x.size() < out.meant.size()) out.meant = x;
  }
  return out;
}

std::string listed(double v, std::string_view descriptor) {
  // The scale factor before P ("1P", "-3P", none), then the edit.
  int scale = 0;
  std::string_view d = descriptor;
  if (const std::size_t p = d.find_first_of("Pp"); p != std::string_view::npos) {
    scale = std::atoi(std::string(d.substr(0, p)).c_str());
    d.remove_prefix(p + 1);
  }
  const auto e = edit(d);
  const std::string as_given = fortio::write_string("(" + std::string(descriptor) + ")", {v});
  if (!e || !std::isfinite(v)) return as_given;
  const bool exponent_form = e->letter == 'E' || e->letter == 'D';
  const bool held = as_given.find('*') == std::string::npos &&
                    (!exponent_form || as_given.find_first_of("EeDd") != std::string::npos);
  if (held) return as_given;
  std::string whole;
  if (exponent_form) {
    whole = fortio::write_string("(" + std::to_string(scale) + "P" + std::string(1, e->letter) +
                                     std::to_string(e->width + 1) + "." + std::to_string(e->decimals) + "E3)",
                                 {v});
  } else {
    // The value as the F edit shows it (times 10 to the scale factor), in
    // the exponent form: an exponent of two digits, or three when it needs
    // them.
    const double shown = v * std::pow(10.0, scale);
    const std::string ds = std::to_string(e->decimals);
    const std::string w = std::to_string(e->decimals + 8);
    whole = fortio::write_string("(1PE" + w + "." + ds + ")", {shown});
    if (whole.find('E') == std::string::npos)
      whole = fortio::write_string("(1PE" + w + "." + ds + "E3)", {shown});
  }
  whole.erase(0, whole.find_first_not_of(' '));
  if (whole.size() < static_cast<std::size_t>(e->width)) return std::string(e->width - whole.size(), ' ') + whole;
  return " " + whole;
}

std::string columns(int a, int b) {
  return a == b ? "column " + std::to_string(a) : "columns " + std::to_string(a) + "-" + std::to_string(b);
}

std::string_view count_word(int n) {
  static constexpr std::array<std::string_view, 10> kWords = {"no",   "one", "two",   "three", "four",
                                                              "five", "six", "seven", "eight", "nine"};
  return n >= 0 && n < static_cast<int>(kWords.size()) ? kWords[static_cast<std::size_t>(n)] : "many";
}

std::string value(double v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0.0 ? "+Infinity" : "-Infinity";
  std::array<char, 40> text{};
  for (int digits = 4;; ++digits) {
    std::snprintf(text.data(), text.size(), "%.*E", digits - 1, v);
    if (digits >= 17 || std::strtod(text.data(), nullptr) == v) break;
  }
  return text.data();
}

}  // namespace qelpre::written
