// Window list, addressing by (ID, NO), associations, user-to-device scaling
// and the entry points that hand drawing calls to the drivers.

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "diviva/fortio/fortio.h"
#include "diviva/grovix/grovix.h"
#include "diviva/grovix/window.h"

namespace diviva {

using grovix_detail::cformat;
using grovix_detail::ComputeScaling;
using grovix_detail::firstGraph;
using grovix_detail::Graph;
using grovix_detail::in_list;
using grovix_detail::kMaxAssoc;
using grovix_detail::kMaxPoints;
using grovix_detail::message;

namespace grovix_detail {

// Keeps the open windows in one singly linked list, which nearly all calls below search, walk or
// change. Opening puts a record at the front, so the newest window comes first; closing unlinks
// and deletes it. A drawing call goes from its entry point through walk and apply to a function
// pointer in the window's ops, with ComputeScaling run first when rescale is set. The list owns
// its records, while assoc slots merely point at them, so a pointer held across a close has to be
// tested with in_list before use.
Graph* firstGraph = nullptr;

void message(std::string_view text) { fortio::write(6, "(A)", {text}); }

// Formats in two passes: the first vsnprintf has no buffer and only measures, the second writes.
// The first pass uses up ap, so the second needs the copy taken beforehand. A formatting error
// gives a negative n and an empty string.
std::string cformat(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  va_list ap2;
  va_copy(ap2, ap);
  const int n = std::vsnprintf(nullptr, 0, fmt, ap);
  va_end(ap);
  std::string s(n > 0 ? static_cast<std::size_t>(n) : 0U, '\0');
  if (n > 0) std::vsnprintf(s.data(), s.size() + 1, fmt, ap2);
  va_end(ap2);
  return s;
}

// Starts from black and overwrites what the range of c calls for, so numbers outside 0..7 and
// 32..95 stay black. From 32 on the colours are ramps in steps of 17: 32 gives b = 153 and 38
// gives 153 + 17 * 6 = 255; 39 then holds b at 255 and starts r and g at 17. A changed offset in
// one branch shifts its whole ramp and can push a component out of 0..255.
void default_rgb(int c, int& r, int& g, int& b) {
  r = g = b = 0;
  if (c >= 0 && c <= 7) {
    static constexpr int t[8][3] = {{0, 0, 0},     {255, 255, 255}, {255, 0, 0},   {0, 255, 0},
                                    {0, 0, 255},   {0, 255, 255},   {255, 0, 255}, {255, 255, 0}};
    r = t[c][0];
    g = t[c][1];
    b = t[c][2];
  } else if (c >= 32 && c <= 38) {
    b = 153 + 17 * (c - 32);
  } else if (c >= 39 && c <= 46) {
    r = g = 17 * (c - 38);
    b = 255;
  } else if (c >= 47 && c <= 53) {
    r = 136 + 17 * (c - 46);
    g = 136;
    b = 255;
  } else if (c >= 54 && c <= 60) {
    r = 255;
    g = 136;
    b = 255 - 17 * (c - 53);
  } else if (c >= 61 && c <= 68) {
    r = 255;
    g = b = 136 - 17 * (c - 60);
  } else if (c >= 69 && c <= 83) {
    r = 255;
    g = 17 * (c - 68);
  } else if (c >= 84 && c <= 88) {
    r = g = 255;
    b = 69 + 17 * (c - 84);
  } else if (c >= 89 && c <= 95) {
    r = g = 255;
    b = 153 + 17 * (c - 89);
  }
}

// Compares addresses and does not dereference g, so it can be asked about a record that may
// already be deleted. Null gives false.
bool in_list(const Graph* g) {
  for (const Graph* p = firstGraph; p != nullptr; p = p->next)
    if (p == g) return true;
  return false;
}

// Links the record only after its driver has accepted it, so a window that failed to open is never
// seen by a list walk. Types 1, 6 and 7 go to PSInit, any other type to XInit; krowop filters the
// type beforehand.
Graph* NewGraph(int type) {
  auto* g = new (std::nothrow) Graph();
  if (g == nullptr) return nullptr;
  const bool ok = (type == 1 || type == 6 || type == 7) ? PSInit(*g, type) != 0 : XInit(*g) != 0;
  if (!ok) {
    delete g;
    return nullptr;
  }
  g->next = firstGraph;
  firstGraph = g;
  return g;
}

// Walks the address of the link rather than the record, so removing the head needs no special
// case. A pointer that is not in the list is left alone, neither unlinked nor deleted. The
// driver's close is not called here; close_one does that first.
void ReturnGraph(Graph* g) {
  Graph** link = &firstGraph;
  while (*link != nullptr && *link != g) link = &(*link)->next;
  if (*link == nullptr) return;
  *link = g->next;
  // No remaining window may keep a reference to the freed record.
  for (Graph* p = firstGraph; p != nullptr; p = p->next)
    for (auto& a : p->assoc)
      if (a == g) a = nullptr;
  delete g;
}

// Derives device = user * s + t for both axes, and from it the lengths that depend on the scale.
// The port is opened first so that any size it sets is the one read below.
int ComputeScaling(Graph& g) {
  if (g.ready == 0 && g.ops.openport != nullptr) g.ops.openport(g);
  const double w = g.width, h = g.height;
  const double dx = g.user[2] - g.user[0], dy = g.user[3] - g.user[1];
  double sx = w / dx, sy = h / dy, tx = 0, ty = 0;
  // Without scalfit each axis is stretched to fill the window by itself, and the offset puts
  // user[0] and user[1] at device 0.
  if (g.scalfit == 0) {
    tx = -g.user[0] * sx;
    ty = -g.user[1] * sy;
  } else if (std::abs(sx) > std::abs(sy)) {
    // Both axes take the smaller magnitude, and copysign keeps the direction of a reversed axis.
    // For an 800 by 400 window and a user square 0..10, sx = 80 and sy = 40; sx becomes 40 and tx
    // = (800 - 400) / 2 = 200, so x runs from 200 to 600, centred.
    sx = std::copysign(std::abs(sy), sx);
    tx = (w - dx * sx) / 2 - g.user[0] * sx;
    ty = -g.user[1] * sy;
  } else {
    sy = std::copysign(std::abs(sx), sy);
    ty = (h - dy * sy) / 2 - g.user[1] * sy;
    tx = -g.user[0] * sx;
  }
  g.sx = sx;
  g.sy = sy;
  g.tx = tx;
  g.ty = ty;
  g.dev_per_user[0] = std::abs(sx);
  g.dev_per_user[1] = std::abs(sy);
  // Dividing a device length by the scale gives a user length. PrintGraph shows this pair as the
  // user units in one centimetre. The sign of the scale is kept here, unlike in the two pairs that
  // take std::abs.
  g.cm_per_user[0] = g.cm_per_dev[0] / sx;
  g.cm_per_user[1] = g.cm_per_dev[1] / sy;
  g.user_res = g.dev_res / sx;
  g.pen_user = g.pen / sx;
  g.font_user = g.font / sx;
  g.user_per_dev[0] = std::abs(1 / sx);
  g.user_per_dev[1] = std::abs(1 / sy);
  // Marks the results as current; they are reused until set_one raises the flag again.
  g.rescale = 0;
  return 1;
}

// Frees the windows without calling their ops.close: an open file is closed directly and the
// record deleted. The head moves on before the delete because next lies in the record being freed.
// The drivers are reset once no window is left.
void reset_library() {
  while (firstGraph != nullptr) {
    Graph* g = firstGraph;
    firstGraph = g->next;
    if (g->file != nullptr) std::fclose(g->file);
    delete g;
  }
  ps_reset();
  x_reset();
  plots_reset();
  bicol = Bicol{};
}

}  // namespace grovix_detail

Bicol bicol;

namespace {

// The two wildcards work independently: (-1, 3) matches slot 3 of every driver, (4, -1) each
// window with ID 4.
bool matches(const Graph& g, int id, int no) { return (id == -1 || g.id == id) && (no == -1 || g.no == no); }

// Here -1 is an ordinary number and not a wildcard; first_match is the lookup that honours it.
Graph* find_exact(int id, int no) {
  for (Graph* g = firstGraph; g != nullptr; g = g->next)
    if (g->id == id && g->no == no) return g;
  return nullptr;
}

void no_such_window(const char* name, int id, int no) {
  message(cformat("Grovix - %s :  no such window  id = %d  no = %d !", name, id, no));
}

// Calls VISIT for every associate of G that is still open and not on PATH,
// the windows the walk is in (G among them meanwhile), so that cyclic
// associations end: 0 when a call gave 0, else 1.
template <class Visit>
int each_associate(Graph* g, std::vector<Graph*>& path, Visit visit) {
  int result = 1;
  // The path holds only the current chain, not all windows seen. If A has associates B and C and
  // both have D, D is visited twice, once through each; only a return to a window still on the
  // chain is cut off.
  path.push_back(g);
  for (int k = 0; k < kMaxAssoc; ++k) {
    Graph* a = g->assoc[k];
    // Read afresh on each turn, because a visit may close windows, and ReturnGraph then empties
    // the slots that pointed at them.
    if (a == nullptr || !in_list(a)) continue;
    if (std::find(path.begin(), path.end(), a) != path.end()) continue;
    if (visit(a) == 0) result = 0;
  }
  // Balances the push, so the path is as the caller left it and can serve the next window.
  path.pop_back();
  return result;
}

// Applies OP to G and, with ASSOC, to its associates (recursively).
template <class Op>
int apply(Graph* g, int assoc, bool scale, Op& op, std::vector<Graph*>& path) {
  int result = 1;
  // Done just before the operation, so several changes to the user window cost a single
  // recomputation at the next drawing call.
  if (scale && g->rescale != 0) ComputeScaling(*g);
  if (op(*g) == 0) result = 0;
  if (assoc != 0 &&
      each_associate(g, path, [&](Graph* a) { return apply(a, assoc, scale, op, path); }) == 0)
    result = 0;
  return result;
}

// Runs op on each matching window in list order and continues after a failure; the result is 0 if
// any call gave 0 or nothing matched. With wildcards and assoc, a window that is both a match and
// an associate of another match gets op more than once. The loop reads g->next after op, so op
// must not close windows; krowcl therefore has its own loop.
template <class Op>
int walk(const char* name, int id, int no, int assoc, bool scale, Op op) {
  int result = 1;
  bool found = false;
  std::vector<Graph*> path;
  for (Graph* g = firstGraph; g != nullptr; g = g->next) {
    if (!matches(*g, id, no)) continue;
    found = true;
    if (apply(g, assoc, scale, op, path) == 0) result = 0;
  }
  if (!found) {
    no_such_window(name, id, no);
    return 0;
  }
  return result;
}

// Checks n once, before any window is touched, so a bad length draws nothing anywhere. n = 0 is
// allowed and is handed to the driver. A driver without the chosen function counts as a failure.
int draw_points(const char* name, int id, int no, int assoc, GxReals x, GxReals y, int n, int which) {
  if (n < 0 || n > kMaxPoints) {
    message(cformat("Grovix - %s :  n = %d not allowed as array length !", name, n));
    return 0;
  }
  return walk(name, id, no, assoc, true, [&](Graph& g) {
    auto fn = which == 0 ? g.ops.polyline : which == 1 ? g.ops.markers : g.ops.fill;
    return fn != nullptr ? fn(g, x, y, n) : 0;
  });
}

// Text of a caption or file name: leading blanks skipped, up to the first
// NUL or the declared length, trailing blanks removed.  False when a
// character beyond position 1024 had to be looked at.
bool prepare_text(const std::string& s, std::string& out) {
  out.clear();
  std::size_t p = 0;
  bool leading = true;
  for (; p < s.size(); ++p) {
    const char c = s[p];
    if (leading && c == ' ') continue;
    // Tested after the skip of leading blanks, so those may run past the limit: 2000 blanks give
    // an empty text and success. A text of exactly 1024 characters passes, since the loop ends
    // before p = 1024 is looked at; one more character fails, even a NUL.
    if (p >= 1024) return false;
    leading = false;
    if (c == '\0') break;
    out += c;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return true;
}

// Handles the keys that only change the record and passes the others to the driver's settings
// function. A refused PREC or SCALFIT is reported and leaves the old value, yet the call still
// returns 1.
int set_one(Graph& g, int type, const GxValue& value) {
  switch (type) {
    case 7: {
      const int v = value.as_int();
      if (v == 4 || v == 8) g.prec = v;
      else
        message(cformat("Grovix - kroset :  PREC = %d not allowed, only SINGLE (4) or DOUBLE (8) !", v));
      return 1;
    }
    case 20:
    case 21:
    case 22:
    case 23: {
      double v = value.as_real();
      // Rounds to what a single precision caller could have stored, so prec has to be set before
      // the user window for this to apply.
      if (g.prec == 4) v = static_cast<float>(v);
      // Both copies start equal. kroreq returns req_user for keys 20-23 and user for keys 24-27,
      // while ComputeScaling works from user.
      g.req_user[type - 20] = v;
      g.user[type - 20] = v;
      g.rescale = 1;
      return 1;
    }
    case 37: {
      const int v = value.as_int();
      if (v == 0 || v == 1) g.scalfit = v;
      else
        message(cformat("Grovix - kroset :  SCALFIT = %d not allowed, only 0 or 1 !", v));
      g.rescale = 1;
      return 1;
    }
    case 36:
    case 38: {
      std::string text;
      // Trimmed here so that the driver gets a text without outer blanks and without a NUL; an
      // overlong text fails before the driver is called.
      if (!prepare_text(value.s, text)) return 0;
      return g.ops.settings != nullptr ? g.ops.settings(g, type, GxValue(std::string_view(text))) : 0;
    }
    default:
      return g.ops.settings != nullptr ? g.ops.settings(g, type, value) : 0;
  }
}

// Closes G (and with ASSOC first its associates) and frees it.
int close_one(Graph* g, int assoc, std::vector<Graph*>& path) {
  int result = 1;
  // Associates go first, while g is on the path. With A and B associated both ways, closing A
  // closes and frees B, which skips A, and then A itself is closed once.
  if (assoc != 0 && each_associate(g, path, [&](Graph* a) { return close_one(a, assoc, path); }) == 0)
    result = 0;
  if (g->ops.close != nullptr && g->ops.close(*g) == 0) result = 0;
  // Frees the record even when the driver's close failed, so g is invalid from here on whatever
  // the result.
  grovix_detail::ReturnGraph(g);
  return result;
}

// Shared by kroev and krowt, which differ only in the driver function chosen. It needs an exact
// pair, and a missing window sets all outputs to zero so that the caller does not read stale
// values.
int event_call(const char* name, int id, int no, int& state, int& button, GxRealOut x, GxRealOut y, int& key,
               bool wait) {
  Graph* g = find_exact(id, no);
  if (g == nullptr) {
    no_such_window(name, id, no);
    state = button = key = 0;
    x.set(0);
    y.set(0);
    return 0;
  }
  if (g->rescale != 0) ComputeScaling(*g);
  auto fn = wait ? g->ops.wait : g->ops.event;
  return fn != nullptr ? fn(*g, state, button, x, y, key) : 0;
}

// This and the next two predicates split the keys 1..43 by kind of value without overlap; 18 and
// 19 belong to none. c_kroset converts its argument by them, so a new key has to be entered in one
// of them.
bool is_int_key(int t) {
  return (t >= 1 && t <= 11) || (t >= 32 && t <= 35) || t == 37 || (t >= 39 && t <= 43);
}
bool is_real_key(int t) { return (t >= 12 && t <= 17) || (t >= 20 && t <= 31); }
bool is_text_key(int t) { return t == 36 || t == 38; }

// Returns the newest match, since windows are added at the front: (-1, -1) gives the window opened
// last.
Graph* first_match(int id, int no) {
  for (Graph* g = firstGraph; g != nullptr; g = g->next)
    if (matches(*g, id, no)) return g;
  return nullptr;
}

}  // namespace

// ---- Entry points ---------------------------------------------------------------

int krowop(int& type, int& no) {
  const int t = type;
  // Has its own message, so this test must come before the general one below, which would also
  // refuse 2.
  if (t == 2) {
    message("Grovix - krowop :  Quickdraw driver only on Mac II");
    type = -1;
    return 0;
  }
  if (t != -1 && t != 4 && t != 5 && t != 1 && t != 6 && t != 7) {
    message(cformat("Grovix - krowop :  Unknown driver type: %d !", t));
    type = -1;
    return 0;
  }
  Graph* g = grovix_detail::NewGraph(t);
  if (g == nullptr) {
    type = -1;
    return 0;
  }
  // The ID comes from the driver and may differ from the type asked for, so later calls must use
  // the returned pair. On failure only type is changed, to -1.
  type = g->id;
  no = g->no;
  return 1;
}

// Collects the matches before closing any, because closing unlinks and deletes records and a walk
// along next would step through freed memory. Closing one target may also free later ones as
// associates, hence the list test for each.
int krowcl(int id, int no, int assoc) {
  std::vector<Graph*> targets;
  for (Graph* g = firstGraph; g != nullptr; g = g->next)
    if (matches(*g, id, no)) targets.push_back(g);
  if (targets.empty()) {
    no_such_window("krowcl", id, no);
    return 0;
  }
  int result = 1;
  std::vector<Graph*> path;
  for (Graph* g : targets) {
    if (!in_list(g)) continue;  // closed already as an associate
    if (close_one(g, assoc, path) == 0) result = 0;
  }
  return result;
}

int kropl(int id, int no, int assoc, GxReals x, GxReals y, int n) {
  return draw_points("kropl", id, no, assoc, x, y, n, 0);
}
int kropm(int id, int no, int assoc, GxReals x, GxReals y, int n) {
  return draw_points("kropm", id, no, assoc, x, y, n, 1);
}
int krofl(int id, int no, int assoc, GxReals x, GxReals y, int n) {
  return draw_points("krofl", id, no, assoc, x, y, n, 2);
}

int krotx(int id, int no, int assoc, double x, double y, std::string_view text) {
  // find gives npos, the largest size, when there is no NUL, so min then picks the full length.
  // For "ab", NUL, "cd" the end is 2.
  const std::size_t end = std::min(text.size(), text.find('\0'));
  if (end > static_cast<std::size_t>(kMaxPoints)) {
    message(cformat("Grovix - krotx :  Text too long, n = %d !", static_cast<int>(end)));
    return 0;
  }
  // A string_view need not end in a NUL, but the drivers take a C string, so the text is copied
  // once for all windows.
  const std::string buf(text.substr(0, end));
  return walk("krotx", id, no, assoc, true, [&](Graph& g) {
    double xx = x, yy = y;
    // Decided per window, as one call may reach windows of both precisions.
    if (g.prec == 4) {
      xx = static_cast<float>(x);
      yy = static_cast<float>(y);
    }
    return g.ops.text != nullptr ? g.ops.text(g, xx, yy, buf.c_str()) : 0;
  });
}

// Checks all four numbers before giving up, so one call reports every bad argument. Matching is by
// ID alone, and the driver function is not told which window it is called for; it runs once per
// matching window.
int krocol(int id, int colno, int rval, int gval, int bval) {
  bool ok = true;
  if (colno < 32 || colno > 95) {
    message(cformat("Grovix - krocol :  COLNO = %d  not allowed as colornumber ! (32..95)", colno));
    ok = false;
  }
  const int vals[3] = {rval, gval, bval};
  const char* names[3] = {"RVAL", "GVAL", "BVAL"};
  for (int k = 0; k < 3; ++k) {
    if (vals[k] < 0 || vals[k] > 255) {
      message(cformat("Grovix - krocol :  %s = %d  not in range ! (0..255)", names[k], vals[k]));
      ok = false;
    }
  }
  if (!ok) return 0;
  int result = 1;
  bool found = false;
  for (Graph* g = firstGraph; g != nullptr; g = g->next) {
    if (id != -1 && g->id != id) continue;
    found = true;
    if (g->ops.colour == nullptr || g->ops.colour(colno, rval, gval, bval) == 0) result = 0;
  }
  if (!found) {
    message(cformat("Grovix - krocol :  no such driver  id = %d !", id));
    return 0;
  }
  return result;
}

// Passes scale = false because keys 20-23 arrive one at a time. With a user window 0..1, setting
// key 20 to 1 leaves a width of zero until key 22 follows; scaling in between would divide by it.
int kroset(int id, int no, int assoc, int type, const GxValue& value) {
  return walk("kroset", id, no, assoc, false, [&](Graph& g) { return set_one(g, type, value); });
}

// Answers from the stored fields and does not rescale, so keys that depend on the scale give the
// values of the last ComputeScaling. The integer 0 set first is what the caller finds after a
// failure.
int kroreq(int id, int no, int type, GxValue& value) {
  value = GxValue(0);
  Graph* g = find_exact(id, no);
  if (g == nullptr) {
    no_such_window("kroreq", id, no);
    return 0;
  }
  // Gives a real the kind that matches the window's precision, so the caller can tell from
  // value.kind which it received.
  auto real = [&](double v) {
    if (g->prec == 4) value = GxValue(static_cast<float>(v));
    else value = GxValue(v);
  };
  switch (type) {
    case 1: value = GxValue(g->pen); break;
    case 2: value = GxValue(g->font); break;
    case 3: value = GxValue(g->marker); break;
    case 4:
    case 5:
    case 6: value = GxValue(g->constants[type - 4]); break;
    case 7: value = GxValue(g->prec); break;
    case 8: value = GxValue(g->pen_col); break;
    case 9: value = GxValue(g->font_col); break;
    case 10: value = GxValue(g->marker_col); break;
    case 11: value = GxValue(g->fill_col); break;
    case 12:
    case 13: real(g->user_per_dev[type - 12]); break;
    case 14:
    case 15: real(g->cm_per_dev[type - 14]); break;
    case 16:
    case 17: real(g->dev_per_user[type - 16]); break;
    case 20:
    case 21:
    case 22:
    case 23: real(g->req_user[type - 20]); break;
    case 24:
    case 25:
    case 26:
    case 27: real(g->user[type - 24]); break;
    case 28:
    case 29:
    case 30:
    case 31: real(g->device[type - 28]); break;
    case 32: value = GxValue(g->org_x); break;
    case 33: value = GxValue(g->org_y); break;
    case 34: value = GxValue(g->width); break;
    case 35: value = GxValue(g->height); break;
    case 36: value = GxValue(std::string_view(g->caption)); break;
    case 37: value = GxValue(g->scalfit); break;
    case 38: value = GxValue(std::string_view(g->file_name)); break;
    case 39: value = GxValue(g->bg_col); break;
    case 40: value = GxValue(g->buffer); break;
    case 41: value = GxValue(g->text_bg); break;
    case 42: value = GxValue(g->line_style); break;
    case 43: value = GxValue(g->copy_mode); break;
    default:
      message(cformat("Grovix - kroreq :  Request for unknown type %d !", type));
      return 0;
  }
  return 1;
}

int kroclr(int id, int no, int assoc) {
  return walk("kroclr", id, no, assoc, false,
              [](Graph& g) { return g.ops.newpict != nullptr ? g.ops.newpict(g) : 0; });
}

int kroadd(int id, int no, int assid, int assno) {
  Graph* g = find_exact(id, no);
  Graph* a = find_exact(assid, assno);
  if (g == nullptr) no_such_window("kroadd", id, no);
  if (g == nullptr || a == nullptr) {
    message(cformat("Grovix - kroadd :  no such window  assid = %d  assno = %d !", assid, assno));
    return 0;
  }
  // Takes the first empty slot, including those emptied by krosub or a close. The link goes one
  // way, from g to a. A pair added twice takes two slots, and the associate is then visited twice.
  for (auto& slot : g->assoc) {
    if (slot == nullptr) {
      slot = a;
      return 1;
    }
  }
  message(cformat("Grovix - kroadd :  more than %d associated windows !", kMaxAssoc));
  return 0;
}

int krosub(int id, int no, int assid, int assno) {
  bool found = false;
  int removed = 0;
  for (Graph* g = firstGraph; g != nullptr; g = g->next) {
    if (!matches(*g, id, no)) continue;
    found = true;
    for (Graph* a = firstGraph; a != nullptr; a = a->next) {
      if (!matches(*a, assid, assno)) continue;
      bool hit = false;
      // Clears every slot holding a, so one call undoes repeated additions of the same pair.
      for (auto& slot : g->assoc) {
        if (slot == a) {
          slot = nullptr;
          hit = true;
        }
      }
      // Ends the whole call at the first matching pair that is not associated; associations
      // removed before that stay removed. With wildcards this means that each matching pair has to
      // be associated for the call to succeed.
      if (!hit) {
        message(cformat("Grovix - krosub :  no association between id %d, no %d and assid %d, assno %d !", id, no,
                        assid, assno));
        return 0;
      }
      ++removed;
    }
  }
  bool failed = false;
  if (!found) {
    no_such_window("krosub", id, no);
    failed = true;
  }
  if (removed == 0) {
    message(cformat("Grovix - krosub :  no such window  assid = %d  assno = %d !", assid, assno));
    failed = true;
  }
  return failed ? 0 : 1;
}

int krogin(int id, int no, int geo, GxRealOut x1, GxRealOut y1, GxRealOut x2, GxRealOut y2) {
  // Cleared before the checks, so a bad geo or a missing window leaves zeros in all four outputs.
  x1.set(0);
  y1.set(0);
  x2.set(0);
  y2.set(0);
  if (geo < 1 || geo > 3) {
    message(cformat("Grovix - krogeo :  geo = %d not allowed !", geo));
    return 0;
  }
  Graph* g = find_exact(id, no);
  if (g == nullptr) {
    no_such_window("krogin", id, no);
    return 0;
  }
  if (g->rescale != 0) ComputeScaling(*g);
  return g->ops.gin != nullptr ? g->ops.gin(*g, geo, x1, y1, x2, y2) : 0;
}

int kroev(int id, int no, int& state, int& button, GxRealOut x, GxRealOut y, int& key) {
  return event_call("kroev", id, no, state, button, x, y, key, false);
}

int krowt(int id, int no, int& state, int& button, GxRealOut x, GxRealOut y, int& key) {
  return event_call("krowt", id, no, state, button, x, y, key, true);
}

int krostr(int id, int no, std::string& str) {
  Graph* g = find_exact(id, no);
  if (g == nullptr) {
    no_such_window("krostr", id, no);
    return 0;
  }
  if (g->rescale != 0) ComputeScaling(*g);
  if (g->ops.string != nullptr) {
    int count = 0;
    g->ops.string(*g, str, count);
  }
  // Success says only that the window exists; neither the driver's result nor the character count
  // is passed on.
  return 1;
}

// ---- Twins ------------------------------------------------------------------------

int c_krowop(int& type, int& no) { return krowop(type, no); }
int c_krowcl(int id, int no, int assoc) { return krowcl(id, no, assoc); }
int c_kropl(int id, int no, int assoc, GxReals x, GxReals y, int n) { return kropl(id, no, assoc, x, y, n); }
int c_kropm(int id, int no, int assoc, GxReals x, GxReals y, int n) { return kropm(id, no, assoc, x, y, n); }
int c_krofl(int id, int no, int assoc, GxReals x, GxReals y, int n) { return krofl(id, no, assoc, x, y, n); }

// Rounds by the newest matching window before krotx rounds again per window. If that window is
// single precision, double precision windows matched by the same call also get the rounded
// coordinates.
int c_krotx(int id, int no, int assoc, double x, double y, const char* text) {
  Graph* g = first_match(id, no);
  if (g == nullptr) {
    message(cformat("Grovix - krotx :  no such window  id = %d  no = %d !", id, no));
    return 0;
  }
  if (g->prec == 4) {
    x = static_cast<float>(x);
    y = static_cast<float>(y);
  }
  return krotx(id, no, assoc, x, y, text != nullptr ? std::string_view(text) : std::string_view());
}

int c_krocol(int id, int colno, int rval, int gval, int bval) { return krocol(id, colno, rval, gval, bval); }

int c_kroset(int id, int no, int assoc, int type, double value) {
  // The cast drops the fraction, so 2.9 is set as 2.
  if (is_int_key(type)) return kroset(id, no, assoc, type, GxValue(static_cast<int>(value)));
  if (is_real_key(type)) {
    // The first match only decides the kind of the value; kroset then applies it to all matches,
    // and set_one rounds for each window by its own precision.
    Graph* g = first_match(id, no);
    if (g == nullptr) {
      message(cformat("Grovix - kroset :  no such window  id = %d  no = %d !", id, no));
      return 0;
    }
    if (g->prec == 8) return kroset(id, no, assoc, type, GxValue(value));
    return kroset(id, no, assoc, type, GxValue(static_cast<float>(value)));
  }
  if (is_text_key(type)) return kroset(id, no, assoc, type, GxValue(std::string_view()));
  message(cformat("Grovix - kroset :  unknown type %d !", type));
  return 1;
}

// Integer keys keep their value without a detour; other keys go through the double version. With
// this overload a literal 0 is an exact match, where double and const char* alone would be
// ambiguous.
int c_kroset(int id, int no, int assoc, int type, int value) {
  if (is_int_key(type)) return kroset(id, no, assoc, type, GxValue(value));
  return c_kroset(id, no, assoc, type, static_cast<double>(value));
}

// For text keys a null pointer stands for an empty text.
int c_kroset(int id, int no, int assoc, int type, const char* value) {
  if (is_text_key(type))
    return kroset(id, no, assoc, type, GxValue(value != nullptr ? std::string_view(value) : std::string_view()));
  if (is_int_key(type) || is_real_key(type)) {
    message(cformat("Grovix - kroset :  unknown type %d !", type));
    return 0;
  }
  message(cformat("Grovix - kroset :  unknown type %d !", type));
  return 1;
}

int c_kroreq(int id, int no, int type, GxValue& value) { return kroreq(id, no, type, value); }
int c_kroclr(int id, int no, int assoc) { return kroclr(id, no, assoc); }
int c_kroadd(int id, int no, int assid, int assno) { return kroadd(id, no, assid, assno); }
int c_krosub(int id, int no, int assid, int assno) { return krosub(id, no, assid, assno); }
int c_krogin(int id, int no, int geo, GxRealOut x1, GxRealOut y1, GxRealOut x2, GxRealOut y2) {
  return krogin(id, no, geo, x1, y1, x2, y2);
}
int c_kroev(int id, int no, int& state, int& button, GxRealOut x, GxRealOut y, int& key) {
  return kroev(id, no, state, button, x, y, key);
}
int c_krowt(int id, int no, int& state, int& button, GxRealOut x, GxRealOut y, int& key) {
  return krowt(id, no, state, button, x, y, key);
}
// Works on a copy whose size tells krostr the declared length. All length bytes of str are read,
// so the buffer must be filled that far, NULs included.
int c_krostr(int id, int no, char* str, int length) {
  if (str == nullptr || length < 0) length = 0;
  std::string s(static_cast<std::size_t>(length), '\0');
  if (length > 0) s.assign(str, static_cast<std::size_t>(length));
  const int r = krostr(id, no, s);
  // Copies back at most length characters and adds no NUL, so the result is terminated only if the
  // driver left one within that length.
  if (length > 0) std::copy(s.begin(), s.begin() + std::min<std::size_t>(s.size(), length), str);
  return r;
}

int PrintGraph(int id, int no) {
  Graph* g = find_exact(id, no);
  if (g == nullptr) {
    no_such_window("PrintGraph", id, no);
    return 0;
  }
  // The requested user window comes first, then the one used for scaling. As in kroreq nothing is
  // recomputed, so the dump shows the state as stored.
  message(cformat("U: (%8.3f,%8.3f,%8.3f,%8.3f)-(%8.3f,%8.3f,%8.3f,%8.3f)", g->req_user[0], g->req_user[1],
                  g->req_user[2], g->req_user[3], g->user[0], g->user[1], g->user[2], g->user[3]));
  message(cformat("D: (%8.3f,%8.3f,%8.3f,%8.3f)-(%8d,%8d),(%8d,%8d)", g->device[1], g->device[2], g->device[3],
                  g->device[0], g->org_x, g->org_y, g->width, g->height));
  message(cformat("1cm = (%8.3f,%8.3f)u, (%8.3f,%8.3f)d", g->cm_per_user[0], g->cm_per_user[1], g->cm_per_dev[0],
                  g->cm_per_dev[1]));
  message(cformat("Resolution = %8.3fu, %8.3fd", g->user_res, g->dev_res));
  message(cformat("Pensize    = %8.3fu, %8dd", g->pen_user, g->pen));
  message(cformat("Fontsize   = %8.3fu, %8dd", g->font_user, g->font));
  message(cformat("id=%d, wdNo=%d %s, prec=%s precission", g->id, g->no, g->ready != 0 ? "is ready" : "is not ready",
                  g->prec == 4 ? "Single" : "Double"));
  if (!g->caption.empty()) message(cformat("Caption = '%s'", g->caption.c_str()));
  if (!g->font_name.empty()) message(cformat("Font = '%s'", g->font_name.c_str()));
  if (!g->file_name.empty()) message(cformat("File = '%s'", g->file_name.c_str()));
  message(cformat("Scaling:(%e,%e), Translating:(%e,%e)", g->sx, g->sy, g->tx, g->ty));
  return 1;
}

}  // namespace diviva
