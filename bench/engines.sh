# engines.sh: sourced by compare.sh and accuracy.sh.  Source trees of a
# commit (from `git archive`) and Release builds of the engine (qelpre,
# qelsim and the statistics driver qelsim_stats) in the scratch folder
# $QELKIN_BENCH_DIR (default /tmp/qelkin-compare).
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
work=${QELKIN_BENCH_DIR:-/tmp/qelkin-compare}
mkdir -p "$work"
jobs=${QELKIN_BENCH_JOBS:-3}

# The source of COMMIT, extracted once; prints its folder.
commit_source() {
  local src="$work/src-$1"
  if [ ! -f "$src/CMakeLists.txt" ]; then
    rm -rf "$src"; mkdir -p "$src"
    git -C "$top" archive "$1" | tar -x -C "$src"
  fi
  echo "$src"
}

# The integrator entries the statistics driver wraps.
stats_wrap="-Wl,--wrap=_ZN6diviva6udasslEPFvdPKdS1_PdRiS2_PiEiRdS2_S2_dS4_PKiS2_S2_S1_S1_S3_S2_iS4_iS2_iS4_iS2_S4_"
stats_wrap="$stats_wrap -Wl,--wrap=_ZN6diviva6udasslEPFvdPKdS1_PdRiS2_PiEiRdS2_S2_dS4_PKiS2_S2_S1_S1_S3_S2_iS4_iS2_iS4_iS2_S4_RKNS_16DasslDifferencesE"
stats_wrap="$stats_wrap -Wl,--wrap=_ZN6diviva6xlimexEiiiPFviPdPiS1_EPFviidPKdS0_S0_S1_S1_S0_S1_RiS1_EPFviidS5_S0_S0_S1_S6_S1_ERdS0_S0_ddS5_ddSB_SB_S1_iS0_iS1_iS0_S1_"

# build_engine SRC DIR: the engine of SRC in DIR.  The driver links the
# shared LAPACK and BLAS for either tree (its time split starts after the
# program is loaded), and Xlib only where the tree calls it directly (later
# trees load it when they open a window).
build_engine() {
  local src=$1 dir=$2
  # A build folder made from another source tree (another checkout) is made anew.
  if [ -f "$dir/CMakeCache.txt" ] && ! grep -qxF "CMAKE_HOME_DIRECTORY:INTERNAL=$src" "$dir/CMakeCache.txt"; then
    rm -rf "$dir"
  fi
  cmake -S "$src" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQELKIN_TESTS=OFF -DQELKIN_GUI=OFF \
    -DQELKIN_BENCH=OFF >/dev/null
  cmake --build "$dir" --target qelpre qelsim -j "$jobs" >/dev/null
  # shellcheck disable=SC2086
  ${CXX:-g++} -std=c++20 -O2 -I"$src" "$top/bench/qelsim_stats.cpp" -o "$dir/qelsim_stats" $stats_wrap \
    -Wl,--start-group "$dir"/qelsim/*.a "$dir"/diviva/*.a -Wl,--end-group -Wl,--as-needed -llapack -lblas -lX11 -ldl \
    -lmvec -lpthread
}

# Short name of the current tree's state.
tree_name() {
  echo "$(git -C "$top" rev-parse --short HEAD)$(git -C "$top" diff --quiet HEAD || echo '+changes')"
}

# build_both BASE: the engines of commit BASE and of the current tree, in
# $work/build-BASE and $work/build-current.
build_both() {
  echo "building $1 and the current tree ..." >&2
  build_engine "$(commit_source "$1")" "$work/build-$1"
  build_engine "$top" "$work/build-current"
  echo "base $1, current $(tree_name)"
}
