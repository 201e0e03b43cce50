// qelsim with a statistics line: runs the engine on ./fort.3 like the
// program does and prints to standard error
//
//   STATS steps=.. fcn=.. jac=.. total=.. read=.. integrate=.. write=..
//
// (times in seconds).  "integrate" is the time spent inside the integrator
// calls (DASSL, LIMEX), "read" the time before the first such call (start-up,
// reading fort.3, set-up of the data set), "write" the rest (output points,
// result files, listing).  bench/compare.sh links it against the engine
// libraries of two trees with --wrap on the integrator entries, so that the
// same measurement applies to both.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <utility>

// The program's common header was renamed after the base commit.
#if __has_include("qelsim/program.h")
#include "qelsim/program.h"
#else
#include "qelsim/engine.h"
#endif
#include "qelsim/stats.h"

namespace {

using Clock = std::chrono::steady_clock;
const Clock::time_point start = Clock::now();
Clock::time_point first{};
double inside = 0.0;

struct Scope {
  Clock::time_point t0 = Clock::now();
  Scope() {
    if (first == Clock::time_point{}) first = t0;
  }
  ~Scope() { inside += std::chrono::duration<double>(Clock::now() - t0).count(); }
};

// With QELSIM_STATS_TRACE=N: every N-th DASSL step to standard error (time,
// step size used last, error-test and convergence-test failures so far).
void trace_dassl(double t, const double* rwork, const int* iwork) {
  static const long every = [] {
    const char* e = std::getenv("QELSIM_STATS_TRACE");
    return e ? std::atol(e) : 0L;
  }();
  static long n = 0;
  if (every > 0 && n++ % every == 0)
    std::fprintf(stderr, "TRACE t=%.6e h=%.3e etf=%d ctf=%d\n", t, rwork[6], iwork[13], iwork[14]);
}

}  // namespace

// The integrator entries, wrapped by the linker (--wrap=<symbol>).  DASSL's
// entry took the difference options as a last argument later: both forms are
// wrapped, and the one the tree lacks stays a null weak reference.
namespace diviva {
struct DasslDifferences;
}
extern "C" {
__attribute__((weak)) void __real__ZN6diviva6udasslEPFvdPKdS1_PdRiS2_PiEiRdS2_S2_dS4_PKiS2_S2_S1_S1_S3_S2_iS4_iS2_iS4_iS2_S4_(
    void* res, int neq, double& t, double* y, double* yp, double tout, int* info, const int* isens, double* rtol,
    double* atol, const double* srtol, const double* satol, int& idid, double* swork, int lsw, int* iswork, int lisw,
    double* rwork, int lrw, int* iwork, int liw, double* rpar, int* ipar);
void __wrap__ZN6diviva6udasslEPFvdPKdS1_PdRiS2_PiEiRdS2_S2_dS4_PKiS2_S2_S1_S1_S3_S2_iS4_iS2_iS4_iS2_S4_(
    void* res, int neq, double& t, double* y, double* yp, double tout, int* info, const int* isens, double* rtol,
    double* atol, const double* srtol, const double* satol, int& idid, double* swork, int lsw, int* iswork, int lisw,
    double* rwork, int lrw, int* iwork, int liw, double* rpar, int* ipar) {
  Scope s;
  trace_dassl(t, rwork, iwork);
  __real__ZN6diviva6udasslEPFvdPKdS1_PdRiS2_PiEiRdS2_S2_dS4_PKiS2_S2_S1_S1_S3_S2_iS4_iS2_iS4_iS2_S4_(
      res, neq, t, y, yp, tout, info, isens, rtol, atol, srtol, satol, idid, swork, lsw, iswork, lisw, rwork, lrw,
      iwork, liw, rpar, ipar);
}
__attribute__((weak)) void
__real__ZN6diviva6udasslEPFvdPKdS1_PdRiS2_PiEiRdS2_S2_dS4_PKiS2_S2_S1_S1_S3_S2_iS4_iS2_iS4_iS2_S4_RKNS_16DasslDifferencesE(
    void* res, int neq, double& t, double* y, double* yp, double tout, int* info, const int* isens, double* rtol,
    double* atol, const double* srtol, const double* satol, int& idid, double* swork, int lsw, int* iswork, int lisw,
    double* rwork, int lrw, int* iwork, int liw, double* rpar, int* ipar, const diviva::DasslDifferences& differences);
void __wrap__ZN6diviva6udasslEPFvdPKdS1_PdRiS2_PiEiRdS2_S2_dS4_PKiS2_S2_S1_S1_S3_S2_iS4_iS2_iS4_iS2_S4_RKNS_16DasslDifferencesE(
    void* res, int neq, double& t, double* y, double* yp, double tout, int* info, const int* isens, double* rtol,
    double* atol, const double* srtol, const double* satol, int& idid, double* swork, int lsw, int* iswork, int lisw,
    double* rwork, int lrw, int* iwork, int liw, double* rpar, int* ipar, const diviva::DasslDifferences& differences) {
  Scope s;
  trace_dassl(t, rwork, iwork);
  __real__ZN6diviva6udasslEPFvdPKdS1_PdRiS2_PiEiRdS2_S2_dS4_PKiS2_S2_S1_S1_S3_S2_iS4_iS2_iS4_iS2_S4_RKNS_16DasslDifferencesE(
      res, neq, t, y, yp, tout, info, isens, rtol, atol, srtol, satol, idid, swork, lsw, iswork, lisw, rwork, lrw,
      iwork, liw, rpar, ipar, differences);
}

void __real__ZN6diviva6xlimexEiiiPFviPdPiS1_EPFviidPKdS0_S0_S1_S1_S0_S1_RiS1_EPFviidS5_S0_S0_S1_S6_S1_ERdS0_S0_ddS5_ddSB_SB_S1_iS0_iS1_iS0_S1_(
    int n, int nzc, int nzv, void* left, void* right, void* jac, double& t, double* y, double* yp, double tend,
    double rtol, double* atol, double rtols, double atols, double& hmax, double& h, int* iopt, int lrw, double* rw,
    int liw, int* iw, int& icall, double* rpar, int* ipar);
void __wrap__ZN6diviva6xlimexEiiiPFviPdPiS1_EPFviidPKdS0_S0_S1_S1_S0_S1_RiS1_EPFviidS5_S0_S0_S1_S6_S1_ERdS0_S0_ddS5_ddSB_SB_S1_iS0_iS1_iS0_S1_(
    int n, int nzc, int nzv, void* left, void* right, void* jac, double& t, double* y, double* yp, double tend,
    double rtol, double* atol, double rtols, double atols, double& hmax, double& h, int* iopt, int lrw, double* rw,
    int liw, int* iw, int& icall, double* rpar, int* ipar) {
  Scope s;
  __real__ZN6diviva6xlimexEiiiPFviPdPiS1_EPFviidPKdS0_S0_S1_S1_S0_S1_RiS1_EPFviidS5_S0_S0_S1_S6_S1_ERdS0_S0_ddS5_ddSB_SB_S1_iS0_iS1_iS0_S1_(
      n, nzc, nzv, left, right, jac, t, y, yp, tend, rtol, atol, rtols, atols, hmax, h, iopt, lrw, rw, liw, iw, icall,
      rpar, ipar);
}
}

namespace {

// The steps and evaluations of the check of the sensitivities near their
// floor, where the engine counts them apart (0 for an engine without it);
// written as floorcheck=STEPS/EVALUATIONS, after the integration time.
template <class Stats>
std::pair<long long, long long> check_counts(const Stats& s) {
  if constexpr (requires { s.check_steps; s.check_fcn; }) {
    return {s.check_steps, s.check_fcn};
  } else {
    return {0, 0};
  }
}

void report() {
  const double total = std::chrono::duration<double>(Clock::now() - start).count();
  const double read = first == Clock::time_point{} ? total : std::chrono::duration<double>(first - start).count();
  const auto& s = qelsim::run_stats;
  const auto check = check_counts(s);
  std::fprintf(stderr,
               "STATS steps=%lld fcn=%lld jac=%lld total=%.6f read=%.6f integrate=%.6f write=%.6f "
               "floorcheck=%lld/%lld\n",
               s.steps, s.fcn, s.jac, total, read, inside, total - read - inside, check.first, check.second);
}

}  // namespace

int main() {
  std::atexit(report);
  return qelsim::qelsim_main();
}
