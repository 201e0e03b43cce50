#!/usr/bin/env bash
# accuracy.sh [--quick] [--base COMMIT] [--only TEXT] [--reuse]: builds the engine of
# commit COMMIT (default 38181a9) and of the current tree and compares both on
# the benchmark cases of compare.sh with a reference run of each case at
# RTOL 1e-10, ATOL 1e-18 (current tree, DASSL): deviations of the ignition
# delay, peak temperature, end state, end values (zone and sensitivity
# cases) and of fort.29 away from the ignition front, and whether the
# current tree is within 1.5 times the base's deviation (or 1e-6).  See
# bench/accuracy.py for the definitions.  Exit status 1 when a case does not
# meet the criterion; --reuse judges the runs of the last call again
# without running them.  Scratch folder: $QELKIN_BENCH_DIR (default
# /tmp/qelkin-compare).
set -euo pipefail
. "$(dirname "$0")/engines.sh"
base=38181a9
pass=()
while [ $# -gt 0 ]; do
  case $1 in
    --base) base=$2; shift 2 ;;
    --only) pass+=(--only "$2"); shift 2 ;;
    *) pass+=("$1"); shift ;;
  esac
done
build_both "$base"
python3 "$top/bench/accuracy.py" "$work/build-$base" "$work/build-current" "$work/accuracy" "${pass[@]}"
