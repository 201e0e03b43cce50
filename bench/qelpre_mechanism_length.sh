#!/usr/bin/env bash
# qelpre_mechanism_length.sh BUILD [N1 N2 N3]: qelpre's time for the GRI
# methane mechanism of the examples with its reactions written N1, N2 and
# N3 times (default 2, 8 and 17: 795, 3,093 and 6,540 lines of fort.4),
# with the configuration and thermodynamic data of that example.  The N3
# text has its reactions written one-way (">" for "="): with a reverse
# made for each reversible reaction it would hold more than the 5,599
# reactions that a run takes (as many as qelsim runs; 17 times the 325
# reactions one-way are 5,525).  Prints the times and the ratio of the
# second to the first; qelpre reads fort.4 once, so the time grows with
# the length of the mechanism, not with its square: the ratio for four
# times the lines stays at most 6 (exit 1 otherwise).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
pre=$(cd "$1" && pwd)/qelpre/qelpre
n1=${2:-2}; n2=${3:-8}; n3=${4:-17}
src=$top/examples/gri30-methane
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT

make_case() {  # make_case DIR N [oneway]: the reactions (the lines after MECHANISM up to END) N times
  local d=$1 n=$2 oneway=${3:-}
  mkdir -p "$d"
  cp "$src/fort.2" "$src/fort.9" "$d/"
  awk -v n="$n" -v oneway="$oneway" '
    /^MECHANISM/ && !inside { print; inside = 1; next }
    inside == 1 && /^END/ { for (i = 0; i < n; i++) printf "%s", body; print; inside = 2; next }
    inside == 1 { if (oneway != "") gsub("=", ">"); body = body $0 "\n"; next }
    { print }' "$src/fort.4" > "$d/fort.4"
}

. "$(dirname "$0")/qelpre_run.sh"

times=()
for n in "$n1" "$n2" "$n3"; do
  make_case "$work/m$n" "$n" "$([ "$n" = "$n3" ] && echo oneway)"
  t=$(run "$work/m$n"); times+=("$t")
  printf 'qelpre, reactions %2d times (%6d lines of fort.4): %8.3f s\n' "$n" "$(wc -l < "$work/m$n/fort.4")" "$t"
done
ratio=$(echo "${times[1]} / ${times[0]}" | bc -l)
printf 'ratio %d times / %d times: %.2f (at most 6)\n' "$n2" "$n1" "$ratio"
awk -v r="$ratio" 'BEGIN { exit !(r <= 6) }'
