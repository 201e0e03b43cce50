#!/usr/bin/env bash
# run_relaxation.sh: builds qelpre and qelsim (Release) and times the
# relaxation of the hydrogen-air ILDM table of examples/h2-air-relax
# (15 vertices, 12 state values, reaction only) for several step counts;
# the difference of two runs is the time of the steps alone.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build/bench-release"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQELKIN_TESTS=OFF >/dev/null
cmake --build "$build" --target qelpre qelsim -j 4 >/dev/null
run="$build/example-h2-air-relax"
rm -rf "$run"; mkdir -p "$run"
cp "$top"/examples/h2-air-relax/* "$run"/
(cd "$run" && "$build/qelpre/qelpre" </dev/null > qelpre.log)
printf '%8s %10s\n' steps seconds
for steps in 1 100 1000; do
  start=$(date +%s.%N)
  (cd "$run" && printf '0.0 1.0e-6\n%d\n' "$steps" | "$build/qelsim/qelsim" > "relax-$steps.log")
  end=$(date +%s.%N)
  printf '%8d %10.3f\n' "$steps" "$(echo "$end - $start" | bc)"
done
