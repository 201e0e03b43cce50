#pragma once
// Window record, window list and driver operation table of the plotting
// library (internal to diviva/grovix and its tests).

#include <array>
#include <cstdio>
#include <string>
#include <string_view>

#include "diviva/grovix/grovix.h"

namespace diviva::grovix_detail {

struct Graph;

// Driver operations; every one returns 1 for success and 0 for failure.
struct DriverOps {
  int (*polyline)(Graph&, GxReals, GxReals, int) = nullptr;
  int (*markers)(Graph&, GxReals, GxReals, int) = nullptr;
  int (*text)(Graph&, double, double, const char*) = nullptr;
  int (*fill)(Graph&, GxReals, GxReals, int) = nullptr;
  int (*colour)(int, int, int, int) = nullptr;
  int (*settings)(Graph&, int, const GxValue&) = nullptr;
  int (*newpict)(Graph&) = nullptr;
  int (*openport)(Graph&) = nullptr;
  int (*close)(Graph&) = nullptr;
  int (*gin)(Graph&, int, GxRealOut, GxRealOut, GxRealOut, GxRealOut) = nullptr;
  int (*event)(Graph&, int&, int&, GxRealOut, GxRealOut, int&) = nullptr;
  int (*wait)(Graph&, int&, int&, GxRealOut, GxRealOut, int&) = nullptr;
  int (*string)(Graph&, std::string&, int&) = nullptr;
};

inline constexpr int kMaxAssoc = 16;
inline constexpr int kMaxPoints = 1000;
inline constexpr int kNumColours = 96;

struct Graph {
  DriverOps ops;
  double req_user[4] = {0, 0, 1, 1};  // x1, y1, x2, y2 as last set
  double user[4] = {0, 0, 1, 1};      // used by the scaling
  double device[4] = {0, 0, 0, 0};    // top, left, bottom, right
  double cm_per_dev[2] = {0, 0};
  double dev_per_user[2] = {0, 0};
  double cm_per_user[2] = {0, 0};
  double dev_res = 0;
  double user_res = 0;
  double pen_user = 0, font_user = 0;
  double user_per_dev[2] = {0, 0};
  int ready = 0;
  int id = 0;
  int no = 0;
  int rescale = 1;
  int clip_pending = 0;
  int org_x = 0, org_y = 0, width = 0, height = 0;
  int constants[3] = {16, 64, 24};
  int marker = 0;
  int pen = 0;
  int line_style = 0;
  int copy_mode = 0;
  int font = 0;
  int text_bg = 0;
  int pen_col = 0, font_col = 0, marker_col = 0, fill_col = 0;
  int bg_col = 0;
  int prec = 4;
  int scalfit = 1;
  int buffer = 0;
  int page = 1, lines = 0;
  std::string caption;
  std::string font_name;
  std::string file_name;
  double sx = 0, sy = 0, tx = 0, ty = 0;
  std::FILE* file = nullptr;
  Graph* next = nullptr;
  std::array<Graph*, kMaxAssoc> assoc{};
};

// Head of the window list (newest first).
// Written and read by the window routines (api).
extern Graph* firstGraph;

Graph* NewGraph(int type);
void ReturnGraph(Graph* g);
int ComputeScaling(Graph& g);
bool in_list(const Graph* g);

// Driver initialisation: 1 on success (slot taken), 0 with its message.
int PSInit(Graph& g, int type);
int XInit(Graph& g);

// One message line on standard output.
void message(std::string_view text);
// printf-style text (C formats of the library's messages and files).
std::string cformat(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// The colour table as bytes 0-255 of the colours 0-7 and 32-95 (greys are
// the drivers').
void default_rgb(int colour, int& r, int& g, int& b);

// Log-in name and creation date for the PostScript header.
std::string header_login();
std::string header_date();

// Resets the library to its start-up state (all windows freed without
// closing their ports, driver tables emptied, X11 connection closed).
void reset_library();
void ps_reset();
void x_reset();
void plots_reset();
// The X11 window of slot NO (0 when there is none), for tests.
unsigned long x_window_id(int no);

}  // namespace diviva::grovix_detail
