#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test once: the long
# numerical studies that tests/optimised_only.txt names (and the hand slips
# of qelpre_mutations over their larger sample) in an optimised build that
# holds these alone (QELKIN_TEST_SCOPE=studies), then every other test in a
# debug build with AddressSanitizer and UndefinedBehaviorSanitizer (a
# shorter case of each study runs there), the cases of a GoogleTest suite in
# one process; then fuzzes the readers.  Each phase ends with a line
# "== PHASE: wall W s, processor P s, processes N" (bench/ci_phases.sh
# collects them from a clean clone).
#
# Both builds are configured with their tests on, whatever an earlier
# configuration of the same folder chose (scripts/run-example.sh builds
# build/release without tests), and a suite that finds no tests fails.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
# The front-end tests run headless.
export QT_QPA_PLATFORM=offscreen

# phase NAME COMMAND...: runs COMMAND and prints the wall time, the
# processor time (user and system, of every process it started) it took and
# the processes started meanwhile: "== NAME: wall W s, processor P s,
# processes N".  bench/ci_phases.sh collects these
# lines.  The processor time is read with the shell's own `times`, in this
# shell: a subshell would count only its own children.
# Temporary files in memory where the machine allows (scripts/fast-tmp.sh).
. "$top/scripts/fast-tmp.sh"
times_file=$(mktemp)
trap 'rm -f "$times_file"; [ -z "$fast_tmp" ] || rm -rf "$fast_tmp"' EXIT
child_cpu() {
  awk 'NR == 2 { s = 0; for (i = 1; i <= 2; ++i) { split($i, p, /[ms]/); s += p[1] * 60 + p[2] } printf "%.1f", s }' "$times_file"
}
# The kernel's count of processes started since boot (/proc/stat), for the
# number a phase started: read on a quiet machine, it is the phase's own.
forks() { awk '$1 == "processes" { print $2 }' /proc/stat 2>/dev/null || echo 0; }
phase() {
  local name=$1 t0 t1 c0 c1 f0 f1 status=0
  shift
  echo "== $name"
  times > "$times_file"; c0=$(child_cpu); t0=$(date +%s.%N); f0=$(forks)
  "$@" || status=$?
  f1=$(forks); t1=$(date +%s.%N); times > "$times_file"; c1=$(child_cpu)
  awk -v n="$name" -v t0="$t0" -v t1="$t1" -v c0="$c0" -v c1="$c1" -v p=$((f1 - f0)) \
    'BEGIN { printf "== %s: wall %.0f s, processor %.0f s, processes %d\n", n, t1 - t0, c1 - c0, p }'
  return $status
}

phase "installation" bash "$top/scripts/install-deps.sh"

# The tests that run in the optimised build only (tests/optimised_only.txt,
# which says why and which test keeps each one's code under the
# sanitizers), as one ctest pattern of whole names.
optimised_only=$(bash "$top/tests/optimised_only.sh" pattern)
[ -n "$optimised_only" ] || { echo "tests/optimised_only.txt names no test"; exit 1; }

optimised_tests() {
  (cd "$top/build/release" && ctest --no-tests=error --output-on-failure -j "$jobs" --timeout 600)
}
sanitizer_tests() {
  # The sanitizer build runs a GoogleTest suite as one test, "PROGRAM:SUITE.*"
  # (tests/suite_tests.cmake).  The times of an earlier sanitizer run
  # (tests/sanitizer_times.txt, what its ctest printed; tests/suite_costs.awk
  # reads it) order the run: ctest starts the longest first, and the run
  # does not wait at its end for a long test that started last.  A test
  # without a time runs as it comes; a folder that has timed its own run
  # keeps its times.
  local san=$top/build/sanitize
  local san_costs=$san/Testing/Temporary/CTestCostData.txt
  local times=$top/tests/sanitizer_times.txt
  if [ ! -s "$san_costs" ] && [ -s "$times" ]; then
    mkdir -p "$(dirname "$san_costs")"
    (cd "$san" && ctest -N) | sed -n 's/^ *Test *#[0-9]*: //p' |
      awk -f "$top/tests/suite_costs.awk" "$times" - > "$san_costs"
  fi
  (cd "$san" && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
     ctest --no-tests=error --output-on-failure -j "$jobs" --timeout 900 -E "$optimised_only")
}

phase "optimised build" bash "$top/scripts/build.sh" "$top/build/release" \
  -DCMAKE_BUILD_TYPE=Release -DQELKIN_TESTS=ON -DQELKIN_TEST_SCOPE=studies -DQELKIN_GUI=OFF
phase "optimised tests" optimised_tests
phase "sanitizer build" bash "$top/scripts/build.sh" "$top/build/sanitize" \
  -DCMAKE_BUILD_TYPE=Debug -DQELKIN_SANITIZE=ON -DQELKIN_TESTS=ON -DQELKIN_TEST_SCOPE=all -DQELKIN_GUI=ON
phase "sanitizer tests" sanitizer_tests
phase "fuzzing" bash "$top/scripts/fuzz.sh"
