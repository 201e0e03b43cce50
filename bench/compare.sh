#!/usr/bin/env bash
# compare.sh [--quick] [--reps N] [--base COMMIT]: builds the engine of commit
# COMMIT (default 38181a9, from `git archive` into a scratch folder) and of
# the current tree (Release, without tests and front end) side by side and
# runs both on the same cases (bench/compare.py): methane-air with GRI-Mech
# 3.0 at 1 and 20 atm and 1000-1600 K, hydrogen-air, each with DASSL and
# LIMEX, hydrogen-air sensitivities of the 11 initial values with each
# integrator, and hydrogen-air with 10 and 50 zones.  --quick runs a subset
# (a few minutes).  Scratch folder: $QELKIN_BENCH_DIR (default
# /tmp/qelkin-compare).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
base=38181a9
pass=()
while [ $# -gt 0 ]; do
  case $1 in
    --base) base=$2; shift 2 ;;
    --reps) pass+=(--reps "$2"); shift 2 ;;
    *) pass+=("$1"); shift ;;
  esac
done
work=${QELKIN_BENCH_DIR:-/tmp/qelkin-compare}
mkdir -p "$work"
jobs=${QELKIN_BENCH_JOBS:-4}

# Source of the base commit.
src_old="$work/src-$base"
if [ ! -f "$src_old/CMakeLists.txt" ]; then
  rm -rf "$src_old"; mkdir -p "$src_old"
  git -C "$top" archive "$base" | tar -x -C "$src_old"
fi

# The integrator entries the statistics driver wraps.
wrap="-Wl,--wrap=_ZN6diviva6udasslEPFvdPKdS1_PdRiS2_PiEiRdS2_S2_dS4_PKiS2_S2_S1_S1_S3_S2_iS4_iS2_iS4_iS2_S4_"
wrap="$wrap -Wl,--wrap=_ZN6diviva6xlimexEiiiPFviPdPiS1_EPFviidPKdS0_S0_S1_S1_S0_S1_RiS1_EPFviidS5_S0_S0_S1_S6_S1_ERdS0_S0_ddS5_ddSB_SB_S1_iS0_iS1_iS0_S1_"

# The driver links the shared LAPACK and BLAS for either tree (its time split
# starts after the program is loaded), and Xlib only where the tree calls it
# directly (later trees load it when they open a window).
build() {  # build SRC DIR
  local src=$1 dir=$2
  cmake -S "$src" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQELKIN_TESTS=OFF -DQELKIN_GUI=OFF \
    -DQELKIN_BENCH=OFF >/dev/null
  cmake --build "$dir" --target qelpre qelsim -j "$jobs" >/dev/null
  # shellcheck disable=SC2086
  ${CXX:-g++} -std=c++20 -O2 -I"$src" "$top/bench/qelsim_stats.cpp" -o "$dir/qelsim_stats" $wrap \
    -Wl,--start-group "$dir"/qelsim/*.a "$dir"/diviva/*.a -Wl,--end-group -Wl,--as-needed -llapack -lblas -lX11 -ldl
}
echo "building $base and the current tree ..." >&2
build "$src_old" "$work/build-old"
build "$top" "$work/build-new"
echo "base $base, current $(git -C "$top" rev-parse --short HEAD)$(git -C "$top" diff --quiet HEAD || echo '+changes')" 
python3 "$top/bench/compare.py" "$work/build-old" "$work/build-new" "$work/cases" "${pass[@]}"
