#!/usr/bin/env bash
# qelpre_thermo_lines.sh NEW_BUILD OLD_BUILD [RECORDS] [PAIRS]: qelpre's time
# for the hydrogen-air example with a fort.9 of RECORDS records (default
# 20000, 80,000 lines): the example's records after RECORDS-10 records of
# species the run does not use (every record is read, only those of the
# run's species are checked).  The two builds run the same input in turns,
# PAIRS times (default 7); prints the median of each and their ratio
# (new/old), of the wall time and of the processor time (user and system,
# steadier on a shared machine).  Exit 1 when the new build takes more than
# 10 per cent more processor time than the old.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
new=$(cd "$1" && pwd)/qelpre/qelpre
old=$(cd "$2" && pwd)/qelpre/qelpre
records=${3:-20000}; pairs=${4:-7}
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT

mkdir -p "$work/case"
cp "$top/examples/h2-air/fort.2" "$top/examples/h2-air/fort.4" "$work/case/"
python3 - "$top/examples/h2-air/fort.9" "$work/case/fort.9" "$records" <<'PY'
import sys
src, dst, records = sys.argv[1], sys.argv[2], int(sys.argv[3])
lines = [l.rstrip('\n') for l in open(src) if not l.startswith('****')]
recs = [lines[k:k + 4] for k in range(0, len(lines) - len(lines) % 4, 4)]
out = []
for n in range(records - len(recs)):
    r = recs[n % len(recs)]
    out.append(('S%07d' % n).ljust(8) + r[0][8:])
    out.extend(r[1:])
for r in recs:
    out.extend(r)
open(dst, 'w').write('\n'.join(out) + '\n')
PY

run() {  # run PROGRAM: "wall cpu" seconds of one qelpre run (cpu: user + system)
  (cd "$work/case" && /usr/bin/time -f '%e %U %S' -o "$work/time.txt" "$1" < /dev/null > qelpre.log 2>&1) ||
    { echo "qelpre failed" >&2; tail "$work/case/qelpre.log" >&2; exit 2; }
  awk '{ printf "%s %.3f\n", $1, $2 + $3 }' "$work/time.txt"
}

wn=(); wo=(); cn=(); co=()
for ((i = 0; i < pairs; i++)); do
  read -r w c < <(run "$new"); wn+=("$w"); cn+=("$c")
  read -r w c < <(run "$old"); wo+=("$w"); co+=("$c")
done
median() { printf '%s\n' "$@" | sort -g | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }
mwn=$(median "${wn[@]}"); mwo=$(median "${wo[@]}"); mcn=$(median "${cn[@]}"); mco=$(median "${co[@]}")
ratio=$(echo "$mcn / $mco" | bc -l)
printf 'fort.9 of %d lines, median of %d paired runs (wall, cpu)\n' $((4 * records)) "$pairs"
printf 'new: %6.3f s %6.3f s\nold: %6.3f s %6.3f s\nratio new/old: wall %.2f, cpu %.2f\n' \
  "$mwn" "$mcn" "$mwo" "$mco" "$(echo "$mwn / $mwo" | bc -l)" "$ratio"
awk -v r="$ratio" 'BEGIN { exit !(r <= 1.10) }'
