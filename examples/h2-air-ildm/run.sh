#!/usr/bin/env bash
# Runs the hydrogen-air ILDM case: "1d" (default) or "2d" table, or
# "2d-from-1d": the 1d table first, then a 2d table grown from it (ILDM 2),
# or "1d-gql": the 1d table with the global quasi-linearisation.
# Usage: examples/h2-air-ildm/run.sh [1d|2d|2d-from-1d|1d-gql] [build directory]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
dim=${1:-1d}
build=${2:-$top/build/release}
# The runs take place in a folder of their own: the build directory is made
# absolute first, so that a relative one given by the user still holds.
if ! build=$(cd "$build" 2>/dev/null && pwd); then
  echo "run.sh: build directory ${2:-$top/build/release} not found" >&2
  exit 1
fi
run="$top/build/h2-air-ildm-$dim"
rm -rf "$run"; mkdir -p "$run"
cp "$here/fort.2.$dim" "$run/fort.2"
cp "$top/examples/h2-air/fort.4" "$top/examples/h2-air/fort.9" "$run/"
if [ "$dim" = 2d-from-1d ]; then
  # The start table: the table file of a one-dimensional run.
  "$0" 1d "$build" > /dev/null
  cp "$top/build/h2-air-ildm-1d/fort.94" "$run/fort.93"
fi
cd "$run"
"$build/qelpre/qelpre" </dev/null > qelpre.log
if [ "$dim" = 1d-gql ]; then
  # The quasi-linearisation pauses once before it returns and once more for
  # every repetition with fresh samples: one answer each.  The samples are
  # seeded from the clock, so the number of answers needed varies from run
  # to run: 1 to 34 in 46 runs, 8 on average, each further one needed with
  # a chance of about 7 in 8; with 200 a run ends without an answer about
  # once in 10^11.
  answers=200
  printf '1\n%.0s' $(seq $answers) > answers
  if ! "$build/qelsim/qelsim" < answers > qelsim.log; then
    tail -n 4 qelsim.log
    if grep -q 'GLOBQL: no answer on standard input' qelsim.log; then
      echo "run.sh: the quasi-linearisation drew fresh samples more often than the $answers answers allow" >&2
      echo "run.sh: (its samples are seeded from the clock); run it again: $0 $dim $build" >&2
    else
      echo "run.sh: qelsim failed; its listing is $run/qelsim.log" >&2
    fi
    exit 1
  fi
else
  "$build/qelsim/qelsim" </dev/null > qelsim.log
fi
tail -n 4 qelsim.log
echo "Table in $run: fort.94 (table file), fort.85 (Tecplot), qelsim.log (listing)"
