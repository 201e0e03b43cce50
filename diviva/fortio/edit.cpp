// Editing of single fields: correctly rounded decimal conversion for output
// (ties to even on the exact binary value) and the input conversions of a
// standard runtime (blanks, implied decimals, scale factors, bare exponents).

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "diviva/fortio/detail.h"
#include "diviva/util/number_text.h"

namespace diviva::fortio::detail {
namespace {

// value = 0.d[0]d[1]...d[n-1] x 10^exp ; n == 0 means zero.
struct Digits {
  char d[800];
  int n = 0;
  int exp = 0;
};

// Rounds ax (> 0, finite) to n >= 1 significant digits from its exact
// binary value (what the runtime does).
void exact_digits(double ax, int n, Digits& out) {
  if (n > 780) n = 780;
  char buf[840];
  auto r = std::to_chars(buf, buf + sizeof buf, ax, std::chars_format::scientific, n - 1);
  const char* p = buf;
  int k = 0;
  out.d[k++] = *p++;
  if (p < r.ptr && *p == '.') {
    ++p;
    while (p < r.ptr && *p != 'e') out.d[k++] = *p++;
  }
  // p at 'e'
  ++p;
  int sign = 1;
  if (*p == '-') {
    sign = -1;
    ++p;
  } else if (*p == '+') {
    ++p;
  }
  int e = 0;
  while (p < r.ptr) e = e * 10 + (*p++ - '0');
  out.n = k;
  out.exp = sign * e + 1;
}

// The same in integer arithmetic, for the usual fields: ax = m 2^q (m of 53
// bits) times 10^k = 5^k 2^k is the integer M = m 5^k (up to 192 bits for
// k <= 55) shifted right by s = -(q + k) bits.  The bits shifted out are the
// exact remainder, so that the rounding (ties to even) is exact as well.
// False outside that range (then the decimal text of ax is made).
struct Wide {
  std::uint64_t w[3];  // w[0] lowest
  bool bit(int i) const { return (w[i / 64] >> (i % 64)) & 1U; }
  bool any_below(int i) const {
    for (int j = 0; j < i / 64; ++j) {
      if (w[j] != 0) return true;
    }
    return i % 64 != 0 && (w[i / 64] & ((std::uint64_t{1} << (i % 64)) - 1)) != 0;
  }
  // Bits i .. i + 63.
  std::uint64_t from(int i) const {
    const int j = i / 64, b = i % 64;
    std::uint64_t r = w[j] >> b;
    if (b != 0 && j + 1 < 3) r |= w[j + 1] << (64 - b);
    return r;
  }
  bool above(int i) const {  // any bit at i + 64 or higher
    const int top = i + 64;
    if (top >= 192) return false;
    if ((w[top / 64] >> (top % 64)) != 0) return true;
    for (int j = top / 64 + 1; j < 3; ++j) {
      if (w[j] != 0) return true;
    }
    return false;
  }
};

constexpr int kMaxPow5 = 55;
constexpr auto kPow5 = [] {
  std::array<unsigned __int128, kMaxPow5 + 1> p{};
  p[0] = 1;
  for (int i = 1; i <= kMaxPow5; ++i) p[i] = p[i - 1] * 5;
  return p;
}();
constexpr std::uint64_t kPow10[20] = {1ULL,
                                      10ULL,
                                      100ULL,
                                      1000ULL,
                                      10000ULL,
                                      100000ULL,
                                      1000000ULL,
                                      10000000ULL,
                                      100000000ULL,
                                      1000000000ULL,
                                      10000000000ULL,
                                      100000000000ULL,
                                      1000000000000ULL,
                                      10000000000000ULL,
                                      100000000000000ULL,
                                      1000000000000000ULL,
                                      10000000000000000ULL,
                                      100000000000000000ULL,
                                      1000000000000000000ULL,
                                      10000000000000000000ULL};

constexpr char kBlanks[] = "        ";
constexpr char kTwoDigits[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// floor(ax 10^k) in `whole` and the rounding of ax 10^k to an integer in
// `rounded`; false when it does not fit the arithmetic here.
bool scaled(std::uint64_t m, int q, int k, std::uint64_t& whole, std::uint64_t& rounded) {
  if (k < 0 || k > kMaxPow5) return false;
  const int s = -(q + k);
  if (k <= 27 && s > 0 && s < 128) {
    // 5^k < 2^63: M = m 5^k fits in 128 bits, and so do its quotient and
    // remainder by 2^s.
    const unsigned __int128 M = static_cast<unsigned __int128>(m) * static_cast<std::uint64_t>(kPow5[k]);
    const unsigned __int128 q2 = M >> s;
    if ((q2 >> 64) != 0) return false;
    whole = static_cast<std::uint64_t>(q2);
    const unsigned __int128 rem = M - (q2 << s);
    const unsigned __int128 half = static_cast<unsigned __int128>(1) << (s - 1);
    rounded = whole + ((rem > half || (rem == half && (whole & 1U) != 0)) ? 1U : 0U);
    return true;
  }
  const unsigned __int128 p = kPow5[k];
  const unsigned __int128 lo = static_cast<unsigned __int128>(m) * static_cast<std::uint64_t>(p);
  const unsigned __int128 hi = static_cast<unsigned __int128>(m) * static_cast<std::uint64_t>(p >> 64);
  const unsigned __int128 mid = (lo >> 64) + static_cast<std::uint64_t>(hi);
  const Wide M{{static_cast<std::uint64_t>(lo), static_cast<std::uint64_t>(mid),
                static_cast<std::uint64_t>(hi >> 64) + static_cast<std::uint64_t>(mid >> 64)}};
  if (s <= 0) {
    // an integer: M 2^-s
    if (M.w[1] != 0 || M.w[2] != 0 || -s >= 64 || (M.w[0] >> (63 + s)) != 0) return false;
    whole = rounded = M.w[0] << -s;
    return true;
  }
  if (s >= 192 || M.above(s)) return false;
  whole = M.from(s);
  rounded = whole;
  if (M.bit(s - 1) && (M.any_below(s - 1) || (whole & 1U) != 0)) ++rounded;
  return true;
}

// ax (> 0, finite) rounded to n <= 15 significant digits as the integer
// `rounded` of n digits: ax ~ 0.rounded x 10^exp10.  False where the
// arithmetic here does not reach (then the decimal text of ax is made).
bool integer_scaled(double ax, int n, std::uint64_t& rounded, int& exp10) {
  if (n > 15 || ax < std::numeric_limits<double>::min()) return false;
  const auto bits = std::bit_cast<std::uint64_t>(ax);
  const std::uint64_t m = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
  const int q = static_cast<int>(bits >> 52) - 1075;
  const int e2 = q + 53;  // ax lies in [2^(e2-1), 2^e2)
  // The decimal exponent D of ax = 2^(e2-1) (1 + f): log2(1 + f) >= f, so
  // the guess is D or, for 3 % of the values, one less (then it is tried
  // again).
  const double f = static_cast<double>(m - (std::uint64_t{1} << 52)) / 4503599627370496.0;
  const double guess = (e2 - 1 + f) * 0.30102999566398119521;
  int d = static_cast<int>(guess);  // floor(guess), without a call
  if (guess < d) --d;
  std::uint64_t whole = 0;
  for (int attempt = 0;; ++attempt) {
    if (attempt == 2 || !scaled(m, q, n - 1 - d, whole, rounded)) return false;
    if (whole >= kPow10[n]) {
      ++d;
    } else if (whole < kPow10[n - 1]) {
      --d;
    } else {
      break;
    }
  }
  if (rounded == kPow10[n]) {
    rounded = kPow10[n - 1];
    d += 1;
  }
  exp10 = d + 1;
  return true;
}

// Writes the n <= 8 digits of x < 10^n (leading zeros included) at p, in
// 32-bit arithmetic and without a loop.
inline void put_short_digits(char* p, int n, std::uint32_t x) {
  // all eight digits, then the last n of them
  const std::uint32_t high = x / 10000, low = x - high * 10000;
  const std::uint32_t h1 = high / 100, l1 = low / 100;
  char e[8];
  std::memcpy(e, kTwoDigits + 2 * h1, 2);
  std::memcpy(e + 2, kTwoDigits + 2 * (high - h1 * 100), 2);
  std::memcpy(e + 4, kTwoDigits + 2 * l1, 2);
  std::memcpy(e + 6, kTwoDigits + 2 * (low - l1 * 100), 2);
  switch (n) {
    case 8: std::memcpy(p, e, 8); break;
    case 7: std::memcpy(p, e + 1, 7); break;
    case 6: std::memcpy(p, e + 2, 6); break;
    case 5: std::memcpy(p, e + 3, 5); break;
    case 4: std::memcpy(p, e + 4, 4); break;
    case 3: std::memcpy(p, e + 5, 3); break;
    case 2: std::memcpy(p, e + 6, 2); break;
    case 1: p[0] = e[7]; break;
    default: break;
  }
}

// Writes the n digits of r < 10^n (leading zeros included) at p.
void put_digits(char* p, int n, std::uint64_t r) {
  if (n <= 8) return put_short_digits(p, n, static_cast<std::uint32_t>(r));
  if (n <= 16) {
    const std::uint64_t high = r / 100000000;
    put_short_digits(p, n - 8, static_cast<std::uint32_t>(high));
    put_short_digits(p + n - 8, 8, static_cast<std::uint32_t>(r - high * 100000000));
    return;
  }
  int i = n;
  for (; i >= 2; i -= 2) {
    std::memcpy(p + i - 2, kTwoDigits + 2 * (r % 100), 2);
    r /= 100;
  }
  if (i == 1) p[0] = static_cast<char>('0' + r);
}

bool integer_digits(double ax, int n, Digits& out) {
  std::uint64_t rounded = 0;
  if (!integer_scaled(ax, n, rounded, out.exp)) return false;
  put_digits(out.d, n, rounded);
  out.n = n;
  return true;
}

// Rounds ax (> 0, finite) to n >= 1 significant digits.
void sig_digits(double ax, int n, Digits& out) {
  if (integer_digits(ax, n, out)) return;
  exact_digits(ax, n, out);
}

// Rounds ax (>= 0, finite) at the 10^-pos place.
void fixed_digits(double ax, int pos, Digits& out) {
  out.n = 0;
  out.exp = 0;
  if (ax == 0) return;
  Digits probe;
  sig_digits(ax, 17, probe);
  int e0 = probe.exp;
  int n = e0 + pos;
  if (n >= 1) {
    sig_digits(ax, n, out);
    if (out.exp >= e0) return;
    // The estimate was one too high (the 17-digit probe carried): round at
    // one digit less.
    e0 -= 1;
    n -= 1;
    if (n >= 1) {
      sig_digits(ax, n, out);
      return;
    }
  }
  if (n < 0) {
    out.n = 0;
    return;
  }
  // n == 0: ax lies below 10^e0 and rounds either to 0 or to 10^e0.
  Digits fine;
  sig_digits(ax, 40, fine);
  bool up = false;
  if (fine.exp == e0) {
    if (fine.d[0] > '5') {
      up = true;
    } else if (fine.d[0] == '5') {
      for (int i = 1; i < fine.n; ++i) {
        if (fine.d[i] != '0') {
          up = true;
          break;
        }
      }
    }
  } else if (fine.exp > e0) {
    up = true;
  }
  if (up) {
    out.d[0] = '1';
    out.n = 1;
    out.exp = e0 + 1;
  } else {
    out.n = 0;
  }
}

void stars(std::string& out, int w) { out.append(static_cast<std::size_t>(std::max(w, 0)), '*'); }

void pad_left(std::string& out, std::string_view s, int w) {
  if (w > static_cast<int>(s.size())) out.append(w - s.size(), ' ');
  out.append(s);
}

// Builds the F form of a rounded value with `dec` decimals; digits are of the
// (already scaled) value: value = 0.d... x 10^exp.
void fixed_text(std::string& s, const Digits& g, int dec, bool lead_zero) {
  int ip = g.n == 0 ? 0 : std::max(g.exp, 0);  // integer digits
  if (ip == 0) {
    if (lead_zero) s.push_back('0');
  } else {
    for (int i = 0; i < ip; ++i) s.push_back(i < g.n ? g.d[i] : '0');
  }
  s.push_back('.');
  for (int j = 0; j < dec; ++j) {
    // fraction digit j has place 10^-(j+1); index in digits: exp + j
    int idx = g.exp + j;
    char c = '0';
    if (g.n > 0 && idx >= 0 && idx < g.n) c = g.d[idx];
    s.push_back(c);
  }
}

bool negative_sign(double v) { return std::signbit(v); }

// Infinity and NaN in a numeric field: "Infinity" where it fits, else "Inf";
// a sign where there is room for it (a minus sign is mandatory).
void edit_special(std::string& out, double v, int w, bool plus) {
  bool nan = std::isnan(v);
  bool neg = !nan && v < 0;
  bool sign = !nan && (neg || plus);
  if (w == 0) w = sign ? 4 : 3;
  if (w < 3 || (neg && w == 3)) return stars(out, w);
  if (nan) return pad_left(out, "NaN", w);
  std::string s = w > (sign ? 8 : 7) ? "Infinity" : "Inf";
  if (sign && w > 3) s.insert(s.begin(), neg ? '-' : '+');
  pad_left(out, s, w);
}

void edit_F(std::string& out, double v, int w, int d, int k, bool plus) {
  if (std::isnan(v) || std::isinf(v)) return edit_special(out, v, w, plus);
  double ax = std::fabs(v);
  Digits g;
  fixed_digits(ax, d + k, g);
  g.exp += k;
  std::string s;
  bool neg = negative_sign(v);
  if (neg) s.push_back('-');
  else if (plus) s.push_back('+');
  std::size_t body = s.size();
  fixed_text(s, g, d, true);
  // The zero before the point is optional when digits follow the point.
  bool optional_zero = d > 0 && s.size() > body + 1 && s[body] == '0' && s[body + 1] == '.';
  if (w == 0) {
    if (optional_zero) s.erase(body, 1);
    out += s;
    return;
  }
  if (static_cast<int>(s.size()) > w) {
    if (optional_zero) s.erase(body, 1);
    if (static_cast<int>(s.size()) > w) return stars(out, w);
  }
  pad_left(out, s, w);
}

// Room for the characters of one field on the stack, for the usual widths;
// it offers what the editing below uses of std::string.
class FieldText {
 public:
  static constexpr int kRoom = 128;
  void push_back(char c) { b_[n_++] = c; }
  void append(std::size_t n, char c) {
    std::memset(b_ + n_, c, n);
    n_ += n;
  }
  void append(const char* first, const char* last) {
    std::memcpy(b_ + n_, first, static_cast<std::size_t>(last - first));
    n_ += static_cast<std::size_t>(last - first);
  }
  FieldText& operator+=(std::string_view s) {
    append(s.data(), s.data() + s.size());
    return *this;
  }
  std::size_t size() const { return n_; }
  char operator[](std::size_t i) const { return b_[i]; }
  void erase(std::size_t pos, std::size_t n) {
    std::memmove(b_ + pos, b_ + pos + n, n_ - pos - n);
    n_ -= n;
  }
  operator std::string_view() const { return {b_, n_}; }

 private:
  char b_[kRoom];
  std::size_t n_ = 0;
};

// The E/D/ES/EN field of a finite value without its leading blanks, in s;
// false for a field of asterisks.
template <class Text>
bool edit_E_text(Text& s, double v, Op op, int w, int d, int e, int k, bool plus) {
  double ax = std::fabs(v);
  bool neg = negative_sign(v);
  if (neg) s.push_back('-');
  else if (plus) s.push_back('+');
  std::size_t body = s.size();
  Digits g;
  int expo = 0;
  if (op == Op::ES) {
    int nd = d + 1;
    if (ax == 0) {
      g.n = 0;
    } else {
      sig_digits(ax, nd, g);
      expo = g.exp - 1;
    }
    s.push_back(g.n ? g.d[0] : '0');
    s.push_back('.');
    for (int i = 1; i < nd; ++i) s.push_back(i < g.n ? g.d[i] : '0');
  } else if (op == Op::EN) {
    if (ax == 0) {
      s += "0.";
      s.append(d, '0');
    } else {
      Digits probe;
      sig_digits(ax, 17, probe);
      int se = probe.exp - 1;
      int m = ((se % 3) + 3) % 3;  // digits before the point minus one
      sig_digits(ax, m + 1 + d, g);
      if (g.exp - 1 > se) {
        // rounding carried into a new digit: 10^(se+1), one more digit
        // before the point, or a new exponent when that makes four
        se += 1;
        m = ((se % 3) + 3) % 3;
        g.d[0] = '1';
        g.n = 1;
      }
      expo = se - m;
      for (int i = 0; i <= m; ++i) s.push_back(i < g.n ? g.d[i] : '0');
      s.push_back('.');
      for (int i = m + 1; i < m + 1 + d; ++i) s.push_back(i < g.n ? g.d[i] : '0');
    }
  } else {
    int nd = k <= 0 ? d + k : d + 1;
    if (ax == 0) {
      g.n = 0;
      expo = 0;
    } else {
      sig_digits(ax, nd, g);
      expo = g.exp - k;
    }
    auto digit = [&](int i) { return i < g.n ? g.d[i] : '0'; };
    if (k <= 0) {
      s.push_back('0');
      s.push_back('.');
      s.append(-k, '0');
      for (int i = 0; i < nd; ++i) s.push_back(digit(i));
    } else {
      for (int i = 0; i < k; ++i) s.push_back(digit(i));
      s.push_back('.');
      for (int i = k; i < nd; ++i) s.push_back(digit(i));
    }
  }
  // exponent part
  int ae = std::abs(expo);
  char letter = op == Op::D ? 'D' : 'E';
  char ebuf[16];
  // the decimal digits of ae at the end of ebuf
  char* const eend = ebuf + sizeof ebuf;
  char* edig = eend;
  for (int a = ae; edig == eend || a != 0; a /= 10) *--edig = static_cast<char>('0' + a % 10);
  if (e == 0 || (e < 0 && w == 0)) {
    s.push_back(letter);
    s.push_back(expo < 0 ? '-' : '+');
    s.append(edig, eend);
  } else if (e > 0) {
    long lim = 1;
    for (int i = 0; i < e && lim < 1000000000L; ++i) lim *= 10;
    if (ae >= lim) return false;
    s.push_back(letter);
    s.push_back(expo < 0 ? '-' : '+');
    int len = static_cast<int>(eend - edig);
    s.append(e - len, '0');
    s.append(edig, eend);
  } else {
    if (ae > 999) return false;
    if (ae <= 99) {
      s.push_back(letter);
      s.push_back(expo < 0 ? '-' : '+');
      s.push_back(static_cast<char>('0' + ae / 10));
      s.push_back(static_cast<char>('0' + ae % 10));
    } else {
      s.push_back(expo < 0 ? '-' : '+');
      s.push_back(static_cast<char>('0' + ae / 100));
      s.push_back(static_cast<char>('0' + ae / 10 % 10));
      s.push_back(static_cast<char>('0' + ae % 10));
    }
  }
  if (w == 0) return true;
  // E and D with k <= 0 have an optional zero before the point.
  bool optional_zero = (op == Op::E || op == Op::D) && k <= 0 && s.size() > body + 1 && s[body] == '0' && s[body + 1] == '.';
  if (static_cast<int>(s.size()) > w) {
    if (optional_zero) s.erase(body, 1);
    if (static_cast<int>(s.size()) > w) return false;
  }
  return true;
}

}  // namespace

// The usual E and D fields (scale factor 0 or 1, up to 15 significant
// digits, a width up to kMaxPlainWidth, no exponent width 0) straight into
// the w characters at f, the digits from one integer rounding.  False, with
// nothing written, for any other field and where edit_E() would write
// asterisks: edit_E() then edits it.  Where it writes a field, it is the
// field edit_E() writes.
bool edit_E_plain_at(char* f, double v, Op op, int w, int d, int e, int k, bool plus) {
  if ((op != Op::E && op != Op::D) || k < 0 || k > 1 || w <= 0 || w > kMaxPlainWidth || e == 0 || e > 4 || d < 0) {
    return false;
  }
  const int nd = k == 0 ? d : d + 1;  // significant digits
  if (nd < 1 || nd > 15) return false;
  const double ax = std::fabs(v);
  std::uint64_t r = 0;
  int expo = 0;
  if (ax != 0) {
    int exp10 = 0;
    if (!integer_scaled(ax, nd, r, exp10)) return false;
    expo = exp10 - k;
  }
  const int ae = expo < 0 ? -expo : expo;
  // exponent part: letter (not for three digits without an exponent
  // width), sign, digits
  int edigits = 2;
  bool letter = true;
  if (e > 0) {
    if (ae >= static_cast<int>(kPow10[e])) return false;
    edigits = e;
  } else if (ae > 99) {
    if (ae > 999) return false;
    edigits = 3;
    letter = false;
  }
  const bool neg = std::signbit(v);
  const bool sign = neg || plus;
  bool lead_zero = k == 0;
  int len = (sign ? 1 : 0) + (k == 0 ? 2 + nd : nd + 1) + (letter ? 1 : 0) + 1 + edigits;
  if (len > w && lead_zero) {
    lead_zero = false;
    --len;
  }
  if (len > w) return false;
  // the leading blanks, eight at a time (in a field of eight or more, eight
  // blanks at its start are overwritten by what follows them)
  const int blanks = w - len;
  if (blanks >= 8) {
    for (int i = 0; i + 8 < blanks; i += 8) std::memcpy(f + i, kBlanks, 8);
    std::memcpy(f + blanks - 8, kBlanks, 8);
  } else if (w >= 8) {
    std::memcpy(f, kBlanks, 8);
  } else {
    for (int i = 0; i < blanks; ++i) f[i] = ' ';
  }
  char* p = f + (w - len);
  if (sign) *p++ = neg ? '-' : '+';
  if (k == 0) {
    if (lead_zero) *p++ = '0';
    *p++ = '.';
    put_digits(p, nd, r);
    p += nd;
  } else {
    put_digits(p + 1, nd, r);
    p[0] = p[1];
    p[1] = '.';
    p += nd + 1;
  }
  if (letter) *p++ = op == Op::D ? 'D' : 'E';
  *p++ = expo < 0 ? '-' : '+';
  if (edigits == 2) {
    std::memcpy(p, kTwoDigits + 2 * ae, 2);
  } else {
    put_short_digits(p, edigits, static_cast<std::uint32_t>(ae));
  }
  return true;
}

namespace {

bool edit_E_plain(std::string& out, double v, Op op, int w, int d, int e, int k, bool plus) {
  char f[kMaxPlainWidth];
  if (!edit_E_plain_at(f, v, op, w, d, e, k, plus)) return false;
  out.append(f, static_cast<std::size_t>(w));
  return true;
}

// E/D/ES/EN editing.
void edit_E(std::string& out, double v, Op op, int w, int d, int e, int k, bool plus) {
  if (std::isnan(v) || std::isinf(v)) return edit_F(out, v, w, d, 0, plus);
  if (op != Op::ES && op != Op::EN && (k <= -d || k >= d + 2)) return stars(out, w);  // refused by the caller
  auto place = [&](const auto& s, bool ok) {
    if (!ok) return stars(out, w);
    pad_left(out, s, w);
  };
  // sign, at most three digits or |k| zeros before the point, the point,
  // d + 1 digits, letter and exponent sign, and the exponent digits
  if (d >= 0 && 8 + std::abs(k) + d + std::max(e, 3) <= FieldText::kRoom) {
    FieldText s;
    place(s, edit_E_text(s, v, op, w, d, e, k, plus));
  } else {
    std::string s;
    place(s, edit_E_text(s, v, op, w, d, e, k, plus));
  }
}

// Decimals of the F form that G editing chooses for |value| m, or -1 for the
// E form.  The decision follows the runtime exactly, including its
// floating-point comparisons against 0.1 - 0.5*10^-(d+1) and 10^d - 0.5 in
// the precision of the item (so 0.995 under G10.2 takes one decimal).
template <class T>
int g_decimals(T m, int d) {
  auto power = [](int n) {
    T r = 1;
    for (int i = 0; i < (n >= 0 ? n : -n); ++i) r *= 10;
    return n >= 0 ? r : T(1) / r;
  };
  const T half = T(0.5);
  volatile T exp_d = power(d);
  volatile T r_sc = T(1) - half / exp_d;
  volatile T temp = T(0.1) * r_sc;
  if (d == 0) return -1;
  if (m == 0) return d - 1;
  if (m < temp || half >= exp_d - m) return -1;
  int mid = 0;
  for (; mid <= d + 1; ++mid) {
    temp = power(mid - 1) * r_sc;
    if (m < temp) break;
  }
  return d + 1 - mid;
}

int g_decimals_of(double v, int d, bool single) {
  if (single) return g_decimals<float>(std::fabs(static_cast<float>(v)), d);
  return g_decimals<double>(std::fabs(v), d);
}

void edit_G(std::string& out, double v, int w, int d, int e, int k, bool plus, bool single) {
  if (std::isnan(v) || std::isinf(v)) return edit_F(out, v, w, d, 0, plus);
  int dec = g_decimals_of(v, d, single);
  if (dec < 0) return edit_E(out, v, Op::E, w, d, e, k, plus);
  if (w == 0) return edit_F(out, v, 0, dec, 0, plus);
  int nblank = e > 0 ? e + 2 : 4;
  if (nblank >= w) nblank = w - 1;
  std::string s;
  edit_F(s, v, w - nblank, dec, 0, plus);
  if (s[0] == '*') return stars(out, w);
  out += s;
  out.append(nblank, ' ');
}

}  // namespace

bool edit_integer(std::string& out, long long v, const Node& n, const EditState& st) {
  if (n.w > 0 && n.d > n.w) return false;  // more digits than the width
  char buf[80];
  char* p = buf + sizeof buf;
  unsigned long long u = v < 0 ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
  int base = n.op == Op::B ? 2 : n.op == Op::O ? 8 : n.op == Op::Z ? 16 : 10;
  if (base != 10) u = static_cast<unsigned long long>(v) & (v < 0 && v >= INT32_MIN ? 0xFFFFFFFFULL : ~0ULL);
  int m = n.d;
  int ndig = 0;
  if (!(u == 0 && m == 0)) {
    do {
      *--p = "0123456789ABCDEF"[u % base];
      u /= base;
      ++ndig;
    } while (u);
  }
  while (ndig < m && p > buf + 2) {
    *--p = '0';
    ++ndig;
  }
  if (base == 10 && ndig > 0) {
    if (v < 0) *--p = '-';
    else if (st.sign_plus) *--p = '+';
  }
  std::string_view s(p, static_cast<std::size_t>(buf + sizeof buf - p));
  if (n.w == 0) {
    out.append(s);
    return true;
  }
  if (static_cast<int>(s.size()) > n.w) stars(out, n.w);
  else pad_left(out, s, n.w);
  return true;
}

namespace {

bool edit_real_with(std::string& out, double v, const Node& n, const EditState& st, bool single, bool quick) {
  int k = st.scale;
  bool finite = !std::isnan(v) && !std::isinf(v);
  switch (n.op) {
    case Op::E:
    case Op::D:
      if (finite && !(k > -n.d && k < n.d + 2)) return false;
      break;
    case Op::G:
      if (n.d < 0) {
        // G0: the list-directed form without its blanks
        std::string s;
        list_real(s, v, single);
        std::size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
        if (a != std::string::npos) out.append(s, a, b - a + 1);
        return true;
      }
      // the exponential form of G obeys the rules of E
      if (finite && g_decimals_of(v, n.d, single) < 0 && !(k > -n.d && k < n.d + 2)) return false;
      break;
    default:
      break;
  }
  // A finite value with at least as many digits after the point as the
  // field is wide cannot fit: asterisks, without first building the digits
  // (a format may ask for up to 10**9).
  if (finite && n.w > 0 && n.d >= n.w) {
    stars(out, n.w);
    return true;
  }
  switch (n.op) {
    case Op::F:
      edit_F(out, v, n.w, n.d, st.scale, st.sign_plus);
      return true;
    case Op::E:
    case Op::D:
    case Op::ES:
    case Op::EN:
      if (quick && finite && edit_E_plain(out, v, n.op, n.w, n.d, n.e, st.scale, st.sign_plus)) return true;
      edit_E(out, v, n.op, n.w, n.d, n.e, st.scale, st.sign_plus);
      return true;
    case Op::G:
      edit_G(out, v, n.w, n.d, n.e, st.scale, st.sign_plus, single);
      return true;
    default:
      return false;
  }
}

}  // namespace

bool edit_real(std::string& out, double v, const Node& n, const EditState& st, bool single) {
  return edit_real_with(out, v, n, st, single, true);
}

bool edit_real_general(std::string& out, double v, const Node& n, const EditState& st, bool single) {
  return edit_real_with(out, v, n, st, single, false);
}

void edit_logical(std::string& out, bool v, const Node& n) {
  int w = n.w < 1 ? 1 : n.w;  // L and L0: one character
  out.append(w - 1, ' ');
  out.push_back(v ? 'T' : 'F');
}

void edit_text(std::string& out, std::string_view s, const Node& n) {
  if (n.w < 0) {
    out.append(s);
    return;
  }
  if (n.w >= static_cast<int>(s.size())) {
    out.append(n.w - s.size(), ' ');
    out.append(s);
  } else {
    out.append(s.substr(0, n.w));
  }
}

void list_integer(std::string& out, long long v) {
  Node n;
  n.op = Op::I;
  n.w = (v >= INT32_MIN && v <= INT32_MAX) ? 11 : 20;
  edit_integer(out, v, n, EditState{});
}

void list_real(std::string& out, double v, bool single) {
  // G25.17E3 for double precision, G16.9E2 for single precision; the
  // exponential form keeps the same number of significant digits (1PE25.16E3).
  int w = single ? 16 : 25, d = single ? 9 : 17, e = single ? 2 : 3;
  if (!std::isnan(v) && !std::isinf(v) && g_decimals_of(v, d, single) < 0) {
    edit_E(out, v, Op::E, w, d - 1, e, 1, false);
    return;
  }
  edit_G(out, v, w, d, e, 1, false, single);
}

// ---- input ------------------------------------------------------------------
//
// The conversions follow the runtime's field scanners: leading blanks are
// skipped, an empty field is zero, a sign alone is zero for reals but an
// error for integers when nothing follows it in the field, blanks inside are
// ignored (BN) or zeros (BZ), an exponent may start with E, D, Q or a bare
// sign, a field without a point has d implied decimals, and the scale factor
// applies only when there is no exponent.

namespace {

bool iequal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }
// Letters of the number syntax (inf, nan) in lower case; other characters
// as they are.
char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// "inf", "infinity", "nan" or "nan(...)", optionally signed, then blanks only.
bool read_special(std::string_view f, double& v) {
  bool neg = false;
  if (!f.empty() && (f[0] == '+' || f[0] == '-')) {
    neg = f[0] == '-';
    f.remove_prefix(1);
  }
  std::size_t end = f.find_last_not_of(' ');
  f = end == std::string_view::npos ? std::string_view() : f.substr(0, end + 1);
  if (iequal(f, "INF") || iequal(f, "INFINITY")) {
    v = neg ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    return true;
  }
  if (iequal(f, "NAN") || (f.size() >= 5 && iequal(f.substr(0, 4), "NAN(") && f.back() == ')')) {
    v = std::numeric_limits<double>::quiet_NaN();
    return true;
  }
  return false;
}

// The powers of ten that are doubles.
constexpr double kExactPow10[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The significant digits of a field: kept from one field to the next, so
// that reading a number allocates nothing.
std::string& digit_buffer() {
  static thread_local std::string digits;
  digits.clear();
  return digits;
}

// The value of the significant digits times 10^e10 (the exponent is
// appended to `digits` for the conversion).
bool to_value(std::string& digits, long e10, bool neg, bool single, double& v) {
  if (digits.empty()) {
    v = neg ? -0.0 : 0.0;
    return true;
  }
  const long ndigits = static_cast<long>(digits.size());
  std::string& text = digits;
  text.push_back('e');
  char ebuf[24];
  text.append(ebuf, std::to_chars(ebuf, ebuf + sizeof ebuf, e10).ptr);
  if (single) {
    float f = 0;
    auto r = std::from_chars(text.data(), text.data() + text.size(), f);
    if (r.ec == std::errc::result_out_of_range) {
      f = e10 + ndigits > 0 ? std::numeric_limits<float>::infinity() : 0.0f;
    } else if (r.ec != std::errc()) {
      return false;
    }
    v = neg ? -static_cast<double>(f) : static_cast<double>(f);
  } else {
    double dv = 0;
    auto r = std::from_chars(text.data(), text.data() + text.size(), dv);
    if (r.ec == std::errc::result_out_of_range) {
      dv = e10 + ndigits > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    } else if (r.ec != std::errc()) {
      return false;
    }
    v = neg ? -dv : dv;
  }
  return true;
}

// implied: decimals when there is no point; scale: applied when there is no
// exponent.
bool convert_real(std::string_view f, int implied, int scale, bool blank_zero, bool single, double& v) {
  std::size_t i = 0, w = f.size();
  while (i < w && f[i] == ' ') ++i;
  if (i == w) {
    v = 0;
    return true;
  }
  {
    char c0 = ascii_lower(f[i]);
    char c1 = i + 1 < w ? ascii_lower(f[i + 1]) : '\0';
    if (c0 == 'i' || c0 == 'n' || ((c0 == '+' || c0 == '-') && (c1 == 'i' || c1 == 'n'))) {
      return read_special(f.substr(i), v);
    }
  }
  bool neg = false;
  if (f[i] == '+' || f[i] == '-') {
    neg = f[i] == '-';
    ++i;
  }
  while (i < w && f[i] == ' ') ++i;
  if (i == w) {
    v = 0;
    return true;
  }
  {
    char c = f[i];
    if (!is_digit(c) && c != '.' && c != 'd' && c != 'D' && c != 'e' && c != 'E') return false;
  }
  // The significant digits are counted here (and the first 19 make the
  // mantissa); their text is made only for the general conversion below.
  const std::size_t start = i;
  std::size_t end = w;  // of the significand
  std::size_t ndigits = 0;
  std::uint64_t mantissa = 0;
  long frac = 0;
  bool seen_dp = false;
  bool has_exp = false;
  long expv = 0;
  for (; i < w; ++i) {
    char c = f[i];
    if (c == ' ' && blank_zero) c = '0';
    if (is_digit(c)) {
      if (ndigits > 0 || c != '0') {
        if (++ndigits <= 19) mantissa = mantissa * 10 + static_cast<std::uint64_t>(c - '0');
      }
      if (seen_dp) ++frac;
      continue;
    }
    if (c == '.') {
      if (seen_dp) return false;
      seen_dp = true;
      continue;
    }
    if (c == ' ') continue;
    if (c == '+' || c == '-') {
      has_exp = true;
      end = i;
      break;
    }
    if (c == 'e' || c == 'E' || c == 'd' || c == 'D' || c == 'q' || c == 'Q') {
      has_exp = true;
      end = i++;
      break;
    }
    return false;
  }
  long exponent = 0;
  if (has_exp) {
    while (i < w && f[i] == ' ') ++i;
    int esign = 1;
    if (i < w && (f[i] == '+' || f[i] == '-')) {
      esign = f[i] == '-' ? -1 : 1;
      ++i;
    }
    if (i >= w) return false;
    for (; i < w; ++i) {
      char c = f[i];
      if (c == ' ') {
        if (blank_zero && expv < 1000000) expv *= 10;
        continue;
      }
      if (!is_digit(c)) return false;
      if (expv < 1000000) expv = expv * 10 + (c - '0');
    }
    exponent = esign * expv;
  } else {
    exponent = -scale;
  }
  if (!seen_dp) exponent -= implied;
  if (exponent >= 10000 || exponent <= -10000) return false;  // the runtime's exponent limit
  // Up to 2^53 with a power of ten up to 10^22 both are doubles, and one
  // multiplication or division rounds the exact product once, as the
  // conversion of the text does.
  const long e10 = exponent - frac;
  if (!single && ndigits > 0 && ndigits <= 19 && mantissa <= (std::uint64_t{1} << 53) && e10 >= -22 && e10 <= 22) {
    const double m = static_cast<double>(mantissa);
    const double x = e10 >= 0 ? m * kExactPow10[e10] : m / kExactPow10[-e10];
    v = neg ? -x : x;
    return true;
  }
  std::string& digits = digit_buffer();
  for (std::size_t j = start; j < end; ++j) {
    char c = f[j];
    if (c == ' ' && blank_zero) c = '0';
    if (is_digit(c) && !(digits.empty() && c == '0')) digits.push_back(c);
  }
  return to_value(digits, e10, neg, single, v);
}

}  // namespace

bool read_integer(std::string_view f, bool blank_zero, long long& v) {
  std::size_t i = 0, w = f.size();
  while (i < w && f[i] == ' ') ++i;
  v = 0;
  if (i == w) return true;
  bool neg = false;
  if (f[i] == '+' || f[i] == '-') {
    neg = f[i] == '-';
    if (++i == w) return false;
  }
  unsigned long long u = 0;
  for (; i < w; ++i) {
    char c = f[i];
    if (c == ' ') {
      if (!blank_zero) continue;
      c = '0';
    }
    if (!is_digit(c)) return false;
    u = u * 10 + static_cast<unsigned>(c - '0');
    if (u > 9223372036854775807ULL) return false;
  }
  v = neg ? -static_cast<long long>(u) : static_cast<long long>(u);
  return true;
}

namespace {

// MANTISSA x 10^E10 (a mantissa of up to 19 digits) as a double, rounded
// once; false where the result is not a normal number (underflow and
// overflow are left to convert_real()).
bool decimal_value(std::uint64_t mantissa, long e10, double& x) {
  if (mantissa <= (std::uint64_t{1} << 53) && e10 >= -22 && e10 <= 22) {
    // Both factors exact: one rounding.
    const double m = static_cast<double>(mantissa);
    x = e10 >= 0 ? m * kExactPow10[e10] : m / kExactPow10[-e10];
    return true;
  }
  // The value is exactly MANTISSA x 10^E10: the library's correctly rounded
  // conversion of that text.
  char text[48];
  char* end_text = std::to_chars(text, text + 24, mantissa).ptr;
  *end_text++ = 'e';
  end_text = std::to_chars(end_text, text + sizeof text, e10).ptr;
  const auto [stop, ec] = std::from_chars(text, end_text, x);
  return ec == std::errc{} && stop == end_text && std::abs(x) >= std::numeric_limits<double>::min() &&
         std::abs(x) <= std::numeric_limits<double>::max();
}

// The usual field of a double, [sign]digits[.digits][(E|D)[sign]digits]
// between blanks, in one pass; false for anything else (blanks inside, a
// bare exponent sign, more digits or a wider exponent than the exact
// arithmetic below takes, ...), which convert_real() then decides.  Where
// it gives a value, it is the value convert_real() gives.
bool plain_real(std::string_view f, int implied, int scale, bool blank_zero, double& v) {
  const char* p = f.data();
  const char* const end = p + f.size();
  while (p < end && *p == ' ') ++p;
  if (p == end) return false;
  bool neg = false;
  if (*p == '+' || *p == '-') {
    neg = *p == '-';
    ++p;
  }
  // Leading zeros, then the significant digits (their count is checked
  // once at the end: a mantissa of more than 19 digits is refused here).
  std::uint64_t mantissa = 0;
  auto digits = [&](const char* q) {
    for (unsigned dgt = 0; q < end && (dgt = static_cast<unsigned char>(*q) - '0') <= 9; ++q) {
      mantissa = mantissa * 10 + dgt;
    }
    return q;
  };
  const char* const first = p;
  while (p < end && *p == '0') ++p;
  const char* sig = p;
  p = digits(p);
  long ndigits = p - sig;
  bool any = p > first;
  long frac = 0;
  const bool seen_dp = p < end && *p == '.';
  if (seen_dp) {
    const char* const f0 = ++p;
    if (ndigits == 0) {
      while (p < end && *p == '0') ++p;
    }
    sig = p;
    p = digits(p);
    ndigits += p - sig;
    frac = p - f0;
    any = any || p > f0;
  }
  if (!any || ndigits > 19) return false;
  long exponent = 0;
  if (p < end && *p != ' ') {
    if (*p != 'E' && *p != 'e' && *p != 'D' && *p != 'd') return false;
    ++p;
    int esign = 1;
    if (p < end && (*p == '+' || *p == '-')) {
      esign = *p == '-' ? -1 : 1;
      ++p;
    }
    const char* e0 = p;
    for (; p < end; ++p) {
      const unsigned dgt = static_cast<unsigned char>(*p) - '0';
      if (dgt > 9) break;
      exponent = exponent * 10 + dgt;
    }
    if (p == e0 || p - e0 > 4) return false;
    exponent *= esign;
  } else {
    exponent = -scale;
  }
  if (p < end && blank_zero) return false;
  for (; p < end; ++p) {
    if (*p != ' ') return false;
  }
  if (!seen_dp) exponent -= implied;
  if (exponent >= 10000 || exponent <= -10000) return false;
  if (ndigits == 0) {
    v = neg ? -0.0 : 0.0;
    return true;
  }
  double x = 0.0;
  if (!decimal_value(mantissa, exponent - frac, x)) return false;
  v = neg ? -x : x;
  return true;
}

}  // namespace

bool read_real(std::string_view field, const Node& n, const EditState& st, bool single, double& v) {
  int implied = n.d < 0 ? 0 : n.d;
  if (!single && plain_real(field, implied, st.scale, st.blank_zero, v)) return true;
  return convert_real(field, implied, st.scale, st.blank_zero, single, v);
}

bool through_1pe(double x, int w, int d, double& v) {
  // sign, leading digit, point, D digits and E+dd fill W; a wider exponent
  // leaves out its letter, and the general path takes it
  if (!std::isfinite(x) || x == 0.0 || d < 0 || w < d + 7) return false;
  std::uint64_t r = 0;
  int exp10 = 0;
  if (!integer_scaled(std::fabs(x), d + 1, r, exp10)) return false;
  // The field d.dd..dE+ee with the D + 1 digits of R reads as R x 10^(ee - D).
  const int expo = exp10 - 1;
  if (expo < -99 || expo > 99) return false;
  double y = 0.0;
  if (!decimal_value(r, expo - d, y)) return false;
  v = std::signbit(x) ? -y : y;
  return true;
}

bool read_real_general(std::string_view field, const Node& n, const EditState& st, bool single, double& v) {
  int implied = n.d < 0 ? 0 : n.d;
  return convert_real(field, implied, st.scale, st.blank_zero, single, v);
}

bool read_logical(std::string_view field, bool& v) {
  std::size_t i = 0;
  while (i < field.size() && field[i] == ' ') ++i;
  if (i < field.size() && field[i] == '.') ++i;
  if (i >= field.size()) return false;
  char c = static_cast<char>(std::toupper(static_cast<unsigned char>(field[i])));
  if (c == 'T') {
    v = true;
    return true;
  }
  if (c == 'F') {
    v = false;
    return true;
  }
  return false;
}

namespace {

// The field without its leading and trailing blanks; false (and WHY) when
// nothing or a blank inside stands there.
bool written_text(std::string_view field, std::string_view& t, std::string& why) {
  const std::size_t a = field.find_first_not_of(' ');
  if (a == std::string_view::npos) {
    why = "no number";
    return false;
  }
  t = field.substr(a, field.find_last_not_of(' ') - a + 1);
  if (t.find(' ') != std::string_view::npos) {
    why = "a blank inside its number";
    return false;
  }
  return true;
}

}  // namespace

bool read_real_as_written(std::string_view field, bool single, double& v, std::string& why) {
  std::string_view t;
  if (!written_text(field, t, why)) return false;
  why = "no number";
  // What a number is, and the words of a value that is not finite, are
  // the grammar's (diviva/util/number_text.h).
  if (numtext::non_finite_word(t)) return read_real_list(t, single, v);
  if (!numtext::parse(t)) {
    // A number of a magnitude the program does not hold says so.
    if (numtext::scan(t).whole) why = numtext::why_not(t);
    return false;
  }
  // The text as it stands: no scale factor, no implied decimals.
  if (!convert_real(t, 0, 0, false, single, v)) return false;
  why.clear();
  return true;
}

bool read_integer_as_written(std::string_view field, long long& v, std::string& why) {
  std::string_view t;
  if (!written_text(field, t, why)) return false;
  why = "no whole number";
  if (!numtext::integer(t)) return false;
  if (!read_integer(t, false, v)) return false;
  why.clear();
  return true;
}

// A list-directed real: [sign] digits [. digits] [exponent], at least one
// digit in the significand and in an exponent, no blanks; or inf/nan.
bool read_real_list(std::string_view f, bool single, double& v) {
  if (f.empty()) return false;
  std::size_t i = 0, w = f.size();
  {
    char c0 = ascii_lower(f[0]);
    char c1 = w > 1 ? ascii_lower(f[1]) : '\0';
    if (c0 == 'i' || c0 == 'n' || ((c0 == '+' || c0 == '-') && (c1 == 'i' || c1 == 'n'))) return read_special(f, v);
  }
  bool neg = false;
  if (f[i] == '+' || f[i] == '-') {
    neg = f[i] == '-';
    ++i;
  }
  std::string& digits = digit_buffer();
  long frac = 0;
  bool seen_dp = false, any = false;
  for (; i < w; ++i) {
    char c = f[i];
    if (c == '.') {
      if (seen_dp) return false;
      seen_dp = true;
    } else if (is_digit(c)) {
      any = true;
      if (!(digits.empty() && c == '0')) digits.push_back(c);
      if (seen_dp) ++frac;
    } else {
      break;
    }
  }
  if (!any) return false;
  long expv = 0;
  if (i < w) {
    char c = static_cast<char>(std::toupper(static_cast<unsigned char>(f[i])));
    if (c == 'E' || c == 'D' || c == 'Q') ++i;
    else if (c != '+' && c != '-') return false;
    int esign = 1;
    if (i < w && (f[i] == '+' || f[i] == '-')) {
      esign = f[i] == '-' ? -1 : 1;
      ++i;
    }
    if (i >= w) return false;
    for (; i < w; ++i) {
      if (!is_digit(f[i])) return false;
      if (expv < 1000000) expv = expv * 10 + (f[i] - '0');
    }
    expv *= esign;
  }
  return to_value(digits, expv - frac, neg, single, v);
}

}  // namespace diviva::fortio::detail
