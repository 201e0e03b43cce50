#!/usr/bin/env bash
# compare.sh [--quick] [--reps N] [--base COMMIT]: builds the engine of commit
# COMMIT (default d187143, from `git archive` into a scratch folder) and of
# the current tree (Release, without tests and front end) side by side and
# runs both on the same cases (bench/compare.py): methane-air with GRI-Mech
# 3.0 at 1 and 20 atm and 1000-1600 K, hydrogen-air, each with DASSL and
# LIMEX, hydrogen-air sensitivities of the 11 initial values with each
# integrator, and hydrogen-air with 10 and 50 zones.  --quick runs a subset
# (a few minutes).  Scratch folder: $QELKIN_BENCH_DIR (default
# /tmp/qelkin-compare).  The accuracy of either tree against a tight
# reference is bench/accuracy.sh.
set -euo pipefail
. "$(dirname "$0")/engines.sh"
base=d187143
pass=()
while [ $# -gt 0 ]; do
  case $1 in
    --base) base=$2; shift 2 ;;
    --reps) pass+=(--reps "$2"); shift 2 ;;
    *) pass+=("$1"); shift ;;
  esac
done
build_both "$base"
python3 "$top/bench/compare.py" "$work/build-$base" "$work/build-current" "$work/cases" "${pass[@]}"
