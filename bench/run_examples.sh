#!/usr/bin/env bash
# run_examples.sh: builds the programs (Release, with benchmarks), makes the
# problem file of the hydrogen-air example with qelpre and runs the engine on
# it with DASSL, LIMEX and EULEX, reporting wall time, accepted steps,
# evaluations of the reactor equations (fcn) and iteration matrices (jac).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build/bench-release"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQELKIN_TESTS=OFF -DQELKIN_BENCH=ON >/dev/null
cmake --build "$build" --target qelpre qelsim qelsim_example_bench -j 4
run="$build/example-h2-air"
rm -rf "$run"; mkdir -p "$run"
cp "$top"/examples/h2-air/fort.2 "$top"/examples/h2-air/fort.4 "$top"/examples/h2-air/fort.9 "$run"/
(cd "$run" && "$build/qelpre/qelpre" </dev/null > qelpre.log)
QELSIM_BENCH_FORT3="$run/fort.3" "$build/bench/qelsim_example_bench" --benchmark_counters_tabular=true
