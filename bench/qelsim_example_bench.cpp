// Runs the engine on a problem file once per integrator (DASSL, LIMEX,
// EULEX) and reports the wall time with the integration counters: accepted
// steps, evaluations of the reactor equations and iteration matrices.
//
// The problem file is taken from QELSIM_BENCH_FORT3 (default: ./fort.3);
// each run happens in a scratch folder, its listing goes to listing-<name>.txt
// there.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "diviva/fortio/fortio.h"
#include "qelsim/program.h"
#include "qelsim/stats.h"

namespace {

std::string problem_file() {
  const char* p = std::getenv("QELSIM_BENCH_FORT3");
  return p ? p : "fort.3";
}

// The problem file with option Extrap. (number 20) replaced.
std::string with_integrator(const std::string& text, int extrap) {
  std::istringstream in(text);
  std::ostringstream out;
  std::string line;
  for (int n = 0; std::getline(in, line); ++n) {
    if (n == 0 && line.size() >= 12 + 60) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "%3d", extrap);
      line.replace(12 + 3 * 19, 3, buf);
    }
    out << line << '\n';
  }
  return out.str();
}

void run(benchmark::State& state, int extrap, const char* name) {
  namespace fs = std::filesystem;
  std::ifstream f(problem_file());
  if (!f) {
    state.SkipWithError("problem file not found (set QELSIM_BENCH_FORT3)");
    return;
  }
  std::stringstream ss;
  ss << f.rdbuf();
  const std::string text = with_integrator(ss.str(), extrap);
  const fs::path dir = fs::temp_directory_path() / ("qelsim-bench-" + std::string(name));
  fs::create_directories(dir);
  const fs::path old = fs::current_path();
  fs::current_path(dir);
  for (auto _ : state) {
    state.PauseTiming();
    for (int u : {3, 8, 10, 18, 28, 29}) {
      if (diviva::fortio::is_open(u)) diviva::fortio::close(u);
    }
    std::ofstream(dir / "fort.3") << text;
    qelsim::run_stats = {};
    std::fflush(stdout);
    const int saved = ::dup(1);
    const int fd = ::open(("listing-" + std::string(name) + ".txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(fd, 1);
    ::close(fd);
    state.ResumeTiming();
    const int rc = qelsim::qelsim_main();
    state.PauseTiming();
    diviva::fortio::flush_all();
    std::fflush(stdout);
    ::dup2(saved, 1);
    ::close(saved);
    if (rc != 0) state.SkipWithError("engine failed");
    state.ResumeTiming();
  }
  state.counters["steps"] = static_cast<double>(qelsim::run_stats.steps);
  state.counters["fcn"] = static_cast<double>(qelsim::run_stats.fcn);
  state.counters["jac"] = static_cast<double>(qelsim::run_stats.jac);
  fs::current_path(old);
}

}  // namespace

BENCHMARK_CAPTURE(run, dassl, 0, "dassl")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(run, limex, 1, "limex")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(run, eulex, -1, "eulex")->Unit(benchmark::kMillisecond)->Iterations(1);
