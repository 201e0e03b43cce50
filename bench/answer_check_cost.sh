#!/usr/bin/env bash
# answer_check_cost.sh [BASE]: what the answer check of the zone models costs.
# Every zone, wall and engine data set is integrated a second time, quietly,
# at RTOL/100 and ATOL/100, and a third time at RTOL/10000; this script runs the zone examples and the
# near-limit engine and wall cases of the tests (tests/qelsim/
# zone_accuracy_test.cpp) with the engine of commit BASE (default 6dcfb45,
# before the check) and of the current tree, with the statistics driver
# (bench/engines.sh), and prints per case the processor time of a whole
# qelsim run (user + system, mean of 20 runs, of 3 where a run takes more
# than 0.2 s, in ms), the ratio of the two trees, and the check's verdict in
# the current tree.  The cases: the zone examples, the near-limit engine and
# wall cases of the tests, LIMEX runs, and the engine with two zones of
# GRI-Mech 3.0 methane-air (cases made by bench/answer_check_sweep.py's
# make()), and the near-limit cases of bench/answer_check_limit_sweep.py's
# families.  With QELKIN_COST_BUILD=BUILD the base is the same build
# without the check (QELKIN_BENCH_NO_ANSWER_CHECK), and nothing is built.
# Results of one run: bench/answer_check_cost.txt.
set -u
# With QELKIN_COST_BUILDS="BASE_BUILD CURRENT_BUILD", two build folders
# made already (each with qelpre/qelpre and qelsim/qelsim) stand for the
# two trees, and nothing is built.
. "$(dirname "$0")/engines.sh"
base=${1:-6dcfb45}
# With QELKIN_COST_BUILD=BUILD, one build folder stands for both: its qelsim
# run with QELKIN_BENCH_NO_ANSWER_CHECK set (no check) is the base, the same
# qelsim with the check the current tree.
same_build=
if [ -n "${QELKIN_COST_BUILD:-}" ]; then
  base=nocheck base_build=$QELKIN_COST_BUILD current_build=$QELKIN_COST_BUILD same_build=1
elif [ -n "${QELKIN_COST_BUILDS:-}" ]; then
  read -r base_build current_build <<< "$QELKIN_COST_BUILDS"
else
  build_both "$base" >&2
  base_build=$work/build-$base current_build=$work/build-current
fi
ex=$top/examples

# make_case DIR KWARGS: the case of bench/answer_check_sweep.py's make()
# with the keyword arguments KWARGS (a Python dict literal).
# KWARGS "limit FAMILY T RTOL ATOL I" is instead the case of
# bench/answer_check_limit_sweep.py's family FAMILY at T (K), RTOL, ATOL
# and integrator I (d DASSL, l LIMEX).
make_case() {
  rm -rf "$1"; mkdir -p "$1"
  python3 - "$1" "$2" "$top/bench" <<'PY'
import sys
sys.path.insert(0, sys.argv[3])
if sys.argv[2].startswith('limit '):
    import answer_check_limit_sweep as l
    f, t, rtol, atol, i = sys.argv[2].split()[1:]
    l.FAMILIES[f]['make'](sys.argv[1], float(t), rtol, atol, l.INTEGRATORS[i])
else:
    import answer_check_sweep as s
    s.make(sys.argv[1], **eval(sys.argv[2]))
PY
}

firing="'options': 'MOLE     /ENGI    1/'"
limex="'options': 'MOLE     /ENGI    1/EXTR    1/'"
gri2="'example': 'h2-air-engine-firing', 'zones': [('0.1', '550.')], 'gri': '2.0E+03'"
# A GRI-Mech 3.0 methane-air bomb of three zones with a wall (Wall 1) at
# 50 bar and 900 K, which does not ignite in its 10 ms; the hydrogen engine
# with a rich charge (H2:O2:N2 3:1:3.76) and Woschni's wall (Wall 2) near
# its ignition limit (399.05 K) at a loose ATOL.
gribomb="'example': 'gri30-methane', 'cond': {'P': '50.', 'T': '900.', 'RTOL': '1.0E-6', 'TEND': '1.0E-2'}, 'heat': {'S/V': '2.0E+2', 'TSURR': '300.', 'CHT1': '1.0E+3'}, 'zones': [('0.1', '900.'), ('0.1', '900.')]"
rich="'example': 'h2-air-engine-firing', 'options': 'MOLE     /ENGI    1/WALL    2/', 'heat': {'S/V': '2.0E+2', 'TSURR': '400.'}"
cases=(
  "multizone|{'example': 'h2-air-multizone'}"
  "wall|{'example': 'h2-air-wall'}"
  "motored|{'example': 'h2-air-engine-motored'}"
  "firing|{'example': 'h2-air-engine-firing'}"
  "firing RTOL 1e-4|{'example': 'h2-air-engine-firing', 'cond': {'RTOL': '1.0E-4'}}"
  "firing RTOL 1e-6|{'example': 'h2-air-engine-firing', 'cond': {'RTOL': '1.0E-6'}}"
  "firing LIMEX|{'example': 'h2-air-engine-firing', $limex}"
  "firing LIMEX RTOL 1e-6|{'example': 'h2-air-engine-firing', $limex, 'cond': {'RTOL': '1.0E-6'}}"
  "limit 380.75 K RTOL 1e-4|{'example': 'h2-air-engine-firing', $firing, 'cond': {'T': '380.75', 'H2': '0.872', 'RTOL': '1.0E-4'}}"
  "limit 380.685 K RTOL 1e-6|{'example': 'h2-air-engine-firing', $firing, 'cond': {'T': '380.685', 'H2': '0.872', 'RTOL': '1.0E-6'}}"
  "wall CHT1 1.874e5 RTOL 1e-2|{'example': 'h2-air-wall', 'cond': {'RTOL': '1.0E-2'}, 'heat': {'CHT1': '1.874E+5'}}"
  "tutorial 3 (two zones)|{'example': 'tutorial/3-engine', 'data': 'h2-air'}"
  "tutorial 3 LIMEX RTOL 1e-6|{'example': 'tutorial/3-engine', 'data': 'h2-air', 'options': 'MOLE     /ENGI    1/MULZ    2/EXTR    1/', 'cond': {'RTOL': '1.0E-6'}}"
  "GRI 2 zones RTOL 1e-4|{$gri2, 'options': 'MOLE     /ENGI    1/MULZ    2/', 'cond': {'RTOL': '1.0E-4'}}"
  "GRI 2 zones RTOL 1e-6|{$gri2, 'options': 'MOLE     /ENGI    1/MULZ    2/', 'cond': {'RTOL': '1.0E-6'}}"
  "GRI 2 zones LIMEX RTOL 1e-4|{$gri2, 'options': 'MOLE     /ENGI    1/MULZ    2/EXTR    1/', 'cond': {'RTOL': '1.0E-4'}}"
  "GRI 2 zones LIMEX RTOL 1e-6|{$gri2, 'options': 'MOLE     /ENGI    1/MULZ    2/EXTR    1/', 'cond': {'RTOL': '1.0E-6'}}"
  "GRI bomb 50 bar 900 K RTOL 1e-6|{$gribomb, 'options': 'MOLE     /WALL     /MULZ    3/'}"
  "GRI bomb 50 bar 900 K LIMEX|{$gribomb, 'options': 'MOLE     /WALL     /MULZ    3/EXTR    1/'}"
  "rich H2 Wall 2 399.5 K RTOL 1e-4|{$rich, 'cond': {'H2': '3.0', 'T': '399.5', 'RTOL': '1.0E-4', 'ATOL': '1.0E-4'}}"
  "rich H2 Wall 2 399.1 K RTOL 1e-3|{$rich, 'cond': {'H2': '3.0', 'T': '399.1', 'RTOL': '1.0E-3', 'ATOL': '1.0E-3'}}"
  "GRI volume profile +0.01 K 1e-3|limit grivol 452.576 1.0E-3 1.0E-10 d"
  "GRI volume profile +0.01 K 1e-4|limit grivol 452.576 1.0E-4 1.0E-10 d"
  "GRI volume profile LIMEX 3e-4|limit grivol 452.576 3.0E-4 3.0E-4 l"
  "lean GRI engine +0.01 K 1e-3|limit grilean 462.165 1.0E-3 1.0E-10 d"
  "syngas Hohenberg +0.01 K 1e-4|limit syngas 387.387 1.0E-4 1.0E-10 d"
  "two-zone H2 bomb +0.01 K 1e-3|limit h2pair 960.060 1.0E-3 1.0E-10 d"
  "wall 999.991 K ATOL 3e-4|{'example': 'h2-air-wall', 'options': 'TIGN   99/MOLE     /WALL     /', 'cond': {'T': '999.991', 'RTOL': '2.0E-4', 'ATOL': '3.0E-4'}, 'heat': {'CHT1': '1.874E+5'}}"
)
printf '%-30s %9s %9s %6s  %s\n' case "ms base" "ms now" ratio "check (now)"
for c in "${cases[@]}"; do
  IFS='|' read -r name kwargs <<< "$c"
  declare -A secs=()
  for b in "$base" current; do
    if [ "$b" = current ]; then bin=$current_build; else bin=$base_build; fi
    if [ -n "$same_build" ] && [ "$b" != current ]; then export QELKIN_BENCH_NO_ANSWER_CHECK=1
    else unset QELKIN_BENCH_NO_ANSWER_CHECK; fi
    d=$work/check-$b-${name//[ .\/]/_}
    make_case "$d" "$kwargs"
    (cd "$d" && "$bin/qelpre/qelpre" < /dev/null > qelpre.log 2>&1)
    # Processor time (user + system) of 20 runs: the machine is shared,
    # and a run takes milliseconds; of 3 where one takes more than 0.2 s.
    cpu=$(cd "$d" && { TIMEFORMAT='%U %S'; time "$bin/qelsim/qelsim" < /dev/null > qelsim.log 2>&1; } 2>&1 | tail -1)
    n=$(awk -v u="${cpu% *}" -v s="${cpu#* }" 'BEGIN { print (u + s > 0.2 ? 3 : 20) }')
    cpu=$(cd "$d" && { TIMEFORMAT='%U %S'; time (for _ in $(seq "$n"); do
            "$bin/qelsim/qelsim" < /dev/null > qelsim.log 2>&1; done); } 2>&1 | tail -1)
    secs[$b]=$(awk -v u="${cpu% *}" -v s="${cpu#* }" -v n="$n" 'BEGIN { print (u + s) / n }')
  done
  unset QELKIN_BENCH_NO_ANSWER_CHECK
  verdict=$(grep -q "WARNING - ANSWER CHECK" "$d/qelsim.log" && echo warns || \
            (grep -q "AGREES WITH IT WITHIN THE BOUNDS" "$d/qelsim.log" && echo agrees || echo "-"))
  printf '%-30s %9.1f %9.1f %6.2f  %s\n' "$name" "$(awk -v a="${secs[$base]}" 'BEGIN { print 1000 * a }')" \
    "$(awk -v a="${secs[current]}" 'BEGIN { print 1000 * a }')" \
    "$(awk -v a="${secs[current]}" -v b="${secs[$base]}" 'BEGIN { print (b > 0 ? a / b : 0) }')" "$verdict"
  unset secs
done
