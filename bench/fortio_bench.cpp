// Speed of the record layer: edit-descriptor fields per second.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <thread>
#include <string>
#include <vector>

#include "diviva/fortio/fortio.h"

namespace {

namespace fio = diviva::fortio;

std::vector<double> values(std::size_t n) {
  std::vector<double> v(n);
  double x = 1.234567e-30;
  for (auto& e : v) {
    e = x;
    x *= -1.7320508;
    if (x > 1e30 || x < -1e30) x = 1.234567e-30;
  }
  return v;
}

// A million 1PE11.4 fields into an internal file: 10000 records of 100.
void BM_MillionE11_4Fields(benchmark::State& state) {
  auto v = values(100);
  std::size_t bytes = 0;
  for (auto _ : state) {
    for (int r = 0; r < 10000; ++r) {
      std::string rec = fio::write_string("(100(1PE11.4))", {v});
      bytes += rec.size();
    }
  }
  benchmark::DoNotOptimize(bytes);
  state.SetItemsProcessed(state.iterations() * 1000000);
}
BENCHMARK(BM_MillionE11_4Fields)->Unit(benchmark::kMillisecond);

// The same to a file unit, one listing-style record of five fields at a time.
void BM_FileRecordsOfFiveFields(benchmark::State& state) {
  auto v = values(5);
  for (auto _ : state) {
    for (int r = 0; r < 200000; ++r) fio::write(91, "(' ',11X,5(1PE11.4,1X))", {v});
    fio::rewind(91);
  }
  fio::close(91, true);
  state.SetItemsProcessed(state.iterations() * 1000000);
}
BENCHMARK(BM_FileRecordsOfFiveFields)->Unit(benchmark::kMillisecond);

// Reading fields back: a million E11.4 fields from an internal file.
void BM_ReadMillionE11_4Fields(benchmark::State& state) {
  auto v = values(100);
  std::string rec = fio::write_string("(100(1PE11.4))", {v});
  std::vector<double> in(100);
  for (auto _ : state) {
    for (int r = 0; r < 10000; ++r) {
      fio::read_string(rec, "(100E11.4)", {in});
    }
    benchmark::DoNotOptimize(in.data());
  }
  state.SetItemsProcessed(state.iterations() * 1000000);
}
BENCHMARK(BM_ReadMillionE11_4Fields)->Unit(benchmark::kMillisecond);

// Reading a problem file: 200000 records of five E11.4 fields after a
// 12-character label, from a file unit, as the engine reads its input.
void BM_ReadFileRecordsOfFiveFields(benchmark::State& state) {
  auto v = values(5);
  for (int r = 0; r < 200000; ++r) fio::write(92, "(' HL,HH     ',5(1PE11.4,1X))", {v});
  fio::close(92);
  std::vector<double> in(5);
  for (auto _ : state) {
    fio::rewind(92);
    for (int r = 0; r < 200000; ++r) fio::read(92, "(12X,5(E11.4,1X))", {in});
    benchmark::DoNotOptimize(in.data());
  }
  fio::close(92, true);
  state.SetItemsProcessed(state.iterations() * 1000000);
}
BENCHMARK(BM_ReadFileRecordsOfFiveFields)->Unit(benchmark::kMillisecond);

// Rows of the result table: 57 values (mole fractions down to 1e-30 and
// zeros among them) in one group of one field between blanks, 20000 rows.
void BM_ResultTableRows(benchmark::State& state) {
  std::vector<double> v(57);
  double x = 0.7;
  for (std::size_t i = 0; i < v.size(); ++i) {
    v[i] = i % 7 == 3 ? 0.0 : x;
    x *= 0.31;
  }
  v[1] = 1400.0;
  for (auto _ : state) {
    for (int r = 0; r < 20000; ++r) fio::write(93, "(1(1X,1004(E17.9E3,1X)))", {v});
    fio::rewind(93);
  }
  fio::close(93, true);
  state.SetItemsProcessed(state.iterations() * 20000 * 57);
}
BENCHMARK(BM_ResultTableRows)->Unit(benchmark::kMillisecond);

// Reading reaction records of a problem file: integers and reals in groups
// over two records, 20000 statements.
void BM_ReadReactionRecords(benchmark::State& state) {
  const char* format = "(6(1X,I5),3X,3(1PE11.4,1X),/,1X,I5,33X,3(1PE11.3,1X))";
  int slots[6] = {10, 1, 0, 11, 2, 0};
  std::vector<double> abe = {1.08e8, 0.0, 1.3012e4}, xx = {0.0, 0.0, 0.0};
  for (int r = 0; r < 20000; ++r) fio::write(94, format, {std::span<const int>(slots), abe, 0, xx});
  fio::close(94);
  for (auto _ : state) {
    fio::rewind(94);
    int code = 0;
    for (int r = 0; r < 20000; ++r) fio::read(94, format, {std::span<int>(slots), abe, code, xx});
    benchmark::DoNotOptimize(abe.data());
  }
  fio::close(94, true);
  state.SetItemsProcessed(state.iterations() * 20000 * 13);
}
BENCHMARK(BM_ReadReactionRecords)->Unit(benchmark::kMillisecond);

// Listing records on standard output: to a file they are gathered and
// written in large pieces; to a pipe (the front end's console) each record
// goes out when it is written.  The same 200000 records of 60 characters
// either way; the pipe is drained by a thread.
void listingRecords(benchmark::State& state, bool toPipe) {
  std::fflush(stdout);
  const int saved = ::dup(STDOUT_FILENO);
  int ends[2] = {-1, -1};
  std::thread drain;
  if (toPipe) {
    if (::pipe(ends) != 0) {
      state.SkipWithError("no pipe");
      return;
    }
    drain = std::thread([fd = ends[0]] {
      char buf[1 << 16];
      while (::read(fd, buf, sizeof buf) > 0) {
      }
    });
    ::dup2(ends[1], STDOUT_FILENO);
  } else {
    std::FILE* f = std::tmpfile();
    ::dup2(::fileno(f), STDOUT_FILENO);
  }
  fio::flush(6);  // standard output is looked at again
  auto v = values(5);
  for (auto _ : state) {
    for (int r = 0; r < 200000; ++r) fio::write(6, "(' ',A,5(1PE9.2,1X))", {"listing ", v});
    fio::flush(6);
  }
  state.SetItemsProcessed(state.iterations() * 200000);
  ::dup2(saved, STDOUT_FILENO);
  ::close(saved);
  fio::flush(6);
  if (toPipe) {
    ::close(ends[1]);
    drain.join();
    ::close(ends[0]);
  }
}
BENCHMARK_CAPTURE(listingRecords, to_a_file, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(listingRecords, to_a_pipe, true)->Unit(benchmark::kMillisecond);

}  // namespace
