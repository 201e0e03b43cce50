#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test twice: an
# optimised build and a debug build with AddressSanitizer and
# UndefinedBehaviorSanitizer.
#
# Both builds are configured with the tests and the front end on, whatever
# an earlier configuration of the same folder chose (scripts/run-example.sh
# builds build/release without tests), and a suite that finds no tests
# fails.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/scripts/install-deps.sh"
jobs=$(nproc)
# The front-end tests run headless.
export QT_QPA_PLATFORM=offscreen

echo "== optimised build"
bash "$top/scripts/build.sh" "$top/build/release" -DCMAKE_BUILD_TYPE=Release -DQELKIN_TESTS=ON -DQELKIN_GUI=ON
(cd "$top/build/release" && ctest --no-tests=error --output-on-failure -j "$jobs" --timeout 600)

echo "== sanitizer build"
bash "$top/scripts/build.sh" "$top/build/sanitize" -DCMAKE_BUILD_TYPE=Debug -DQELKIN_SANITIZE=ON -DQELKIN_TESTS=ON -DQELKIN_GUI=ON
# The same tests took their times in the optimised run: with those times
# ctest starts the longest first, and the run does not wait at its end for a
# long test that started last.  A folder that has timed its own run keeps
# its times.
san_costs=$top/build/sanitize/Testing/Temporary/CTestCostData.txt
if [ ! -s "$san_costs" ] && [ -s "$top/build/release/Testing/Temporary/CTestCostData.txt" ]; then
  mkdir -p "$(dirname "$san_costs")"
  cp "$top/build/release/Testing/Temporary/CTestCostData.txt" "$san_costs"
fi
(cd "$top/build/sanitize" && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
   ctest --no-tests=error --output-on-failure -j "$jobs" --timeout 900)

echo "== fuzzing"
bash "$top/scripts/fuzz.sh"
