// The two-dimensional hydrogen-air ILDM table of examples/h2-air-ildm: wall
// time of a whole engine run (integration, grid origin, growth of the table),
// vertices per second and evaluations of the point equations per vertex; and
// the point equations' residual alone, with the number of heap allocations
// per evaluation (expected 0 once the solver's scratch has grown).

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "diviva/fortio/fortio.h"
#include "qelsim/blocks.h"
#include "qelsim/program.h"
#include "qelsim/manifold/manifold.h"
#include "qelsim/manifold/manpoi.h"
#include "tests/support/folders.h"

namespace {

std::atomic<long long> allocations{0};

}  // namespace

void* operator new(std::size_t size) {
  ++allocations;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& p) {
  std::ifstream f(p);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// Scratch folder with the problem file of the two-dimensional case.
fs::path prepare() {
  const fs::path dir = fs::temp_directory_path() / "qelsim-bench-ildm2d";
  fs::create_directories(dir);
  const fs::path src = qelkin::testing::source_dir();
  std::ofstream(dir / "fort.2") << slurp(src / "examples/h2-air-ildm/fort.2.2d");
  std::ofstream(dir / "fort.4") << slurp(src / "examples/h2-air/fort.4");
  std::ofstream(dir / "fort.9") << slurp(src / "examples/h2-air/fort.9");
  const std::string cmd =
      "cd '" + dir.string() + "' && '" + qelkin::testing::binary_dir() + "/qelpre/qelpre' > pre.txt 2>&1 < /dev/null";
  if (std::system(cmd.c_str()) != 0) return {};
  return dir;
}

int run_engine(const fs::path& dir) {
  for (int u : {3, 8, 10, 18, 21, 28, 29}) {
    if (diviva::fortio::is_open(u)) diviva::fortio::close(u);
  }
  std::fflush(stdout);
  const int saved = ::dup(1);
  const int fd = ::open((dir / "listing.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ::dup2(fd, 1);
  ::close(fd);
  const int rc = qelsim::qelsim_main();
  diviva::fortio::flush_all();
  std::fflush(stdout);
  ::dup2(saved, 1);
  ::close(saved);
  return rc;
}

// Vertex count of the table file.
int vertices(const fs::path& dir) {
  std::istringstream in(slurp(dir / "fort.94"));
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(">TAB", 0) == 0) {
      int c1 = 0, c2 = 0, nv = 0;
      in >> c1 >> c2 >> nv;
      return nv;
    }
  }
  return 0;
}

void TwoDimensionalTable(benchmark::State& state) {
  const fs::path dir = prepare();
  if (dir.empty()) {
    state.SkipWithError("qelpre failed on the example");
    return;
  }
  const fs::path old = fs::current_path();
  fs::current_path(dir);
  long long points = 0, residuals = 0;
  int nv = 0;
  for (auto _ : state) {
    qelsim::manstats = {};
    if (run_engine(dir) != 0) state.SkipWithError("engine failed");
    points += qelsim::manstats.points;
    residuals += qelsim::manstats.residuals;
    nv = vertices(dir);
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["vertices"] = nv;
  state.counters["vertices/s"] = benchmark::Counter(nv * runs, benchmark::Counter::kIsRate);
  state.counters["residuals/vertex"] = nv > 0 ? static_cast<double>(residuals) / (runs * nv) : 0.0;
  state.counters["point solves/vertex"] = nv > 0 ? static_cast<double>(points) / (runs * nv) : 0.0;
  fs::current_path(old);
}

// The residual of the point equations at the last point of a table run.
void PointResidual(benchmark::State& state) {
  const fs::path dir = prepare();
  if (dir.empty()) {
    state.SkipWithError("qelpre failed on the example");
    return;
  }
  const fs::path old = fs::current_path();
  fs::current_path(dir);
  if (run_engine(dir) != 0) {
    state.SkipWithError("engine failed");
    return;
  }
  // Vertex 1 (the grid origin) of the table file.
  const int n = qelsim::bparm.ipar[1];
  const int nprop = 2 + 4 * n + 15;
  int np = nprop, c1 = 0, c2 = 0, nv = 0, nd = 2, ns = 0, nr = 0, mix = 0;
  std::vector<int> iy(2 * 5000), iv(4 * 5000), ic(2 * 5000), ir(5000);
  std::vector<double> prop(static_cast<std::size_t>(nprop) * 5000), cmat(static_cast<std::size_t>(10 * n));
  std::vector<std::string> names(static_cast<std::size_t>(nprop));
  diviva::fortio::open(94);
  qelsim::iogpar(-1, 94, np, c1, c2, nv, nd, 4, ns, nr, iy.data(), iv.data(), ic.data(), ir.data(), prop.data(),
                 names.data(), cmat.data(), mix, qelsim::bparm.ipar[10]);
  diviva::fortio::close(94);
  std::vector<double> x(prop.begin() + 2, prop.begin() + 2 + n), f(static_cast<std::size_t>(n));
  int ifail = 0;
  qelsim::newres(n, 1.0, x.data(), f.data(), qelsim::bparm.rpar.data(), qelsim::bparm.ipar.data(), ifail);
  const long long before = allocations.load();
  for (auto _ : state) {
    qelsim::newres(n, 1.0, x.data(), f.data(), qelsim::bparm.rpar.data(), qelsim::bparm.ipar.data(), ifail);
    benchmark::DoNotOptimize(f.data());
  }
  state.counters["allocations/residual"] =
      static_cast<double>(allocations.load() - before) / static_cast<double>(state.iterations());
  fs::current_path(old);
}

}  // namespace

BENCHMARK(TwoDimensionalTable)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(PointResidual)->Unit(benchmark::kMicrosecond);
