#!/usr/bin/env bash
# guide_check.sh BUILD SOURCE: runs the four studies of docs/tutorial.md the
# way the guide shows them and checks the numbers the guide quotes, each
# within the tolerance stated beside it; then checks that every file that
# docs/outputs.md names is written by the example its index names (or is
# marked there as written only in a named situation).
#
# The tolerances are wider than the rounding of the quoted numbers: the
# quoted values come from runs with the default tolerances, and a change of
# the integrators' error control may move them by a few per cent without
# making the guide wrong in what it teaches.
set -u
build=$(cd "$1" && pwd)
src=$(cd "$2" && pwd)
pre=$build/qelpre/qelpre
sim=$build/qelsim/qelsim
ex=$src/examples
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
# near WHAT VALUE EXPECTED RELATIVE-TOLERANCE
near() {
  if awk -v v="$2" -v e="$3" -v r="$4" 'BEGIN { d = v - e; if (d < 0) d = -d; exit !(v == v + 0 && d <= r * (e < 0 ? -e : e)) }'; then
    echo "ok: $1 = $2 (guide: $3, within $4)"
  else
    fail "$1 = $2, the guide quotes $3 (relative tolerance $4)"
  fi
}
# run FOLDER [STDIN]: qelpre then qelsim in FOLDER; both must succeed.
run() {
  (cd "$1" && "$pre" < /dev/null > qelpre.log 2>&1) || { fail "qelpre in $1"; tail -5 "$1/qelpre.log"; return 1; }
  (cd "$1" && "$sim" < "${2:-/dev/null}" > qelsim.log 2>&1) || { fail "qelsim in $1"; tail -5 "$1/qelsim.log"; return 1; }
  grep -q "CONGRATULATION  -  SIMULATION WAS SUCCESSFUL" "$1/qelsim.log" || fail "no success banner in $1"
}
# study FOLDER: a fresh run folder with the study's fort.2 and the hydrogen-air data.
study() {
  local d=$work/$1
  mkdir -p "$d"
  cp "$ex/tutorial/$1/fort.2" "$d/"
  cp "$ex/h2-air/fort.4" "$ex/h2-air/fort.9" "$d/"
  echo "$d"
}
# Ignition delays of fort.777 (second line on).
delays() { awk 'NR > 1 { print $1 }' "$1/fort.777"; }

# ---- 1. Ignition-delay scan -------------------------------------------------------
d1=$(study 1-ignition-scan)
if run "$d1"; then
  set -- $(delays "$d1")
  [ $# -eq 5 ] || fail "study 1: $# ignition delays in fort.777, the guide shows 5"
  expected=(3.03e-4 8.32e-5 4.14e-5 2.46e-5 1.60e-5)
  for i in 0 1 2 3 4; do
    eval v=\${$((i + 1)):-nan}
    near "study 1: t_ign at $((1000 + 100 * i)) K" "$v" "${expected[$i]}" 0.05
  done
fi

# ---- 2. Sensitivities of the ignition delay ---------------------------------------
d2=$(study 2-sensitivity)
if run "$d2"; then
  near "study 2: t_ign" "$(delays "$d2" | tail -1)" 3.03e-4 0.05
  # The temperature's chart: H + O2 -> OH + O has the largest sensitivity.
  line=$(awk '/Sensitivity analysis with respect to  T \(K\)/ { on = 1 } on && /H       \+O2                 -> OH      \+O/ { print; exit }' "$d2/qelsim.log")
  s=$(echo "$line" | sed -n 's/.*S = *\([-0-9.E+]*\).*/\1/p')
  near "study 2: S of H + O2 -> OH + O for T" "$s" 5.05e4 0.10
  # Doubling A of H + O2 = O + OH (line of fort.4 as the guide edits it).
  sed -i 's/^\(H       +O2      =O       +OH                 \)2.650E+16/\15.300E+16/' "$d2/fort.4"
  if run "$d2"; then near "study 2: t_ign with k(H+O2=O+OH) doubled" "$(delays "$d2" | tail -1)" 1.09e-4 0.05; fi
  # Doubling A of H + O2 + N2 = HO2 + N2 at the longer end time.
  cp "$ex/h2-air/fort.4" "$d2/fort.4"
  sed -i 's/^\(H       +O2      +N2      =HO2     +N2        \)2.600E+19/\15.200E+19/' "$d2/fort.4"
  sed -i 's/^TEND    =    1.0E-3/TEND    =    1.0E-2/' "$d2/fort.2"
  if run "$d2"; then near "study 2: t_ign with k(H+O2+N2=HO2+N2) doubled" "$(delays "$d2" | tail -1)" 1.56e-3 0.05; fi
fi

# ---- 3. Engine with two zones -----------------------------------------------------
d3=$(study 3-engine)
if run "$d3"; then
  read -r cross peakt peakp < <(awk '$1 + 0 == $1 && NF > 5 {
      if (!done && prev_t != "" && $2 >= 1500) { cross = prev_ca + (1500 - prev_t) * ($1 - prev_ca) / ($2 - prev_t); done = 1 }
      if ($2 > mt) mt = $2; if ($4 > mp) mp = $4; prev_ca = $1; prev_t = $2 }
      END { print cross, mt, mp }' "$d3/fort.39")
  near "study 3: crank angle where the mean temperature passes 1500 K" "$cross" -5.7 0.3
  near "study 3: peak mean temperature (K)" "$peakt" 2630 0.02
  near "study 3: peak pressure (bar)" "$peakp" 96.8 0.05
  near "study 3: exhaust temperature T(egr) (K)" "$(awk '/^T\(egr\)/ { print $3 }' "$d3/fort.32")" 1686.6 0.01
  near "study 3: exhaust pressure p(egr) (bar)" "$(awk '/^p\(egr\)/ { print $3 }' "$d3/fort.32")" 10.95 0.02
fi

# ---- 4. ILDM table and its check --------------------------------------------------
d4=$(study 4-ildm)
cp "$ex/h2-air/fort.1" "$d4/"
if run "$d4"; then
  out=$(python3 "$ex/tutorial/4-ildm/check_table.py" "$d4") || fail "study 4: check_table.py"
  echo "$out"
  near "study 4: solved vertices" "$(echo "$out" | sed -n 's/.* 0: \([0-9]*\).*/\1/p')" 13 0.2
  near "study 4: largest temperature difference table - run (K)" \
    "$(echo "$out" | sed -n 's/^largest difference: \([0-9.]*\) K/\1/p')" 2.19 1.0
fi

# ---- The inputs the tutorial shows are the inputs it runs ------------------------
# Each input block of docs/tutorial.md that follows a link to a study's
# fort.2 shows lines of that file (lines with "..." or in parentheses are
# abbreviations of the guide).
python3 - "$src" <<'PY' || fail "docs/tutorial.md shows input lines that its examples do not hold"
import re, sys
src = sys.argv[1]
text = open(src + "/docs/tutorial.md").read()
bad = 0
blocks = 0
for m in re.finditer(r"\(\.\./(examples/tutorial/[^)]*/fort\.2)\)(?:(?!```).)*?```\n(.*?)```", text, re.S):
    blocks += 1
    lines = {l.rstrip() for l in open(src + "/" + m.group(1))}
    for shown in m.group(2).splitlines():
        s = shown.rstrip()
        if not s or "..." in s or s.lstrip().startswith("("):
            continue
        if s not in lines:
            print(f"{m.group(1)}: the guide shows {s!r}, which the file does not hold")
            bad += 1
print(f"tutorial inputs: {blocks} blocks shown, {bad} line(s) not in their files")
if blocks < 4:
    print("tutorial inputs: fewer than the four studies' inputs found")
    bad += 1
sys.exit(1 if bad else 0)
PY

# ---- Files of docs/outputs.md ------------------------------------------------------
guide=$src/docs/outputs.md
# Every file name the page mentions must have a row in its index.
index=$(sed -n '/^## 7\. Index of all files/,$p' "$guide")
for f in $(grep -o '`\(fort\.[0-9]\+\|Extcenter\.dat\|Extinit\.dat\|Postscript_[0-9]\+\)`' "$guide" | tr -d '`' | sort -u); do
  echo "$index" | grep -q "^| \`$f\` |" || fail "docs/outputs.md names $f without a row in its index"
done
# Rows that name an example: that run writes the file.
dc=$work/h2-air-centre
mkdir -p "$dc" && cp "$ex/h2-air-centre/"fort.* "$dc/" && run "$dc"
while IFS='|' read -r _ file by _; do
  file=$(echo "$file" | tr -d '` ')
  folder=$(echo "$by" | sed -n 's/^ *`examples\/\([^`]*\)`.*/\1/p')
  case "$by" in *'*only*'*) continue ;; esac
  case "$folder" in
    tutorial/*) dir=$work/${folder#tutorial/} ;;
    h2-air-centre) dir=$dc ;;
    "") [ "$file" = file ] || [ -z "$file" ] || [ "$file" = "---" ] || fail "index row of $file names no example"; continue ;;
    *) fail "index row of $file names $folder, which this check does not run"; continue ;;
  esac
  [ -e "$dir/$file" ] && echo "ok: $file written by examples/$folder" || fail "$file not written by examples/$folder"
done < <(echo "$index" | grep '^| `')

echo "guide_check: $failures failure(s)"
[ "$failures" -eq 0 ]
