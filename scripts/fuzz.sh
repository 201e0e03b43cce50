#!/usr/bin/env bash
# fuzz.sh [SECONDS]: builds the fuzz targets with clang (libFuzzer, with
# AddressSanitizer and UndefinedBehaviorSanitizer) into build/fuzz, replays
# every stored input of tests/fuzz/corpus/<target> once (seeds and the
# inputs that once failed), then fuzzes all targets side by side.
#
# Without SECONDS each target runs a fixed number of generated inputs from a
# fixed seed, so the stage tries the same inputs on every machine and a
# result repeats (about 20 s per target here; 300 s is the upper bound on a
# slow machine).  With SECONDS (or QELKIN_FUZZ_SECONDS) each target fuzzes
# for that long, with a new seed unless QELKIN_FUZZ_SEED is set: that is the
# mode for searching.  New coverage is kept in a scratch folder only; an
# input that fails is copied into the target's corpus folder, to be committed
# with its fix as a regression input.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
secs=${1:-${QELKIN_FUZZ_SECONDS:-}}
if [ -n "$secs" ]; then
  seed=${QELKIN_FUZZ_SEED:-0}
else
  seed=${QELKIN_FUZZ_SEED:-1}
fi
build=$top/build/fuzz
targets=(format reader qelpre_config qelpre_mechanism qelpre_thermo qelpre_transport qelpre_egr qelsim_problem
         qelsim_table qelsim_grid qelsim_restart qelsim_answers gui_project gui_results gui_profile gui_encoded)
# Generated inputs per target in the repeatable mode.
declare -A runs=([format]=30000 [reader]=20000 [qelpre_config]=800 [qelpre_mechanism]=250
                 [qelpre_thermo]=1200 [qelpre_transport]=800 [qelpre_egr]=20000 [qelsim_problem]=12000
                 [qelsim_table]=8000 [qelsim_grid]=2000 [qelsim_restart]=5000 [qelsim_answers]=8000 [gui_project]=1400 [gui_results]=2600 [gui_profile]=7500
                 [gui_encoded]=3500)

CC=clang CXX=clang++ cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQELKIN_FUZZ=ON -DQELKIN_TESTS=OFF -DQELKIN_GUI=OFF >/dev/null
# The compiler cache is left out: it has handed clang broken preprocessed
# text for the sanitizer build.
CCACHE_DISABLE=1 cmake --build "$build" -j "$(nproc)" --target fuzz_targets

# The programs' other inputs; every run works in its own temporary folder.
export QELKIN_FUZZ_EXAMPLE=$top/tests/fuzz/fixed
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# The targets' files, and the scratch folder, in memory where the machine
# allows (scripts/fast-tmp.sh).
. "$top/scripts/fast-tmp.sh"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"; [ -z "$fast_tmp" ] || rm -rf "$fast_tmp"' EXIT

failed=0
echo "== fuzz: stored inputs"
for t in "${targets[@]}"; do
  corpus=$top/tests/fuzz/corpus/$t
  # A target without stored inputs would replay nothing and pass.
  if ! compgen -G "$corpus/*" >/dev/null; then
    echo "fuzz_$t: no stored inputs in ${corpus#"$top"/}"
    failed=1
    continue
  fi
  if ! "$build/tests/fuzz/fuzz_$t" -timeout=20 "$corpus"/* >"$scratch/$t.replay.log" 2>&1; then
    echo "fuzz_$t: a stored input fails:"
    tail -40 "$scratch/$t.replay.log"
    failed=1
  fi
done

if [ -n "$secs" ]; then
  echo "== fuzz: ${secs} s per target"
else
  echo "== fuzz: a fixed number of inputs per target"
fi
pids=()
for t in "${targets[@]}"; do
  mkdir -p "$scratch/$t"
  if [ -n "$secs" ]; then
    bound=(-max_total_time="$secs")
  else
    bound=(-runs="${runs[$t]}" -max_total_time=300)
  fi
  "$build/tests/fuzz/fuzz_$t" "${bound[@]}" -seed="$seed" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$scratch/$t-" "$scratch/$t" "$top/tests/fuzz/corpus/$t" >"$scratch/$t.log" 2>&1 &
  pids+=($!)
done
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  if wait "${pids[$i]}"; then
    echo "fuzz_$t: $(grep -a -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$scratch/$t.log" | grep -o '[0-9]*$') runs, no failure"
  else
    failed=1
    echo "fuzz_$t: FAILED"
    tail -40 "$scratch/$t.log"
    for a in "$scratch/$t"-*; do
      [ -f "$a" ] || continue
      dest=$top/tests/fuzz/corpus/$t/regress-$(sha1sum "$a" | cut -c1-12)
      cp "$a" "$dest"
      echo "fuzz_$t: failing input stored as ${dest#"$top"/} (commit it with the fix)"
    done
  fi
done
exit $failed
