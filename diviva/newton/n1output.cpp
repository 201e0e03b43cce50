// NLEQ1 print routines, the timing monitor and the machine constants.

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "diviva/fortio/fortio.h"
#include "diviva/newton/nleq1.h"

namespace diviva {

using namespace nleq;  // IOPT, IWK and RWK words

namespace {

using fortio::padded;

// Flushes the Fortran units before writing to stderr, so output already queued there goes out
// ahead of the message. Because it is [[noreturn]], x1mach and y1mach can return v straight after
// the check without a path for a bad index.
[[noreturn]] void stop_with_text(const char* text) {
  fortio::flush_all();
  std::fputs(text, stderr);
  std::fputc('\n', stderr);
  fortio::stop(1);
}

}  // namespace

void n1prv1(double dlevf, double dlevx, double fc, int niter, int newj, int mprmon, int lumon, bool qmixio) {
  if (qmixio) {
    fortio::write(lumon, "(2X,66('*'))");
    if (mprmon >= 3)
      fortio::write(lumon, "(8X,'It',7X,'Normf ',10X,'Normx ',20X,'New')");
    else if (mprmon == 2)
      fortio::write(lumon, "(8X,'It',7X,'Normf ',10X,'Normx ',8X,'Damp.Fct.',3X,'New')");
  }
  // The damping factor is dropped at print level 3 and above and for iteration 0. The 17X gap
  // equals the 6X, F7.5 and 4X of the other format (6 + 7 + 4 = 17), so newj ends up in the same
  // column in both rows.
  if (mprmon >= 3 || niter == 0)
    fortio::write(lumon, "(6X,I4,5X,1PD10.3,2X,4X,1PD10.3,17X,I2)", {niter, dlevf, dlevx, newj});
  else
    fortio::write(lumon, "(6X,I4,5X,D10.3,6X,D10.3,6X,F7.5,4X,I2)", {niter, dlevf, dlevx, fc, newj});
  if (qmixio) fortio::write(lumon, "(2X,66('*'))");
}

void n1prv2(double dlevf, double dlevx, double fc, int niter, int /*mprmon*/, int lumon, bool qmixio, char cmark) {
  if (qmixio) {
    fortio::write(lumon, "(2X,66('*'))");
    fortio::write(lumon, "(8X,'It',7X,'Normf ',10X,'Normx ',8X,'Damp.Fct.')");
  }
  const std::string mark(1, cmark);
  // The 0P before F7.5 is needed because a 1P scale factor stays in force for the rest of the
  // format. Under 1P a damping factor of 0.5 would be printed ten times too large, as 5.00000.
  fortio::write(lumon, "(6X,I4,3X,1PD14.7,2X,A1,1X,1PD14.7,2X,0PF7.5)", {niter, dlevf, mark, dlevx, fc});
  if (qmixio) fortio::write(lumon, "(2X,66('*'))");
}

void n1sout(int n, const double* x, int mode, const int* iopt, const double* rwk, int /*lrwk*/, const int* iwk,
            int /*liwk*/, int mprint, int luout) {
  const int niter = iwk[kIwkNiter];
  // The two values printed after x: the stored dlevf, and the square root of sumx divided by n.
  // With sumx = 12 and n = 3 the second is 2. n must be positive.
  const std::array<double, 2> levels{rwk[kRwkDlevf], std::sqrt(rwk[kRwkSumx] / n)};
  const std::span<const double> xs(x, static_cast<std::size_t>(n));
  // Form 0 gives a readable listing and form 1 gives '&' command lines with data; with other
  // values nothing is printed.
  const int form = iopt[kIoptSolutionForm];
  if (form == 0) {
    // Modes 1, 3 and 4 add headings; with another mode only the iteration number, x and the two
    // norms are written.
    if (mode == 1) {
      fortio::write(luout,
                    "('  Start data:',/,'  N =',I5,//,'  Format: iteration-number, (x(i),i=1,...N), ',"
                    "'Normf , Normx ',/)",
                    {n});
      fortio::write(luout, "('  ',A,' data:',/)", {"Initial"});
    } else if (mode == 3) {
      fortio::write(luout, "('  ',A,' data:',/)", {"Solution"});
    } else if (mode == 4) {
      fortio::write(luout, "('  ',A,' data:',/)", {"Final"});
    }
    fortio::write(luout, "(' ',I5)", {niter});
    // The inner group is reused until xs runs out, giving three values per line; n = 7 takes three
    // lines.
    fortio::write(luout, "((12X,3(D18.10,1X)))", {xs});
    fortio::write(luout, "((12X,3(D18.10,1X)))", {levels});
    if (mode == 1 && mprint >= 2) fortio::write(luout, "('  ',A,' data:',/)", {"Intermediate"});
    if (mode >= 3) fortio::write(luout, "('  ',A,' data:',/)", {"End"});
  } else if (form == 1) {
    if (mode == 1) {
      // One column number for each component plus two for the norms, so n = 3 declares com001 to
      // com005. This has to match the order of the data below, where xs is followed by levels.
      std::vector<int> numbers(static_cast<std::size_t>(n) + 2);
      for (int i = 0; i < n + 2; ++i) numbers[i] = i + 1;
      // The colons end the output once the numbers are used up, so no dangling ', com' follows the
      // last name.
      fortio::write(luout, "('&name com',I3.3,:,255(7(', com',I3.3,:),/))", {numbers});
      fortio::write(luout, "('&def  com',I3.3,:,255(7(', com',I3.3,:),/))", {numbers});
      fortio::write(luout, "(6X,': X=1, Y=',I3)", {n + 2});
    }
    fortio::write(luout, "('&data ',I5)", {niter});
    fortio::write(luout, "((6X,4(D18.10)))", {xs});
    fortio::write(luout, "((6X,4(D18.10)))", {levels});
    if (mode >= 3) {
      fortio::write(luout, "('&wktype 3111',/,'&atext x ''iter''')");
      for (int i = 1; i <= n; ++i)
        fortio::write(luout, "('&vars = com',I3.3,/,'&atext y ''x',I3,'''',/,'&run')", {i, i});
      // Columns n+1 and n+2 hold the two entries of levels, so they get fixed labels instead of a
      // component number.
      fortio::write(luout, "('&vars = com',I3.3,/,'&atext y ''',A,'''',/,'&run')", {n + 1, "Normf "});
      fortio::write(luout, "('&vars = com',I3.3,/,'&atext y ''',A,'''',/,'&run')", {n + 2, "Normx "});
    }
  }
}

// ---- Timing monitor ---------------------------------------------------------------

namespace {

constexpr int kMaxParts = 20;
constexpr int kMaxStack = 10;

// Shared state of the timing routines. Parts are numbered from 1, hence the extra element in each
// array, and stack slot 0 stays unused too. time holds a part's own time without that of parts
// nested in it; time0 collects the time when no part is running, counted from empty_since.
struct Monitor {
  int unit = 6;
  std::string title = std::string(20, ' ');
  std::string name0 = std::string(15, ' ');
  std::array<std::string, kMaxParts + 1> name{};
  std::array<int, kMaxParts + 1> calls{};
  std::array<float, kMaxParts + 1> time{};
  std::array<float, kMaxParts + 1> start{};
  std::array<bool, kMaxParts + 1> running{};
  std::array<int, kMaxStack + 1> stack{};
  int depth = 0;
  int maxind = 0;
  float time0 = 0.0f;
  float empty_since = 0.0f;
};

Monitor mon;

void check_range(int indx) {
  // The upper bound is the highest index passed to mondef so far, so parts must be defined before
  // they are switched on or off.
  if (indx < 1 || indx > mon.maxind) {
    fortio::write(mon.unit, "(/,' error in subroutine monon or monoff',/,'   indx out of range    indx=',I4)",
                  {indx});
    fortio::stop(1);
  }
}

}  // namespace

void secon(float& t) { t = 0.0f; }

void monini(std::string_view text, int iounit) {
  // Discards all earlier measurements and definitions, so this comes before mondef and monsrt.
  mon = Monitor{};
  mon.unit = iounit;
  mon.title = padded(text, 20);
  for (auto& s : mon.name) s = std::string(15, ' ');
}

void mondef(int indx, std::string_view name) {
  if (indx < 0 || indx > kMaxParts) {
    fortio::write(mon.unit, "(/,' error in subroutine mondef',/,'   indx gt ',I4,/,'   indx=',I4)",
                  {kMaxParts, indx});
    fortio::stop(1);
  }
  if (indx > mon.maxind) mon.maxind = indx;
  // Index 0 names the whole run, which has its own row in the report; it does not count as a part
  // and leaves maxind as it is.
  if (indx == 0) {
    mon.name0 = padded(name, 15);
    return;
  }
  // calls grows in monoff, so a part can no longer be renamed once a measurement of it has
  // finished.
  if (mon.calls[indx] > 0) {
    fortio::write(mon.unit, "(/,' error in subroutine mondef',/,'   indx = ',I4,'   already in use')", {indx});
    fortio::stop(1);
  }
  mon.name[indx] = padded(name, 15);
}

// Sets the start of the first stretch outside all parts; monon later charges the time since then
// to time0.
void monsrt() { secon(mon.empty_since); }

void monon(int indx) {
  check_range(indx);
  if (mon.running[indx]) {
    fortio::write(mon.unit,
                  "(/,' error in subroutine monon',/,'   measurement is already running for ','   indx=',I4)",
                  {indx});
    fortio::stop(1);
  }
  float t = 0.0f;
  secon(t);
  mon.start[indx] = t;
  mon.running[indx] = true;
  // Starting a part ends whatever was being timed: the stretch outside all parts, or the part on
  // top of the stack, which is paused. With clock readings 0 for part 1 on, 2 for part 2 on, 5 for
  // part 2 off and 6 for part 1 off, part 1 gets 2 + 1 = 3 and part 2 gets 3.
  if (mon.depth == 0) {
    mon.time0 += t - mon.empty_since;
  } else {
    const int top = mon.stack[mon.depth];
    mon.time[top] += t - mon.start[top];
  }
  if (mon.depth < kMaxStack) mon.stack[++mon.depth] = indx;
}

void monoff(int indx) {
  check_range(indx);
  if (!mon.running[indx]) {
    fortio::write(mon.unit,
                  "(/,' error in subroutine monoff',/,'   measurement has never been activated for ','   indx=',I4)",
                  {indx});
    fortio::stop(1);
  }
  float t = 0.0f;
  secon(t);
  mon.time[indx] += t - mon.start[indx];
  mon.running[indx] = false;
  mon.calls[indx] += 1;
  // The top entry is popped without comparing it with indx, so parts must be switched off in the
  // reverse order of their start. The part uncovered by this restarts its interval at t, which
  // keeps the nested time out of its own.
  if (mon.depth > 0) --mon.depth;
  if (mon.depth == 0)
    mon.empty_since = t;
  else
    mon.start[mon.stack[mon.depth]] = t;
}

void monend() {
  float t = 0.0f;
  secon(t);
  mon.time0 += t - mon.empty_since;
  // The tiny start value keeps sum and total above zero, so the percentages below never divide by
  // zero when no time was recorded.
  float sum = 1.0e-10f;
  for (int i = 1; i <= mon.maxind; ++i) sum += mon.time[i];
  std::array<float, kMaxParts + 1> avg{};
  for (int i = 1; i <= mon.maxind; ++i)
    if (mon.calls[i] > 0) avg[i] = mon.time[i] / static_cast<float>(mon.calls[i]);
  const float total = mon.time0 + sum;
  const int u = mon.unit;
  fortio::write(u, "(///)");
  fortio::write(u, "(1X,75('#'))");
  fortio::write(u, "(' #',73X,'#')");
  fortio::write(u, "(' #',73X,'#')");
  fortio::write(u, "(' #   Results from time monitor program for: ',A29,2X,'#')", {mon.title});
  fortio::write(u, "(' #',73X,'#')");
  fortio::write(u, "(' #   Total time:',F11.3,5X,'Sum of parts:',F11.3,19X,'#')", {total, sum});
  fortio::write(u, "(' #',73X,'#')");
  fortio::write(u, "(' #   ',2X,'name',12X,'calls',7X,'time',4X,'av-time',4X,'% total',6X,'% sum   #')");
  const char* row = "(' #   ',A15,I8,F11.3,F11.4,F11.2,F11.2,'   #')";
  fortio::write(u, row,
                {mon.name0, 1, mon.time0, mon.time0, 100.0f * mon.time0 / total, 100.0f * mon.time0 / sum});
  for (int i = 1; i <= mon.maxind; ++i)
    fortio::write(u, row,
                  {mon.name[i], mon.calls[i], mon.time[i], avg[i], 100.0f * mon.time[i] / total,
                   100.0f * mon.time[i] / sum});
  fortio::write(u, "(' #',73X,'#')");
  fortio::write(u, "(1X,75('#'))");
  fortio::write(u, "(///)");
}

void montor() {}

// ---- Machine constants ----------------------------------------------------------------

namespace {
bool machine_constant(int i, double& v) {
  switch (i) {
    // Entries 1 and 2 are the smallest normalised and the largest finite double, 3 is the spacing
    // of doubles just above 1, and 4 is twice that.
    case 1: v = 2.2250738585072014e-308; return true;
    case 2: v = 1.7976931348623157e308; return true;
    case 3: v = 2.220446049250313e-16; return true;
    case 4: v = 4.440892098500626e-16; return true;
    case 5: v = 0.3010299956639812; return true;
    case 6: v = 4.94e-32; return true;
    default: return false;
  }
}
}  // namespace

double x1mach(int i) {
  double v = 0.0;
  if (!machine_constant(i, v)) stop_with_text("I out of bounds in X1mach!");
  return v;
}

double y1mach(int i) {
  double v = 0.0;
  if (!machine_constant(i, v)) stop_with_text("I out of range in Y1mach!");
  return v;
}

void i1mcry(int& a, int& a1, int b, int c, int d) {
  // 32-bit wrap-around, as the integer arithmetic these constants were made for.
  auto combine = [](int hi, int lo) {
    // Going through unsigned makes overflow wrap modulo 2^32, where signed overflow would be
    // undefined. Only the low eight bits of hi survive: hi = 1, lo = 2 gives 16777218, while hi =
    // 256 contributes nothing.
    return static_cast<int>(static_cast<std::uint32_t>(hi) * 16777216u + static_cast<std::uint32_t>(lo));
  };
  a1 = combine(b, c);
  a = combine(c, d);
}

}  // namespace diviva
