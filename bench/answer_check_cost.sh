#!/usr/bin/env bash
# answer_check_cost.sh [BASE]: what the answer check of the zone models costs.
# Every zone, wall and engine data set is integrated a second time, quietly,
# at RTOL/100 and ATOL/100; this script runs the zone examples and the
# near-limit engine and wall cases of the tests (tests/qelsim/
# zone_accuracy_test.cpp) with the engine of commit BASE (default 6dcfb45,
# before the check) and of the current tree, with the statistics driver
# (bench/engines.sh), and prints per case the integrator steps, the whole
# run's time (best of three) and the ratio of the two trees, and the
# check's verdict in the current tree.  Results of one run:
# bench/answer_check_cost.txt.
set -u
. "$(dirname "$0")/engines.sh"
base=${1:-6dcfb45}
build_both "$base" >&2
ex=$top/examples

# case NAME EXAMPLE OPTIONS CONDITIONS HEAT: the example's fort.2 with the
# option line OPTIONS (empty: the example's), the CONDITIONS lines
# KEY=VALUE (replacing or added) and the HEATTRANS lines KEY=VALUE.
make_case() {
  local d=$1 name=$2 example=$3 options=$4 conditions=$5 heat=$6
  rm -rf "$d"; mkdir -p "$d"
  cp "$ex/$example/fort.2" "$ex/$example/fort.4" "$ex/$example/fort.9" "$d/"
  python3 - "$d/fort.2" "$options" "$conditions" "$heat" <<'PY'
import sys
path, options, conditions, heat = sys.argv[1], sys.argv[2], sys.argv[3].split(), sys.argv[4].split()
line = lambda k, v: "%-8s=%10s " % (k, v)
cond = dict(c.split('=', 1) for c in conditions)
ht = dict(c.split('=', 1) for c in heat)
out, block = [], None
for l in open(path).read().split('\n'):
    if block == 'OPTIONS' and options and not l.startswith('END'):
        out.append(options); continue
    if block == 'CONDITIONS':
        if l[:8].strip() in cond: continue
        if l.startswith('END'): out += [line(k, v) for k, v in cond.items()]
    if block == 'HEATTRANS' and l[:8].strip() in ht: l = line(l[:8].strip(), ht[l[:8].strip()])
    if l.startswith('END'): block = None
    for b in ('OPTIONS', 'CONDITIONS', 'HEATTRANS'):
        if l.startswith(b): block = b
    out.append(l)
open(path, 'w').write('\n'.join(out))
PY
}

firing="MOLE     /ENGI    1/"
cases=(
  "multizone|h2-air-multizone|||"
  "wall|h2-air-wall|||"
  "motored|h2-air-engine-motored|||"
  "firing|h2-air-engine-firing|||"
  "firing RTOL 1e-4|h2-air-engine-firing||RTOL=1.0E-4|"
  "firing RTOL 1e-6|h2-air-engine-firing||RTOL=1.0E-6|"
  "firing LIMEX|h2-air-engine-firing|MOLE     /ENGI    1/EXTR    1/||"
  "limit 380.75 K RTOL 1e-4|h2-air-engine-firing|$firing|T=380.75 H2=0.872 RTOL=1.0E-4|"
  "limit 380.685 K RTOL 1e-6|h2-air-engine-firing|$firing|T=380.685 H2=0.872 RTOL=1.0E-6|"
  "wall CHT1 1.874e5 RTOL 1e-2|h2-air-wall|||RTOL=1.0E-2|CHT1=1.874E+5"
  "tutorial 3 (two zones)|tutorial/3-engine|||"
)
printf '%-30s %11s %11s %9s %9s %6s  %s\n' case "steps base" "steps now" "s base" "s now" ratio "check (now)"
for c in "${cases[@]}"; do
  IFS='|' read -r name example options conditions heat <<< "$c"
  [ "$example" = tutorial/3-engine ] && { example_dir=tutorial/3-engine; } || example_dir=$example
  declare -A steps=() secs=()
  for b in "$base" current; do
    d=$work/check-$b-${name//[ .\/]/_}
    if [ "$example_dir" = tutorial/3-engine ]; then
      rm -rf "$d"; mkdir -p "$d"
      cp "$ex/tutorial/3-engine/fort.2" "$ex/h2-air/fort.4" "$ex/h2-air/fort.9" "$d/"
    else
      make_case "$d" "$name" "$example" "$options" "$conditions" "$heat"
    fi
    (cd "$d" && "$work/build-$b/qelpre/qelpre" < /dev/null > qelpre.log 2>&1)
    best=
    for _ in 1 2 3; do
      (cd "$d" && "$work/build-$b/qelsim_stats" < /dev/null > qelsim.log 2> stats.txt)
      t=$(sed -n 's/.*total=\([0-9.]*\).*/\1/p' "$d/stats.txt")
      best=$(awk -v a="${best:-$t}" -v b="$t" 'BEGIN { print (b < a ? b : a) }')
    done
    steps[$b]=$(sed -n 's/.*steps=\([0-9]*\).*/\1/p' "$d/stats.txt")
    secs[$b]=$best
  done
  verdict=$(grep -q "WARNING - ANSWER CHECK" "$d/qelsim.log" && echo warns || \
            (grep -q "AGREES WITH IT WITHIN THE BOUNDS" "$d/qelsim.log" && echo agrees || echo "-"))
  printf '%-30s %11s %11s %9.3f %9.3f %6.2f  %s\n' "$name" "${steps[$base]}" "${steps[current]}" "${secs[$base]}" \
    "${secs[current]}" "$(awk -v a="${secs[current]}" -v b="${secs[$base]}" 'BEGIN { print (b > 0 ? a / b : 0) }')" \
    "$verdict"
  unset steps secs
done
