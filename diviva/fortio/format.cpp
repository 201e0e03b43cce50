// Run-time parsing of edit-descriptor lists, with a cache keyed by the text.

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "diviva/fortio/detail.h"

namespace diviva::fortio::detail {
namespace {

// Turns the text of an edit-descriptor list into a flat vector of nodes, keeps each distinct text
// parsed once for the whole process, and works out the columns its data edits occupy. Nesting is
// expressed by indexes: a group's begin and end nodes hold each other's position in `jump`, so a
// walk can repeat or leave a group without a tree. A parse is a single left-to-right pass over one
// shared position, and the first failure ends it. Callers normally come through the cached lookup,
// whose references stay valid afterwards; the column functions use it too and then walk the nodes
// recursively.
class Parser {
 public:
  explicit Parser(std::string_view s) : s_(s) {}

  Format run() {
    Format f;
    skip_blanks();
    if (pos_ < s_.size() && s_[pos_] == '*') {
      ++pos_;
      skip_blanks();
      // Only a lone star, with blanks around it, is list-directed. That format returns with no
      // nodes at all, so users of the result test `list_directed` before they index into `nodes`.
      if (pos_ == s_.size()) {
        f.list_directed = true;
        return f;
      }
      fail("Unexpected element '*'");
    }
    if (!fail_ && (pos_ >= s_.size() || s_[pos_] != '(')) fail("Missing initial left parenthesis");
    if (!fail_) {
      ++pos_;
      Node outer;
      outer.op = Op::group_begin;
      // Pushed directly and not through push(), because `depth_of_` already starts with the entry
      // for this node. From here on the two vectors grow together, index by index.
      nodes_.push_back(outer);
      list(0);
    }
    if (!fail_) {
      // The outer group's jump is the index of the format_end node added next, not of a group_end:
      // list(0) consumes the closing parenthesis without making a node for it. For
      // "(I5,2(F8.2),A3)" the nodes are 0 outer, 1 I, 2 group begin, 3 F, 4 group end, 5 A, 6
      // format_end, so node 0 jumps to 6.
      nodes_[0].jump = static_cast<int>(nodes_.size());
      Node end;
      end.op = Op::format_end;
      end.jump = 0;
      nodes_.push_back(end);
      // Text after the closing parenthesis is ignored, as the runtime does.
    }
    // A failed parse hands back only the message and its offset in the text; the nodes gathered so
    // far are dropped, so `nodes` stays empty beside a non-empty `error`.
    if (fail_) {
      f.error = err_;
      f.error_pos = static_cast<int>(err_pos_);
      return f;
    }
    f.nodes = std::move(nodes_);
    // Reversion goes back to the last top-level group (with its repeat
    // count), or to the start when there is none.
    f.reversion = 1;
    // The last index is left out because format_end has no entry in `depth_of_`. Groups directly
    // inside the outer parentheses have depth 1, and the last one wins: "(I5,2(F8.2),A3)" gives 2,
    // while a group nested deeper never counts.
    for (int i = 1; i < static_cast<int>(f.nodes.size()) - 1; ++i) {
      if (f.nodes[i].op == Op::group_begin && depth_of_[i] == 1) f.reversion = i;
    }
    for (auto& n : f.nodes) {
      if (is_data(n.op)) f.has_data = true;
    }
    // Has to run after every jump is filled in, since the jumps bound the scan of each group.
    mark_lone_fields(f.nodes);
    return f;
  }

 private:
  std::string_view s_;
  std::size_t pos_ = 0;
  std::vector<Node> nodes_;
  // Nesting depth of each node, parallel to `nodes_`; needed only to find the reversion point.
  std::vector<int> depth_of_{0};
  bool fail_ = false;
  std::string err_;
  std::size_t err_pos_ = 0;

  // Marks the groups such as 1004(E17.9E3,1X) or 5(1X,1PE12.5), one E or D
  // field between X, TR and P edits, whose repeats the record engine may
  // carry out in one loop.
  static void mark_lone_fields(std::vector<Node>& nodes) {
    // Starts at 1, so the outer parentheses themselves are never marked. In "(5(1X,1PE12.5))" the
    // group is node 1 and its E field node 4, so `lone_field` becomes 4.
    for (int i = 1; i + 1 < static_cast<int>(nodes.size()); ++i) {
      Node& g = nodes[static_cast<std::size_t>(i)];
      if (g.op != Op::group_begin) continue;
      int field = 0;
      bool lone = true;
      for (int j = i + 1; j < g.jump && lone; ++j) {
        const Node& b = nodes[static_cast<std::size_t>(j)];
        if (b.op == Op::x || b.op == Op::tr || b.op == Op::scale) continue;
        // The field must have no repeat of its own and be the first one met. Anything else, such
        // as a literal, a slash, a second field or an inner group, disqualifies the group.
        if ((b.op == Op::E || b.op == Op::D) && b.repeat == 1 && field == 0) {
          field = j;
        } else {
          lone = false;
        }
      }
      if (lone && field > 0) g.lone_field = field;
    }
  }

  void fail(std::string msg) {
    // The first error wins. Some callers carry on for a few steps after a failure (number()
    // returns 0, which may then be refused as a zero repeat count), and this keeps the original
    // message and position.
    if (fail_) return;
    fail_ = true;
    err_ = std::move(msg);
    err_pos_ = pos_;
  }
  void skip_blanks() {
    while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t')) ++pos_;
  }
  // Leaves the position on the character and raises only the returned copy to upper case, so
  // descriptors may be written in either case while literal text keeps its own. The '\0' stands
  // for the end of the text.
  char peek() {
    skip_blanks();
    return pos_ < s_.size() ? static_cast<char>(std::toupper(static_cast<unsigned char>(s_[pos_]))) : '\0';
  }
  bool digit_next() {
    skip_blanks();
    return pos_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[pos_]));
  }
  // Unsigned number (blanks inside are ignored as in fixed-form formats).
  int number() {
    long long v = 0;
    // digit_next() steps over blanks, so "1 0" is 10, and "I5 1X" is I51 followed by X: a comma is
    // what keeps two such numbers apart.
    while (digit_next()) {
      v = v * 10 + (s_[pos_] - '0');
      // Tested after every digit, so `v` is at most 1000000000 before the next multiplication. The
      // sum cannot overflow long long, and an accepted value fits an int, also when negated for a
      // scale factor.
      if (v > 1000000000) {
        fail("Repeat count or width too large");
        return 0;
      }
      ++pos_;
    }
    return static_cast<int>(v);
  }
  void push(Node n, int depth) {
    nodes_.push_back(std::move(n));
    depth_of_.push_back(depth);
  }

  // Parses items up to the matching ')'.
  void list(int depth) {
    // True once an item has been read since the opening parenthesis or the last comma. It only
    // decides whether a comma may stand here: items may follow each other without one, and a comma
    // just before ')' is accepted.
    bool after_item = false;
    for (;;) {
      if (fail_) return;
      char c = peek();
      if (c == '\0') {
        fail("Missing right parenthesis");
        return;
      }
      if (c == ')') {
        ++pos_;
        return;
      }
      if (c == ',') {
        // a comma must follow an item ("(,I2)" and "(I2,,I3)" are refused)
        if (!after_item) {
          fail("Unexpected element ',' in format");
          return;
        }
        ++pos_;
        after_item = false;
        continue;
      }
      after_item = true;
      // optional (signed) count
      bool has_count = false, negative = false;
      int count = 0;
      if (c == '+' || c == '-') {
        negative = (c == '-');
        ++pos_;
        if (!digit_next()) {
          fail("Expected P edit descriptor");
          return;
        }
      }
      if (digit_next()) {
        has_count = true;
        count = number();
      }
      c = peek();
      if (negative) {
        if (c != 'P') {
          fail("Expected P edit descriptor");
          return;
        }
      }
      // peek() has moved past the blanks, so this is the opening quote itself; an unterminated
      // constant is reported there and not at the end of the text.
      std::size_t start = pos_;
      switch (c) {
        case '\'':
        case '"': {
          if (has_count) {
            fail("Unexpected element in format");
            return;
          }
          char q = s_[pos_++];
          std::string text;
          if (!take_quoted(s_, pos_, q, text)) {
            pos_ = start;
            fail("Unterminated character constant in format");
            return;
          }
          Node n;
          n.op = Op::literal;
          n.text = std::move(text);
          push(std::move(n), depth);
          break;
        }
        case 'H': {
          if (!has_count || count == 0) {
            fail("Positive width required with H descriptor");
            return;
          }
          ++pos_;
          // The count takes raw characters straight after the H, blanks, commas and parentheses
          // included: in "4Ha,b)" the text is "a,b)" and that parenthesis closes nothing.
          if (pos_ + count > s_.size()) {
            fail("Hollerith constant extends past the end of the format");
            return;
          }
          Node n;
          n.op = Op::literal;
          n.text = std::string(s_.substr(pos_, count));
          pos_ += count;
          push(std::move(n), depth);
          break;
        }
        case 'P': {
          if (!has_count) {
            fail("Expected P edit descriptor");  // P needs a scale factor
            return;
          }
          ++pos_;
          Node n;
          n.op = Op::scale;
          // A count of zero is valid here, unlike a repeat count: 0P sets the scale factor back to
          // zero.
          n.k = negative ? -count : count;
          push(std::move(n), depth);
          continue;  // a data descriptor may follow without a comma
        }
        case 'X': {
          ++pos_;
          Node n;
          n.op = Op::x;
          n.w = has_count ? count : 1;
          push(std::move(n), depth);
          break;
        }
        case 'T': {
          ++pos_;
          Node n;
          char c2 = peek();
          if (c2 == 'L' || c2 == 'R') {
            ++pos_;
            n.op = c2 == 'L' ? Op::tl : Op::tr;
          } else {
            n.op = Op::t;
          }
          if (has_count) {
            fail("Unexpected element in format");
            return;
          }
          if (!digit_next()) {
            fail("Positive width required in format");
            return;
          }
          n.w = number();
          // Columns count from 1, so T0 is refused, while TL0 and TR0 pass.
          if (n.op == Op::t && n.w == 0) {
            fail("Positive width required in format");
            return;
          }
          push(std::move(n), depth);
          break;
        }
        case '/': {
          ++pos_;
          Node n;
          n.op = Op::slash;
          n.w = has_count ? count : 1;
          push(std::move(n), depth);
          continue;
        }
        case ':': {
          ++pos_;
          Node n;
          n.op = Op::colon;
          push(std::move(n), depth);
          continue;
        }
        case '(': {
          ++pos_;
          // Bounds the recursion of list(): 50 levels of groups may stand inside the outer
          // parentheses, and the next one fails.
          if (depth >= 50) {
            fail("Parentheses nested too deeply in format");
            return;
          }
          Node n;
          n.op = Op::group_begin;
          n.repeat = has_count ? count : 1;
          if (has_count && count == 0) {
            fail("Zero repeat count in format");
            return;
          }
          // Kept as an index and not as a reference, because the nested list() call adds nodes and
          // may reallocate the vector before the jump is filled in.
          int b = static_cast<int>(nodes_.size());
          push(std::move(n), depth + 1);
          list(depth + 1);
          if (fail_) return;
          Node e;
          e.op = Op::group_end;
          e.jump = b;
          int ei = static_cast<int>(nodes_.size());
          push(std::move(e), depth + 1);
          nodes_[b].jump = ei;
          break;
        }
        case 'S': {
          ++pos_;
          char c2 = peek();
          Node n;
          if (c2 == 'P') {
            ++pos_;
            n.op = Op::sign_plus;
          } else if (c2 == 'S') {
            ++pos_;
            n.op = Op::sign_suppress;
          } else {
            n.op = Op::sign_suppress;
          }
          push(std::move(n), depth);
          break;
        }
        case 'B': {
          ++pos_;
          char c2 = peek();
          // BN and BZ are control edits; a B followed by anything else is the data edit, as in B8.
          if (c2 == 'N' || c2 == 'Z') {
            ++pos_;
            Node n;
            n.op = c2 == 'N' ? Op::blank_null : Op::blank_zero;
            push(std::move(n), depth);
            break;
          }
          data_descriptor(Op::B, has_count, count, depth);
          break;
        }
        case 'I':
        case 'F':
        case 'D':
        case 'G':
        case 'A':
        case 'L':
        case 'O':
        case 'Z': {
          ++pos_;
          Op op = c == 'I' ? Op::I : c == 'F' ? Op::F : c == 'D' ? Op::D : c == 'G' ? Op::G : c == 'A' ? Op::A
                : c == 'L' ? Op::L : c == 'O' ? Op::O : Op::Z;
          data_descriptor(op, has_count, count, depth);
          break;
        }
        case 'E': {
          ++pos_;
          char c2 = peek();
          Op op = Op::E;
          if (c2 == 'S') {
            ++pos_;
            op = Op::ES;
          } else if (c2 == 'N') {
            ++pos_;
            op = Op::EN;
          }
          data_descriptor(op, has_count, count, depth);
          break;
        }
        default:
          // The end of the text can arrive here too, after a count as in "(3", and is then shown
          // as a blank. The message quotes the character as written, not in upper case.
          fail(std::string("Unexpected element '") + (pos_ < s_.size() ? s_[pos_] : ' ') + "' in format");
          return;
      }
    }
  }

  void data_descriptor(Op op, bool has_count, int count, int depth) {
    Node n;
    n.op = op;
    if (has_count) {
      if (count == 0) {
        fail("Zero repeat count in format");
        return;
      }
      n.repeat = count;
    }
    // Without digits `w` keeps the default of Node. As number() never returns a negative value,
    // the tests for `w < 0` below refuse a missing width and let an explicit 0 through.
    if (digit_next()) n.w = number();
    switch (op) {
      case Op::A:
        if (n.w == 0) fail("Positive width required in format");
        break;
      case Op::L:
        break;
      case Op::I:
      case Op::B:
      case Op::O:
      case Op::Z:
        if (n.w < 0) {
          fail("Nonnegative width required in format");
          return;
        }
        if (peek() == '.') {
          ++pos_;
          if (!digit_next()) {
            fail("Positive width required in format");
            return;
          }
          n.d = number();
        }
        break;
      case Op::F:
      case Op::E:
      case Op::ES:
      case Op::EN:
      case Op::D:
      case Op::G:
        if (n.w < 0) {
          fail("Positive width required in format");
          return;
        }
        if (peek() != '.') {
          // G0 is the one real edit that may stand without a period and decimals.
          if (op == Op::G && n.w == 0) break;
          fail("Period required in format specifier");
          return;
        }
        ++pos_;
        if (!digit_next()) {
          fail("Nonnegative width required in format");
          return;
        }
        n.d = number();
        // F and D take no exponent width, so in "F8.2E10.3" the E starts a new edit. After E, ES,
        // EN or G the same letter belongs to the edit: E12.4E3 has `e` = 3.
        if (op != Op::F && op != Op::D && peek() == 'E') {
          ++pos_;
          if (!digit_next()) {
            fail("Positive exponent width required in format");
            return;
          }
          n.e = number();
        }
        break;
      default:
        break;
    }
    // Catches failures that did not return at once, such as a number that is too large or A0, so
    // that no half-read node is stored.
    if (fail_) return;
    push(std::move(n), depth);
  }
};

}  // namespace

namespace {

// Hash and equality that look strings up by view, without a copy.
struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

}  // namespace

// Parses afresh on each call and returns a Format of the caller's own, bypassing the cache.
Format parse_format_text(std::string_view text) { return Parser(text).run(); }

const Format& parse_format(std::string_view text) {
  static std::mutex mu;
  // Entries are never removed and each Format has its own allocation, so the returned references
  // stay valid while other threads add formats. Formats with errors are cached like the rest.
  static std::unordered_map<std::string, std::unique_ptr<Format>, TextHash, std::equal_to<>> cache;
  // Recent formats by the address of their text: a statement is usually
  // executed many times with the same literal, and a few statements take
  // turns.  The text is compared as well (another text may come at the same
  // address); the cached key's text lives as long as the program.
  struct Recent {
    const char* at = nullptr;
    std::string_view text;
    const Format* format = nullptr;
  };
  constexpr std::size_t kSlots = 64;
  static thread_local std::array<Recent, kSlots> recent;
  // Addresses within the same 8 bytes share a slot, as do those 512 bytes apart (64 slots of 8). A
  // collision only replaces the slot and costs a lookup under the lock.
  Recent& slot = recent[(reinterpret_cast<std::uintptr_t>(text.data()) >> 3) % kSlots];
  // Needs no lock, since the slots belong to the thread and the cached formats are handed out as
  // const. The null test comes first because an unused slot would otherwise match an empty text
  // whose data pointer is null.
  if (slot.format != nullptr && slot.at == text.data() && slot.text == text) return *slot.format;
  std::lock_guard<std::mutex> lock(mu);
  auto it = cache.find(text);
  if (it == cache.end()) {
    auto f = std::make_unique<Format>(Parser(text).run());
    it = cache.emplace(std::string(text), std::move(f)).first;
  }
  // The view is taken from the cache's key and not from the caller's text, whose buffer may be
  // gone or changed by the next call.
  slot = Recent{text.data(), it->first, it->second.get()};
  return *slot.format;
}

}  // namespace diviva::fortio::detail

namespace diviva::fortio {

namespace {

using detail::Node;
using detail::Op;

const char* letters(Op op) {
  switch (op) {
    case Op::I: return "I";
    case Op::F: return "F";
    case Op::E: return "E";
    case Op::ES: return "ES";
    case Op::EN: return "EN";
    case Op::D: return "D";
    case Op::G: return "G";
    case Op::A: return "A";
    case Op::L: return "L";
    case Op::B: return "B";
    case Op::O: return "O";
    case Op::Z: return "Z";
    default: return "";
  }
}

// Walks nodes [from, to) of a format once per repeat, placing its data
// edits from column `col`; false when the record ends (a slash, the end of
// the format, or an edit whose width the format does not give).
bool place(const std::vector<Node>& nodes, int from, int to, int& col, int& scale, std::vector<FieldPlace>& out,
           int* record = nullptr) {
  // `col` and `scale` are references, so both carry on through groups and repeats.
  // "(1PE12.5,2(1X,F8.2))" gives 1PE12.5 in columns 1-12, then 1PF8.2 in 14-21 and in 23-30.
  for (int i = from; i < to; ++i) {
    const Node& n = nodes[static_cast<std::size_t>(i)];
    switch (n.op) {
      case Op::literal: col += static_cast<int>(n.text.size()); break;
      case Op::x:
      case Op::tr: col += std::max(n.w, 1); break;
      // Moving left stops at column 1: TL10 from column 6 gives 1, not -4.
      case Op::tl: col = std::max(1, col - std::max(n.w, 1)); break;
      case Op::t: col = n.w; break;
      case Op::scale: scale = n.k; break;
      case Op::slash:
        // Without a record counter a slash ends the walk, and the false unwinds every enclosing
        // group, so later repeats are not placed either.
        if (record == nullptr) return false;
        *record += std::max(n.w, 1);
        col = 1;
        break;
      case Op::format_end: return false;
      case Op::group_begin: {
        for (int r = 0; r < n.repeat; ++r)
          if (!place(nodes, i + 1, n.jump, col, scale, out, record)) return false;
        // Lands on the matching group_end, and the loop's increment then steps past it.
        i = n.jump;
        break;
      }
      case Op::group_end: break;
      default: {
        if (!detail::is_data(n.op)) break;
        if (n.w <= 0) return false;
        std::string edit;
        if (scale != 0 && (n.op == Op::E || n.op == Op::D || n.op == Op::F || n.op == Op::G))
          edit = std::to_string(scale) + "P";
        edit += letters(n.op);
        edit += std::to_string(n.w);
        if (n.d >= 0 && n.op != Op::A && n.op != Op::L) edit += "." + std::to_string(n.d);
        if (n.e >= 0) edit += "E" + std::to_string(n.e);
        for (int r = 0; r < n.repeat; ++r) {
          // A repeated edit gives one entry per field, all with the same text and without the
          // count: 3I5 from column 1 gives I5 at 1-5, 6-10 and 11-15.
          out.push_back({col, col + n.w - 1, edit, record != nullptr ? *record : 0});
          col += n.w;
        }
      }
    }
  }
  return true;
}

}  // namespace

std::vector<FieldPlace> field_places(std::string_view format) {
  const detail::Format& f = detail::parse_format(format);
  std::vector<FieldPlace> out;
  if (!f.error.empty() || f.list_directed || f.nodes.empty()) return out;
  int col = 1, scale = 0;
  // Starts after the outer group's begin node and stops before format_end. The result of place()
  // is not needed, because an early end leaves the fields placed so far in `out`.
  place(f.nodes, 1, f.nodes[0].jump, col, scale, out);
  return out;
}

std::vector<FieldPlace> field_places_all(std::string_view format) {
  const detail::Format& f = detail::parse_format(format);
  std::vector<FieldPlace> out;
  if (!f.error.empty() || f.list_directed || f.nodes.empty()) return out;
  int col = 1, scale = 0, record = 0;
  // With the counter passed, slashes advance the record and reset the column: in "(I5,2/,F8.2)"
  // the I5 is in record 0 and the F8.2 in record 2, columns 1-8.
  place(f.nodes, 1, f.nodes[0].jump, col, scale, out, &record);
  return out;
}

}  // namespace diviva::fortio
