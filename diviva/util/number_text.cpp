// What a number is, as it stands in the text of an input (see number_text.h).

#include "diviva/util/number_text.h"

#include <cctype>

namespace diviva::numtext {

namespace {

bool digit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }
bool sign(char c) { return c == '+' || c == '-'; }
bool exponent_letter(char c) { return std::string_view("EeDdQq").find(c) != std::string_view::npos; }

}  // namespace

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

std::optional<Number> parse(std::string_view field) {
  Number n = scan(field);
  if (!n.whole) return std::nullopt;
  return n;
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
