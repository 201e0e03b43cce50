#pragma once
// The Xlib functions of the X11 driver, looked up in libX11 when the first
// X11 window is opened: a run that does not plot on the screen loads no X
// library.  Internal to diviva/grovix; includes Xlib, so it comes after the
// library's own headers.

#include <string>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace diviva::grovix_detail {

struct Xlib {
  decltype(&::XAllocColor) XAllocColor;
  decltype(&::XChangeWindowAttributes) XChangeWindowAttributes;
  decltype(&::XCheckTypedWindowEvent) XCheckTypedWindowEvent;
  decltype(&::XCheckWindowEvent) XCheckWindowEvent;
  decltype(&::XClearWindow) XClearWindow;
  decltype(&::XCloseDisplay) XCloseDisplay;
  decltype(&::XCreateFontCursor) XCreateFontCursor;
  decltype(&::XCreateGC) XCreateGC;
  decltype(&::XCreateSimpleWindow) XCreateSimpleWindow;
  decltype(&::XDefineCursor) XDefineCursor;
  decltype(&::XDestroyWindow) XDestroyWindow;
  decltype(&::XDrawArc) XDrawArc;
  decltype(&::XDrawImageString) XDrawImageString;
  decltype(&::XDrawLine) XDrawLine;
  decltype(&::XDrawLines) XDrawLines;
  decltype(&::XDrawString) XDrawString;
  decltype(&::XFillPolygon) XFillPolygon;
  decltype(&::XFlush) XFlush;
  decltype(&::XFreeColors) XFreeColors;
  decltype(&::XFreeCursor) XFreeCursor;
  decltype(&::XFreeFont) XFreeFont;
  decltype(&::XFreeFontNames) XFreeFontNames;
  decltype(&::XFreeGC) XFreeGC;
  decltype(&::XListFonts) XListFonts;
  decltype(&::XLoadQueryFont) XLoadQueryFont;
  decltype(&::XLookupString) XLookupString;
  decltype(&::XMapRaised) XMapRaised;
  decltype(&::XOpenDisplay) XOpenDisplay;
  decltype(&::XSelectInput) XSelectInput;
  decltype(&::XSetBackground) XSetBackground;
  decltype(&::XSetDashes) XSetDashes;
  decltype(&::XSetErrorHandler) XSetErrorHandler;
  decltype(&::XSetFillRule) XSetFillRule;
  decltype(&::XSetFont) XSetFont;
  decltype(&::XSetForeground) XSetForeground;
  decltype(&::XSetFunction) XSetFunction;
  decltype(&::XSetIOErrorHandler) XSetIOErrorHandler;
  decltype(&::XSetIconName) XSetIconName;
  decltype(&::XSetInputFocus) XSetInputFocus;
  decltype(&::XSetLineAttributes) XSetLineAttributes;
  decltype(&::XSetNormalHints) XSetNormalHints;
  decltype(&::XSetWMHints) XSetWMHints;
  decltype(&::XStoreName) XStoreName;
  decltype(&::XSynchronize) XSynchronize;
  decltype(&::XUndefineCursor) XUndefineCursor;
  decltype(&::XWindowEvent) XWindowEvent;
};

// The functions, loaded on the first call.  Null when libX11 cannot be
// loaded or lacks one of them; the reason is then in `why`.
const Xlib* load_xlib(std::string& why);

}  // namespace diviva::grovix_detail
