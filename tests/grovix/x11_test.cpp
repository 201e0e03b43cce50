// X11 driver: without a display the library reports it and the plots go on
// with PostScript; with a virtual X server (Xvfb, started here on a free
// display number when it is installed) windows are created, drawn into and
// read back, and synthetic key and button events are decoded.

#include "grovix/support.h"

// Xlib after the library's headers: its macros must not reach them.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using diviva::GxValue;
using Grovix = grovix_test::Grovix;

// Sets or removes DISPLAY for the lifetime of the object.
class DisplayEnv {
 public:
  explicit DisplayEnv(const std::optional<std::string>& value) {
    if (const char* old = std::getenv("DISPLAY")) old_ = old;
    if (value) setenv("DISPLAY", value->c_str(), 1);
    else unsetenv("DISPLAY");
  }
  ~DisplayEnv() {
    if (old_) setenv("DISPLAY", old_->c_str(), 1);
    else unsetenv("DISPLAY");
  }

 private:
  std::optional<std::string> old_;
};

std::optional<std::string> find_program(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string p = path != nullptr ? path : "/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= p.size()) {
    const std::size_t end = std::min(p.find(':', start), p.size());
    const std::string candidate = p.substr(start, end - start) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return std::nullopt;
}

// A virtual X server on a display number it chooses itself.
class Xvfb {
 public:
  bool start() {
    const auto prog = find_program("Xvfb");
    if (!prog) return false;
    int fds[2];
    if (pipe(fds) != 0) return false;
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      const int devnull = open("/dev/null", O_RDWR);
      dup2(devnull, 1);
      dup2(devnull, 2);
      const std::string fd = std::to_string(fds[1]);
      execl(prog->c_str(), "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
            static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    if (pid_ < 0) {
      close(fds[0]);
      return false;
    }
    std::string number;
    pollfd pfd{fds[0], POLLIN, 0};
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < limit) {
      if (poll(&pfd, 1, 200) <= 0) continue;
      char c = 0;
      if (read(fds[0], &c, 1) != 1) break;
      if (c == '\n') break;
      number += c;
    }
    close(fds[0]);
    if (number.empty()) return false;
    display_ = ":" + number;
    return true;
  }
  ~Xvfb() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  const std::string& display() const { return display_; }
  // Ends the server (a blocked wait in the library then ends the program).
  void kill_now() {
    if (pid_ > 0) kill(pid_, SIGTERM);
  }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

// Sends events to a window from a connection of its own, again and again
// until the test has seen what it waited for.
class Sender {
 public:
  Sender(const std::string& display, Window w) : w_(w) { dpy_ = XOpenDisplay(display.c_str()); }
  ~Sender() {
    stop();
    if (dpy_ != nullptr) XCloseDisplay(dpy_);
  }
  bool ok() const { return dpy_ != nullptr; }
  void sync() { XSync(dpy_, False); }

  void key(KeySym sym, unsigned state = 0) {
    XEvent ev{};
    ev.xkey.type = KeyPress;
    ev.xkey.display = dpy_;
    ev.xkey.window = w_;
    ev.xkey.root = DefaultRootWindow(dpy_);
    ev.xkey.same_screen = True;
    ev.xkey.keycode = XKeysymToKeycode(dpy_, sym);
    ev.xkey.state = state;
    ev.xkey.x = 5;
    ev.xkey.y = 5;
    XSendEvent(dpy_, w_, False, KeyPressMask, &ev);
    XSync(dpy_, False);
  }
  void button(int type, unsigned button, int x, int y, unsigned state) {
    XEvent ev{};
    ev.xbutton.type = type;
    ev.xbutton.display = dpy_;
    ev.xbutton.window = w_;
    ev.xbutton.root = DefaultRootWindow(dpy_);
    ev.xbutton.same_screen = True;
    ev.xbutton.button = button;
    ev.xbutton.state = state;
    ev.xbutton.x = x;
    ev.xbutton.y = y;
    XSendEvent(dpy_, w_, False, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &ev);
  }
  void motion(int x, int y) {
    XEvent ev{};
    ev.xmotion.type = MotionNotify;
    ev.xmotion.display = dpy_;
    ev.xmotion.window = w_;
    ev.xmotion.root = DefaultRootWindow(dpy_);
    ev.xmotion.same_screen = True;
    ev.xmotion.state = Button1Mask;
    ev.xmotion.x = x;
    ev.xmotion.y = y;
    XSendEvent(dpy_, w_, False, Button1MotionMask, &ev);
  }

  // Repeats SEND every 20 ms on a thread until stop().
  template <class F>
  void repeat(F send) {
    done_ = false;
    thread_ = std::thread([this, send] {
      while (!done_) {
        send(*this);
        XSync(dpy_, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    });
  }
  void stop() {
    done_ = true;
    if (thread_.joinable()) thread_.join();
  }

  // Pixel (x, y) of the window as red, green, blue bytes.
  unsigned long pixel(int x, int y) {
    XImage* img = XGetImage(dpy_, w_, x, y, 1, 1, AllPlanes, ZPixmap);
    if (img == nullptr) return ~0UL;
    const unsigned long p = XGetPixel(img, 0, 0);
    XDestroyImage(img);
    return p & 0xffffffUL;
  }
  std::vector<unsigned long> image(int x, int y, int w, int h) {
    std::vector<unsigned long> v;
    XImage* img = XGetImage(dpy_, w_, x, y, static_cast<unsigned>(w), static_cast<unsigned>(h), AllPlanes, ZPixmap);
    if (img == nullptr) return v;
    for (int j = 0; j < h; ++j)
      for (int i = 0; i < w; ++i) v.push_back(XGetPixel(img, i, j));
    XDestroyImage(img);
    return v;
  }

 private:
  Display* dpy_ = nullptr;
  Window w_;
  std::thread thread_;
  std::atomic<bool> done_{true};
};

// Closes the library's display connection while the server still runs.
struct LibraryReset {
  ~LibraryReset() { diviva::grovix_detail::reset_library(); }
};

TEST_F(Grovix, WithoutDisplayTheX11DriverReportsAndPostScriptGoesOn) {
  DisplayEnv env(std::nullopt);
  int t = 4, no = -5;
  std::string out = output_of([&] { EXPECT_EQ(diviva::krowop(t, no), 0); });
  EXPECT_EQ(out, "Grovix - krowop :  Failure to open display !\n");
  EXPECT_EQ(t, -1);
  EXPECT_EQ(no, -5);
  // The next X11 window tries again; PostScript windows are not touched.
  t = -1;
  out = output_of([&] { EXPECT_EQ(diviva::krowop(t, no), 0); });
  EXPECT_EQ(out, "Grovix - krowop :  Failure to open display !\n");
  t = 1;
  EXPECT_EQ(diviva::krowop(t, no), 1);
  EXPECT_EQ(t, 1);
  output_of([] { diviva::krowcl(-1, -1, 0); });

  // A screen plot goes to the PostScript file instead.
  std::vector<double> x{0, 1, 2}, y{1, 2, 3}, ymin{0}, ymax{0};
  std::vector<std::string> names{"T       "};
  std::vector<int> icurv{1};
  std::vector<float> rw(10);
  double xmin = 0, xmax = 0;
  int nplot = 0;
  out = output_of([&] {
    diviva::gx2dpl(nplot, no, {.swa = "N", .swi = "N", .sws = "S", .swp = "N", .ltit = 1, .title = "T"}, 3, 1,
                   {.x = x.data(), .ldx = 3, .iox = 1, .xname = "t(s)    "},
                   {.tab = y.data(), .ldt = 3, .ioy = 1, .names = names.data()}, 1, icurv.data(), xmin, xmax,
                   ymin.data(), ymax.data(), {.liw = 0, .iw = nullptr, .lrw = 10, .rw = rw.data()});
  });
  EXPECT_EQ(out.substr(0, out.find("Grovix - kroset")),
            "Grovix - krowop :  Failure to open display !\n"
            "Grovix - gx2dpl :  no X11 window, the plot goes to the PostScript file 'Postscript_9' !\n");
  EXPECT_EQ(nplot, -1);
  EXPECT_TRUE(std::filesystem::exists("Postscript_9"));
}

TEST_F(Grovix, InteractiveScreenPlotWithoutDisplayFinishesItsFile) {
  DisplayEnv env(std::nullopt);
  std::vector<double> x{0, 1, 2}, y{1, 2, 3}, ymin{0}, ymax{0};
  std::vector<std::string> names{"T       "};
  std::vector<int> icurv{1};
  std::vector<float> rw(10);
  double xmin = 0, xmax = 0;
  int nplot = 0, no = 0;
  const std::string out = output_of([&] {
    diviva::gx2dpl(nplot, no, {.swa = "N", .swi = "I", .sws = "S", .swp = "N", .ltit = 1, .title = "T"}, 3, 1,
                   {.x = x.data(), .ldx = 3, .iox = 1, .xname = "t(s)    "},
                   {.tab = y.data(), .ldt = 3, .ioy = 1, .names = names.data()}, 1, icurv.data(), xmin, xmax,
                   ymin.data(), ymax.data(), {.liw = 0, .iw = nullptr, .lrw = 10, .rw = rw.data()});
  });
  // Nobody can answer the menu of a file: the call ends as a plain one.
  EXPECT_EQ(nplot, -1);
  EXPECT_NE(out.find("lines written to Postscript file 'Postscript_9' !"), std::string::npos);
  EXPECT_EQ(file("Postscript_9").find("(End ) SH"), std::string::npos);
  EXPECT_NE(file("Postscript_9").find("%%Trailer"), std::string::npos);
}

TEST_F(Grovix, UnreachableDisplayIsReportedToo) {
  DisplayEnv env(std::string(":4711"));
  int t = 5, no = 0;
  const std::string out = output_of([&] { EXPECT_EQ(diviva::krowop(t, no), 0); });
  EXPECT_EQ(out, "Grovix - krowop :  Failure to open display !\n");
  EXPECT_EQ(t, -1);
}

TEST_F(Grovix, WindowsOnAVirtualDisplay) {
  Xvfb server;
  if (!server.start()) GTEST_SKIP() << "Xvfb is not installed or did not start";
  DisplayEnv env(server.display());
  LibraryReset reset;

  int t = 4, no = -1;
  const std::string fonts = output_of([&] { EXPECT_EQ(diviva::krowop(t, no), 1); });
  EXPECT_EQ(t, 4);
  EXPECT_EQ(no, 0);
  GxValue v;
  if (fonts.find("Failure to open marker-font 8x13 !") != std::string::npos) {
    // Without any marker font markers are refused with their message.
    const float mx[1] = {0.5F}, my[1] = {0.5F};
    EXPECT_EQ(output_of([&] { EXPECT_EQ(diviva::kropm(4, no, 0, mx, my, 1), 0); }),
              "Grovix - kropm :  no markers on screen !\n");
  }
  if (fonts.find("Failure to open font 9x15 !") != std::string::npos ||
      fonts.find("Failure to open font 8x13 !") != std::string::npos ||
      fonts.find("Failure to open font 6x10 !") != std::string::npos) {
    // Without a font set texts are not drawn.
    EXPECT_EQ(diviva::krotx(4, no, 0, 0.5, 0.5, "text"), 0);
  }
  struct Case {
    int key, value;
  };
  // Screen 1280 x 1024: s = 481, a square of 465 pixels at (789, 512).
  const Case defaults[] = {{32, 789}, {33, 512}, {34, 465}, {35, 465}, {8, 1}, {39, 0}, {40, 1}, {41, 0}, {43, 0}};
  for (const Case& c : defaults) {
    EXPECT_EQ(diviva::kroreq(4, no, c.key, v), 1);
    EXPECT_EQ(v.i, c.value) << c.key;
  }
  EXPECT_EQ(diviva::kroreq(4, no, 30, v), 1);
  EXPECT_EQ(v.d, 1024.0);
  EXPECT_EQ(diviva::kroreq(4, no, 31, v), 1);
  EXPECT_EQ(v.d, 1280.0);

  // Refused settings and their messages.
  struct Refused {
    int key, value;
    const char* message;
  };
  const Refused refused[] = {
      {1, 3, "Grovix - kroset :  wrong value for PENSIZE  3 !\n"},
      {3, 9, "Grovix - kroset :  unkown marker 9 !\n"},
      {8, 96, "Grovix - kroset :  unkown pen-color 96 !\n"},
      {35, 600, "Grovix - kroset :  wrong value for WDHGHT  600 !\n"},
      {40, 3, "Grovix - kroset :  unkown buffer status 3 !\n"},
      {41, 2, "Grovix - kroset :  wrong value for FNTPROP 2 !\n"},
      {43, 2, "Grovix - kroset :  wrong value for COPYMODE  2 !\n"},
      {44, 0, "Grovix - kroset: unkown type 44 !\n"},
  };
  for (const Refused& r : refused) {
    int result = -1;
    EXPECT_EQ(output_of([&] { result = diviva::kroset(4, no, 0, r.key, GxValue(r.value)); }), r.message);
    EXPECT_EQ(result, 0);
  }

  // Synchronous drawing so that another client sees the result at once.
  EXPECT_EQ(diviva::kroset(4, no, 0, 40, GxValue(0)), 1);
  EXPECT_EQ(diviva::kroset(4, no, 0, 1, GxValue(2)), 1);
  EXPECT_EQ(diviva::kroset(4, no, 0, 8, GxValue(2)), 1);
  const float lx[2] = {0.0F, 1.0F}, ly[2] = {0.5F, 0.5F};
  EXPECT_EQ(diviva::kropl(4, no, 0, lx, ly, 2), 1);
  const Window w = diviva::grovix_detail::x_window_id(no);
  ASSERT_NE(w, 0UL);
  Sender sender(server.display(), w);
  ASSERT_TRUE(sender.ok());
  EXPECT_EQ(sender.pixel(100, 232), 0xff0000UL);
  EXPECT_EQ(sender.pixel(100, 100), 0x000000UL);
  // A point mapped beyond the 16-bit range drops the whole polyline.
  EXPECT_EQ(diviva::kroset(4, no, 0, 8, GxValue(3)), 1);
  const float fx[2] = {0.0F, 40000.0F / 465.0F}, fy[2] = {0.25F, 0.25F};
  EXPECT_EQ(diviva::kropl(4, no, 0, fx, fy, 2), 1);
  EXPECT_EQ(sender.pixel(100, 348), 0x000000UL);
  // A filled polygon in a redefined colour.
  EXPECT_EQ(diviva::krocol(4, 40, 0, 0, 255), 1);
  EXPECT_EQ(diviva::kroset(4, no, 0, 11, GxValue(40)), 1);
  const float px[4] = {0.0F, 0.1F, 0.1F, 0.0F}, py[4] = {0.0F, 0.0F, 0.1F, 0.1F};
  EXPECT_EQ(diviva::krofl(4, no, 0, px, py, 4), 1);
  EXPECT_EQ(sender.pixel(20, 450), 0x0000ffUL);

  // No pending event.
  int state = 7, button = 7, key = 7;
  float ex = 3, ey = 3;
  EXPECT_EQ(diviva::kroev(4, no, state, button, ex, ey, key), 0);
  EXPECT_EQ(state + button + key, 0);
  EXPECT_EQ(ex, 0.0F);

  // A rubber-band rectangle from (10, 10) to (50, 30) leaves no trace.
  const auto before = sender.image(0, 0, 80, 60);
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  sender.repeat([](Sender& s) {
    s.button(ButtonPress, Button1, 10, 10, 0);
    s.motion(30, 20);
    s.motion(50, 30);
    s.button(ButtonRelease, Button1, 50, 30, Button1Mask);
  });
  EXPECT_EQ(diviva::krogin(4, no, 2, x1, y1, x2, y2), 1);
  sender.stop();
  EXPECT_EQ(sender.image(0, 0, 80, 60), before);
  EXPECT_FLOAT_EQ(x1, 10.0F / 465.0F);
  EXPECT_FLOAT_EQ(y1, 455.0F / 465.0F);
  EXPECT_FLOAT_EQ(x2, 50.0F / 465.0F);
  EXPECT_FLOAT_EQ(y2, 435.0F / 465.0F);

  // The letter a typed before the wait, then button 3 with Shift held.
  sender.key(XK_a);
  sender.repeat([](Sender& s) { s.button(ButtonPress, Button3, 93, 372, ShiftMask); });
  EXPECT_EQ(diviva::krowt(4, no, state, button, ex, ey, key), 1);
  sender.stop();
  EXPECT_EQ(state, 9);
  EXPECT_EQ(button, 1);
  EXPECT_EQ(key, 0);
  EXPECT_FLOAT_EQ(ex, 93.0F / 465.0F);
  EXPECT_FLOAT_EQ(ey, 93.0F / 465.0F);
  std::string str(80, 'x');
  EXPECT_EQ(diviva::krostr(4, no, str), 1);
  EXPECT_EQ(str, "a" + std::string(79, '\0'));
  // A key press read without waiting; a short string is not overrun.
  sender.key(XK_b, ShiftMask);
  EXPECT_EQ(diviva::kroev(4, no, state, button, ex, ey, key), 1);
  EXPECT_EQ(state, 5);
  EXPECT_EQ(key, 'B');
  std::string shorter(1, 'x');
  EXPECT_EQ(diviva::krostr(4, no, shorter), 1);
  EXPECT_EQ(shorter, "B");

  // Closing destroys the window and frees its slot.
  EXPECT_EQ(diviva::kroclr(4, no, 0), 1);
  EXPECT_EQ(sender.pixel(100, 232), 0x000000UL);
  output_of([&] { EXPECT_EQ(diviva::krowcl(4, no, 0), 1); });
  EXPECT_EQ(diviva::grovix_detail::x_window_id(no), 0UL);
  t = 4;
  output_of([&] { EXPECT_EQ(diviva::krowop(t, no), 1); });
  EXPECT_EQ(no, 0);
  output_of([&] { diviva::krowcl(-1, -1, 0); });
}

TEST_F(Grovix, CurvePlotOnAVirtualDisplay) {
  Xvfb server;
  if (!server.start()) GTEST_SKIP() << "Xvfb is not installed or did not start";
  DisplayEnv env(server.display());
  LibraryReset reset;
  std::vector<double> x{0, 1, 2}, y{1, 2, 3}, ymin{0}, ymax{0};
  std::vector<std::string> names{"T       "};
  std::vector<int> icurv{1};
  std::vector<float> rw(10);
  double xmin = 0, xmax = 0;
  int nplot = 0, no = -1;
  output_of([&] {
    diviva::gx2dpl(nplot, no, {.swa = "N", .swi = "N", .sws = "S", .swp = "N", .ltit = 1, .title = "T"}, 3, 1,
                   {.x = x.data(), .ldx = 3, .iox = 1, .xname = "t(s)    "},
                   {.tab = y.data(), .ldt = 3, .ioy = 1, .names = names.data()}, 1, icurv.data(), xmin, xmax,
                   ymin.data(), ymax.data(), {.liw = 0, .iw = nullptr, .lrw = 10, .rw = rw.data()});
  });
  EXPECT_EQ(nplot, -1);
  EXPECT_EQ(no, 0);
  EXPECT_EQ(xmax, 2.0);
  EXPECT_FALSE(std::filesystem::exists("Postscript_9"));
  // The window is gone again.
  GxValue v;
  output_of([&] { EXPECT_EQ(diviva::kroreq(4, no, 1, v), 0); });
}

// Top-level windows of the display with the given name.
std::vector<Window> windows_named(Display* dpy, const char* name) {
  std::vector<Window> found;
  Window root = 0, parent = 0, *children = nullptr;
  unsigned n = 0;
  if (XQueryTree(dpy, DefaultRootWindow(dpy), &root, &parent, &children, &n) == 0) return found;
  for (unsigned k = 0; k < n; ++k) {
    char* wname = nullptr;
    if (XFetchName(dpy, children[k], &wname) != 0 && wname != nullptr) {
      if (std::string(wname) == name) found.push_back(children[k]);
      XFree(wname);
    }
  }
  if (children != nullptr) XFree(children);
  return found;
}

TEST_F(Grovix, InteractiveCurvePlotZoomsAndEnds) {
  Xvfb server;
  if (!server.start()) GTEST_SKIP() << "Xvfb is not installed or did not start";
  DisplayEnv env(server.display());
  LibraryReset reset;
  std::atomic<bool> finished{false};
  std::atomic<bool> zoomed{false};
  // The user: drags a rectangle until the zoom window is there, then clicks
  // on "End " (the plot window is 600 x 370 pixels).
  std::thread user([&] {
    Display* dpy = XOpenDisplay(server.display().c_str());
    if (dpy == nullptr) return;
    Sender* s = nullptr;
    for (int k = 0; k < 1500 && !finished; ++k) {
      if (s == nullptr) {
        const auto found = windows_named(dpy, "Output Window");
        if (!found.empty()) s = new Sender(server.display(), found.front());
      } else if (!zoomed) {
        s->button(ButtonPress, Button1, 100, 100, 0);
        s->motion(200, 200);
        s->button(ButtonRelease, Button1, 200, 200, Button1Mask);
        if (!windows_named(dpy, "Zoom Window").empty()) zoomed = true;
      } else {
        s->button(ButtonPress, Button1, 590, 3, 0);
        s->button(ButtonRelease, Button1, 590, 3, Button1Mask);
      }
      if (s != nullptr) s->sync();
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    delete s;
    XCloseDisplay(dpy);
    if (!finished) server.kill_now();  // never leave the test waiting for ever
  });
  std::vector<double> x{0, 1, 2}, y{1, 2, 3}, ymin{0}, ymax{0};
  std::vector<std::string> names{"T       "};
  std::vector<int> icurv{1};
  std::vector<float> rw(10);
  double xmin = 0, xmax = 0;
  int nplot = 0, no = -1;
  output_of([&] {
    diviva::gx2dpl(nplot, no, {.swa = "N", .swi = "I", .sws = "S", .swp = "N", .ltit = 1, .title = "T"}, 3, 1,
                   {.x = x.data(), .ldx = 3, .iox = 1, .xname = "t(s)    "},
                   {.tab = y.data(), .ldt = 3, .ioy = 1, .names = names.data()}, 1, icurv.data(), xmin, xmax,
                   ymin.data(), ymax.data(), {.liw = 0, .iw = nullptr, .lrw = 10, .rw = rw.data()});
  });
  finished = true;
  user.join();
  EXPECT_TRUE(zoomed);
  EXPECT_EQ(nplot, -1);
  // Both windows are closed.
  EXPECT_EQ(diviva::grovix_detail::x_window_id(0), 0UL);
  EXPECT_EQ(diviva::grovix_detail::x_window_id(1), 0UL);
}

}  // namespace
