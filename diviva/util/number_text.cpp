// What a number is, as it stands in the text of an input (see number_text.h).

#include "diviva/util/number_text.h"

#include <cctype>
#include <cmath>
#include <charconv>
#include <system_error>
#include <limits>

namespace diviva::numtext {

bool digit(char c) { return c >= '0' && c <= '9'; }
bool sign(char c) { return c == '+' || c == '-'; }
bool exponent_letter(char c) { return c != '\0' && std::string_view("EeDdQq").find(c) != std::string_view::npos; }
bool number_char(char c) { return digit(c) || c == '.' || sign(c) || exponent_letter(c); }

bool number_chars_only(std::string_view text) {
  for (const char c : text)
    if (c != ' ' && !number_char(c)) return false;
  return true;
}

bool ends_open(std::string_view piece) {
  if (piece.empty()) return false;
  const char c = piece.back();
  return c == '.' || exponent_letter(c) || sign(c);
}

ExponentAtEnd exponent_at_end(std::string_view piece) {
  ExponentAtEnd e;
  const std::size_t x = piece.find_last_of("EeDdQq+-");
  if (x == std::string_view::npos || x == 0) return e;
  e.at = x;
  e.letter = exponent_letter(piece[x]);
  e.after = piece.size() - x - 1;
  e.digits = e.after > 0;
  for (std::size_t i = x + 1; i < piece.size(); ++i)
    if (!digit(piece[i])) e.digits = false;
  return e;
}

bool ends_in_exponent(std::string_view piece, std::size_t n) {
  const ExponentAtEnd e = exponent_at_end(piece);
  return e.at != std::string_view::npos && e.after == n && e.digits;
}

bool integer(std::string_view field) {
  const auto b = field.find_first_not_of(' ');
  if (b == std::string_view::npos) return false;
  const std::string_view t = field.substr(b, field.find_last_not_of(' ') - b + 1);
  std::size_t i = sign(t[0]) ? 1 : 0;
  if (i == t.size()) return false;
  for (; i < t.size(); ++i)
    if (!digit(t[i])) return false;
  return true;
}

long exponent_of(const Number& n) {
  const std::string& x = n.exponent;
  std::size_t k = 0;
  if (k < x.size() && exponent_letter(x[k])) ++k;
  long e = 0, es = 1;
  if (k < x.size() && sign(x[k])) es = x[k++] == '-' ? -1 : 1;
  for (; k < x.size(); ++k)
    if (digit(x[k]) && e < 100000000) e = 10 * e + (x[k] - '0');
  return es * e;
}

Number scan(std::string_view field) {
  Number n;
  const auto b = field.find_first_not_of(' ');
  if (b == std::string_view::npos) return n;
  n.text = std::string(field.substr(b, field.find_last_not_of(' ') - b + 1));
  const std::string& t = n.text;
  std::size_t i = 0;
  if (sign(t[0])) {
    if (t[0] == '-') n.sign.push_back('-');
    ++i;
  }
  for (; i < t.size(); ++i) {
    const char c = t[i];
    if (c == ' ') continue;
    if (digit(c)) {
      n.digits += c;
      n.mantissa_end = i + 1;
      if (c != '0') n.nonzero = true;
    } else if (c == '.' && n.point < 0) {
      n.point = static_cast<int>(n.digits.size());
    } else {
      break;
    }
  }
  for (; i < t.size(); ++i)
    if (t[i] != ' ') n.exponent += t[i];
  n.whole = !n.digits.empty();
  if (n.whole && !n.exponent.empty()) {
    const std::string& x = n.exponent;
    std::size_t j = 0;
    if (exponent_letter(x[0])) ++j;
    if (j < x.size() && sign(x[j])) ++j;
    if (j == 0 || j == x.size()) n.whole = false;
    for (; j < x.size(); ++j)
      if (!digit(x[j])) n.whole = false;
  }
  return n;
}

Magnitude magnitude(const Number& n) {
  if (!n.nonzero) return Magnitude::zero;
  // The digits with their point and the exponent, converted as the edits
  // convert them (the exponent as large as exponent_of() takes it: far
  // beyond the range either way).
  std::string t = n.point >= 0 ? n.digits.substr(0, static_cast<std::size_t>(n.point)) : n.digits;
  if (t.empty()) t = "0";
  if (n.point >= 0) t += "." + n.digits.substr(static_cast<std::size_t>(n.point));
  const long e = exponent_of(n);
  t += "e" + std::to_string(e);
  double v = 0.0;
  const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
  if (r.ec == std::errc::result_out_of_range) {
    // Out of range one way or the other: the power of ten of the first
    // digit that is not 0 says which.
    const std::size_t first = n.digits.find_first_not_of('0');
    const long whole = n.point >= 0 ? n.point : static_cast<long>(n.digits.size());
    return e + whole - static_cast<long>(first) > 0 ? Magnitude::too_large : Magnitude::too_small;
  }
  if (std::isinf(v)) return Magnitude::too_large;
  if (v < std::numeric_limits<double>::min()) return Magnitude::too_small;
  return Magnitude::held;
}

std::optional<Number> parse(std::string_view field) {
  Number n = scan(field);
  if (!n.whole || magnitude(n) == Magnitude::too_small) return std::nullopt;
  return n;
}

bool touching(char left_last, char right_first) {
  return left_last != ' ' && (digit(right_first) || right_first == '.');
}

bool non_finite_word(std::string_view field) {
  const auto b = field.find_first_not_of(' ');
  if (b == std::string_view::npos) return false;
  std::string_view w = field.substr(b, field.find_last_not_of(' ') - b + 1);
  if (sign(w[0])) w.remove_prefix(1);
  std::string up(w);
  for (char& c : up) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return up == "INF" || up == "INFINITY" || up == "NAN" || (up.size() >= 5 && up.starts_with("NAN(") && up.back() == ')');
}

bool number_or_blank(std::string_view field) {
  return field.find_first_not_of(' ') == std::string_view::npos || parse(field).has_value() || non_finite_word(field);
}

std::string why_not(std::string_view field) {
  const Number n = scan(field);
  if (n.whole && magnitude(n) == Magnitude::too_small)
    return "its magnitude is below " + std::string(kSmallestHeld) +
           ", the smallest the program holds (it would be read as 0 or lose digits): write 0, or a number of " +
           std::string(kSmallestHeld) + " or more";
  if (n.text.empty() || n.whole) return {};
  if (n.digits.empty()) {
    if (n.text.size() == 1 && sign(n.text[0])) return "a sign alone: write the number after it, or 0";
    return {};
  }
  // Digits, then an exponent letter and/or a sign without digits after.
  const std::string& x = n.exponent;
  std::size_t j = 0;
  if (exponent_letter(x[0])) ++j;
  if (j < x.size() && sign(x[j])) ++j;
  if (j == 0 || j != x.size()) return {};
  return "its exponent has no digits: write them after " + x + ", or leave the exponent out";
}

bool begins_number(std::string_view word) {
  std::size_t i = 0;
  if (i < word.size() && sign(word[i])) ++i;
  if (i < word.size() && word[i] == '.') ++i;
  return i < word.size() && digit(word[i]);
}

}  // namespace diviva::numtext
