#!/usr/bin/env bash
# answer_check_cost.sh [BASE]: what the answer check of the zone models costs.
# Every zone, wall and engine data set is integrated a second time, quietly,
# at RTOL/100 and ATOL/100; this script runs the zone examples and the
# near-limit engine and wall cases of the tests (tests/qelsim/
# zone_accuracy_test.cpp) with the engine of commit BASE (default 6dcfb45,
# before the check) and of the current tree, with the statistics driver
# (bench/engines.sh), and prints per case the processor time of a whole
# qelsim run (user + system, mean of 20 runs, in ms), the ratio of the two
# trees, and the check's verdict in the current tree.  Results of one run:
# bench/answer_check_cost.txt.
set -u
. "$(dirname "$0")/engines.sh"
base=${1:-6dcfb45}
build_both "$base" >&2
ex=$top/examples

# make_case DIR EXAMPLE OPTIONS CONDITIONS HEAT [DATA]: the example's fort.2
# with the option line OPTIONS (empty: the example's), the CONDITIONS lines
# KEY=VALUE (replacing or added) and the HEATTRANS lines KEY=VALUE; fort.4
# and fort.9 of the example DATA (default EXAMPLE).
make_case() {
  local d=$1 example=$2 options=$3 conditions=$4 heat=$5 data=${6:-$2}
  rm -rf "$d"; mkdir -p "$d"
  cp "$ex/$example/fort.2" "$ex/$data/fort.4" "$ex/$data/fort.9" "$d/"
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
  "wall CHT1 1.874e5 RTOL 1e-2|h2-air-wall||RTOL=1.0E-2|CHT1=1.874E+5"
  "tutorial 3 (two zones)|tutorial/3-engine||||h2-air"
)
printf '%-30s %9s %9s %6s  %s\n' case "ms base" "ms now" ratio "check (now)"
for c in "${cases[@]}"; do
  IFS='|' read -r name example options conditions heat data <<< "$c"
  declare -A secs=()
  for b in "$base" current; do
    d=$work/check-$b-${name//[ .\/]/_}
    make_case "$d" "$example" "$options" "$conditions" "$heat" "$data"
    (cd "$d" && "$work/build-$b/qelpre/qelpre" < /dev/null > qelpre.log 2>&1)
    # Processor time (user + system) of 20 runs: the machine is shared,
    # and a run takes milliseconds.
    cpu=$(cd "$d" && { TIMEFORMAT='%U %S'; time (for _ in $(seq 20); do
            "$work/build-$b/qelsim/qelsim" < /dev/null > qelsim.log 2>&1; done); } 2>&1 | tail -1)
    secs[$b]=$(awk -v u="${cpu% *}" -v s="${cpu#* }" 'BEGIN { print (u + s) / 20 }')
  done
  verdict=$(grep -q "WARNING - ANSWER CHECK" "$d/qelsim.log" && echo warns || \
            (grep -q "AGREES WITH IT WITHIN THE BOUNDS" "$d/qelsim.log" && echo agrees || echo "-"))
  printf '%-30s %9.1f %9.1f %6.2f  %s\n' "$name" "$(awk -v a="${secs[$base]}" 'BEGIN { print 1000 * a }')" \
    "$(awk -v a="${secs[current]}" 'BEGIN { print 1000 * a }')" \
    "$(awk -v a="${secs[current]}" -v b="${secs[$base]}" 'BEGIN { print (b > 0 ? a / b : 0) }')" "$verdict"
  unset secs
done
