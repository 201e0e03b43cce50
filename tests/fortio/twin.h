/*
 * Random format and item generators build tab-separated case lines, and a source generator turns
 * those lines into Fortran. A write case is W, the format and its typed items; a read case is R,
 * the format, the item types and the record text. A format is normally made first and then walked
 * through its parsed nodes, so that each item suits the descriptor it will meet. The case text
 * goes through generate(), and what the compiled program prints goes through fix_output(). Each
 * case in the generated program, malformed ones included, ends its output with a %% line, which
 * keeps results aligned case by case.
 */
#pragma once
// The Fortran twin of the case driver: turns a list of driver cases into a
// Fortran program that performs the same transfers with gfortran's runtime
// and prints the results in the driver's layout.  Reals read back are
// printed by the program as bit patterns ("@D<hex>", "@F<hex>"); fix_output()
// turns them into the driver's %.17g text.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "diviva/fortio/detail.h"
#include "driver.h"

namespace fortio_twin {

inline std::string fortran_string(const std::string& s) {
  std::string r = "'";
  for (char c : s) {
    // A quote inside an apostrophe-delimited Fortran constant is written twice, so it's becomes
    // 'it''s'.
    if (c == '\'') r += "''";
    else r.push_back(c);
  }
  r += "'";
  return r;
}

// A character constant split into pieces joined with // so that no source
// line grows too long.
inline std::string fortran_text(const std::string& s) {
  // The text is cut before its quotes are doubled, so a doubled pair is never divided between two
  // pieces. 130 characters give pieces of 60, 60 and 10; an empty string takes this short path and
  // gives ''.
  if (s.size() <= 60) return fortran_string(s);
  std::string r;
  for (std::size_t i = 0; i < s.size(); i += 60) {
    if (i) r += " // &\n      ";
    r += fortran_string(s.substr(i, 60));
  }
  return r;
}

// Pads with zeros to 16 digits; with the terminator that fills 17 of the 32 bytes.
inline std::string hex64(std::uint64_t u) {
  char b[32];
  std::snprintf(b, sizeof b, "%016llX", static_cast<unsigned long long>(u));
  return b;
}

// Passes the bits instead of decimal text, so the Fortran compiler does no rounding of its own.
// 1.0 becomes transfer(int(z'3FF0000000000000',8),0d0), where 0d0 only tells transfer() to give a
// real(8).
inline std::string real_literal(double v) {
  std::uint64_t u;
  std::memcpy(&u, &v, 8);
  return std::string("transfer(int(z'") + hex64(u) + "',8),0d0)";
}

// The 4-byte counterpart of real_literal(): 1.0f becomes transfer(int(z'3F800000',4),0.0), and the
// mold 0.0 makes the item default real, so the single-precision editing paths are used.
inline std::string single_literal(float v) {
  std::uint32_t u;
  std::memcpy(&u, &v, 4);
  char b[16];
  std::snprintf(b, sizeof b, "%08X", u);
  return std::string("transfer(int(z'") + b + "',4),0.0)";
}

// Values outside the 32-bit range get the suffix _8, since an unsuffixed literal has default kind:
// 3000000000 becomes 3000000000_8. INT32_MIN needs its own form because Fortran reads -2147483648
// as a minus applied to 2147483648, which does not fit the default kind. Negative values are put
// in parentheses so they can stand anywhere in an expression.
inline std::string int_literal(long long v) {
  bool big = v < INT32_MIN || v > INT32_MAX;
  if (v == INT32_MIN) return "(-2147483647-1)";
  std::string s = std::to_string(v) + (big ? "_8" : "");
  return v < 0 ? std::string("(") + s + ")" : s;
}

// ---- case makers --------------------------------------------------------------

// The data descriptors met by the first n items.
inline std::vector<diviva::fortio::detail::Node> data_nodes(const std::string& format, std::size_t n) {
  namespace d = diviva::fortio::detail;
  // Walks the parsed nodes as an output or input statement would, repeating groups and reverting
  // at the end of the format, until n descriptors are collected. The result may be shorter than n:
  // it is empty for a format with an error, a list-directed one or one without data descriptors,
  // so callers must not assume n entries.
  std::vector<d::Node> out;
  const d::Format& f = d::parse_format(format);
  if (!f.error.empty() || f.list_directed || !f.has_data) return out;
  struct Level {
    // begin is the index of the group_begin node; left counts the passes still to run, the current
    // one included.
    int begin, left;
  };
  std::vector<Level> st;
  int pc = 1, rep = 0;
  // The largest size_t can't equal out.size(), so the first arrival at the end of the format is
  // never taken for a fruitless pass.
  std::size_t seen = static_cast<std::size_t>(-1);
  while (out.size() < n) {
    const d::Node& nd = f.nodes[pc];
    if (nd.op == d::Op::group_begin) {
      st.push_back({pc, nd.repeat});
      ++pc;
    } else if (nd.op == d::Op::group_end) {
      // For a group repeated twice, left goes from 2 to 1 and the walk jumps back to the node
      // after begin, then from 1 to 0 and the level is popped. After a reversion the stack is
      // empty, so a group_end met without its begin is just stepped over.
      if (!st.empty() && --st.back().left > 0) {
        pc = st.back().begin + 1;
      } else {
        if (!st.empty()) st.pop_back();
        ++pc;
      }
    } else if (nd.op == d::Op::format_end) {
      // If nothing was collected since the last arrival here, another reversion would collect
      // nothing either and the loop would not end.
      if (out.size() == seen) break;  // no data descriptor after the reversion point
      seen = out.size();
      pc = f.reversion;
      st.clear();
    } else if (d::is_data(nd.op)) {
      out.push_back(nd);
      // rep is loaded on the first visit to a repeated descriptor and pc stays put until it runs
      // out: 3I5 pushes the same node three times before the walk moves on.
      if (rep == 0) rep = nd.repeat;
      if (--rep == 0) ++pc;
    } else {
      ++pc;
    }
  }
  return out;
}

// Widths of the data descriptors met by the first n items (for text items
// declared with the field's width); -1 past them.
inline std::vector<int> data_widths(const std::string& format, std::size_t n) {
  // Padding with -1 gives exactly n entries, so generate() can index the result by item number
  // even when the format supplies fewer descriptors.
  std::vector<int> w;
  for (const auto& nd : data_nodes(format, n)) w.push_back(nd.w);
  w.resize(n, -1);
  return w;
}

// Number of items one pass through the format takes (reversion not counted).
inline std::size_t items_per_pass(const std::string& format) {
  namespace d = diviva::fortio::detail;
  const d::Format& f = d::parse_format(format);
  if (!f.error.empty() || f.list_directed) return 0;
  std::size_t count = 0;
  // mult holds the product of the enclosing repeat counts, with 1 for the outermost level. For
  // (2(I3,3F5.1)) the group pushes 2, I3 adds 2 and 3F5.1 adds 6, giving 8. The loop leaves out
  // the first and last nodes.
  std::vector<std::size_t> mult{1};
  for (std::size_t i = 1; i + 1 < f.nodes.size(); ++i) {
    const d::Node& nd = f.nodes[i];
    if (nd.op == d::Op::group_begin) mult.push_back(mult.back() * nd.repeat);
    else if (nd.op == d::Op::group_end) mult.pop_back();
    else if (d::is_data(nd.op)) count += mult.back() * nd.repeat;
  }
  return count;
}

// 17 significant digits are enough for a double to survive the trip through text, so the driver
// and the twin start from the same value.
inline std::string g17s(double v) { return fortio_driver::g17(v); }

// A value for an output field: mostly fitting, sometimes extreme.
inline std::string item_for(const diviva::fortio::detail::Node& n, std::mt19937_64& rng, int variant) {
  namespace d = diviva::fortio::detail;
  std::uniform_real_distribution<double> u(0, 1);
  auto pick = [&](double p) { return u(rng) < p; };
  switch (n.op) {
    case d::Op::I:
    case d::Op::B:
    case d::Op::O:
    case d::Op::Z: {
      // Variant 0 leaves a column for the sign: I5 gives magnitudes below 10^4. Variant 1 uses the
      // full width, so -99999 can overflow I5. The cap of 9 digits keeps values within 32 bits,
      // and a field without a positive width is treated as 6 wide.
      int w = n.w > 0 ? n.w : 6;
      double top = std::pow(10.0, std::min(w - (variant ? 0 : 1), 9));
      long long v = static_cast<long long>(u(rng) * top);
      if (pick(0.3)) v = -v;
      if (pick(0.1)) v = 0;
      return std::string("i:") + std::to_string(v);
    }
    case d::Op::A: {
      int len = n.w > 0 ? n.w : 1 + static_cast<int>(u(rng) * 10);
      // The product truncates to 0..6, so the text becomes up to three characters shorter or
      // longer than the field, which exercises padding and truncation.
      if (variant && pick(0.5)) len = std::max(0, len + static_cast<int>(u(rng) * 7) - 3);
      static const char al[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 -+*/().,:_";
      std::string t;
      for (int i = 0; i < len; ++i) t.push_back(al[static_cast<std::size_t>(u(rng) * (sizeof al - 1))]);
      return std::string("s:") + t;
    }
    case d::Op::L:
      return pick(0.5) ? "l:T" : "l:F";
    default: {
      double v;
      if (n.op == d::Op::F && !variant) {
        int w = n.w > 0 ? n.w : 10;
        // The three columns held back are for the point, the sign and a carry from rounding. F10.3
        // gives 4 integer digits, so even -9999.9999, which rounds to -10000.000, just fits in 10
        // columns.
        int ip = std::max(0, w - n.d - 3);
        v = u(rng) * std::pow(10.0, std::min(ip, 15));
      } else {
        // Other real fields get decimal exponents from -20 to 20, or from -300 to 300 in variant
        // 1, where two exponent digits are often too few.
        double e = variant ? -300 + 600 * u(rng) : -20 + 40 * u(rng);
        v = std::pow(10.0, e) * (1 + u(rng));
      }
      if (pick(0.3)) v = -v;
      if (pick(0.05)) v = 0;
      // Negative zero is asked for separately because the sign of a zero has its own output rules,
      // and the bit-pattern literals carry it through to Fortran.
      if (pick(0.03)) v = -0.0;
      if (pick(0.1)) v = std::round(v * 1000) / 1000;
      // (gfortran's EN editing of single-precision items loses the last
      // rounding in some cases; EN is used on double precision only)
      if (n.op != d::Op::EN && pick(0.15)) return std::string("f:") + g17s(static_cast<double>(static_cast<float>(v)));
      return std::string("d:") + g17s(v);
    }
  }
}

// A write case for a format, with items for one pass (plus some more to
// exercise reversion in variant 1).
inline std::string write_case(const std::string& format, std::mt19937_64& rng, int variant) {
  // An unusable or list-directed format counts as 0 items, which leaves a case line with only the
  // format on it. The one or more extra items of variant 1 go past the first pass and so force
  // reversion.
  std::size_t n = items_per_pass(format);
  if (n > 60) n = 60;
  if (variant && n > 0) n += 1 + rng() % 4;
  auto nodes = data_nodes(format, n);
  std::string line = std::string("W\t") + format;
  for (const auto& nd : nodes) line += std::string("\t") + item_for(nd, rng, variant);
  return line;
}


// ---- random cases -------------------------------------------------------------

class RandomCases {
 public:
  // All random choices draw from this one generator, so adding, removing or reordering a draw
  // changes every later case for the same seed.
  explicit RandomCases(std::uint64_t seed) : rng_(seed) {}

  // Both ends are included, and hi must not be below lo: hi = lo - 1 would make the divisor zero.
  int uni(int lo, int hi) { return lo + static_cast<int>(rng_() % static_cast<std::uint64_t>(hi - lo + 1)); }
  bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng_) < p; }

  std::string data_descriptor() {
    switch (uni(0, 11)) {
      case 0:
      case 1: {
        int w = uni(1, 14);
        std::string r = std::string("I") + std::to_string(w);
        // The minimum digit count after the point is kept within w, as the Iw.m form requires.
        if (chance(0.3)) r += std::string(".") + std::to_string(uni(0, w));
        return r;
      }
      case 2:
      case 3: {
        int w = uni(1, 22);
        return std::string("F") + std::to_string(w) + std::string(".") + std::to_string(uni(0, std::min(w, 12)));
      }
      case 4:
      case 5: {
        // (an Ee field of the minimal width with an exponent that does not
        // fit shows a cut exponent in gfortran instead of asterisks; such
        // widths are left out)
        int d = uni(1, 12);
        if (chance(0.3)) {
          int e = uni(1, 4);
          return std::string("E") + std::to_string(uni(d + e + 4, d + e + 12)) + std::string(".") + std::to_string(d) + std::string("E") + std::to_string(e);
        }
        // The range starts below what the field needs, so overflow is covered too. With d = 4,
        // .1234E+05 takes 9 columns while widths run from 7 to 16.
        return std::string("E") + std::to_string(uni(d + 3, d + 12)) + std::string(".") + std::to_string(d);
      }
      case 6: {
        int d = uni(0, 10);
        if (chance(0.3)) {
          int e = uni(1, 4);
          return std::string("ES") + std::to_string(uni(d + e + 4, d + e + 12)) + std::string(".") + std::to_string(d) + std::string("E") + std::to_string(e);
        }
        return std::string("ES") + std::to_string(uni(d + 4, d + 11)) + std::string(".") + std::to_string(d);
      }
      case 7: {
        int d = uni(1, 12);
        return std::string("D") + std::to_string(uni(d + 3, d + 12)) + std::string(".") + std::to_string(d);
      }
      case 8: {
        int d = uni(1, 17);
        std::string r = std::string("G") + std::to_string(uni(d + 5, d + 12)) + std::string(".") + std::to_string(d);
        if (chance(0.2)) r += std::string("E") + std::to_string(uni(1, 4));
        return r;
      }
      case 9:
        // A bare A takes its width from the item; read_case() replaces it with an explicit width.
        return chance(0.3) ? "A" : std::string("A") + std::to_string(uni(1, 12));
      case 10:
        return std::string("L") + std::to_string(uni(1, 4));
      default: {
        int d = uni(1, 8);
        return std::string("EN") + std::to_string(uni(d + 5, d + 10)) + std::string(".") + std::to_string(d);
      }
    }
  }

  std::string control() {
    switch (uni(0, 10)) {
      case 0: {
        std::string t = "'";
        int n = uni(0, 6);
        // Each '' pair stands for one quote in the output; n may be 0, which gives an empty
        // constant.
        for (int i = 0; i < n; ++i) t += chance(0.15) ? std::string("''") : std::string(1, "ab -*+.0"[uni(0, 7)]);
        return t + "'";
      }
      case 1: {
        int n = uni(1, 5);
        // The count before H must match the number of characters that follow exactly, since those
        // characters have no closing delimiter.
        std::string t = std::to_string(n) + "H";
        for (int i = 0; i < n; ++i) t.push_back("xy z-"[uni(0, 4)]);
        return t;
      }
      case 2: return std::to_string(uni(1, 6)) + "X";
      case 3: return std::string("T") + std::to_string(uni(1, 30));
      case 4: return std::string("TL") + std::to_string(uni(1, 8));
      case 5: return std::string("TR") + std::to_string(uni(1, 8));
      case 6: return chance(0.5) ? "/" : ":";
      case 7: return std::to_string(uni(-3, 3)) + "P";
      case 8: return chance(0.5) ? "SP" : (chance(0.5) ? "SS" : "S");
      case 9: return chance(0.5) ? "BN" : "BZ";
      default: return "1X";
    }
  }

  std::string list(int depth, bool input) {
    int n = uni(1, 5);
    std::string r;
    for (int i = 0; i < n; ++i) {
      if (i) r += ",";
      int k = uni(0, 9);
      // Of ten draws, five give a data descriptor, three a control edit and two a nested group.
      // From depth 2 on the group draws become control edits, which bounds the recursion at two
      // levels of groups inside the outer parentheses.
      if (k < 5) {
        std::string d = data_descriptor();
        if (chance(0.2)) d = std::to_string(uni(2, 4)) + d;
        r += d;
      } else if (k < 8 || depth >= 2) {
        std::string c = control();
        // Character constants and Hollerith edits are for output only, so input formats get a skip
        // instead. This has to come before the next test, which then gives the substituted 2X its
        // following field.
        if (input && (c[0] == '\'' || c.find('H') != std::string::npos)) c = "2X";
        // A position edit is always followed by a field: runs of position
        // edits (T after TL after X...) leave the Fortran runtime writing
        // stale buffer bytes, which is nothing to compare against.
        if (c.back() == 'X' || c[0] == 'T') c += std::string(",") + data_descriptor();
        r += c;
      } else {
        r += (chance(0.5) ? std::to_string(uni(1, 3)) : std::string()) + std::string("(") + list(depth + 1, input) + ")";
      }
    }
    return r;
  }

  std::string format(bool input) { return std::string("(") + list(0, input) + ")"; }

  std::string write_case() {
    if (chance(0.1)) return list_write_case();
    std::string f = format(false);
    std::size_t n = items_per_pass(f);
    // The cap keeps case lines short when nested repeats multiply. The extra items then exercise
    // reversion, and n = 0 covers a write with an empty item list, which stops at the first data
    // descriptor.
    if (n > 30) n = 30;
    if (chance(0.3)) n += uni(1, 4);
    if (chance(0.05)) n = 0;
    auto nodes = data_nodes(f, n);
    std::string line = std::string("W\t") + f;
    // Fitting and extreme values are mixed within one record here, as the variant is drawn anew
    // for each item.
    for (const auto& nd : nodes) line += std::string("\t") + item_for(nd, rng_, uni(0, 1));
    return line;
  }

  std::string list_write_case() {
    std::string line = "W\t*";
    int n = uni(0, 6);
    // There is no format to walk, so this node is only a recipe that tells item_for() which kind
    // of value to make. A width of 0 for A lets it pick a length from 1 to 10 before any
    // variation.
    diviva::fortio::detail::Node nd;
    for (int i = 0; i < n; ++i) {
      switch (uni(0, 3)) {
        case 0: nd.op = diviva::fortio::detail::Op::I; nd.w = uni(1, 12); break;
        case 1: nd.op = diviva::fortio::detail::Op::A; nd.w = uni(0, 6); break;
        case 2: nd.op = diviva::fortio::detail::Op::L; break;
        default: nd.op = diviva::fortio::detail::Op::E; nd.w = 20; nd.d = 10; break;
      }
      line += std::string("\t") + item_for(nd, rng_, 1);
    }
    return line;
  }

  // Text for a numeric input field of width w.
  std::string numeric_field(int w, bool real) {
    // Builds a number piece by piece, then fits it to the field. The result has at most w
    // characters but may have fewer, because the padding at the end stops at its first failed
    // draw; fields after a short one then begin further left than the format expects.
    std::string t;
    if (chance(0.1)) return std::string(static_cast<std::size_t>(w), ' ');
    int lead = uni(0, 2);
    t.append(static_cast<std::size_t>(lead), ' ');
    if (chance(0.3)) t.push_back(chance(0.5) ? '-' : '+');
    int nd = uni(1, 10);
    // point is the index of the digit the decimal point precedes. When it equals nd the loop ends
    // before reaching it and no point is written, so the field relies on the implied decimals.
    int point = real && chance(0.6) ? uni(0, nd) : -1;
    for (int i = 0; i < nd; ++i) {
      if (i == point) t.push_back('.');
      t.push_back(static_cast<char>('0' + uni(0, 9)));
      // Embedded blanks are what make BN and BZ differ: under BN they are ignored, under BZ they
      // count as zeros.
      if (chance(0.05)) t.push_back(' ');
    }
    if (real && chance(0.3)) {
      // Fortran accepts a bare sign as the start of an exponent, so 12+3 means 12E+3; the test
      // below keeps a second sign from being added to it.
      t.push_back("EeDd+-"[uni(0, 5)]);
      if (t.back() != '+' && t.back() != '-' && chance(0.5)) t.push_back(chance(0.5) ? '-' : '+');
      int ne = uni(1, 3);
      for (int i = 0; i < ne; ++i) t.push_back(static_cast<char>('0' + uni(0, i == 0 ? 3 : 9)));
    }
    if (chance(0.03)) t[static_cast<std::size_t>(uni(0, static_cast<int>(t.size()) - 1))] = 'x';
    // The excess is cut from the left, so the sign or leading digits go first: -123.45 in a field
    // of 4 becomes 3.45.
    if (static_cast<int>(t.size()) > w) t = t.substr(t.size() - static_cast<std::size_t>(w));
    while (static_cast<int>(t.size()) < w && chance(0.7)) t.push_back(' ');
    return t;
  }

  std::string read_case() {
    namespace d = diviva::fortio::detail;
    if (chance(0.15)) return list_read_case();
    // a sequence of data descriptors with simple positioning between them
    int n = uni(1, 6);
    // f, types and rec grow in step: each descriptor added to the format brings one item type and
    // the columns it will read.
    std::string f = "(";
    std::string types, rec;
    for (int i = 0; i < n; ++i) {
      if (i) f += ",";
      if (chance(0.15)) {
        int k = uni(-2, 2);
        f += std::to_string(k) + "P,";
      }
      if (chance(0.1)) f += chance(0.5) ? "BZ," : "BN,";
      if (chance(0.15)) {
        int x = uni(1, 3);
        f += std::to_string(x) + "X,";
        // The skipped columns are filled with one repeated character, which may be a letter or
        // digit, so a wrong position shows up in the neighbouring fields.
        rec.append(static_cast<std::size_t>(x), "ab 9"[uni(0, 3)]);
      }
      std::string dd = data_descriptor();
      d::Node nd = data_nodes(std::string("(") + dd + ")", 1).front();
      // The record is laid out before any item exists, so a bare A, whose parsed width is
      // negative, must get a definite width first.
      if (nd.op == d::Op::A && nd.w < 0) {
        nd.w = uni(1, 9);
        dd = std::string("A") + std::to_string(nd.w);
      }
      if (nd.w == 0) {
        nd.w = 5;
        dd = dd.substr(0, 1) + std::string("5") + dd.substr(dd.find_first_not_of("0123456789", 1));
      }
      f += dd;
      switch (nd.op) {
        case d::Op::I: types += "i"; rec += numeric_field(nd.w, false); break;
        case d::Op::A: {
          // Half of the items have a length other than the one taken from the field width, or
          // happen to match it. With A8 read into a length of 3, Fortran keeps the rightmost three
          // characters; with a longer item it pads with blanks.
          int len = chance(0.5) ? nd.w : uni(1, 12);
          types += std::string("s") + std::to_string(len);
          std::string t;
          for (int j = 0; j < nd.w; ++j) t.push_back("abc XYZ019"[uni(0, 9)]);
          rec += t;
          break;
        }
        case d::Op::L: {
          types += "l";
          // The text is cut and padded to exactly w columns. With w = 3, two blanks and .f leave
          // only the point in the field, so a logical without its letter also occurs.
          std::string t = std::string(static_cast<std::size_t>(uni(0, nd.w - 1)), ' ') + (chance(0.5) ? "T" : ".f");
          rec += t.substr(0, static_cast<std::size_t>(nd.w));
          rec.append(static_cast<std::size_t>(nd.w) - std::min<std::size_t>(t.size(), nd.w), ' ');
          break;
        }
        default:
          types += chance(0.25) ? "f" : "d";
          rec += numeric_field(nd.w, true);
          break;
      }
      if (chance(0.1)) {
        f += ",/";
        // A backslash and an n, not a real newline, because a case must stay on one line;
        // generate() unescapes the text before splitting it into records.
        rec += "\\n";
      }
    }
    f += ")";
    // Dropping one to three characters makes the last record end before its final field does,
    // which exercises short records.
    if (chance(0.2) && rec.size() > 3) rec.resize(rec.size() - static_cast<std::size_t>(uni(1, 3)));
    return std::string("R\t") + f + std::string("\t") + types + std::string("\t") + rec;
  }

  std::string list_read_case() {
    int n = uni(1, 5);
    std::string types, rec;
    for (int i = 0; i < n; ++i) {
      if (i) rec += chance(0.3) ? "," : (chance(0.1) ? "\\n" : " ");
      switch (uni(0, 3)) {
        case 0:
          types += "i";
          // The repeat count offers the same value to the next item as well, whatever type that
          // item has.
          if (chance(0.2)) rec += "2*";
          rec += std::to_string(uni(-100000, 100000));
          break;
        case 1: {
          types += chance(0.3) ? "f" : "d";
          std::string t = numeric_field(12, true);
          std::string u;
          for (char c : t) {
            // A blank ends a value in list-directed input, so the blanks from numeric_field() are
            // removed; a field that was all blank becomes 0.
            if (c != ' ') u.push_back(c);
          }
          rec += u.empty() ? "0" : u;
          break;
        }
        case 2:
          types += "l";
          rec += chance(0.5) ? ".TRUE." : "F";
          break;
        default:
          types += "s6";
          // The quoted form reads as ab'c d, six characters, which exactly fills s6; xyz needs
          // padding.
          rec += chance(0.5) ? "'ab''c d'" : "xyz";
          break;
      }
    }
    // A slash ends list-directed input, and items not yet read keep their earlier values.
    if (chance(0.1)) rec += " /";
    return std::string("R\t*\t") + types + std::string("\t") + rec;
  }

  std::string cases(int count) {
    std::string r;
    for (int i = 0; i < count; ++i) r += (chance(0.6) ? write_case() : read_case()) + "\n";
    return r;
  }

 private:
  std::mt19937_64 rng_;
};

// Generates the Fortran program for the cases in `cases`.
inline std::string generate(const std::string& cases) {
  std::ostringstream o;
  o << "program twin\n  implicit none\n  integer :: ios\n  character(len=*), parameter :: tf = 'twin.tmp'\n"
       "  character(len=:), allocatable :: fm\n";
  std::istringstream in(cases);
  std::string line;
  int nc = 0;
  while (std::getline(in, line)) {
    // Carriage returns are dropped so that case files with CRLF line ends work. Empty lines and #
    // lines are skipped without taking a case number.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    auto f = fortio_driver::split_tabs(line);
    ++nc;
    o << "  ! case " << nc << "\n";
    if (f.size() < 2 || (f[0] != "W" && f[0] != "R")) {
      // A malformed case still prints a result and its terminator; leaving it out would shift the
      // results of the cases after it.
      o << "  print '(A)', 'ERR'\n  print '(A)', '%%'\n";
      continue;
    }
    // The format goes through a variable so that gfortran checks it at run
    // time, as the driver does.
    o << "  fm = " << fortran_text(f[1]) << "\n";
    std::string fmt = "fm";
    // List-directed only if the first and the last nonblank character are the same single star;
    // the statement must then name * itself, since a variable holding a star is not a valid
    // format.
    bool list = f[1].find_first_not_of(' ') != std::string::npos && f[1][f[1].find_first_not_of(' ')] == '*' &&
                f[1].find_last_not_of(' ') == f[1].find_first_not_of(' ');
    if (f[0] == "W") {
      std::vector<std::string> items;
      bool bad = false;
      for (std::size_t k = 2; k < f.size(); ++k) {
        const std::string& it = f[k];
        if (it.size() < 2 || it[1] != ':') {
          bad = true;
          break;
        }
        std::string v = it.substr(2);
        switch (it[0]) {
          case 'i': items.push_back(int_literal(std::strtoll(v.c_str(), nullptr, 10))); break;
          case 'd': items.push_back(real_literal(std::strtod(v.c_str(), nullptr))); break;
          case 'f': items.push_back(single_literal(std::strtof(v.c_str(), nullptr))); break;
          case 'l': items.push_back((v == "T" || v == "t" || v == ".TRUE." || v == "1") ? ".true." : ".false."); break;
          case 's': items.push_back(fortran_text(fortio_driver::unescape(v))); break;
          default: bad = true;
        }
      }
      if (bad) {
        o << "  print '(A)', 'ERR'\n  print '(A)', '%%'\n";
        continue;
      }
      // The record goes to a scratch file, not straight to standard output, so that dump() can
      // print EOF or ERR alone when the write fails partway.
      o << "  open(10, file=tf, status='replace')\n";
      o << "  write(10, " << (list ? std::string("*") : std::string("fmt=") + fmt) << ", iostat=ios)";
      for (std::size_t k = 0; k < items.size(); ++k) o << (k ? ", &\n      " : " &\n      ") << items[k];
      o << "\n  close(10)\n  call dump(ios)\n";
    } else {
      std::string types = f.size() > 2 ? f[2] : "";
      std::string text = f.size() > 3 ? fortio_driver::unescape(f[3]) : std::string();
      struct Item {
        char t;
        long len;
      };
      std::vector<Item> spec;
      bool bad = false;
      for (std::size_t i = 0; i < types.size(); ++i) {
        char t = types[i];
        long len = 0;
        while (i + 1 < types.size() && types[i + 1] >= '0' && types[i + 1] <= '9') len = len * 10 + (types[++i] - '0');
        if (std::string("idfsl").find(t) == std::string::npos) bad = true;
        spec.push_back({t, len});
      }
      if (bad) {
        o << "  print '(A)', 'ERR'\n  print '(A)', '%%'\n";
        continue;
      }
      // Used only for character items without a length. Entries are matched by item number, and
      // where no positive width is known the item gets length 1.
      auto widths = data_widths(f[1], spec.size());
      // Each read case has its own block because v1, v2 and so on are declared with different
      // types from case to case. Declarations must come before executable statements, hence the
      // separate loops over spec.
      o << "  block\n";
      for (std::size_t k = 0; k < spec.size(); ++k) {
        std::string nm = std::string("v") + std::to_string(k + 1);
        switch (spec[k].t) {
          case 'i': o << "    integer :: " << nm << "\n"; break;
          case 'd': o << "    real(8) :: " << nm << "\n"; break;
          case 'f': o << "    real :: " << nm << "\n"; break;
          case 'l': o << "    logical :: " << nm << "\n"; break;
          case 's': {
            long len = spec[k].len;
            if (len == 0) len = widths[k] > 0 ? widths[k] : 1;
            o << "    character(len=" << len << ") :: " << nm << "\n";
            break;
          }
        }
      }
      o << "    open(10, file=tf, status='replace')\n";
      std::size_t p = 0;
      // Each newline ends a record, and the rest is always written as one more, so a\nb gives two
      // records and an empty text gives one empty record.
      for (;;) {
        std::size_t nl = text.find('\n', p);
        std::string rec = text.substr(p, nl == std::string::npos ? std::string::npos : nl - p);
        o << "    write(10, '(A)') " << fortran_text(rec) << "\n";
        if (nl == std::string::npos) break;
        p = nl + 1;
      }
      o << "    close(10)\n    open(10, file=tf, status='old')\n";
      // Items the read leaves untouched, for example after a slash or a null value, would
      // otherwise be printed undefined.
      for (std::size_t k = 0; k < spec.size(); ++k) {
        std::string nm = std::string("v") + std::to_string(k + 1);
        switch (spec[k].t) {
          case 'i': o << "    " << nm << " = 0\n"; break;
          case 'd': o << "    " << nm << " = 0d0\n"; break;
          case 'f': o << "    " << nm << " = 0.0\n"; break;
          case 'l': o << "    " << nm << " = .false.\n"; break;
          case 's': o << "    " << nm << " = ' '\n"; break;
        }
      }
      o << "    read(10, " << (list ? std::string("*") : std::string("fmt=") + fmt) << ", iostat=ios)";
      for (std::size_t k = 0; k < spec.size(); ++k) o << (k ? ", " : " ") << "v" << k + 1;
      o << "\n    close(10)\n";
      // A negative iostat is an end condition and a positive one an error. Values are printed only
      // when it is zero, since a failed read may have set some items.
      o << "    if (ios < 0) then\n      print '(A)', 'EOF'\n    else if (ios > 0) then\n      print '(A)', 'ERR'\n"
           "    else\n";
      for (std::size_t k = 0; k < spec.size(); ++k) {
        std::string nm = std::string("v") + std::to_string(k + 1);
        switch (spec[k].t) {
          case 'i': o << "      write(*, '(I0)') " << nm << "\n"; break;
          // Z16.16 and Z8.8 keep leading zeros, which gives the fixed line lengths of 18 and 10
          // that fix_output() looks for.
          case 'd': o << "      write(*, '(A,Z16.16)') '@D', " << nm << "\n"; break;
          case 'f': o << "      write(*, '(A,Z8.8)') '@F', " << nm << "\n"; break;
          case 'l': o << "      write(*, '(L1)') " << nm << "\n"; break;
          // The quotes make trailing blanks visible and keep such a line from starting with @.
          case 's': o << "      write(*, '(3A)') '\"', " << nm << ", '\"'\n"; break;
        }
      }
      o << "    end if\n    print '(A)', '%%'\n  end block\n";
    }
  }
  // dump() is an internal procedure, so it sees tf from the main program. Its nonadvancing read
  // returns the number of characters in n, which preserves trailing blanks. A record shorter than
  // buf gives an end-of-record status, so the loop must test for end of file alone and not for any
  // nonzero status.
  o << "contains\n"
       "  subroutine dump(ios)\n"
       "    integer, intent(in) :: ios\n"
       "    character(len=100000) :: buf\n"
       "    integer :: n, st\n"
       "    if (ios < 0) then\n"
       "      print '(A)', 'EOF'\n"
       "    else if (ios > 0) then\n"
       "      print '(A)', 'ERR'\n"
       "    else\n"
       "      open(11, file=tf, status='old')\n"
       "      do\n"
       "        read(11, '(A)', advance='no', size=n, iostat=st) buf\n"
       "        if (is_iostat_end(st)) exit\n"
       "        write(*, '(A)') buf(1:n)\n"
       "      end do\n"
       "      close(11)\n"
       "    end if\n"
       "    print '(A)', '%%'\n"
       "  end subroutine\n"
       "end program\n";
  return o.str();
}

// Turns the program's "@D<hex>" and "@F<hex>" lines into %.17g text.
inline std::string fix_output(const std::string& text) {
  std::istringstream in(text);
  std::ostringstream out;
  std::string line;
  while (std::getline(in, line)) {
    // Both the length and the prefix must match: @D plus 16 digits is 18 characters, @F plus 8 is
    // 10. Other lines pass through unchanged.
    if (line.size() == 18 && line.compare(0, 2, "@D") == 0) {
      std::uint64_t u = std::strtoull(line.c_str() + 2, nullptr, 16);
      double v;
      std::memcpy(&v, &u, 8);
      out << fortio_driver::g17(v) << '\n';
    } else if (line.size() == 10 && line.compare(0, 2, "@F") == 0) {
      std::uint32_t u = static_cast<std::uint32_t>(std::strtoul(line.c_str() + 2, nullptr, 16));
      float v;
      std::memcpy(&v, &u, 4);
      // The float is widened to double first, so it prints with 17 digits: 0.1f gives
      // 0.10000000149011612.
      out << fortio_driver::g17(static_cast<double>(v)) << '\n';
    } else {
      out << line << '\n';
    }
  }
  return out.str();
}

}  // namespace fortio_twin
