// The record engine: walks a parsed format against an item list, producing or
// consuming records, with format reversion, colon termination and position
// editing; list-directed transfer.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "diviva/fortio/detail.h"
#include "diviva/util/number_text.h"

namespace diviva::fortio::detail {
namespace {

// One scalar element of an output list.
struct OutItem {
  OutArg::Kind kind;
  long long i = 0;
  double d = 0;
  bool b = false;
  std::string_view s;
};

class OutCursor {
 public:
  OutCursor(const OutArg* b, const OutArg* e) : it_(b), end_(e) {
    for (const OutArg* a = b; a != e; ++a) left_ += scalar(*a) ? 1 : a->count();
    skip_empty();
  }
  std::size_t left() const { return left_; }
  std::size_t index() const { return taken_; }
  OutItem next() {
    OutItem r = peek();
    advance();
    return r;
  }
  // Passes over the next element.
  void advance() {
    const OutArg& a = *it_;
    --left_;
    ++taken_;
    if (scalar(a) || ++k_ >= a.count()) {
      ++it_;
      k_ = 0;
      skip_empty();
    }
  }
  // The next element without taking it.
  OutItem peek() const {
    OutItem r;
    const OutArg& a = *it_;
    switch (a.kind()) {
      case OutArg::Kind::integer: r.kind = a.kind(); r.i = a.integer(); break;
      case OutArg::Kind::real: r.kind = a.kind(); r.d = a.real(); break;
      case OutArg::Kind::single: r.kind = a.kind(); r.d = a.single(); break;
      case OutArg::Kind::logical: r.kind = a.kind(); r.b = a.logical(); break;
      case OutArg::Kind::text: r.kind = a.kind(); r.s = a.text(); break;
      case OutArg::Kind::integers: r.kind = OutArg::Kind::integer; r.i = static_cast<const int*>(a.data())[k_]; break;
      case OutArg::Kind::reals: r.kind = OutArg::Kind::real; r.d = static_cast<const double*>(a.data())[k_]; break;
      case OutArg::Kind::singles: r.kind = OutArg::Kind::single; r.d = static_cast<const float*>(a.data())[k_]; break;
      case OutArg::Kind::logicals: r.kind = OutArg::Kind::logical; r.b = static_cast<const bool*>(a.data())[k_]; break;
      case OutArg::Kind::texts: r.kind = OutArg::Kind::text; r.s = static_cast<const std::string*>(a.data())[k_]; break;
    }
    return r;
  }

 private:
  static bool scalar(const OutArg& a) { return a.kind() <= OutArg::Kind::text; }
  void skip_empty() {
    while (it_ != end_ && !scalar(*it_) && it_->count() == 0) ++it_;
  }
  const OutArg* it_;
  const OutArg* end_;
  std::size_t k_ = 0;
  std::size_t left_ = 0;
  std::size_t taken_ = 0;
};

// One scalar element of an input list.
struct InItem {
  InArg::Kind kind;
  void* p;
};

class InCursor {
 public:
  InCursor(const InArg* b, const InArg* e) : it_(b), end_(e) {
    for (const InArg* a = b; a != e; ++a) left_ += a->count();
    skip_empty();
  }
  std::size_t left() const { return left_; }
  std::size_t index() const { return taken_; }
  // The kind of the next element, without taking it.
  InArg::Kind next_kind() const {
    switch (it_->kind()) {
      case InArg::Kind::integers: return InArg::Kind::integer;
      case InArg::Kind::reals: return InArg::Kind::real;
      case InArg::Kind::singles: return InArg::Kind::single;
      case InArg::Kind::logicals: return InArg::Kind::logical;
      case InArg::Kind::texts: return InArg::Kind::text;
      default: return it_->kind();
    }
  }
  InItem next() {
    const InArg& a = *it_;
    InItem r;
    switch (a.kind()) {
      case InArg::Kind::integers: r = {InArg::Kind::integer, static_cast<int*>(a.data()) + k_}; break;
      case InArg::Kind::reals: r = {InArg::Kind::real, static_cast<double*>(a.data()) + k_}; break;
      case InArg::Kind::singles: r = {InArg::Kind::single, static_cast<float*>(a.data()) + k_}; break;
      case InArg::Kind::logicals: r = {InArg::Kind::logical, static_cast<bool*>(a.data()) + k_}; break;
      case InArg::Kind::texts: r = {InArg::Kind::text, static_cast<std::string*>(a.data()) + k_}; break;
      default: r = {a.kind(), a.data()}; break;
    }
    --left_;
    ++taken_;
    if (++k_ >= a.count()) {
      ++it_;
      k_ = 0;
      skip_empty();
    }
    return r;
  }

 private:
  void skip_empty() {
    while (it_ != end_ && it_->count() == 0) ++it_;
  }
  const InArg* it_;
  const InArg* end_;
  std::size_t k_ = 0;
  std::size_t left_ = 0;
  std::size_t taken_ = 0;
};

const char* kind_name(OutArg::Kind k) {
  switch (k) {
    case OutArg::Kind::integer: return "INTEGER";
    case OutArg::Kind::real: return "REAL(8)";
    case OutArg::Kind::single: return "REAL(4)";
    case OutArg::Kind::logical: return "LOGICAL";
    default: return "CHARACTER";
  }
}
const char* kind_name(InArg::Kind k) { return kind_name(static_cast<OutArg::Kind>(static_cast<int>(k))); }

const char* op_need(Op op) {
  switch (op) {
    case Op::I:
    case Op::B:
    case Op::O:
    case Op::Z: return "INTEGER";
    case Op::A: return "CHARACTER";
    case Op::L: return "LOGICAL";
    default: return "REAL";
  }
}

std::string mismatch(Op op, const char* got, std::size_t item) {
  return std::string("Expected ") + op_need(op) + " for item " + std::to_string(item) + " in formatted transfer, got " + got;
}
// Position of an open group: its first node and the repeats it has left.
struct Level {
  int begin;
  int left;
};

// Carries out the edits that neither transfer data nor touch the record
// (scale factor, sign and blank modes, entering and leaving groups) for
// writing and reading alike.  False for every other node.
[[gnu::always_inline]] inline bool control_edit(const Node& n, EditState& es, Level* stack, int& sp, int& pc) {
  switch (n.op) {
    case Op::scale: es.scale = n.k; break;
    case Op::sign_plus: es.sign_plus = true; break;
    case Op::sign_suppress: es.sign_plus = false; break;
    case Op::blank_null: es.blank_zero = false; break;
    case Op::blank_zero: es.blank_zero = true; break;
    case Op::group_begin:
      if (sp < 64) stack[sp++] = {pc, n.repeat};
      break;
    case Op::group_end:
      if (sp > 0 && --stack[sp - 1].left > 0) {
        pc = stack[sp - 1].begin + 1;
        return true;
      }
      if (sp > 0) --sp;
      break;
    default:
      return false;
  }
  ++pc;
  return true;
}


// The record being built by a write statement.  Position edits are kept
// pending and carried out when the next field or literal is written, the way
// the runtime does it: moves to the right leave no trailing blanks at the end
// of a record, and consecutive T, TL, TR and X edits combine as they do there.
// The record's room is kept from one statement to the next and written
// through directly: its first size() characters are the record.
class OutRecord {
 public:
  std::size_t pos = 0;

  std::string_view record() const { return {room_.data(), size_}; }
  std::size_t size() const { return size_; }
  void clear() {
    size_ = 0;
    pos = 0;
    skips_ = 0;
    pending_ = 0;
  }
  // nX and TRn
  void right(int n) {
    skips_ += n;
    long p = static_cast<long>(pos) + skips_ - 1;
    pending_ = p - static_cast<long>(size_) + 1;
  }
  // Length the record reaches when a field of w characters is written next.
  std::size_t reach(std::size_t w) const {
    return (skips_ > 0 ? pos + static_cast<std::size_t>(skips_) : pos) + w;
  }
  // TLn
  void left(int n) {
    if (pos == 0) {
      pending_ -= n;
      skips_ -= n;
      if (skips_ < 0) skips_ = 0;
    }
    tab_to(static_cast<long>(pos) - n);
  }
  // Tn
  void tab(int n) { tab_to(n - pending_ - 1); }

  // Returns an empty string to append the next field to; commit() places it.
  std::string& field() {
    discharge();
    scratch_.clear();
    return scratch_;
  }
  void commit() { place(scratch_); }
  void put(std::string_view s) {
    discharge();
    place(s);
  }
  // The next field written in place: room for w characters at the
  // position; placed(w) takes them into the record.
  char* field_at(std::size_t w) {
    discharge();
    reserve(pos + w);
    return room_.data() + pos;
  }
  void placed(std::size_t w) {
    pos += w;
    if (pos > size_) size_ = pos;
  }
  // At the end of the record with no position edit pending: the next field
  // (after any blanks) is appended.
  bool appending() const { return pos == size_ && skips_ == 0 && pending_ == 0; }
  // When appending: n blanks taken into the record (as right(n) and the
  // next field do it) and room for w characters after them.
  char* blanks_and_field_at(std::size_t n, std::size_t w) {
    reserve(size_ + n + w + 8);
    char* b = room_.data();
    for (std::size_t i = size_; i < size_ + n; i += 8) std::memcpy(b + i, "        ", 8);
    size_ += n;
    pos = size_;
    return b + pos;
  }

 private:
  void reserve(std::size_t n) {
    if (room_.size() < n) room_.resize(std::max({n, 2 * room_.size(), std::size_t{256}}));
  }
  void tab_to(long p) {
    if (p < 0) p = 0;
    skips_ += p - static_cast<long>(pos);
    pending_ += p - static_cast<long>(size_);
    if (pending_ < 0) pending_ = 0;
  }
  void discharge() {
    if (skips_ > 0) {
      std::size_t end = pos + static_cast<std::size_t>(skips_);
      const std::size_t old_size = size_;
      if (size_ < end) {
        // blanks eight at a time: the room after the record is free
        reserve(end + 8);
        char* b = room_.data();
        for (std::size_t i = size_; i < end; i += 8) std::memcpy(b + i, "        ", 8);
        size_ = end;
      }
      // the pending stretch blanked, as far as it lies in the old record
      if (pending_ > 0 && skips_ - pending_ >= 0) {
        const std::size_t from = end - static_cast<std::size_t>(pending_);
        if (from < old_size) {
          std::fill(room_.begin() + static_cast<long>(from), room_.begin() + static_cast<long>(std::min(end, old_size)),
                    ' ');
        }
      }
      pos = end;
    } else if (skips_ < 0) {
      long t = static_cast<long>(pos) + skips_;
      if (t >= 0) pos = static_cast<std::size_t>(t);
    }
    skips_ = 0;
    pending_ = 0;
  }
  void place(std::string_view s) {
    reserve(pos + s.size());
    std::memcpy(room_.data() + pos, s.data(), s.size());
    placed(s.size());
  }

  std::string room_;
  std::size_t size_ = 0;
  long skips_ = 0;
  long pending_ = 0;
  std::string scratch_;
};

// Likewise the number of records slashes may end between two items: the
// files' formats end a few at a time, a repeat count of a billion would write
// for minutes.
constexpr long kMaxRecordsWithoutItem = 1L << 20;
// And the number of edits carried out between two items: nested repeat
// counts of groups holding only position edits would otherwise keep a
// statement busy for hours; a million is far more than any format of the files needs.
constexpr long kMaxEditsWithoutItem = 1L << 20;

// Counts the edits since the last item; spend() is false once too many.
class EditBudget {
 public:
  bool spend(Status& st) {
    if (++used_ <= kMaxEditsWithoutItem) return true;
    st.stat = IoStat::error;
    st.message = "Format carries out more than 1048576 edits without an item";
    return false;
  }
  void renew() { used_ = 0; }

 private:
  long used_ = 0;
};

}  // namespace

Status format_write(const Format& f, std::span<const OutArg> items, const RecordSink& emit) {
  Status st;
  if (!f.error.empty()) {
    st.stat = IoStat::error;
    st.message = f.error;
    return st;
  }
  OutCursor cur(items.data(), items.data() + items.size());
  static thread_local OutRecord rec;
  rec.clear();
  if (f.list_directed) {
    bool prev_text = false;
    bool first = true;
    while (cur.left()) {
      OutItem it = cur.next();
      std::string& out = rec.field();
      if (it.kind == OutArg::Kind::text) {
        if (first || !prev_text) out.push_back(' ');
        out.append(it.s);
        prev_text = true;
      } else {
        out.push_back(' ');
        switch (it.kind) {
          case OutArg::Kind::integer: list_integer(out, it.i); break;
          case OutArg::Kind::real: list_real(out, it.d, false); break;
          case OutArg::Kind::single: list_real(out, it.d, true); break;
          case OutArg::Kind::logical: out.push_back(it.b ? 'T' : 'F'); break;
          default: break;
        }
        prev_text = false;
      }
      first = false;
      rec.commit();
    }
    emit(rec.record());
    return st;
  }
  const auto& nodes = f.nodes;
  Level stack[64];
  int sp = 0;
  EditState es;
  int pc = 1;
  int rep = 0;
  bool data_seen = false;
  long records_without_item = 0;
  EditBudget budget;
  for (;;) {
    if (!budget.spend(st)) return st;
    const Node& n = nodes[pc];
    if (n.lone_field != 0 && sp < 64 && cur.left()) {
      // A group of one E or D field between blanks and scale factors,
      // 1004(E17.9E3,1X) or 5(1PE15.8,1X): its repeats in one loop, for as
      // long as the items are finite reals that edit_E_plain_at() writes.
      // Any other item (or the end of the record room) goes on through the
      // edits below from where the loop stopped: the start of a repeat, or
      // its field after the blanks before it.  The blanks after a field are
      // kept pending, as the X edits do it, until a field follows them.
      const int group = pc;
      const int field = n.lone_field;
      const Node& fd = nodes[static_cast<std::size_t>(field)];
      const auto w = static_cast<std::size_t>(fd.w);
      // the blanks and the last scale factor before and after the field
      // (-1: no X or TR edit there)
      int lead = -1, trail = -1;
      const Node* lead_scale = nullptr;
      const Node* trail_scale = nullptr;
      for (int j = group + 1; j < n.jump; ++j) {
        const Node& b = nodes[static_cast<std::size_t>(j)];
        if (j == field) continue;
        if (b.op == Op::scale) {
          (j < field ? lead_scale : trail_scale) = &b;
        } else {
          int& sum = j < field ? lead : trail;
          sum = std::max(sum, 0) + b.w;
        }
      }
      // Consecutive X and TR edits move as one of their sum; where there
      // is none, nothing moves (a move of 0 would still settle pending tabs).
      auto move = [&](int a, int b) {
        if (a >= 0 || b >= 0) rec.right(std::max(a, 0) + std::max(b, 0));
      };
      const bool plain = fd.w > 0 && fd.w <= kMaxPlainWidth;
      int resume = 0;
      int i = 0;
      int pending = -1;  // blanks after the last field
      for (; i < n.repeat; ++i) {
        if (!cur.left()) goto done;  // pending blanks end no record
        const OutItem it = cur.peek();
        if ((it.kind != OutArg::Kind::real && it.kind != OutArg::Kind::single) || !plain || !std::isfinite(it.d)) {
          move(pending, -1);
          pending = -1;
          resume = group + 1;
          break;
        }
        if (lead_scale != nullptr) es.scale = lead_scale->k;
        char* at = nullptr;
        const auto blanks = static_cast<std::size_t>(std::max(pending, 0) + std::max(lead, 0));
        if (rec.appending() && rec.size() + blanks + w <= kMaxRecord) {
          at = rec.blanks_and_field_at(blanks, w);
        } else {
          move(pending, lead);
          if (rec.reach(w) <= kMaxRecord) at = rec.field_at(w);
        }
        pending = -1;
        if (at == nullptr ||
            !edit_E_plain_at(at, it.d, fd.op, fd.w, fd.d, fd.e, es.scale, es.sign_plus)) {
          resume = field;
          break;
        }
        rec.placed(w);
        cur.advance();
        data_seen = true;
        records_without_item = 0;
        budget.renew();
        pending = trail;
        if (trail_scale != nullptr) es.scale = trail_scale->k;
      }
      move(pending, -1);
      if (resume != 0) {
        stack[sp++] = {group, n.repeat - i};
        pc = resume;
      } else {
        pc = n.jump + 1;
      }
      continue;
    }
    if (control_edit(n, es, stack, sp, pc)) continue;
    const bool fits = n.op == Op::literal ? rec.reach(n.text.size()) <= kMaxRecord
                      : is_data(n.op)      ? rec.reach(n.w > 0 ? static_cast<std::size_t>(n.w) : 0) <= kMaxRecord
                                           : true;
    if (!fits) {
      st.stat = IoStat::error;
      st.message = "End of record";
      return st;
    }
    switch (n.op) {
      case Op::literal:
        rec.put(n.text);
        ++pc;
        break;
      case Op::x:
      case Op::tr:
        rec.right(n.w);
        ++pc;
        break;
      case Op::t:
        rec.tab(n.w);
        ++pc;
        break;
      case Op::tl:
        rec.left(n.w);
        ++pc;
        break;
      case Op::slash:
        for (int i = 0; i < n.w; ++i) {
          if (++records_without_item > kMaxRecordsWithoutItem) {
            st.stat = IoStat::error;
            st.message = "Format writes more than 1048576 records without an item";
            return st;
          }
          emit(rec.record());
          rec.clear();
        }
        ++pc;
        break;
      case Op::colon:
        if (!cur.left()) goto done;
        ++pc;
        break;
      case Op::format_end:
        if (!cur.left()) goto done;
        if (!data_seen) {
          st.stat = IoStat::error;
          st.message = "Insufficient data descriptors in format after reversion";
          return st;
        }
        emit(rec.record());
        rec.clear();
        pc = f.reversion;
        sp = 0;
        data_seen = false;
        break;
      default: {
        if (!cur.left()) goto done;
        std::size_t idx = cur.index() + 1;
        OutItem it = cur.next();
        data_seen = true;
        records_without_item = 0;
        budget.renew();
        // The usual E and D fields of reals go straight into the record.
        if ((n.op == Op::E || n.op == Op::D) && (it.kind == OutArg::Kind::real || it.kind == OutArg::Kind::single) &&
            n.w > 0 && n.w <= kMaxPlainWidth && std::isfinite(it.d) &&
            edit_E_plain_at(rec.field_at(static_cast<std::size_t>(n.w)), it.d, n.op, n.w, n.d, n.e, es.scale,
                            es.sign_plus)) {
          rec.placed(static_cast<std::size_t>(n.w));
          if (rep == 0) rep = n.repeat;
          if (--rep == 0) ++pc;
          break;
        }
        std::string& out = rec.field();
        bool ok = true;
        bool bad_precision = false;
        switch (n.op) {
          case Op::I:
          case Op::B:
          case Op::O:
          case Op::Z:
            if (it.kind == OutArg::Kind::integer) {
              if (!edit_integer(out, it.i, n, es)) bad_precision = true;
            } else {
              ok = false;
            }
            break;
          case Op::F:
          case Op::E:
          case Op::ES:
          case Op::EN:
          case Op::D:
            if (it.kind == OutArg::Kind::real || it.kind == OutArg::Kind::single) {
              if (!edit_real(out, it.d, n, es, it.kind == OutArg::Kind::single)) bad_precision = true;
            } else {
              ok = false;
            }
            break;
          case Op::G:
            switch (it.kind) {
              case OutArg::Kind::integer: {
                Node m = n;
                m.op = Op::I;
                m.d = -1;
                edit_integer(out, it.i, m, es);
                break;
              }
              case OutArg::Kind::logical: edit_logical(out, it.b, n); break;
              case OutArg::Kind::text: {
                Node m = n;
                m.op = Op::A;
                if (m.w == 0) m.w = -1;
                edit_text(out, it.s, m);
                break;
              }
              default:
                if (!edit_real(out, it.d, n, es, it.kind == OutArg::Kind::single)) bad_precision = true;
                break;
            }
            break;
          case Op::A:
            if (it.kind == OutArg::Kind::text) edit_text(out, it.s, n);
            else ok = false;
            break;
          case Op::L:
            if (it.kind == OutArg::Kind::logical) edit_logical(out, it.b, n);
            else ok = false;
            break;
          default:
            ok = false;
            break;
        }
        rec.commit();
        if (bad_precision) {
          st.stat = IoStat::error;
          st.message = "Scale factor or digit count out of range for this edit descriptor";
          return st;
        }
        if (!ok) {
          st.stat = IoStat::error;
          st.message = mismatch(n.op, kind_name(it.kind), idx);
          return st;
        }
        if (rep == 0) rep = n.repeat;
        if (--rep == 0) ++pc;
        break;
      }
    }
  }
done:
  emit(rec.record());
  return st;
}

namespace {

class InRecord {
 public:
  // The record's room is kept from one statement to the next, so that a
  // read allocates nothing once the longest record has been met.
  explicit InRecord(const RecordSource& src) : src_(src) { rec.swap(spare()); }
  ~InRecord() {
    rec.clear();
    rec.swap(spare());
  }
  InRecord(const InRecord&) = delete;
  InRecord& operator=(const InRecord&) = delete;
  bool advance() {
    pos = 0;
    reached = 0;
    number_end = 0;
    return src_(rec);
  }
  // The next field of width w, cut short by the end of the record and, for
  // numeric and logical fields, by a comma (which is consumed).
  std::string_view take(std::size_t w, bool comma) {
    std::size_t p = pos;
    if (p >= rec.size()) {
      pos += w;
      reach();
      return {};
    }
    std::string_view f = std::string_view(rec).substr(p, std::min(w, rec.size() - p));
    if (comma) {
      std::size_t c = f.find(',');
      if (c != std::string_view::npos) {
        pos = p + c + 1;
        reach();
        return f.substr(0, c);
      }
    }
    pos += w;
    reach();
    return f;
  }
  std::string_view rest() {
    std::size_t p = pos;
    pos = std::max(pos, rec.size());
    reach();
    if (p >= rec.size()) return {};
    return std::string_view(rec).substr(p);
  }
  // The first column (from 0) at or after `from` and before `to` that
  // holds other than a blank and that no field or text of the format has
  // taken; npos where there is none.
  std::size_t unread_text(std::size_t from, std::size_t to) const {
    from = std::max(from, reached);
    to = std::min(to, rec.size());
    for (std::size_t i = from; i < to; ++i) {
      if (rec[i] != ' ') return i;
    }
    return std::string::npos;
  }
  std::string rec;
  std::size_t pos = 0;
  // The end of the columns taken by fields and texts (the furthest one):
  // what stands after it, where position edits moved over it, has not been
  // looked at.
  std::size_t reached = 0;
  // Read as written: the end of the last number field taken (0: none).
  std::size_t number_end = 0;

 private:
  void reach() {
    if (pos > reached) reached = pos;
  }
  static std::string& spare() {
    static thread_local std::string room;
    return room;
  }
  const RecordSource& src_;
};

bool store_integer(const InItem& it, long long v) {
  if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return false;
  *static_cast<int*>(it.p) = static_cast<int>(v);
  return true;
}

void store_real(const InItem& it, double v) {
  if (it.kind == InArg::Kind::single) *static_cast<float*>(it.p) = static_cast<float>(v);
  else *static_cast<double*>(it.p) = v;
}

// Stores field text into a CHARACTER*len variable read with width w.  On a
// short record the field is what the record still holds: the rightmost len
// characters of it, or all of it padded with blanks.
void store_text(std::string& dst, std::string_view field, std::size_t w) {
  std::size_t len = dst.size();
  if (len == 0) {
    dst = std::string(field);
    dst.resize(w, ' ');
    return;
  }
  if (field.size() >= len) {
    dst.assign(field.substr(field.size() - len));
  } else {
    dst.assign(field);
    dst.resize(len, ' ');
  }
}

Status list_read(std::span<const InArg> items, const RecordSource& next);

std::string bad_value(InArg::Kind kind, std::size_t item) {
  return std::string("Bad value during ") +
         (kind == InArg::Kind::integer ? "integer" : kind == InArg::Kind::logical ? "logical" : "floating point") +
         " read (item " + std::to_string(item) + ")";
}

// A record read as written: what stands in the columns of a field that
// is not read as it is written, or after the record's last value.
std::string columns_text(std::size_t from, std::size_t to) {
  return from == to ? "column " + std::to_string(from) : "columns " + std::to_string(from) + "-" + std::to_string(to);
}

Status field_refused(const InRecord& rec, std::size_t from, std::size_t w, const char* edit_kind,
                     const std::string& why) {
  std::string field = from - 1 < rec.rec.size() ? rec.rec.substr(from - 1, w) : std::string();
  field.resize(w, ' ');
  Status st;
  st.stat = IoStat::error;
  st.message = "Record holds '" + field + "' in " + columns_text(from, from + w - 1) +
               ", where its " + edit_kind + " field stands: " +
               (rec.rec.find_first_not_of(' ', from - 1) == std::string::npos ? std::string(kRecordEndsBefore) : why);
  return st;
}

// A real field read as written that its number fills to its last column,
// right after the number field before it: the two numbers touch
// (diviva/util/number_text.h), and the edge between them cannot be told
// from the line (a number moved one column right, "1.0E+052.5").  A number
// with a blank after it in its field stands inside its field: the records
// read so are written with their numbers right-aligned, and one moved left
// inside its own field is read as written.
bool touches_number_before(const InRecord& rec, std::size_t from, std::size_t w, std::string_view fld) {
  if (from < 2 || rec.number_end != from - 1 || fld.size() < w || fld.empty() || fld.back() == ' ') return false;
  return from - 2 < rec.rec.size() && diviva::numtext::touching(rec.rec[from - 2], fld[0]);
}

// The end of the values of a record read as written: nothing more may
// stand in it (a value that the reader does not take).
Status record_end(const InRecord& rec, std::size_t start) {
  Status st;
  const std::size_t from = rec.rec.find_first_not_of(' ', start);
  if (start >= rec.rec.size() || from == std::string::npos) return st;
  const std::size_t to = rec.rec.find_last_not_of(' ');
  st.stat = IoStat::error;
  st.message = "Record holds '" + rec.rec.substr(from, to - from + 1) + "' in " + columns_text(from + 1, to + 1) +
               ", after its last value";
  return st;
}
// From the first column that no field or text has taken: what the skips
// after the last field passed over is after the last value as well.
Status record_end(const InRecord& rec) { return record_end(rec, std::min(rec.pos, rec.reached)); }

// Before a field or text of a record read as written: the columns that
// the position edits since the last one passed over (X, TR, T) must be
// blank, so that a number moved out of its field (a digit in a column
// between fields) is refused rather than read as another number.  What
// stands after the last field of a record is left to record_end().
Status skipped_blank(const InRecord& rec) {
  Status st;
  const std::size_t at = rec.unread_text(rec.reached, rec.pos);
  if (at == std::string::npos) return st;
  const std::size_t last = rec.rec.find_last_not_of(' ', std::min(rec.pos, rec.rec.size()) - 1);
  st.stat = IoStat::error;
  st.message = "Record holds '" + rec.rec.substr(at, last - at + 1) + "' in " + columns_text(at + 1, last + 1) + ", " +
               std::string(kSkippedColumns);
  return st;
}

}  // namespace

Status format_read(const Format& f, std::span<const InArg> items, const RecordSource& next, bool internal,
                   bool literals_match, bool finite_only) {
  Status st;
  if (!f.error.empty()) {
    st.stat = IoStat::error;
    st.message = f.error;
    return st;
  }
  if (f.list_directed) return list_read(items, next);
  InCursor cur(items.data(), items.data() + items.size());
  InRecord rec(next);
  if (!rec.advance()) {
    st.stat = IoStat::end;
    st.message = "End of file";
    return st;
  }
  const auto& nodes = f.nodes;
  Level stack[64];
  int sp = 0;
  EditState es;
  int pc = 1;
  int rep = 0;
  bool data_seen = false;
  EditBudget budget;
  for (;;) {
    if (!budget.spend(st)) return st;
    const Node& n = nodes[pc];
    if (n.lone_field != 0 && sp < 64 && cur.left()) {
      // A group of one E or D field between skips and scale factors,
      // 5(1PE11.4,1X): its repeats in one loop, for as long as the items
      // are reals; any other item goes on through the edits below from the
      // start of its repeat.
      const int group = pc;
      const int field = n.lone_field;
      const Node& fd = nodes[static_cast<std::size_t>(field)];
      auto edits = [&](int from, int to) {
        for (int j = from; j < to; ++j) {
          const Node& b = nodes[static_cast<std::size_t>(j)];
          if (b.op == Op::scale) {
            es.scale = b.k;
          } else {
            rec.pos += b.w;
          }
        }
      };
      int i = 0;
      for (; i < n.repeat; ++i) {
        if (!cur.left()) {
          edits(group + 1, field);
          return literals_match ? record_end(rec) : st;
        }
        const InArg::Kind kind = cur.next_kind();
        if (kind != InArg::Kind::real && kind != InArg::Kind::single) break;
        edits(group + 1, field);
        const std::size_t idx = cur.index() + 1;
        const InItem it = cur.next();
        budget.renew();
        data_seen = true;
        double v = 0;
        if (literals_match) {
          if (Status e = skipped_blank(rec); e.stat != IoStat::ok) return e;
          const std::size_t from = rec.pos + 1;
          const std::string_view fld = rec.take(fd.w, false);
          std::string why;
          if (!read_real_as_written(fld, kind == InArg::Kind::single, v, why))
            return field_refused(rec, from, static_cast<std::size_t>(fd.w), "number", why);
          if (touches_number_before(rec, from, static_cast<std::size_t>(fd.w), fld))
            return field_refused(rec, from, static_cast<std::size_t>(fd.w), "number", std::string(kTouching));
          if (finite_only && !std::isfinite(v))
            return field_refused(rec, from, static_cast<std::size_t>(fd.w), "number", std::string(kNotFinite));
          rec.number_end = rec.pos;
        } else if (!read_real(rec.take(fd.w, !internal), fd, es, kind == InArg::Kind::single, v)) {
          st.stat = IoStat::error;
          st.message = bad_value(kind, idx);
          return st;
        }
        store_real(it, v);
        edits(field + 1, n.jump);
      }
      if (i < n.repeat) {
        stack[sp++] = {group, n.repeat - i};
        pc = group + 1;
      } else {
        pc = n.jump + 1;
      }
      continue;
    }
    if (control_edit(n, es, stack, sp, pc)) continue;
    switch (n.op) {
      case Op::literal: {
        if (!literals_match) {
          st.stat = IoStat::error;
          st.message = "Constant not allowed in format for READ";
          return st;
        }
        if (Status e = skipped_blank(rec); e.stat != IoStat::ok) return e;
        const std::string_view have = rec.take(n.text.size(), false);
        std::string got(have);
        got.resize(n.text.size(), ' ');
        if (got != n.text) {
          st.stat = IoStat::error;
          const auto from = rec.pos - n.text.size() + 1;
          st.message = "Record does not hold its written text '" + n.text + "' in columns " + std::to_string(from) +
                       "-" + std::to_string(rec.pos) + " (it holds '" + got + "')";
          return st;
        }
        ++pc;
        break;
      }
      case Op::x:
      case Op::tr:
        rec.pos += n.w;
        ++pc;
        break;
      case Op::t:
        rec.pos = n.w - 1;
        ++pc;
        break;
      case Op::tl:
        rec.pos = rec.pos > static_cast<std::size_t>(n.w) ? rec.pos - n.w : 0;
        ++pc;
        break;
      case Op::slash:
        // A record read as written holds nothing after its last field.
        if (literals_match) {
          if (Status e = record_end(rec); e.stat != IoStat::ok) return e;
        }
        for (int i = 0; i < n.w; ++i) {
          if (!rec.advance()) {
            st.stat = IoStat::end;
            st.message = "End of file";
            return st;
          }
        }
        ++pc;
        break;
      case Op::colon:
        if (!cur.left()) return literals_match ? record_end(rec) : st;
        ++pc;
        break;
      case Op::format_end:
        if (!cur.left()) return literals_match ? record_end(rec) : st;
        if (!data_seen) {
          st.stat = IoStat::error;
          st.message = "Insufficient data descriptors in format after reversion";
          return st;
        }
        if (literals_match) {
          if (Status e = record_end(rec); e.stat != IoStat::ok) return e;
        }
        if (!rec.advance()) {
          st.stat = IoStat::end;
          st.message = "End of file";
          return st;
        }
        pc = f.reversion;
        sp = 0;
        data_seen = false;
        break;
      default: {
        if (!cur.left()) return literals_match ? record_end(rec) : st;
        if (literals_match) {
          if (Status e = skipped_blank(rec); e.stat != IoStat::ok) return e;
        }
        std::size_t idx = cur.index() + 1;
        InItem it = cur.next();
        budget.renew();
        data_seen = true;
        bool ok = true;
        bool type_ok = true;
        Op op = n.op;
        if (op == Op::G) {
          switch (it.kind) {
            case InArg::Kind::integer: op = Op::I; break;
            case InArg::Kind::logical: op = Op::L; break;
            case InArg::Kind::text: op = Op::A; break;
            default: op = Op::F; break;
          }
        }
        switch (op) {
          case Op::I:
          case Op::B:
          case Op::O:
          case Op::Z: {
            if (it.kind != InArg::Kind::integer) {
              type_ok = false;
              break;
            }
            long long v = 0;
            const std::size_t from = rec.pos + 1;
            std::string_view fld = rec.take(n.w, !internal && !literals_match);
            if (op == Op::I && literals_match) {
              std::string why;
              if (!read_integer_as_written(fld, v, why))
                return field_refused(rec, from, static_cast<std::size_t>(n.w), "whole-number", why);
              rec.number_end = rec.pos;
              ok = store_integer(it, v);
            } else if (op == Op::I) {
              ok = read_integer(fld, es.blank_zero, v) && store_integer(it, v);
            } else {
              int base = op == Op::B ? 2 : op == Op::O ? 8 : 16;
              std::string s;
              for (char c : fld) {
                if (c != ' ') s.push_back(c);
              }
              char* end = nullptr;
              v = s.empty() ? 0 : std::strtoll(s.c_str(), &end, base);
              ok = s.empty() || (end && *end == '\0');
              if (ok) *static_cast<int*>(it.p) = static_cast<int>(v);
            }
            break;
          }
          case Op::F:
          case Op::E:
          case Op::ES:
          case Op::EN:
          case Op::D: {
            if (it.kind != InArg::Kind::real && it.kind != InArg::Kind::single) {
              type_ok = false;
              break;
            }
            double v = 0;
            if (literals_match) {
              const std::size_t from = rec.pos + 1;
              const std::string_view fld = rec.take(n.w, false);
              std::string why;
              if (!read_real_as_written(fld, it.kind == InArg::Kind::single, v, why))
                return field_refused(rec, from, static_cast<std::size_t>(n.w), "number", why);
              if (touches_number_before(rec, from, static_cast<std::size_t>(n.w), fld))
                return field_refused(rec, from, static_cast<std::size_t>(n.w), "number", std::string(kTouching));
              if (finite_only && !std::isfinite(v))
                return field_refused(rec, from, static_cast<std::size_t>(n.w), "number", std::string(kNotFinite));
              rec.number_end = rec.pos;
            } else {
              ok = read_real(rec.take(n.w, !internal), n, es, it.kind == InArg::Kind::single, v);
            }
            if (ok) store_real(it, v);
            break;
          }
          case Op::A: {
            if (it.kind != InArg::Kind::text) {
              type_ok = false;
              break;
            }
            auto& s = *static_cast<std::string*>(it.p);
            if (n.w > 0) {
              store_text(s, rec.take(n.w, false), n.w);
            } else if (s.empty()) {
              s = std::string(rec.rest());
            } else {
              std::size_t len = s.size();
              store_text(s, rec.take(len, false), len);
            }
            break;
          }
          case Op::L: {
            if (it.kind != InArg::Kind::logical) {
              type_ok = false;
              break;
            }
            bool v = false;
            ok = read_logical(rec.take(n.w, !internal), v);
            if (ok) *static_cast<bool*>(it.p) = v;
            break;
          }
          default:
            type_ok = false;
            break;
        }
        if (!type_ok) {
          st.stat = IoStat::error;
          st.message = mismatch(n.op, kind_name(it.kind), idx);
          return st;
        }
        if (!ok) {
          st.stat = IoStat::error;
          st.message = bad_value(it.kind, idx);
          return st;
        }
        if (rep == 0) rep = n.repeat;
        if (--rep == 0) ++pc;
        break;
      }
    }
  }
}

namespace {

// List-directed input: values separated by blanks, commas or record ends;
// r*value repeats, r* and empty values between commas are null (the item keeps
// its value), a slash ends the statement.
class ListScanner {
 public:
  explicit ListScanner(const RecordSource& src) : src_(src) {}

  enum class Tok { value, null, slash, end, bad };

  // After a logical value with trailing letters ("Tru", "Tx") the runtime
  // takes a following blank as the whole separator, so that a comma after it
  // makes a null value.
  void blank_ends_value() {
    if (pos_ < rec_.size() && (rec_[pos_] == ' ' || rec_[pos_] == '\t')) after_value_ = false;
  }

  static bool separator(char c) { return c == ' ' || c == ',' || c == ';' || c == '/' || c == '\t' || c == '\r'; }

  // Reads the next value (or null, slash, end of file).
  // repeated: set when the value repeats the one before it (r*value).
  Tok next(std::string& text, bool& quoted, bool& repeated) {
    repeated = false;
    if (repeat_left_ > 0) {
      --repeat_left_;
      text = repeat_text_;
      quoted = repeat_quoted_;
      repeated = true;
      return repeat_null_ ? Tok::null : Tok::value;
    }
    quoted = false;
    text.clear();
    // skip separators: blanks and record ends; one comma at most
    bool comma = false;
    for (;;) {
      if (!have_) {
        if (!src_(rec_)) return Tok::end;
        have_ = true;
        pos_ = 0;
      }
      while (pos_ < rec_.size() && (rec_[pos_] == ' ' || rec_[pos_] == '\t' || rec_[pos_] == '\r')) ++pos_;
      if (pos_ >= rec_.size()) {
        have_ = false;
        continue;
      }
      char c = rec_[pos_];
      if (c == ',' || c == ';') {
        if (comma || after_value_ == false) {
          // two commas in a row, or a leading comma: a null value
          ++pos_;
          after_value_ = false;
          return Tok::null;
        }
        comma = true;
        ++pos_;
        continue;
      }
      break;
    }
    char c = rec_[pos_];
    if (c == '/') {
      return Tok::slash;
    }
    // a value, possibly r*value
    std::size_t start = pos_;
    if (c == '\'' || c == '"') return quoted_value(text, quoted);
    while (pos_ < rec_.size() && !separator(rec_[pos_]) && rec_[pos_] != '*') ++pos_;
    if (pos_ < rec_.size() && rec_[pos_] == '*') {
      std::string count(rec_.substr(start, pos_ - start));
      bool digits = !count.empty();
      for (char ch : count) digits = digits && ch >= '0' && ch <= '9';
      if (digits) {
        long r = std::strtol(count.c_str(), nullptr, 10);
        ++pos_;
        // r* followed by a separator is r null values
        if (r <= 0) return Tok::bad;
        if (pos_ >= rec_.size() || separator(rec_[pos_])) {
          repeat_null_ = true;
          repeat_text_.clear();
          repeat_quoted_ = false;
          repeat_left_ = r > 0 ? r - 1 : 0;
          after_value_ = true;
          return Tok::null;
        }
        Tok t;
        if (rec_[pos_] == '\'' || rec_[pos_] == '"') {
          t = quoted_value(text, quoted);
        } else {
          std::size_t s2 = pos_;
          while (pos_ < rec_.size() && !separator(rec_[pos_])) ++pos_;
          text = rec_.substr(s2, pos_ - s2);
          t = Tok::value;
          after_value_ = true;
        }
        repeat_null_ = false;
        repeat_text_ = text;
        repeat_quoted_ = quoted;
        repeat_left_ = r > 0 ? r - 1 : 0;
        return t;
      }
      // '*' inside an unquoted value
      while (pos_ < rec_.size() && !separator(rec_[pos_])) ++pos_;
    }
    text = rec_.substr(start, pos_ - start);
    after_value_ = true;
    return Tok::value;
  }

 private:
  Tok quoted_value(std::string& text, bool& quoted) {
    char q = rec_[pos_++];
    quoted = true;
    while (!take_quoted(rec_, pos_, q, text)) {
      // the constant continues on the next record; end of file ends it
      if (!src_(rec_)) {
        rec_.clear();
        pos_ = 0;
        have_ = false;
        break;
      }
      pos_ = 0;
    }
    after_value_ = true;
    return Tok::value;
  }

  const RecordSource& src_;
  std::string rec_;
  std::size_t pos_ = 0;
  bool have_ = false;
  bool after_value_ = false;
  long repeat_left_ = 0;
  bool repeat_null_ = false;
  bool repeat_quoted_ = false;
  std::string repeat_text_;
};

bool plain_logical(const std::string& t) {
  if (!t.empty() && t[0] == '.') return true;  // the dotted forms end cleanly
  std::string u;
  for (char c : t) u.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  return u == "T" || u == "F";
}

Status list_read(std::span<const InArg> items, const RecordSource& next) {
  Status st;
  InCursor cur(items.data(), items.data() + items.size());
  ListScanner sc(next);
  std::string text;
  bool quoted = false;
  // A read with no items still consumes one record.
  if (!cur.left()) {
    std::string r;
    if (!next(r)) {
      st.stat = IoStat::end;
      st.message = "End of file";
    }
    return st;
  }
  InArg::Kind last_kind = InArg::Kind::integer;
  while (cur.left()) {
    bool repeated = false;
    auto t = sc.next(text, quoted, repeated);
    if (t == ListScanner::Tok::end) {
      st.stat = IoStat::end;
      st.message = "End of file";
      return st;
    }
    if (t == ListScanner::Tok::slash) return st;
    if (t == ListScanner::Tok::bad) {
      st.stat = IoStat::error;
      st.message = "Zero repeat count in item " + std::to_string(cur.index() + 1) + " of list input";
      return st;
    }
    std::size_t idx = cur.index() + 1;
    InItem it = cur.next();
    if (t == ListScanner::Tok::null) continue;
    // A repeated value must go to items of the type that took it first.
    if (repeated && it.kind != last_kind) {
      st.stat = IoStat::error;
      st.message = std::string("Repeated value of another type for item ") + std::to_string(idx) + " in list input";
      return st;
    }
    last_kind = it.kind;
    bool ok = true;
    switch (it.kind) {
      case InArg::Kind::integer: {
        long long v = 0;
        ok = !quoted && read_integer(text, false, v) && !text.empty() && store_integer(it, v);
        break;
      }
      case InArg::Kind::real:
      case InArg::Kind::single: {
        double v = 0;
        ok = !quoted && read_real_list(text, it.kind == InArg::Kind::single, v);
        if (ok) store_real(it, v);
        break;
      }
      case InArg::Kind::logical: {
        bool v = false;
        ok = !quoted && read_logical(text, v);
        if (ok) *static_cast<bool*>(it.p) = v;
        if (ok && !repeated && !plain_logical(text)) sc.blank_ends_value();
        break;
      }
      default: {
        auto& s = *static_cast<std::string*>(it.p);
        if (s.empty()) {
          s = text;
        } else {
          std::size_t len = s.size();
          s = text.substr(0, std::min(len, text.size()));
          s.resize(len, ' ');
        }
        break;
      }
    }
    if (!ok) {
      st.stat = IoStat::error;
      st.message = std::string("Bad ") +
                   (it.kind == InArg::Kind::integer ? "integer" : it.kind == InArg::Kind::logical ? "logical" : "real") +
                   " for item " + std::to_string(idx) + " in list input";
      return st;
    }
  }
  return st;
}

}  // namespace

void format_failure(std::string_view text, const Format& f, std::string_view where) {
  std::fflush(stdout);
  std::string msg = "Fortran runtime error: " + f.error + "\n" + std::string(text) + "\n" +
                    std::string(static_cast<std::size_t>(f.error_pos), ' ') + "^\n";
  if (!where.empty()) msg = std::string(where) + "\n" + msg;
  std::fputs(msg.c_str(), stderr);
}

}  // namespace diviva::fortio::detail
