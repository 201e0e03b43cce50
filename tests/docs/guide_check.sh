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
  # Local sensitivities: A x 0.95 and A x 1.05 of each reaction, from the
  # study's own fort.2; the guide quotes the four delays and
  # d ln t_ign / d ln k = ln(t(1.05 A)/t(0.95 A)) / ln(1.05/0.95).
  cp "$ex/tutorial/2-sensitivity/fort.2" "$d2/fort.2"
  local_delay() {
    cp "$ex/h2-air/fort.4" "$d2/fort.4"
    sed -i "s/^\($1\)$2/\1$3/" "$d2/fort.4"
    grep -q "^$1$3" "$d2/fort.4" || { fail "study 2: no line $1$3 after the guide's edit"; echo nan; return; }
    run "$d2" > /dev/null && delays "$d2" | tail -1
  }
  branching='H       +O2      =O       +OH                 '
  recombination='H       +O2      +N2      =HO2     +N2        '
  b95=$(local_delay "$branching" 2.650E+16 2.518E+16)
  b105=$(local_delay "$branching" 2.650E+16 2.783E+16)
  r95=$(local_delay "$recombination" 2.600E+19 2.470E+19)
  r105=$(local_delay "$recombination" 2.600E+19 2.730E+19)
  near "study 2: t_ign with k(H+O2=O+OH) x 0.95" "$b95" 3.41e-4 0.02
  near "study 2: t_ign with k(H+O2=O+OH) x 1.05" "$b105" 2.73e-4 0.02
  near "study 2: t_ign with k(H+O2+N2=HO2+N2) x 0.95" "$r95" 2.92e-4 0.02
  near "study 2: t_ign with k(H+O2+N2=HO2+N2) x 1.05" "$r105" 3.15e-4 0.02
  sens() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", log(b / a) / log(1.05 / 0.95) }'; }
  near "study 2: d ln t_ign / d ln k of H+O2=O+OH" "$(sens "$b95" "$b105")" -2.22 0.05
  near "study 2: d ln t_ign / d ln k of H+O2+N2=HO2+N2" "$(sens "$r95" "$r105")" 0.76 0.1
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

# ---- Statements of outputs.md ------------------------------------------------------
# fort.18 holds the blocks of the last data set only: after the scan of
# study 1 as many blocks as the fifth fort.29 block has rows, the first at
# 1400 K.
if [ -s "$d1/fort.18" ]; then
  blocks=$(grep -c '^>DATA' "$d1/fort.18")
  last=$(sed -n 's/^>DATA *\([0-9]*\).*/\1/p' "$d1/fort.29" | tail -1)
  [ "$blocks" = "$last" ] && echo "ok: fort.18 holds the $blocks blocks of the last data set" \
    || fail "fort.18 holds $blocks blocks, the last data set has $last rows"
  near "fort.18: temperature of the first block" "$(awk '/^> TIME/ { getline; getline; getline; print $1; exit }' "$d1/fort.18")" 1400 1e-6
fi
# Column 3 of fort.29 is h(J/kg) with Mole 2.
dm=$work/mole2
mkdir -p "$dm" && cp "$ex/h2-air/"fort.[249] "$dm/"
sed -i 's|^TIGN   99/MOLE     /|TIGN   99/MOLE    2/|' "$dm/fort.2"
if run "$dm"; then
  third=$(sed -n 3p "$dm/fort.29" | awk '{ print $3 }')
  [ "$third" = "h(J/kg)" ] && echo "ok: column 3 of fort.29 with Mole 2 is h(J/kg)" || fail "column 3 of fort.29 with Mole 2 is $third"
fi
# Zone tables: heading, titles and closing begin with %, the data rows do not.
if [ -s "$d3/fort.29" ]; then
  want=$(sed -n 's/^%>DATA *\([0-9]*\).*/\1/p' "$d3/fort.29" | head -1)
  data=$(grep -c '^ *-\?[0-9]' "$d3/fort.29")
  other=$(grep -vc '^%\|^ *-\?[0-9]\|^$' "$d3/fort.29")
  [ "$data" = "$want" ] && [ "$other" = 0 ] && echo "ok: the $data data rows of the zone fort.29 begin without %" \
    || fail "zone fort.29: $data rows without %, heading says $want, $other other lines"
fi

# ---- Statements of configuration.md -------------------------------------------------
# qelpre: expect FOLDER STATUS TEXT WHAT: the listing holds TEXT, the exit status is STATUS.
expect() {
  local st=0
  (cd "$1" && "$pre" < /dev/null > qelpre.log 2>&1) || st=$?
  if [ "$st" = "$2" ] && grep -qF -- "$3" "$1/qelpre.log"; then echo "ok: $4"; else fail "$4 (exit $st)"; tail -5 "$1/qelpre.log"; fi
}
# 1: CR LF line ends are read as line ends, without a warning, and give the
# problem file of the LF text; carriage returns alone draw the warning.
dclean=$work/lf && mkdir -p "$dclean" && cp "$ex/h2-air/"fort.[249] "$dclean/"
(cd "$dclean" && "$pre" < /dev/null > qelpre.log 2>&1) || fail "qelpre in $dclean"
dcrlf=$work/crlf && mkdir -p "$dcrlf" && cp "$ex/h2-air/"fort.[49] "$dcrlf/"
sed 's/$/\r/' "$ex/h2-air/fort.2" > "$dcrlf/fort.2"
if (cd "$dcrlf" && "$pre" < /dev/null > qelpre.log 2>&1) && cmp -s "$dcrlf/fort.3" "$dclean/fort.3" \
    && cmp -s "$dcrlf/qelpre.log" "$dclean/qelpre.log"; then
  echo "ok: a fort.2 with CR LF line ends gives the same problem file and listing, without a warning"
else
  fail "a fort.2 with CR LF line ends: not the same problem file or listing"
fi
dcr=$work/cr && mkdir -p "$dcr" && cp "$ex/h2-air/"fort.[49] "$dcr/"
tr '\n' '\r' < "$ex/h2-air/fort.2" > "$dcr/fort.2"
expect "$dcr" 1 "holds a carriage return inside the line" "a fort.2 with carriage returns alone is warned about"
# 3: every species of the mechanism must be listed; an efficiency of a
# species not in the list is left out with a warning.
dsp=$work/species && mkdir -p "$dsp" && cp "$ex/h2-air/"fort.[49] "$dsp/"
sed 's/^H2O2    ,N2      ,AR      ,/H2O2    ,N2      ,        ,/' "$ex/h2-air/fort.2" > "$dsp/fort.2"
expect "$dsp" 1 "UNKNOWN SPECIES -AR      -IN THE FOLLOWING REACTION" "a mechanism species missing from SPECIES is refused"
cp "$ex/h2-air/fort.2" "$dsp/fort.2"
python3 - "$dsp/fort.4" <<'PY'
import sys
p = sys.argv[1]
t = open(p).read()
old = "M'       AR       H2       H2O\n            0.830    2.400   15.400\n"
assert old in t
open(p, "w").write(t.replace(old, "M'       AR       H2       H2O      CO\n            0.830    2.400   15.400    1.900\n"))
PY
expect "$dsp" 0 "Warning: Third body CO       not found in species list" "an efficiency of a species not in SPECIES is left out"

# ---- Numbers of configuration.md and models.md ------------------------------------
# configuration.md 4.1: rows at integrator steps. The hydrogen-air example
# with NT 200 and with NT -1 (every step); rows of fort.29's block.
rows() { sed -n 's/^>DATA *\([0-9]*\).*/\1/p' "$1/fort.29" | head -1; }
for nt in 200 -1; do
  dr=$work/rows$nt
  mkdir -p "$dr" && cp "$ex/h2-air/"fort.[249] "$dr/"
  sed -i "s/^NT      =      100\./$(printf 'NT      =%10s' "$nt.")/" "$dr/fort.2"
  grep -q "^NT      = *$nt\." "$dr/fort.2" || fail "rows: no NT line $nt in the example's fort.2"
  if run "$dr"; then
    case $nt in 200) want=88 ;; *) want=149 ;; esac
    near "configuration.md: rows of the hydrogen-air example with NT $nt" "$(rows "$dr")" "$want" 0.1
  fi
done
# configuration.md 7 and tutorial 3: TEND has no effect on an engine run.
if [ -s "$d3/fort.39" ]; then
  de=$work/engine-tend
  mkdir -p "$de" && cp "$d3/fort.2" "$d3/fort.4" "$d3/fort.9" "$de/"
  sed -i 's/^TEND    =    2\.0E-2/TEND    =    1.0E-3/' "$de/fort.2"
  grep -q '^TEND    =    1.0E-3' "$de/fort.2" || fail "engine: no TEND line 2.0E-2 in the study's fort.2"
  if run "$de"; then
    for f in fort.29 fort.39 fort.32; do
      cmp -s "$de/$f" "$d3/$f" && echo "ok: engine $f the same with TEND 1.0E-3" || fail "engine: $f differs with TEND 1.0E-3"
    done
  fi
fi
# models.md: LIMEX's 4000 steps, reached by the firing engine with LIMEX,
# RTOL 1e-8 and ATOL 1e-14 at 1.76e-2 s; the run ends as failed.
dl=$work/limex-limit
mkdir -p "$dl" && cp "$ex/h2-air-engine-firing/"fort.[249] "$dl/"
sed -i 's|^MOLE     /ENGI    1/|MOLE     /ENGI    1/EXTR    1/|' "$dl/fort.2"
sed -i 's/^TEND\(.*\)$/TEND\1\nRTOL    =    1.0E-8\nATOL    =   1.0E-14/' "$dl/fort.2"
if (cd "$dl" && "$pre" < /dev/null > qelpre.log 2>&1); then
  if (cd "$dl" && "$sim" < /dev/null > qelsim.log 2>&1); then
    fail "models.md: the LIMEX run of the firing engine at RTOL 1e-8, ATOL 1e-14 ended with success"
  else
    grep -q "MORE THAN NSTMAX=4000 INTEGRATION STEPS" "$dl/qelsim.log" \
      && echo "ok: LIMEX reports its 4000 steps" || fail "models.md: no NSTMAX=4000 message"
    grep -q "LIMEX TAKES AT MOST  4000 STEPS IN ONE DATA SET AND THESE TOLERANCES NEED MORE: USE DASSL (LEAVE OUT OPTION EXTRAP.), WHICH HAS NO SUCH LIMIT, OR A LOOSER RTOL" "$dl/qelsim.log" \
      && echo "ok: LIMEX names the remedies of its step limit" || fail "models.md: no remedy after the NSTMAX=4000 message"
    near "models.md: time where LIMEX stops" \
      "$(sed -n 's/^%<    INTEGRATION FAILED AT T = *\([0-9.E+-]*\) S.*/\1/p' "$dl/fort.29")" 1.76e-2 0.01
  fi
else
  fail "qelpre in $dl"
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
# The columns of Extinit.dat as docs/outputs.md gives them: 4 TI, 5 TE,
# 6 the largest chemical power, 7 the largest pressure ratio, the values of
# Extcenter.dat's summary lines; and the numbers the page quotes.
if [ -s "$dc/Extinit.dat" ] && [ -s "$dc/Extcenter.dat" ]; then
  read -r r0 p0 t0 c4 c5 c6 c7 < <(sed -n 2p "$dc/Extinit.dat")
  summary() { awk -v k="$1" 'index($0, k) { print $NF; exit }' "$dc/Extcenter.dat"; }
  near "Extinit.dat column 4 = TI of Extcenter.dat" "$c4" "$(summary 'DELAY TIME TI')" 1e-9
  near "Extinit.dat column 5 = TE of Extcenter.dat" "$c5" "$(summary 'EXCITATION TIME TE')" 1e-9
  near "Extinit.dat column 6 = largest chemical power" "$c6" "$(summary 'CHEMICAL POWER')" 1e-9
  near "Extinit.dat column 7 = largest pressure ratio" "$c7" "$(summary 'PRESSURE RATIO')" 1e-9
  near "Extinit.dat column 1: radius (m)" "$r0" 1.0 1e-3
  near "Extinit.dat column 3: temperature (K)" "$t0" 1000 1e-3
  near "Extinit.dat: TI (s)" "$c4" 2.508e-4 0.01
  near "Extinit.dat: TE (s)" "$c5" 4.947e-5 0.01
else
  fail "examples/h2-air-centre wrote no Extinit.dat or Extcenter.dat"
fi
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
