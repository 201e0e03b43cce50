#!/usr/bin/env bash
# qelpre_data_sets.sh BUILD [N1 N2]: qelpre's time for a configuration of N1
# and of N2 data sets (default 500 and 2000), each a CONDITIONS block with
# its HEATTRANS block (option Wall), with the hydrogen-air mechanism of the
# examples.  Prints both times and their ratio; qelpre reads fort.2 once,
# so the time grows with the number of data sets, not with its square: the
# ratio for four times the data sets stays below 6 (exit 1 otherwise).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
pre=$(cd "$1" && pwd)/qelpre/qelpre
n1=${2:-500}; n2=${3:-2000}
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT

make_case() {  # make_case DIR N
  local d=$1 n=$2
  mkdir -p "$d"
  cp "$top/examples/h2-air/fort.4" "$top/examples/h2-air/fort.9" "$d/"
  {
    printf 'OPTIONS\nTIGN   99/MOLE     /WALL     /\nEND\n'
    printf 'SPECIES\nH2      *O2      *H       ,O       ,OH      *H2O     *HO2     ,\n'
    printf 'H2O2    ,N2      ,AR      ,        ,        ,        ,        ,\nEND\n'
    for ((i = 0; i < n; i++)); do
      printf 'CONDITIONS\nTSTA    =        0. \nTEND    =    2.0E-3 \nNT      =       20. \n'
      printf 'T       =%9d. \nP       =   1.01325 \nV       =       1.0 \n' $((900 + i % 400))
      printf 'H2      =       2.0 \nO2      =       1.0 \nN2      =      3.76 \nEND\n'
      printf 'HEATTRANS\nS/V     =    2.0E+2 \nTSURR   =      300. \nCHT1    =    1.0E+5 \nEND\n'
    done
  } > "$d/fort.2"
}

. "$(dirname "$0")/qelpre_run.sh"

make_case "$work/a" "$n1"; make_case "$work/b" "$n2"
ta=$(run "$work/a"); tb=$(run "$work/b")
ratio=$(echo "$tb / $ta" | bc -l)
printf 'qelpre, %5d data sets: %8.3f s\n' "$n1" "$ta"
printf 'qelpre, %5d data sets: %8.3f s\n' "$n2" "$tb"
printf 'ratio: %.2f (at most 6)\n' "$ratio"
awk -v r="$ratio" 'BEGIN { exit !(r <= 6) }'
