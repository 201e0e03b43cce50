// Loading of libX11 for the X11 driver (see xlib.h).

#include <string>

#include "diviva/grovix/xlib.h"

#include <dlfcn.h>

namespace diviva::grovix_detail {

namespace {

constexpr const char* kLibrary = "libX11.so.6";

template <class F>
bool bind(void* lib, F& f, const char* name, std::string& why) {
  f = reinterpret_cast<F>(dlsym(lib, name));
  if (f == nullptr) why = std::string(kLibrary) + " has no " + name;
  return f != nullptr;
}

bool bind_all(void* lib, Xlib& x, std::string& why) {
  return bind(lib, x.XAllocColor, "XAllocColor", why) &&
         bind(lib, x.XChangeWindowAttributes, "XChangeWindowAttributes", why) &&
         bind(lib, x.XCheckTypedWindowEvent, "XCheckTypedWindowEvent", why) &&
         bind(lib, x.XCheckWindowEvent, "XCheckWindowEvent", why) &&
         bind(lib, x.XClearWindow, "XClearWindow", why) && bind(lib, x.XCloseDisplay, "XCloseDisplay", why) &&
         bind(lib, x.XCreateFontCursor, "XCreateFontCursor", why) && bind(lib, x.XCreateGC, "XCreateGC", why) &&
         bind(lib, x.XCreateSimpleWindow, "XCreateSimpleWindow", why) &&
         bind(lib, x.XDefineCursor, "XDefineCursor", why) && bind(lib, x.XDestroyWindow, "XDestroyWindow", why) &&
         bind(lib, x.XDrawArc, "XDrawArc", why) && bind(lib, x.XDrawImageString, "XDrawImageString", why) &&
         bind(lib, x.XDrawLine, "XDrawLine", why) && bind(lib, x.XDrawLines, "XDrawLines", why) &&
         bind(lib, x.XDrawString, "XDrawString", why) && bind(lib, x.XFillPolygon, "XFillPolygon", why) &&
         bind(lib, x.XFlush, "XFlush", why) && bind(lib, x.XFreeColors, "XFreeColors", why) &&
         bind(lib, x.XFreeCursor, "XFreeCursor", why) && bind(lib, x.XFreeFont, "XFreeFont", why) &&
         bind(lib, x.XFreeFontNames, "XFreeFontNames", why) && bind(lib, x.XFreeGC, "XFreeGC", why) &&
         bind(lib, x.XListFonts, "XListFonts", why) && bind(lib, x.XLoadQueryFont, "XLoadQueryFont", why) &&
         bind(lib, x.XLookupString, "XLookupString", why) && bind(lib, x.XMapRaised, "XMapRaised", why) &&
         bind(lib, x.XOpenDisplay, "XOpenDisplay", why) && bind(lib, x.XSelectInput, "XSelectInput", why) &&
         bind(lib, x.XSetBackground, "XSetBackground", why) && bind(lib, x.XSetDashes, "XSetDashes", why) &&
         bind(lib, x.XSetErrorHandler, "XSetErrorHandler", why) &&
         bind(lib, x.XSetFillRule, "XSetFillRule", why) && bind(lib, x.XSetFont, "XSetFont", why) &&
         bind(lib, x.XSetForeground, "XSetForeground", why) && bind(lib, x.XSetFunction, "XSetFunction", why) &&
         bind(lib, x.XSetIOErrorHandler, "XSetIOErrorHandler", why) &&
         bind(lib, x.XSetIconName, "XSetIconName", why) && bind(lib, x.XSetInputFocus, "XSetInputFocus", why) &&
         bind(lib, x.XSetLineAttributes, "XSetLineAttributes", why) &&
         bind(lib, x.XSetNormalHints, "XSetNormalHints", why) && bind(lib, x.XSetWMHints, "XSetWMHints", why) &&
         bind(lib, x.XStoreName, "XStoreName", why) && bind(lib, x.XSynchronize, "XSynchronize", why) &&
         bind(lib, x.XUndefineCursor, "XUndefineCursor", why) && bind(lib, x.XWindowEvent, "XWindowEvent", why);
}

}  // namespace

const Xlib* load_xlib(std::string& why) {
  static Xlib table;
  static bool loaded = false;
  if (loaded) return &table;
  // The library stays loaded for the rest of the run once its functions are
  // bound (Xlib keeps state of its own); a failed attempt leaves nothing.
  void* lib = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
  if (lib == nullptr) {
    const char* e = dlerror();
    why = e != nullptr ? e : kLibrary;
    return nullptr;
  }
  if (!bind_all(lib, table, why)) {
    dlclose(lib);
    return nullptr;
  }
  loaded = true;
  return &table;
}

}  // namespace diviva::grovix_detail
