#pragma once
// Internals of the formatted-record layer: parsed edit-descriptor lists,
// field editing and the record engine.  Not for use outside diviva/fortio.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "diviva/fortio/fortio.h"

namespace diviva::fortio::detail {

// The longest record a write builds and a read takes.  Every record of the
// program's files is far shorter; a format whose widths ask for more (a width
// or a position of a billion characters) ends the statement with the
// runtime's message for a record longer than its record length instead of
// filling the memory, and a file of endless bytes without a line end (a
// device as input) ends the read with an error.
inline constexpr std::size_t kMaxRecord = std::size_t{1} << 20;

// ---- Parsed formats ---------------------------------------------------------

enum class Op : std::uint8_t {
  literal,      // text
  x,            // n blanks / skip n (count in w)
  t,            // tab to column w
  tl,           // tab left w
  tr,           // tab right w
  slash,        // w new records
  colon,        // stop if no items remain
  scale,        // kP (k in k)
  sign_plus,    // SP
  sign_suppress,// SS, S
  blank_null,   // BN
  blank_zero,   // BZ
  group_begin,  // repeat in repeat, matching end in jump
  group_end,    // matching begin in jump
  format_end,   // the closing parenthesis of the whole format
  // data edit descriptors
  I, F, E, ES, EN, D, G, A, L, B, O, Z
};

inline bool is_data(Op op) { return op >= Op::I; }

struct Node {
  Op op = Op::literal;
  int repeat = 1;
  int w = -1;    // width (-1: none given)
  int d = -1;    // digits after the point / minimum digits for I (m)
  int e = -1;    // exponent digits (-1: none given)
  int k = 0;     // scale factor for Op::scale
  int jump = 0;  // group partner
  // group_begin of a group that holds one E or D descriptor (no repeat
  // count of its own) between X, TR and P edits only: the index of that
  // descriptor; 0 for every other node.
  int lone_field = 0;
  std::string text;  // literal text
};

struct Format {
  std::vector<Node> nodes;  // ends with Op::format_end
  int reversion = 0;        // node index where format reversion restarts
  bool has_data = false;
  bool list_directed = false;
  std::string error;        // non-empty: the format is invalid
  int error_pos = 0;        // offset of the fault in the text
};

// Parses (and caches) a format text; never returns null.
const Format& parse_format(std::string_view text);
// Parses a format text without keeping it.
Format parse_format_text(std::string_view text);

// ---- Field editing (output) ---------------------------------------------------

struct EditState {
  int scale = 0;
  bool sign_plus = false;
  bool blank_zero = false;
};

// Appends the edited field to out.
// False when the minimum digit count exceeds the width.
bool edit_integer(std::string& out, long long v, const Node& n, const EditState& st);
// False when the scale factor or the digit count rules the descriptor out.
bool edit_real(std::string& out, double v, const Node& n, const EditState& st, bool single);
// The same without the shortcut for the usual E and D fields; for the tests,
// which hold the two against each other.
bool edit_real_general(std::string& out, double v, const Node& n, const EditState& st, bool single);
// The widest field edit_E_plain_at() writes.
inline constexpr int kMaxPlainWidth = 64;
// The usual E and D fields of a finite value (scale factor 0 or 1, up to 15
// significant digits, a width up to kMaxPlainWidth, no exponent width 0)
// written straight into the w characters at `field`: the characters
// edit_real() writes.  False, with nothing written, for any other field and
// for a field of asterisks.
bool edit_E_plain_at(char* field, double v, Op op, int w, int d, int e, int k, bool plus);
void edit_logical(std::string& out, bool v, const Node& n);
void edit_text(std::string& out, std::string_view s, const Node& n);

// List-directed output of one value (without the separator).
void list_integer(std::string& out, long long v);
void list_real(std::string& out, double v, bool single);

// ---- Field conversion (input) -------------------------------------------------

// Each returns false on a malformed field.
bool read_integer(std::string_view field, bool blank_zero, long long& v);
bool read_real(std::string_view field, const Node& n, const EditState& st, bool single, double& v);
// The field-by-field scanner read_real() takes the unusual fields to; for
// the tests, which hold the two against each other.
bool read_real_general(std::string_view field, const Node& n, const EditState& st, bool single, double& v);
bool read_logical(std::string_view field, bool& v);
// A field of a record read as written (read_as_written): the number its
// text spells, whatever scale factor or implied decimals the edit has, or
// false with WHY saying what the field holds instead: nothing, a blank
// inside the number, or text that is no number.  What a number is (a real:
// [sign]digits[.digits][exponent], the exponent a letter E, D or Q with an
// optional sign, or a sign alone (1.0-150), followed by its digits; a whole
// number: [sign]digits), and the words of a value that is not finite
// (Infinity, NaN), are the one grammar of every input,
// diviva/util/number_text.h.
bool read_real_as_written(std::string_view field, bool single, double& v, std::string& why);
// What a record read as written holds in a field after which it holds
// nothing but blanks (a record cut short).
inline constexpr std::string_view kRecordEndsBefore = "the record ends before it";
// What a record read as written holds where its format skips columns (an
// X, TR or T edit) between fields or texts: a number moved out of its field.
inline constexpr std::string_view kSkippedColumns =
    "which its format skips: the columns between fields stand blank, and a number stands wholly inside its field";
// What a record read as written holds in a number field that its number
// fills, from a digit or a point in its first column, right after the
// last column of the number field before it: where one number ends and
// the next begins cannot be told (a value moved one column right:
// "1.0E+052.5" read as 1.0 and 52.5).
inline constexpr std::string_view kTouching =
    "a number that touches the number of the field before it: where one ends and the next begins cannot be told";
// What a record read as written holds in a number field that a file of
// finite numbers (refuse_non_finite) may not hold.
inline constexpr std::string_view kNotFinite = "a value that is not finite (Infinity or NaN) stands there";
bool read_integer_as_written(std::string_view field, long long& v, std::string& why);
// X written with the edit 1PEw.d and read back with it (D + 1 significant
// digits), without the text: false, with V untouched, where this does not
// reach (zero, not finite, a field of other shape or of asterisks, a value
// the reading leaves to its general scanner).  Where it gives a value, it
// is the one the text gives.
bool through_1pe(double x, int w, int d, double& v);

// Plain decimal conversion of list-directed values.
bool read_real_list(std::string_view tok, bool single, double& v);

// The characters of a character constant in S from POS, just after its
// opening quote Q, appended to TEXT (a doubled quote stands for one): true
// with POS past the closing quote, false with POS at the end of S when S
// ends before it.
inline bool take_quoted(std::string_view s, std::size_t& pos, char q, std::string& text) {
  while (pos < s.size()) {
    const char c = s[pos++];
    if (c != q) {
      text.push_back(c);
    } else if (pos < s.size() && s[pos] == q) {
      text.push_back(q);
      ++pos;
    } else {
      return true;
    }
  }
  return false;
}

// ---- Record engine -------------------------------------------------------------

// A callable handed down for the length of one call, by reference: unlike
// std::function it is never copied, so a lambda with several captures costs
// no allocation per statement.  The callable must outlive the CallRef.
template <class Signature>
class CallRef;
template <class R, class... Args>
class CallRef<R(Args...)> {
 public:
  template <class F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, CallRef> && std::is_invocable_r_v<R, F&, Args...>)
  CallRef(F&& f)  // implicit, like std::function
      : object_(const_cast<void*>(static_cast<const void*>(std::addressof(f)))),
        call_([](void* o, Args... a) -> R { return (*static_cast<std::remove_reference_t<F>*>(o))(a...); }) {}
  R operator()(Args... a) const { return call_(object_, a...); }

 private:
  void* object_;
  R (*call_)(void*, Args...);
};

// Output: records are handed to `emit` as they are completed.
using RecordSink = CallRef<void(std::string_view)>;
// Input: returns false at end of file.
using RecordSource = CallRef<bool(std::string&)>;

struct Status {
  IoStat stat = IoStat::ok;
  std::string message;  // for errors
};

Status format_write(const Format& f, std::span<const OutArg> items, const RecordSink& emit);
// internal: reading from a string, where a comma does not end a field.
// literals_match: a literal of the format is the text the writer put there;
// the record must hold it in its columns (a record cut short holds blanks).
// Without it a literal is refused, as for any READ.  Reading so, every
// column that a position edit (X, TR, T) passes over between fields must
// be blank (a number moved out of its field is refused, not read as
// another), and with finite_only a number field that holds Infinity or NaN
// is refused with its columns.
Status format_read(const Format& f, std::span<const InArg> items, const RecordSource& next, bool internal = false,
                   bool literals_match = false, bool finite_only = false);

inline std::span<const OutArg> as_span(std::initializer_list<OutArg> l) { return {l.begin(), l.size()}; }
inline std::span<const InArg> as_span(std::initializer_list<InArg> l) { return {l.begin(), l.size()}; }

// Writes the runtime's message for a bad format (or a failed transfer) on
// standard error; the caller then ends the program.
void format_failure(std::string_view text, const Format& f, std::string_view where);

}  // namespace diviva::fortio::detail
