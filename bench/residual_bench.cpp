// Cost of one evaluation of the chemistry (species production rates and
// elementary rates) for the bundled mechanisms: hydrogen-air (examples/h2-air)
// and GRI-Mech 3.0 methane-air (examples/gri30-methane).  Two kinds of call:
//
//   NewTemperature  every call at a new temperature (a Newton iterate: the
//                   rate coefficients, fall-off limits and equilibrium
//                   constants are computed again);
//   SameTemperature every call at the same temperature with one
//                   concentration changed (a column of the difference
//                   Jacobian: only the concentration products change).
//
// The problem file is made by running the built preprocessor on the
// example's inputs in a scratch folder.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "diviva/fortio/fortio.h"
#include "qelsim/blocks.h"
#include "qelsim/chemlink.h"
#include "qelsim/files.h"
#include "qelsim/program.h"
#include "tests/support/folders.h"

namespace {

namespace fs = std::filesystem;

struct Mechanism {
  int ns = 0;
  int nr = 0;
  bool ok = false;
};

// Makes fort.3 of EXAMPLE with the built qelpre and reads its header.
Mechanism load(const std::string& example) {
  Mechanism m;
  const fs::path dir = fs::temp_directory_path() / ("qelkin-residual-bench-" + example);
  fs::current_path(fs::temp_directory_path());
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path src = fs::path(qelkin::testing::source_dir()) / "examples" / example;
  for (const char* f : {"fort.2", "fort.4", "fort.9"}) fs::copy_file(src / f, dir / f);
  const std::string cmd = "cd '" + dir.string() + "' && '" + qelkin::testing::binary_dir() + "/qelpre/qelpre' </dev/null >qelpre.log 2>&1";
  if (std::system(cmd.c_str()) != 0) return m;
  fs::current_path(dir);
  using namespace qelsim;
  for (int u : {3, 10}) {
    if (diviva::fortio::is_open(u)) diviva::fortio::close(u);
  }
  static std::vector<std::string> nsymb(mxnsym, std::string(8, ' '));
  std::array<int, 40> nopt{};
  int ierr = 0;
  open_unit_checked(1, iun3, "fort.3", ierr);
  if (ierr != 0) return m;
  std::fflush(stdout);
  const int saved = ::dup(1);
  const int fd = ::open("listing.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ::dup2(fd, 1);
  ::close(fd);
  ProblemHeader header{.nsymb = nsymb.data() + 2, .ipar = bparm.ipar.data(), .nopt = nopt.data()};
  horin1(header);
  m.ns = header.nspec;
  diviva::fortio::flush_all();
  std::fflush(stdout);
  ::dup2(saved, 1);
  ::close(saved);
  m.nr = bparm.ipar[Ipar::kNr];
  m.ok = m.ns > 0 && m.nr > 0;
  return m;
}

void evaluate(benchmark::State& state, const std::string& example, bool new_temperature) {
  const Mechanism m = load(example);
  if (!m.ok) {
    state.SkipWithError("the example's problem file could not be made or read");
    return;
  }
  // 1 atm, 1400 K, all species present (every fall-off reaction takes its
  // full path).
  double t = 1400.0;
  const double ctot = 101325.0 / (8.314 * t);
  std::vector<double> c(static_cast<std::size_t>(m.ns) + 64, 0.0), omega(static_cast<std::size_t>(m.ns)),
      rates(static_cast<std::size_t>(m.nr));
  for (int i = 0; i < m.ns; ++i) c[static_cast<std::size_t>(i)] = ctot / m.ns;
  int column = 0;
  for (auto _ : state) {
    if (new_temperature) {
      t += 1e-6;
    } else {
      c[static_cast<std::size_t>(column)] *= 1.0 + 1e-8;
      column = (column + 1) % m.ns;
    }
    qelsim::species_rates(m.ns, ctot, c.data(), t, qelsim::bparm.rpar.data(), omega.data(), qelsim::lrpar,
                          rates.data());
    benchmark::DoNotOptimize(omega.data());
  }
  state.counters["species"] = m.ns;
  state.counters["reactions"] = m.nr;
}

}  // namespace

BENCHMARK_CAPTURE(evaluate, h2_air_NewTemperature, std::string("h2-air"), true);
BENCHMARK_CAPTURE(evaluate, h2_air_SameTemperature, std::string("h2-air"), false);
BENCHMARK_CAPTURE(evaluate, gri30_NewTemperature, std::string("gri30-methane"), true);
BENCHMARK_CAPTURE(evaluate, gri30_SameTemperature, std::string("gri30-methane"), false);
