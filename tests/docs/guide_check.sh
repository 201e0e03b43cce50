#!/usr/bin/env bash
# guide_check.sh BUILD SOURCE [PART]: runs the four studies of
# docs/tutorial.md the way the guide shows them and checks the numbers the
# guide quotes, each within the tolerance stated beside it; then checks that
# every file that docs/outputs.md names is written by the example its index
# names (or is marked there as written only in a named situation).
# guide_check.sh --parts: the names of the parts.
#
# The tolerances are wider than the rounding of the quoted numbers: the
# quoted values come from runs with the default tolerances, and a change of
# the integrators' error control may move them by a few per cent without
# making the guide wrong in what it teaches.
#
# The checks fall into parts that run side by side as tests of their own
# (tests/CMakeLists.txt makes a test guide_studies_PART of every part that
# --parts names); without PART all of them run, one after the other.  A
# part runs this script from the top: the definitions between the checks
# (functions, and settings that several parts use) always, and of the
# checks, each within "if in_part NAME; then ... fi", those of its own.
# A check that reads the run of another check belongs to that check's part
# and comes after it.
set -u
parts="studies configuration statements firing zones engines ildm-2d ildm-2d-from-1d table methane messages"
if [ "${1:-}" = --parts ]; then
  echo "$parts"
  exit 0
fi
part=${3:-all}
case " $parts all " in
  *" $part "*) ;;
  *) echo "guide_check: no part \"$part\" (the parts: $parts)"; exit 2 ;;
esac
. "$(dirname "${BASH_SOURCE[0]}")/check_common.sh"
# in_part NAME: whether the checks of part NAME run now.  A name that is no
# part fails, so that no check is left out by a slip of its guard.
in_part() {
  case " $parts " in
    *" $1 "*) ;;
    *) fail "guide_check.sh guards checks with \"$1\", which is no part"; return 1 ;;
  esac
  [ "$part" = all ] || [ "$part" = "$1" ]
}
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

if in_part studies; then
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
  # The apparent activation energies, R ln(t1/t2) / (1/T1 - 1/T2) in kJ/mol,
  # from the delays of fort.777 as the tutorial computes them.
  ea() { awk -v a="$1" -v b="$2" -v t1="$3" -v t2="$4" 'BEGIN { printf "%.2f", 8.3143e-3 * log(a / b) / (1 / t1 - 1 / t2) }'; }
  near "study 1: activation energy 1100-1400 K (kJ/mol)" "$(ea "$2" "$5" 1100 1400)" 70 0.02
  near "study 1: activation energy 1000-1100 K (kJ/mol)" "$(ea "$1" "$2" 1000 1100)" 118 0.02
fi
# The scan with option REVS: the delays the tutorial quotes.
d1r=$work/1-ignition-scan-revs
mkdir -p "$d1r" && cp "$ex/tutorial/1-ignition-scan/fort.2" "$ex/h2-air/fort.4" "$ex/h2-air/fort.9" "$d1r/"
sed -i 's|^TIGN   99/MOLE     /|TIGN   99/MOLE     /REVS     /|' "$d1r/fort.2"
grep -q '^TIGN   99/MOLE     /REVS     /' "$d1r/fort.2" || fail "study 1: no option line to add REVS to"
if run "$d1r"; then
  set -- $(delays "$d1r")
  expected=(3.05e-4 8.38e-5 4.17e-5 2.48e-5 1.61e-5)
  for i in 0 1 2 3 4; do
    eval v=\${$((i + 1)):-nan}
    near "study 1 with REVS: t_ign at $((1000 + 100 * i)) K" "$v" "${expected[$i]}" 0.004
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
  base=$(delays "$d2" | tail -1)
  if run "$d2"; then
    doubled=$(delays "$d2" | tail -1)
    near "study 2: t_ign with k(H+O2=O+OH) doubled" "$doubled" 1.09e-4 0.05
    near "study 2: ln(t(2k)/t(k))/ln 2 of H+O2=O+OH" "$(awk -v a="$base" -v b="$doubled" 'BEGIN { printf "%.4f", log(b / a) / log(2) }')" -1.47 0.005
  fi
  # Doubling A of H + O2 + N2 = HO2 + N2 at the longer end time.
  cp "$ex/h2-air/fort.4" "$d2/fort.4"
  sed -i 's/^\(H       +O2      +N2      =HO2     +N2        \)2.600E+19/\15.200E+19/' "$d2/fort.4"
  sed -i 's/^TEND    =    1.0E-3/TEND    =    1.0E-2/' "$d2/fort.2"
  if run "$d2"; then
    doubled=$(delays "$d2" | tail -1)
    near "study 2: t_ign with k(H+O2+N2=HO2+N2) doubled" "$doubled" 1.56e-3 0.05
    near "study 2: ln(t(2k)/t(k))/ln 2 of H+O2+N2=HO2+N2" "$(awk -v a="$base" -v b="$doubled" 'BEGIN { printf "%.4f", log(b / a) / log(2) }')" 2.36 0.005
    near "study 2: factor of the delay for a factor 2 of k(H+O2+N2=HO2+N2)" "$(awk -v a="$base" -v b="$doubled" 'BEGIN { printf "%.3f", b / a }')" 5.1 0.02
  fi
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
  near "study 2: t_ign with k(H+O2=O+OH) x 0.95" "$b95" 3.42e-4 0.02
  near "study 2: t_ign with k(H+O2=O+OH) x 1.05" "$b105" 2.73e-4 0.02
  near "study 2: t_ign with k(H+O2+N2=HO2+N2) x 0.95" "$r95" 2.92e-4 0.02
  near "study 2: t_ign with k(H+O2+N2=HO2+N2) x 1.05" "$r105" 3.15e-4 0.02
  sens() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", log(b / a) / log(1.05 / 0.95) }'; }
  near "study 2: d ln t_ign / d ln k of H+O2=O+OH" "$(sens "$b95" "$b105")" -2.25 0.05
  near "study 2: d ln t_ign / d ln k of H+O2+N2=HO2+N2" "$(sens "$r95" "$r105")" 0.76 0.1
  # The same four runs with a row at every step (NT -1), each delay
  # recomputed by the listing's rule (steepest rise between rows, tangent
  # back to the initial temperature) from the nine digits of fort.18; the
  # guide quotes the values to two decimals, at the default RTOL and at
  # 1e-10.
  fine_delay() {
    awk '/^>DATA/ { n = 0; next }
         /^> TIME/ { t = $NF + 0; next }
         /^</ { x = v[n / 2]; k++
                if (k == 1) x0 = x
                else if (t != tp) { s = (x - xp) / (t - tp); if (s > smax) { smax = s; tign = t - (x - x0) / s } }
                tp = t; xp = x; next }
         { for (i = 1; i <= NF; i++) v[++n] = $i + 0 }
         END { if (smax > 0) printf "%.6e\n", tign; else print "nan" }' "$d2/fort.18"
  }
  fine_sens() {
    local a b
    sed -i 's/^NT      =       10\.$/NT      =       -1./' "$d2/fort.2"
    grep -q '^NT      =       -1\.$' "$d2/fort.2" || { fail "study 2: no NT line to set to -1"; echo nan; return; }
    [ -z "$2" ] || sed -i "s/^NT      =       -1\.$/&\n$2/" "$d2/fort.2"
    local_delay "$1" "$3" "$4" > /dev/null && a=$(fine_delay)
    local_delay "$1" "$3" "$5" > /dev/null && b=$(fine_delay)
    cp "$ex/tutorial/2-sensitivity/fort.2" "$d2/fort.2"
    sens "${a:-nan}" "${b:-nan}"
  }
  for rtol in '' 'RTOL    =   1.0E-10'; do
    what="study 2 (NT -1, fort.18${rtol:+, RTOL 1e-10})"
    near "$what: d ln t_ign / d ln k of H+O2=O+OH" "$(fine_sens "$branching" "$rtol" 2.650E+16 2.518E+16 2.783E+16)" -2.24 0.003
    near "$what: d ln t_ign / d ln k of H+O2+N2=HO2+N2" "$(fine_sens "$recombination" "$rtol" 2.600E+19 2.470E+19 2.730E+19)" 0.76 0.007
  done
fi

# ---- 3. Engine with two zones -----------------------------------------------------
d3=$(study 3-engine)
if run "$d3"; then
  read -r cross peakt peakp < <(awk '$1 + 0 == $1 && NF > 5 {
      if (!done && prev_t != "" && $2 >= 1500) { cross = prev_ca + (1500 - prev_t) * ($1 - prev_ca) / ($2 - prev_t); done = 1 }
      if ($2 > mt) mt = $2; if ($4 > mp) mp = $4; prev_ca = $1; prev_t = $2 }
      END { print cross, mt, mp }' "$d3/fort.39")
  near "study 3: crank angle where the mean temperature passes 1500 K" "$cross" -4.9 0.3
  near "study 3: peak mean temperature (K)" "$peakt" 2620 0.02
  near "study 3: peak pressure (bar)" "$peakp" 96.3 0.05
  near "study 3: ignition of the answer check at RTOL 1e-5 (degrees)" \
    "$(sed -n 's/^ *IGNITION, CRANK ANGLE (DEG) *[-0-9.]* *\([-0-9.]*\) .*/\1/p' "$d3/qelsim.log")" -12.27 0.005
  grep -q "ANSWER CHECK - THIS RUN (RTOL 1.00E-03) AGREES WITH IT WITHIN THE BOUNDS" "$d3/qelsim.log" \
    && echo "ok: study 3: the answer check agrees" || fail "study 3: the listing does not say that the answer check agrees"
  near "study 3: exhaust temperature T(egr) (K)" "$(awk '/^T\(egr\)/ { print $3 }' "$d3/fort.32")" 1684.3 0.01
  near "study 3: exhaust pressure p(egr) (bar)" "$(awk '/^p\(egr\)/ { print $3 }' "$d3/fort.32")" 10.87 0.02
  # fort.49, one ZONE per reactor with rows of three lines: the mass share of
  # each zone and the crank angles of the rows between which it passes 1500 K.
  zones=$(awk '/^ZONE/ { z++; n = 0; done = 0; next }
      z && $1 + 0 == $1 { if (n % 3 == 0) { if (!m[z]) m[z] = $3; if (!done && $4 >= 1500) { lo[z] = prev; hi[z] = $1; done = 1 } prev = $1 } n++ }
      END { for (i = 1; i <= z; i++) print i, m[i], lo[i], hi[i] }' "$d3/fort.49")
  zone() { echo "$zones" | awk -v z="$1" -v c="$2" '$1 == z { print $c }'; }
  near "study 3: mass share of zone 2" "$(zone 2 2)" 0.09 0.02
  near "study 3: zone 2 passes 1500 K after (degrees)" "$(zone 2 3)" -12.9 0.005
  near "study 3: zone 2 passes 1500 K before (degrees)" "$(zone 2 4)" -12.0 0.005
  near "study 3: zone 1 passes 1500 K after (degrees)" "$(zone 1 3)" -5.0 0.01
  near "study 3: zone 1 passes 1500 K before (degrees)" "$(zone 1 4)" -3.8 0.01
  # The rows of fort.39 within 20 degrees of top dead centre.
  read -r gmin gmax < <(awk '$1 + 0 == $1 && NF > 3 { if (p != "" && p > -20 && $1 < 20) { d = $1 - p; if (mx == "" || d > mx) mx = d; if (mn == "" || d < mn) mn = d }; p = $1 } END { print mn, mx }' "$d3/fort.39")
  near "study 3: smallest gap of the rows of fort.39 near top dead centre (degrees)" "$gmin" 0.7 0.02
  near "study 3: largest gap of the rows of fort.39 near top dead centre (degrees)" "$gmax" 1.9 0.02
fi

# ---- 4. ILDM table and its check --------------------------------------------------
d4=$(study 4-ildm)
cp "$ex/h2-air/fort.1" "$d4/"
if run "$d4"; then
  out=$("$python" "$ex/tutorial/4-ildm/check_table.py" "$d4") || fail "study 4: check_table.py"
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

fi  # studies
# ---- Statements of configuration.md -------------------------------------------------
# qelpre: expect FOLDER STATUS TEXT WHAT: the listing holds TEXT, the exit status is STATUS.
expect() {
  local st=0
  (cd "$1" && "$pre" < /dev/null > qelpre.log 2>&1) || st=$?
  if [ "$st" = "$2" ] && grep -qF -- "$3" "$1/qelpre.log"; then echo "ok: $4"; else fail "$4 (exit $st)"; tail -5 "$1/qelpre.log"; fi
}
if in_part configuration; then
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
# 3: every species of the mechanism must be listed; a name of the COLL
# block that is not in the list is refused, naming its line and columns.
dsp=$work/species && mkdir -p "$dsp" && cp "$ex/h2-air/"fort.[49] "$dsp/"
sed 's/^H2O2    ,N2      ,AR      ,/H2O2    ,N2      ,        ,/' "$ex/h2-air/fort.2" > "$dsp/fort.2"
expect "$dsp" 1 "UNKNOWN SPECIES -AR      -IN THE FOLLOWING REACTION" "a mechanism species missing from SPECIES is refused"
cp "$ex/h2-air/fort.2" "$dsp/fort.2"
"$python" - "$dsp/fort.4" <<'PY'
import sys
p = sys.argv[1]
t = open(p).read()
old = "M'       AR       H2       H2O\n            0.830    2.400   15.400\n"
assert old in t
open(p, "w").write(t.replace(old, "M'       AR       H2       H2O      CO\n            0.830    2.400   15.400    1.900\n"))
PY
expect "$dsp" 1 "ERROR - fort.4, line 40, columns 37-44: THIRD BODY M' NAMES \"CO\", WHICH IS NO SPECIES OF THE RUN" "a COLL name not in SPECIES is refused with its line"

# ---- Numbers of configuration.md and models.md ------------------------------------
# configuration.md 4.1: rows at integrator steps. The hydrogen-air example
# with NT 200 and with NT -1 (every step); rows of fort.29's block.
rows() { sed -n 's/^>DATA *\([0-9]*\).*/\1/p' "$1/fort.29" | head -1; }
for case in 200:88 -1:149 2000:130 200:137:1.0E-6 -1:354:1.0E-6 10:11; do
  IFS=: read -r nt want rtol <<< "$case"
  dr=$work/rows$nt${rtol:+-rtol$rtol}
  mkdir -p "$dr" && cp "$ex/h2-air/"fort.[249] "$dr/"
  sed -i "s/^NT      =      100\./$(printf 'NT      =%10s' "$nt.")/" "$dr/fort.2"
  grep -q "^NT      = *$nt\." "$dr/fort.2" || fail "rows: no NT line $nt in the example's fort.2"
  [ -n "$rtol" ] && sed -i "s/^TEND\(.*\)$/TEND\1\nRTOL    =    $rtol/" "$dr/fort.2"
  if run "$dr"; then
    near "configuration.md: rows of the hydrogen-air example with NT $nt${rtol:+ and RTOL $rtol}" "$(rows "$dr")" "$want" 0.1
    if [ "$nt" = 10 ]; then
      # The first rows past the output times 1e-4, 2e-4 and 3e-4 s.
      set -- $(awk '$1 + 0 == $1 && NF > 3 { print $1 }' "$dr/fort.29" | sed -n 2,4p)
      near "configuration.md: row time past 1e-4 s with NT 10" "${1:-nan}" 1.07e-4 0.005
      near "configuration.md: row time past 2e-4 s with NT 10" "${2:-nan}" 2.06e-4 0.005
      near "configuration.md: row time past 3e-4 s with NT 10" "${3:-nan}" 3.01e-4 0.005
    fi
  fi
done
# configuration.md 9: the problem file carries A, b and E to five digits
# (reaction 21, H + O2 = O + OH, with E 71.2995 kJ/mol in fort.4, runs with
# 71.300) and the broadening to three (T** 5.182E+03 runs as 5.18E+03).
dp=$work/rows200
grep -q '^H       +O2      =O       +OH                 2.650E+16-0.6707   71.2995' "$ex/h2-air/fort.4" \
  || fail "configuration.md 9: examples/h2-air/fort.4 has no E 71.2995 on H + O2 = O + OH"
grep -q ' 2.6500E+10 -6.7070E-01  7.1300E+04$' "$dp/fort.3" && echo "ok: E 71.2995 kJ/mol is carried as 7.1300E+04 J/mol" \
  || fail "configuration.md 9: fort.3 does not carry E 71.2995 kJ/mol as 7.1300E+04"
grep -q '^#      9.400E+01   1.756E+03   5.182E+03' "$ex/h2-air/fort.4" || fail "configuration.md 9: no T** 5.182E+03 in examples/h2-air/fort.4"
grep -q '^ *9.40E+01  1.76E+03  5.18E+03 ' "$dp/fort.3" && echo "ok: T** 5.182E+03 is carried as 5.18E+03" \
  || fail "configuration.md 9: fort.3 does not carry T** 5.182E+03 as 5.18E+03"
fi  # configuration
if in_part studies; then
# configuration.md 7 and tutorial 3: TEND has no effect on an engine run.
if [ -s "$d3/fort.39" ]; then
  de=$work/engine-tend
  mkdir -p "$de" && cp "$d3/fort.2" "$d3/fort.4" "$d3/fort.9" "$de/"
  for te in 1.0E-3 "   1.0"; do
    cp "$d3/fort.2" "$de/"
    sed -i "s/^TEND    =    2\.0E-2/TEND    =    $te/" "$de/fort.2"
    grep -q "^TEND    =    $te" "$de/fort.2" || fail "engine: no TEND line 2.0E-2 in the study's fort.2"
    if run "$de"; then
      for f in fort.29 fort.39 fort.32; do
        cmp -s "$de/$f" "$d3/$f" && echo "ok: engine $f the same with TEND $te" || fail "engine: $f differs with TEND $te"
      done
    fi
  done
fi
fi  # studies
if in_part configuration; then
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
      "$(sed -n 's/^%<    INTEGRATION FAILED AT T = *\([0-9.E+-]*\) S.*/\1/p' "$dl/fort.29")" 1.76669e-2 1e-5
    # The message as models.md quotes it.
    quote=$(grep -o 'ERROR - MULTI-ZONE INTEGRATION FAILED AT T = [^`]*' "$src/docs/models.md" | head -1)
    [ -n "$quote" ] && grep -qF -- "$quote" "$dl/qelsim.log" && echo "ok: the listing says \"$quote\"" \
      || fail "models.md: the listing does not say \"$quote\""
  fi
else
  fail "qelpre in $dl"
fi

# ---- Sensitivities after the ignition (models.md) ---------------------------------
# The hydrogen-air example with H + O2 = O + OH marked (column 45), LSens.
# and its tables, 10 outputs: dT/dln k of reactions 21 and 22 together at
# 1 ms, the normalised values of the last rows times the temperature there
# (its peak), at the default RTOS and at RTOS 2e-3, 1e-5 and 1e-6.
lsens_dt() {
  awk -F'|' '/Normalized Local Sensitivities with Respect to Reaction  2[12] / { on = 1 }
             on && /^  1\.000E-03\|/ { s += $6; on = 0 }
             /^  1\.000E-03\|/ && !seen { t = $6; seen = 1 }
             END { printf "%.4f", s * t }' "$1/qelsim.log"
}
for case in default:1.751 2.0E-3:-0.781 1.0E-5:1.670 1.0E-6:1.751; do
  IFS=: read -r rtos want <<< "$case"
  ds=$work/lsens-$rtos
  mkdir -p "$ds" && cp "$ex/h2-air/fort.2" "$ex/h2-air/fort.9" "$ds/"
  awk '/^H       \+O2      =O       \+OH / { $0 = substr($0, 1, 44) "*" substr($0, 46) } { print }' "$ex/h2-air/fort.4" > "$ds/fort.4"
  sed -i 's|^TIGN   99/MOLE     /|TIGN   99/MOLE     /LSEN    1/TABL    1/|; s/^NT      =      100\./NT      =       10./' "$ds/fort.2"
  [ "$rtos" != default ] && sed -i "s/^TEND\(.*\)$/TEND\1\n$(printf 'RTOS    =%10s' "$rtos")/" "$ds/fort.2"
  if run "$ds"; then
    near "models.md: dT/dln k of H + O2 = O + OH at 1 ms, RTOS $rtos" "$(lsens_dt "$ds")" "$want" 0.02
  fi
done

# ---- The inputs the tutorial shows are the inputs it runs ------------------------
# Each input block of docs/tutorial.md that follows a link to a study's
# fort.2 shows lines of that file (lines with "..." or in parentheses are
# abbreviations of the guide).
"$python" - "$src" <<'PY' || fail "docs/tutorial.md shows input lines that its examples do not hold"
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

fi  # configuration
if in_part studies; then
# ---- Files of docs/outputs.md ------------------------------------------------------
guide=$src/docs/outputs.md
# Every file name the page mentions must have a row in its index.
index=$(sed -n '/^## 7\. Index of all files/,$p' "$guide")
# (The rows are looked up and taken apart by the shell itself: a grep or
# sed per row started some two hundred processes.)
for f in $(grep -o '`\(fort\.[0-9]\+\|Extcenter\.dat\|Extinit\.dat\|Postscript_[0-9]\+\)`' "$guide" | tr -d '`' | sort -u); do
  case $'\n'$index in
    *$'\n'"| \`$f\` |"*) ;;
    *) fail "docs/outputs.md names $f without a row in its index" ;;
  esac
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
  file=${file//[\` ]/}
  folder=
  [[ $by =~ ^\ *\`examples/([^\`]*)\` ]] && folder=${BASH_REMATCH[1]}
  case "$by" in *'*only*'*) continue ;; esac
  case "$folder" in
    tutorial/*) dir=$work/${folder#tutorial/} ;;
    h2-air-centre) dir=$dc ;;
    "") [ "$file" = file ] || [ -z "$file" ] || [ "$file" = "---" ] || fail "index row of $file names no example"; continue ;;
    *) fail "index row of $file names $folder, which this check does not run"; continue ;;
  esac
  [ -e "$dir/$file" ] && echo "ok: $file written by examples/$folder" || fail "$file not written by examples/$folder"
done < <(echo "$index" | grep '^| `')

fi  # studies
# ---- Numbers the guide quotes from runs ------------------------------------------
# A fresh copy of the hydrogen-air example in FOLDER, with sed EXPRESSION applied to fort.2.
h2case() {
  local d=$work/$1
  mkdir -p "$d" && cp "$ex/h2-air/"fort.[249] "$d/"
  [ -n "${2:-}" ] && sed -i "$2" "$d/fort.2"
  echo "$d"
}
if in_part statements; then
# README and outputs.md: the example's listing ends with the banner and the
# end-of-file line; fort.29's first row is the one outputs.md shows.
dx=$(h2case example)
if run "$dx"; then
  [ "$(tail -1 "$dx/qelsim.log")" = "  no data received from file" ] && echo "ok: the listing's last line" \
    || fail "the listing's last line is \"$(tail -1 "$dx/qelsim.log")\""
  grep -q "^  0.000000000E+000  0.100000000E+004  0.121868000E+002  0.101325000E+001  0.295858634E+000 " "$dx/fort.29" \
    && echo "ok: the fort.29 row of outputs.md" || fail "fort.29's first row is not the one outputs.md shows"
  grep -qF "  0.000000000E+000  0.100000000E+004  0.121868000E+002  0.101325000E+001  0.295858634E+000 ..." "$src/docs/outputs.md" \
    || fail "outputs.md no longer shows the example's first fort.29 row"
fi
# configuration.md 4.1: TSTA holds back the output, the delay is measured from 0.
dt=$(h2case tsta 's/^TSTA    =        0\. /TSTA    =   5.0E-04 /')
grep -q '^TSTA    =   5.0E-04' "$dt/fort.2" || fail "tsta: no TSTA line in the example"
if run "$dt"; then
  near "configuration.md: t_ign with TSTA 5e-4" "$(delays "$dt")" 3.03e-4 0.01
  first=$(awk '$1 + 0 == $1 { print $1; exit }' "$dt/fort.29")
  awk -v t="$first" 'BEGIN { exit !(t >= 5e-4) }' && echo "ok: the first row with TSTA 5e-4 is at $first s" \
    || fail "the first row with TSTA 5e-4 is at $first s"
fi
# models.md: the ATOL factor at 0.300 atm (0.30398 bar) is still 0.1, at
# 0.32 atm (0.32424 bar) it is 1.
for pa in "0.30398:1.0E-01" "0.32424:1.0E+00"; do
  da=$(h2case "atol${pa%%:*}" "s/^P       =   1.01325 /$(printf 'P       =%10s ' "${pa%%:*}")/")
  grep -q "^P       =   ${pa%%:*}" "$da/fort.2" || fail "atol: no P line in the example"
  (cd "$da" && "$pre" < /dev/null > qelpre.log 2>&1 && timeout 300 "$sim" < /dev/null > qelsim.log 2>&1)
  grep -q "(ATOL X ${pa##*:}, THE DECADE OF THE INITIAL PRESSURE IN ATM)" "$da/qelsim.log" \
    && echo "ok: ATOL factor ${pa##*:} at ${pa%%:*} bar" || fail "models.md: the ATOL factor at ${pa%%:*} bar is not ${pa##*:}"
done
# models.md, reverse reactions: 1000 K and 10 bar, fitted reverses and RevSim.
for o in fit rev; do
  e='s/^TEND    =    1.0E-3 /TEND    =    2.0E-2 /; s/^P       =   1.01325 /P       =      10.0 /'
  [ $o = rev ] && e="$e; s|^TIGN   99/MOLE     /         /|TIGN   99/MOLE     /REVS     /|"
  dv=$(h2case "tenbar-$o" "$e")
  if run "$dv"; then
    case $o in fit) want=8.00e-3 ;; rev) want=8.83e-3 ;; esac
    near "models.md: t_ign at 10 bar ($o)" "$(delays "$dv")" "$want" 6e-4
  fi
done
# models.md, detonation: the first column of fort.29 is x(m) and ends at TEND.
dd=$work/detonation
mkdir -p "$dd" && cp "$ex/h2-air-detonation/"fort.* "$dd/"
if run "$dd"; then
  [ "$(sed -n 3p "$dd/fort.29" | awk '{ print $1 }')" = "x(m)" ] && echo "ok: detonation fort.29 column x(m)" \
    || fail "detonation fort.29's first column is not x(m)"
  near "models.md: the detonation run ends at TEND (m)" "$(awk '$1 + 0 == $1 { x = $1 } END { print x }' "$dd/fort.29")" 3.0e-4 1e-6
fi
fi  # statements
if in_part studies; then
# outputs.md: the m% column of fort.48 is a fraction (the shares of one time
# add up to 1); fort.39's heading is %DATA; V(m^3) follows the V of the
# CONDITIONS block.
if [ -s "$d3/fort.48" ]; then
  near "outputs.md: sum of m% of the first time in fort.48" \
    "$(awk '/^ZONE/ { z++; c = 0; next } z == 1 && NF == 7 && $2 + 0 == $2 { if (!c) { s += $3; c = 1 } else c = 0 } NF == 4 { c = 0 } END { print s }' "$d3/fort.48")" 1.0 1e-3
  head -1 "$d3/fort.39" | grep -q '^%DATA ' && echo "ok: fort.39 heading %DATA" || fail "fort.39's heading is not %DATA"
fi
fi  # studies
# outputs.md: the first column of fort.48 and fort.49 is t(CA) in an engine
# run (study 3), t(s) in the other zone runs (the multizone example, below).
first_title() { sed -n 3p "$1" | cut -d, -f1; }
if in_part studies; then
for f in fort.48 fort.49; do
  [ "$(first_title "$d3/$f")" = '" t(CA)  "' ] && echo "ok: $f of the engine begins with t(CA)" \
    || fail "outputs.md: $f of the engine study begins with $(first_title "$d3/$f"), not t(CA)"
done
dz=$work/zone-volume
mkdir -p "$dz" && cp "$ex/h2-air-multizone/"fort.[249] "$dz/"
sed -i 's/^V       =       1.0 /V       =       2.0 /' "$dz/fort.2"
grep -q '^V       =       2.0' "$dz/fort.2" || fail "zone volume: no V line in the multizone example"
if run "$dz"; then
  near "outputs.md: V(m^3) of the zone table with V = 2.0" "$(awk '$1 + 0 == $1 { print $5; exit }' "$dz/fort.29")" 2.0 1e-6
fi
# tutorial 3: NT 240 gives one row per step that reaches an output time.
if [ -s "$d3/fort.39" ]; then
  near "tutorial.md: rows of fort.39 with NT 240" "$(sed -n 's/^%DATA *\([0-9]*\).*/\1/p' "$d3/fort.39")" 120 0
  near "tutorial.md: largest gap between rows of fort.39 (degrees)" \
    "$(awk '$1 + 0 == $1 && NF > 3 { if (p != "") { d = $1 - p; if (d > m) m = d }; p = $1 } END { print m }' "$d3/fort.39")" 8 0
fi

fi  # studies
if in_part statements; then
# models.md, reverse reactions: at 1000 K the fitted reverse HO2 + H2 ->
# H2O2 + H runs 17.6 % fast, H2O + OH -> H2O2 + H 37.2 % (the listing's warnings).
for w in "17.6:HO2 + H2 -> H2O2 + H" "37.2:H2O + OH -> H2O2 + H"; do
  grep -q " ${w%%:*} % OFF THE EQUILIBRIUM AT  1000.0 K: ${w#*:}\$" "$dx/qelsim.log" \
    && echo "ok: models.md: ${w#*:} ${w%%:*} % off" || fail "models.md: the listing does not put ${w#*:} ${w%%:*} % off"
done
# models.md, ignition delay: hot starts. 3500 K and 1 bar gives no delay;
# 2800 K and 10 bar (RTOL 1e-6) 1.02e-7 s; 2500 K and 1 bar (RTOL 1e-8,
# ATOL 1e-20) 1.21e-6 s.
hot() {  # NAME T P TEND [RTOL ATOL]
  local e="s/^T       =     1000\. /$(printf 'T       =%10s ' "$2")/; s/^P       =   1.01325 /$(printf 'P       =%10s ' "$3")/"
  e="$e; s/^TEND    =    1.0E-3 /TEND    =  $4 /"
  [ -n "${5:-}" ] && e="$e; s/^TEND\(.*\)$/TEND\1\nRTOL    =  $5/"
  [ -n "${6:-}" ] && e="$e; s/^TEND\(.*\)$/TEND\1\nATOL    =  $6/"
  h2case "$1" "$e"
}
dh=$(hot hot3500 3500. 1.0 1.0E-05)
if run "$dh"; then
  grep -q "profile not good for t(ign) determination" "$dh/qelsim.log" && [ "$(cat "$dh/fort.777" 2>/dev/null | wc -l)" -le 1 ] \
    && echo "ok: no delay at 3500 K and 1 bar" || fail "models.md: a delay at 3500 K and 1 bar"
fi
dh=$(hot hot2800 2800. 10.0 1.0E-05 "  1.0E-6")
grep -q '^RTOL    =    1.0E-6' "$dh/fort.2" || fail "hot starts: no RTOL line"
if run "$dh"; then near "models.md: t_ign at 2800 K and 10 bar" "$(delays "$dh")" 1.02e-7 6e-3; fi
dh=$(hot hot2500 2500. 1.0 1.0E-04 "  1.0E-8" " 1.0E-20")
grep -q '^ATOL    =   1.0E-20' "$dh/fort.2" || fail "hot starts: no ATOL line"
if run "$dh"; then near "models.md: t_ign at 2500 K and 1 bar" "$(delays "$dh")" 1.21e-6 6e-3; fi

# models.md, flow analysis: in the hydrogen-air ignition at 1000 K 98 % of
# the O atoms come from H + O2 = OH + O (reactions 21 + 22 of the listing)
# and 64 % of the O2 consumed goes through it.
dfl=$work/flows
mkdir -p "$dfl" && cp "$ex/h2-air-flows/"fort.[249] "$dfl/"
if run "$dfl"; then
  grep -q '^ *21 *: *H *+ *O2 *-> *O *+ *OH ' "$dfl/qelpre.log" || fail "flows: reaction 21 is not H + O2 -> O + OH"
  share() {  # TABLE COLUMN: the share of reactions 21 + 22 in that table's column
    awk -v t="$1" -v c="$2" 'index($0, t) { on = 1 } on && /^ *\|H2  \|/ { split($0, h, "|"); for (i in h) if (h[i] ~ "^" c " *$") col = i }
      on && /Reaction   21\+  22/ { split($0, f, "|"); print f[col] + 0; exit }' "$dfl/qelsim.log"
  }
  near "models.md: share of O formed by H + O2 = OH + O (%)" "$(share 'Relative Rates of Formation' O)" 98 0
  near "models.md: share of O2 consumed by H + O2 = OH + O (%)" "$(share 'Relative Rates of Consumption' O2)" 64 0
fi

# models.md, reverse reactions: at 30 bar the fitted reverses make the
# mixture ignite about 9-11 % early as well.
for o in fit rev; do
  e='s/^TEND    =    1.0E-3 /TEND    =    1.0E-1 /; s/^P       =   1.01325 /P       =      30.0 /'
  [ $o = rev ] && e="$e; s|^TIGN   99/MOLE     /         /|TIGN   99/MOLE     /REVS     /|"
  dv=$(h2case "thirtybar-$o" "$e")
  run "$dv" || true
done
early=$(awk -v a="$(delays "$work/thirtybar-fit")" -v b="$(delays "$work/thirtybar-rev")" 'BEGIN { printf "%.4f", 1 - a / b }')
awk -v e="$early" 'BEGIN { exit !(e >= 0.09 && e <= 0.11) }' && echo "ok: at 30 bar the fitted reverses ignite $early early" \
  || fail "models.md: at 30 bar the fitted reverses ignite $early early, not 9-11 %"
# models.md, reverse reactions: burnt to about 2700 K (the hydrogen-air
# example run to 10 ms), the fitted reverses end 0.4 K and up to 2 % in the
# minor species away from the equilibrium that RevSim relaxes to.
for o in fit rev; do
  e='s/^TEND    =    1.0E-3 /TEND    =    1.0E-2 /'
  [ $o = rev ] && e="$e; s|^TIGN   99/MOLE     /         /|TIGN   99/MOLE     /REVS     /|"
  dv=$(h2case "burnt-$o" "$e")
  run "$dv" || true
done
read -r tfit dt worst < <("$python" - "$work/burnt-fit/fort.29" "$work/burnt-rev/fort.29" <<'PY'
import sys
def last(path):
    rows = [l.split() for l in open(path) if l.split() and l.split()[0][0].isdigit()]
    return [float(x) for x in rows[-1]]
fit, rev = last(sys.argv[1]), last(sys.argv[2])
# species columns 5 on (mole fractions) that are not zero: the largest relative departure in %
worst = max(abs(a - b) / b for a, b in zip(fit[4:-1], rev[4:-1]) if b > 0)
print(fit[1], abs(fit[1] - rev[1]), 100 * worst)
PY
)
near "models.md: end temperature of the burnt example (K)" "$tfit" 2700 0.005
near "models.md: end temperature, fitted reverses against RevSim (K)" "$dt" 0.4 0.15
near "models.md: largest departure of a species, fitted reverses against RevSim (%)" "$worst" 2 0.1
# models.md, thermodynamic data: the two ranges of N2 differ by 0.0006 K in
# h/R at the switch temperature, 1000 K.
near "models.md: h/R of N2 at 1000 K, upper minus lower range (K)" "$("$python" - "$ex/h2-air/fort.9" <<'PY'
import sys
lines = open(sys.argv[1]).read().splitlines()
i = next(k for k, l in enumerate(lines) if l[:8].strip() == "N2")
c = [float(s[j:j + 15]) for s in lines[i + 1:i + 4] for j in range(0, 75, 15) if s[j:j + 15].strip()]
T = float(lines[i][66:74])  # columns 67-74: the switch temperature
h = lambda a: sum(a[k] * T ** (k + 1) / (k + 1) for k in range(5)) + a[5]
print(abs(h(c[0:7]) - h(c[7:14])))
PY
)" 0.0006 0.1
# models.md, ignition delay: with RTOL 1e-10 and a row at every step, the
# delay by the tangent rule from fort.29 (six digits) and from fort.18 (nine).
dg=$(h2case digits 's/^NT      =      100\./NT      =       -1./; s/^TEND\(.*\)$/TEND\1\nRTOL    =   1.0E-10/')
grep -q '^RTOL    =   1.0E-10' "$dg/fort.2" || fail "digits: no RTOL line"
if run "$dg"; then
  near "models.md: delay from fort.29 against fort.18 (%)" "$("$python" - "$dg" <<'PY'
import sys
d = sys.argv[1]
rows = [[float(x) for x in l.split()] for l in open(d + "/fort.29") if l.split() and l.split()[0][0].isdigit()]
t29, T29 = [r[0] for r in rows], [r[1] for r in rows]
t18, T18 = [], []
for block in open(d + "/fort.18").read().split(">DATA")[1:]:
    lines = block.strip().splitlines()
    t18.append(float(lines[0].split()[-1]))
    values = [float(x) for l in lines[1:] if not l.startswith("<") for x in l.split()]
    T18.append(values[len(values) // 2 - 1])  # the temperature ends the state, before its derivative
def delay(t, T):
    # the steepest rise over a step, and its tangent back to the initial value
    s, i = max(((T[i] - T[i - 1]) / (t[i] - t[i - 1]), i) for i in range(1, len(t)))
    return t[i] - (T[i] - T[0]) / s
print(abs(100 * (delay(t29, T29) / delay(t18, T18) - 1)))
PY
)" 0.03 0.2
fi
fi  # statements
if in_part studies; then
# models.md, exothermic centre: the radius at 1 ms, the last line of Extcenter.dat.
[ -s "$dc/Extcenter.dat" ] && near "models.md: radius of the centre at 1 ms (m)" \
  "$(awk '$1 + 0 == $1 && NF == 7 { r = $2 } END { print r }' "$dc/Extcenter.dat")" 1.2613 1e-4
fi  # studies
if in_part statements; then
# models.md, detonation: the post-shock state and the end temperature.
if [ -s "$dd/fort.29" ]; then
  read -r t0 p0 < <(awk '$1 + 0 == $1 && NF > 4 { print $2, $4; exit }' "$dd/fort.29")
  near "models.md: temperature behind the shock (K)" "$t0" 1570 0.005
  near "models.md: pressure behind the shock (bar)" "$p0" 29 0.02
  near "models.md: end temperature of the detonation run (K)" "$(awk '$1 + 0 == $1 && NF > 4 { t = $2 } END { print t }' "$dd/fort.29")" 2670 0.005
fi
fi  # statements
if in_part studies; then
# outputs.md, fort.37: the engine study with two zones, one block for the
# data set whatever the integrator, and the S/V its law uses.
for case in 2:dassl 2:limex 4:dassl 1:dassl; do
  w=${case%%:*} integ=${case##*:}
  dw=$work/wall$w-$integ
  mkdir -p "$dw" && cp "$d3/fort.2" "$d3/fort.4" "$d3/fort.9" "$dw/"
  sed -i "s|^MOLE     /ENGI    1/MULZ    2/|MOLE     /ENGI    1/MULZ    2/WALL    $w/$([ "$integ" = limex ] && echo 'EXTR    1/')|" "$dw/fort.2"
  grep -q "/WALL    $w/" "$dw/fort.2" || fail "fort.37: no option line to add Wall to in the engine study"
  printf 'HEATTRANS\nS/V     =    2.0E+2\nTSURR   =      400.\nCHT1    =    1.0E+2\nEND\n' >> "$dw/fort.2"
  case $w in 2) sv='    S/V    :  function of time' ;; 4) sv='    S/V    :  2.0000E+02 1/m, HEATTRANS block' ;;
    1) sv='    S/V    :  not used by Wall 1' ;; esac
  if run "$dw"; then
    want=$(printf ' WALL HEAT TRANSFER CALCULATION\n    VPIST  :  6.0000E+00\n    CONST  :  2.1544E+02\n%s\n<<<<                          ' "$sv")
    [ "$(cat "$dw/fort.37")" = "$want" ] && echo "ok: fort.37 of the engine study with Wall $w ($integ)" \
      || { fail "outputs.md: fort.37 of the engine study with Wall $w ($integ) is not one block with \"$sv\""; head -12 "$dw/fort.37"; }
  fi
done
fi  # studies
if in_part statements; then
# tutorial 4 names bench/ildm_accuracy.py: without the programs it runs it
# says so and what to do, not with a Python traceback.
out=$("$python" "$src/bench/ildm_accuracy.py" "$work/no-build" 2>&1); st=$?
if [ "$st" = 1 ] && grep -q "^ildm_accuracy.py: no qelpre/qelpre and qelsim/qelsim in the build directory .*; build first" <<< "$out" \
    && ! grep -q Traceback <<< "$out"; then
  echo "ok: ildm_accuracy.py without a build says so"
else
  fail "ildm_accuracy.py without a build (exit $st): $out"
fi
# configuration.md 9, the rate forms of the "$" and "@" lines: the guide's
# lines give the rates it says, seen in the hydrogen-air ignition (delay
# and the temperature at 1 ms) against the reaction lines they stand for.
h2plain='H       +HO2     =OH      +OH                 8.400E+13 0.0000    2.6568'
grep -q "^$h2plain\$" "$ex/h2-air/fort.4" || fail "rate forms: no line H + HO2 = OH + OH in examples/h2-air/fort.4"
rate_form() {  # NAME REVS|- LINES...: the example (with option REVS) with LINES in place of H + HO2 = OH + OH
  local d=$work/form-$1 revs=$2; shift 2
  mkdir -p "$d" && cp "$ex/h2-air/"fort.[249] "$d/"
  [ "$revs" = REVS ] && sed -i 's|^TIGN   99/MOLE     /         /|TIGN   99/MOLE     /REVS     /|' "$d/fort.2"
  "$python" - "$d/fort.4" "$h2plain" "$@" <<'PY'
import sys
p, old, new = sys.argv[1], sys.argv[2], sys.argv[3:]
t = open(p).read()
open(p, "w").write(t.replace(old + "\n", "".join(l + "\n" for l in new)))
PY
  run "$d" > /dev/null && echo "$(delays "$d") $(awk '$1 + 0 == $1 && NF > 4 { t = $2 } END { print t + 0 }' "$d/fort.29")"
}
doc_lines() {  # the two lines of configuration.md that begin with the reaction $1 and the mark $2
  awk -v r="$1" -v m="$2" 'index($0, r) == 1 { l = $0; next } l != "" && index($0, m) == 1 { print l; print; exit } { l = "" }' "$src/docs/configuration.md"
}
oneway=${h2plain/=OH/>OH}
mapfile -t special < <(doc_lines 'H       +HO2     >OH      +OH ' '@')
mapfile -t vt < <(doc_lines 'H       +HO2     =OH      +OH ' '$')
if [ ${#special[@]} = 2 ] && [ ${#vt[@]} = 2 ]; then
  same_run() {  # WHAT "delay T" "delay T": equal delays, temperatures within 0.05 K
    set -- "$1" $2 $3
    if [ $# = 5 ] && [ "$2" = "$4" ] && awk -v a="$3" -v b="$5" 'BEGIN { d = a - b; exit !(d < 0.05 && d > -0.05) }'; then
      echo "ok: $1 (t_ign $2 s, T at 1 ms $3 K)"
    else
      fail "$1: t_ign and T at 1 ms ${*:2:2} against ${*:4:2}"
    fi
  }
  same_run "configuration.md: the @ line with 1.000E+00 gives the rate of the reaction line" \
    "$(rate_form at1 - "${special[0]}" "@      1.000E+00")" "$(rate_form oneway - "$oneway")"
  same_run "configuration.md: the guide's @ line gives twice the rate of the reaction line" \
    "$(rate_form at2 - "${special[@]}")" "$(rate_form twice - "${oneway/8.400E+13/1.680E+14}")"
  # Both reverses from the equilibrium constant (REVS), as the VT form's is.
  same_run "configuration.md: the guide's \$ line gives the Arrhenius rate of examples/h2-air" \
    "$(rate_form vt REVS "${vt[@]}")" "$(rate_form plain-revs REVS "$h2plain")"
else
  fail "configuration.md: the @ and \$ examples of H + HO2 -> OH + OH not found"
fi
# outputs.md: m% of zone 1 of the multizone example (half the volume at 1000 K).
dmz=$work/multizone
mkdir -p "$dmz" && cp "$ex/h2-air-multizone/"fort.[249] "$dmz/"
if run "$dmz"; then
  for f in fort.48 fort.49; do
    [ "$(first_title "$dmz/$f")" = '"  t(s)  "' ] && echo "ok: $f of the multizone example begins with t(s)" \
      || fail "outputs.md: $f of the multizone example begins with $(first_title "$dmz/$f"), not t(s)"
  done
  m1=$(awk '/^ZONE/ { z++; next } z == 1 && $1 + 0 == $1 && $2 == "1.000E+00" { print $3; exit }' "$dmz/fort.48")
  [ "$m1" = 5.238E-01 ] && echo "ok: m% of zone 1 is $m1" || fail "outputs.md: m% of zone 1 of h2-air-multizone is $m1, not 5.238E-01"
fi

fi  # statements
if in_part firing; then
# examples/h2-air-engine-firing/README.md: the table of the two reverse-rate
# choices, measured with a row at every step (NT -1), the ignition where the
# mean temperature passes 1500 K; the README's numbers are read from it.
readme=$ex/h2-air-engine-firing/README.md
for o in fit rev; do
  df=$work/firing-$o
  mkdir -p "$df" && cp "$ex/h2-air-engine-firing/"fort.[249] "$df/"
  sed -i 's/^NT      =       20\. /NT      =       -1. /' "$df/fort.2"
  [ $o = rev ] && sed -i 's|^MOLE     /ENGI    1/|MOLE     /ENGI    1/REVS     /|' "$df/fort.2"
  grep -q '^NT      =       -1\.' "$df/fort.2" || fail "firing: no NT line 20. in the example"
  if run "$df"; then
    cross=$(awk '$1 + 0 == $1 && NF > 5 {
        if (!done && prev_t != "" && $2 >= 1500) { cross = prev_ca + (1500 - prev_t) * ($1 - prev_ca) / ($2 - prev_t); done = 1 }
        prev_ca = $1; prev_t = $2 } END { print -cross }' "$df/fort.39")
    col=$([ $o = fit ] && echo 3 || echo 4)
    quoted() { awk -F'|' -v c=$col -v k="$1" 'index($0, k) == 1 { split($c, a, " "); print a[1] }' "$readme"; }
    near "firing README: ignition ($o), degrees before top dead centre" "$cross" "$(quoted '| ignition')" 0.005
    # The end temperature: T(egr) of the exhaust file, the state at +60
    # degrees, within half a unit of the quoted decimal.
    near "firing README: temperature at +60 degrees ($o), K" \
      "$(awk '/^T\(egr\)/ { print $3 }' "$df/fort.32")" "$(quoted '| temperature at 60')" 3.1e-5
    # The radicals at the end: the last row of fort.49 (mole fractions, four
    # digits), as the README writes them; RevSim's change in per cent of
    # the fits' value, to the README's one decimal.
    for sp in H O HO2 H2O2 OH; do
      got=$("$python" - "$df/fort.49" "$sp" <<'PY'
import re, sys
text = open(sys.argv[1]).read()
names = [n.strip() for n in re.findall(r'"([^"]*)"', text.split("ZONE", 1)[0])][1:]
rows = text.split("ZONE")[-1].split("\n", 1)[1].split()
width = len(names)
last = rows[len(rows) - width:]
print(last[names.index(sys.argv[2])])
PY
)
      [ "$got" = "$(quoted "| $sp ")" ] && echo "ok: firing README: $sp at the end ($o) is $got" \
        || fail "firing README: $sp at the end ($o) is $got in fort.49, the README quotes $(quoted "| $sp ")"
      if [ $o = rev ]; then
        pct=$(awk -F'|' -v k="| $sp " 'index($0, k) == 1 { split($4, a, "[( %)]+"); print a[3] }' "$readme")
        want=$(awk -F'|' -v k="| $sp " 'index($0, k) == 1 { split($3, f, " "); split($4, r, " "); printf "%+.1f", 100 * (r[1] / f[1] - 1) }' "$readme")
        [ "$pct" = "$want" ] && echo "ok: firing README: $sp with RevSim $pct %" || fail "firing README: $sp with RevSim quoted $pct %, the values give $want %"
      fi
    done
  fi
done

fi  # firing
# models.md (zone models, the answer check) and the READMEs of the engine
# examples: the accuracy at RTOL 1e-3 and 1e-6 against converged runs, from
# fort.48 (a row at every step), and what the answer check says.
# zrun NAME EXAMPLE [SED...]: the example with the edits to its fort.2, run.
zrun() {
  local d=$work/$1 e=$2
  shift 2
  mkdir -p "$d" && cp "$ex/$e/"fort.[249] "$d/"
  sed -i 's/^NT      = .*/NT      =       -1. /' "$d/fort.2"
  for x in "$@"; do sed -i "$x" "$d/fort.2"; done
  run "$d"
}
rtol() { echo "s/^TEND\(.*\)\$/TEND\1\n$(printf 'RTOL    =%10s' "$1")/"; }
# Crank angle or time, T and p of the rows of zone Z (default 1) of fort.48.
rows48() { awk -v z="${2:-1}" '/^ZONE/ { n = 0; next } $1 + 0 == $1 && NF == 7 && $2 + 0 == z { print $1, $4, $6 }' "$1/fort.48"; }
ign48() { rows48 "$1" "${2:-1}" | awk '{ if (!d && pt != "" && $2 >= 1500) { print pa + (1500 - pt) * ($1 - pa) / ($2 - pt); d = 1 } pa = $1; pt = $2 }'; }
ptdc48() { rows48 "$1" | awk '{ if (!d && pa != "" && pa <= 0 && $1 >= 0) { print pp + (0 - pa) * ($3 - pp) / ($1 - pa); d = 1 } pa = $1; pp = $3 }'; }
# The verdict of the answer check in the listing: agrees, warns, or nothing.
check_of() {
  if grep -q "WARNING - ANSWER CHECK" "$1/qelsim.log"; then echo warns
  elif grep -q "AGREES WITH IT WITHIN THE BOUNDS" "$1/qelsim.log"; then echo agrees; fi
}
# verdict WHAT DIR EXPECTED: the answer check of the run in DIR says EXPECTED.
verdict() {
  [ "$(check_of "$2")" = "$3" ] && echo "ok: $1: the answer check $3" || fail "$1: the answer check should say $3, says '$(check_of "$2")'"
}
# within WHAT VALUE EXPECTED ABSOLUTE-TOLERANCE
within() {
  if awk -v v="$2" -v e="$3" -v r="$4" 'BEGIN { d = v - e; if (d < 0) d = -d; exit !(v == v + 0 && d <= r) }'; then
    echo "ok: $1 = $2 (guide: $3, within $4)"
  else
    fail "$1 = $2, the guide quotes $3 (tolerance $4)"
  fi
}
diff_of() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.4f", a - b }'; }
rel_of() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.4f", 100 * (a / b - 1) }'; }
# The zone states of the point store fort.8 (six digits; fort.48 has four,
# too few for a difference of 0.05 % in 1.3e-4 s).
cat > "$work/f8.py" <<'PY'
import bisect, sys
def zones(d, nzone):
    """Per output point the six values t, T, p (bar), c, V, h of each zone."""
    groups = []
    for line in open(d + "/fort.8"):
        if line.startswith(">TIM"):
            groups.append([])
        elif line.startswith("<"):
            break
        elif groups:
            groups[-1].append([float(x) for x in line.split()])
    return [[g[z * (len(g) // nzone)] for z in range(nzone)] for g in groups]
def rows(d, nzone=1, zone=1, engine=False):
    """(time or crank angle, T, p) of one zone; the engines run at 2000 1/min from -180 degrees."""
    return [((-180 + 12000 * g[zone - 1][0]) if engine else g[zone - 1][0], g[zone - 1][1], g[zone - 1][2])
            for g in zones(d, nzone)]
def cross(r, level=1500.0):
    for (a0, t0, _), (a1, t1, _) in zip(r, r[1:]):
        if t0 < level <= t1:
            return a0 + (level - t0) * (a1 - a0) / (t1 - t0)
    return float("nan")
def at(r, a, col=2):
    """Value COL of the rows R at A, by the parabola through the three rows
    nearest A: a straight line between the rows of a converged run, half a
    degree apart at top dead centre, is itself off by 0.007 % there."""
    xs = [x[0] for x in r]
    i = bisect.bisect_left(xs, a)
    if i == 0 or i >= len(r):
        return float("nan")
    j = i if xs[i] - a <= a - xs[i - 1] else i - 1  # the nearest row
    j = max(1, min(j, len(r) - 2))
    (x0, y0), (x1, y1), (x2, y2) = ((xs[k], r[k][col]) for k in (j - 1, j, j + 1))
    return (y0 * (a - x1) * (a - x2) / ((x0 - x1) * (x0 - x2)) + y1 * (a - x0) * (a - x2) / ((x1 - x0) * (x1 - x2))
            + y2 * (a - x0) * (a - x1) / ((x2 - x0) * (x2 - x1)))
def rel(r, ref, width):
    """Smallest and largest deviation (%) of the pressure of the rows within WIDTH degrees of 0 from REF there."""
    d = [100 * (p / at(ref, a) - 1) for a, _, p in r if abs(a) <= width]
    return min(d), max(d)
if __name__ == "__main__":
    what = sys.argv[1]
    if what == "cross":  # DIR NZONE ZONE [engine]
        print("%.8g" % cross(rows(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), len(sys.argv) > 5)))
    elif what == "rel":  # DIR REF WIDTH: the range of the deviations
        lo, hi = rel(rows(sys.argv[2], engine=True), rows(sys.argv[3], engine=True), float(sys.argv[4]))
        print("%.4f %.4f" % (lo, hi))
    elif what == "ptdc":  # DIR: the pressure at top dead centre
        print("%.6g" % at(rows(sys.argv[2], engine=True), 0.0))
PY
f8() { "$python" "$work/f8.py" "$@"; }
if in_part firing; then
limit='s/^T       = .*/T       =      381. /;s/^H2      = .*/H2      =     0.872 /'
if zrun limit3 h2-air-engine-firing "$limit" && zrun limit6 h2-air-engine-firing "$limit" "$(rtol 1.0E-6)" \
  && zrun limit8 h2-air-engine-firing "$limit" "$(rtol 1.0E-8)"; then
  [ -z "$(ign48 "$work/limit3")" ] && echo "ok: the limit charge misses its ignition at RTOL 1e-3" \
    || fail "models.md: the limit charge ignites at RTOL 1e-3 ($(ign48 "$work/limit3"))"
  near "models.md: peak of the limit charge at RTOL 1e-3 (K)" "$(rows48 "$work/limit3" | awk '$2 > m { m = $2 } END { print m }')" 1066 0.001
  verdict "models.md: the limit charge at RTOL 1e-3" "$work/limit3" warns
  within "models.md: ignition of the limit charge at RTOL 1e-8 (degrees)" "$(ign48 "$work/limit8")" 16.83 0.005
  within "models.md: ignition of the limit charge at RTOL 1e-6 (degrees)" "$(ign48 "$work/limit6")" 16.85 0.005
  within "models.md: ignition of the limit charge at RTOL 1e-6, late by (degrees, fort.8)" \
    "$(diff_of "$(f8 cross "$work/limit6" 1 1 engine)" "$(f8 cross "$work/limit8" 1 1 engine)")" 0.022 0.002
  verdict "models.md: the limit charge at RTOL 1e-6" "$work/limit6" agrees
  # RTOL 1e-4: 0.89 degrees late (17.72 against 16.83) and 3.4 % low in
  # peak pressure: the check warns.
  if zrun limit4 h2-air-engine-firing "$limit" "$(rtol 1.0E-4)"; then
    verdict "models.md: the limit charge at RTOL 1e-4" "$work/limit4" warns
    within "models.md: ignition of the limit charge at RTOL 1e-4, late by (degrees)" \
      "$(diff_of "$(ign48 "$work/limit4")" "$(ign48 "$work/limit8")")" 0.89 0.02
  fi
fi
if zrun fire3 h2-air-engine-firing && zrun fire6 h2-air-engine-firing "$(rtol 1.0E-6)" \
  && zrun fire8 h2-air-engine-firing "$(rtol 1.0E-8)"; then
  verdict "firing README: the example at RTOL 1e-3" "$work/fire3" agrees
  near "firing README: converged ignition (degrees)" "$(ign48 "$work/fire8")" -2.00 0.003
  near "firing README: ignition at RTOL 1e-6 (degrees)" "$(ign48 "$work/fire6")" -2.00 0.003
  near "models.md: ignition at RTOL 1e-3, late by (degrees)" "$(diff_of "$(ign48 "$work/fire3")" "$(ign48 "$work/fire8")")" 0.14 0.05
  within "models.md: ignition at RTOL 1e-6, late by (degrees)" "$(diff_of "$(ign48 "$work/fire6")" "$(ign48 "$work/fire8")")" 0.00 0.005
  verdict "firing README: the example at RTOL 1e-6" "$work/fire6" agrees
fi
if zrun mot3 h2-air-engine-motored && zrun mot6 h2-air-engine-motored "$(rtol 1.0E-6)" \
  && zrun mot8 h2-air-engine-motored "$(rtol 1.0E-8)"; then
  verdict "motored README: the example at RTOL 1e-3" "$work/mot3" agrees
  near "motored README: converged pressure at top dead centre (bar)" "$(ptdc48 "$work/mot8")" 44.44 0.0003
  near "motored README: pressure at RTOL 1e-3 (%)" "$(rel_of "$(ptdc48 "$work/mot3")" "$(ptdc48 "$work/mot8")")" -0.6 0.1
  # The rows themselves, from fort.8, against the converged run at their
  # crank angles: within 12 degrees of top dead centre 0.02 to 0.09 % low
  # at RTOL 1e-3, within 0.003 % at 1e-6 (as between 1e-8 and 1e-10: the
  # six digits of the times in fort.8 are worth 0.0006 degrees, 0.002 % of
  # the pressure 12 degrees from top dead centre).
  read -r lo hi < <(f8 rel "$work/mot3" "$work/mot8" 12)
  within "motored README: largest deviation of the rows near top dead centre at RTOL 1e-3 (%)" "$lo" -0.09 0.005
  within "motored README: smallest deviation of the rows near top dead centre at RTOL 1e-3 (%)" "$hi" -0.02 0.005
  read -r lo hi < <(f8 rel "$work/mot6" "$work/mot8" 12)
  within "motored README: rows near top dead centre at RTOL 1e-6 (%)" \
    "$(awk -v a="$lo" -v b="$hi" 'BEGIN { a = a < 0 ? -a : a; b = b < 0 ? -b : b; print (a > b ? a : b) }')" 0.003 0.0005
  # The two rows at RTOL 1e-3 between which the pressure at top dead
  # centre is read.
  read -r before after < <("$python" -c "import sys; sys.path.insert(0, '$work'); from f8 import rows; a = [x[0] for x in rows('$work/mot3', engine=True)]; print('%.3f %.3f' % (max(x for x in a if x <= 0), min(x for x in a if x >= 0)))")
  within "motored README: the row at RTOL 1e-3 before top dead centre (degrees)" "$before" -0.75 0.01
  within "motored README: the row at RTOL 1e-3 after top dead centre (degrees)" "$after" 3.26 0.01
  near "models.md: converged pressure at top dead centre from fort.8 (bar)" "$(f8 ptdc "$work/mot8")" 44.44 0.0003
  verdict "motored README: the example at RTOL 1e-6" "$work/mot6" agrees
fi
fi  # firing
if in_part zones; then
if zrun mz3 h2-air-multizone && zrun mz6 h2-air-multizone "$(rtol 1.0E-6)" && zrun mz12 h2-air-multizone "$(rtol 1.0E-12)"; then
  verdict "models.md: the two-zone example" "$work/mz3" agrees
  for z in 2:8.638e-5:-0.07:0.00 1:1.3236e-4:-0.06:0.00; do
    IFS=: read -r zone ref at3 at6 <<< "$z"
    near "models.md: zone $zone passes 1500 K at RTOL 1e-12 (s)" "$(f8 cross "$work/mz12" 2 "$zone")" "$ref" 0.0005
    within "models.md: zone $zone at RTOL 1e-3 (%)" "$(rel_of "$(f8 cross "$work/mz3" 2 "$zone")" "$(f8 cross "$work/mz12" 2 "$zone")")" "$at3" 0.005
    within "models.md: zone $zone at RTOL 1e-6 (%)" "$(rel_of "$(f8 cross "$work/mz6" 2 "$zone")" "$(f8 cross "$work/mz12" 2 "$zone")")" "$at6" 0.005
  done
fi
# The firing README: a compression ratio of 14.57, fits and RevSim.
cr='s/^COMPRESSION-RATIO .*/COMPRESSION-RATIO 1.457E+01/'
if zrun cr-fit h2-air-engine-firing "$cr" && zrun cr-rev h2-air-engine-firing "$cr" 's|^MOLE     /ENGI    1/|MOLE     /ENGI    1/REVS     /|'; then
  near "firing README: ignition at compression ratio 14.57, fits (degrees)" "$(ign48 "$work/cr-fit")" 5.19 0.003
  near "firing README: ignition at compression ratio 14.57, RevSim (degrees)" "$(ign48 "$work/cr-rev")" 7.37 0.003
fi

# ---- Issue-63 numbers of the guide --------------------------------------------------
# The firing README at a compression ratio of 14.57: the end temperatures
# (T(egr), the state at +60 degrees) of both choices at the default RTOL
# and converged (RTOL 1e-8), and the major species to three digits.
fi  # zones
tegr() { awk '/^T\(egr\)/ { print $3 }' "$1/fort.32"; }
if in_part zones; then
if [ -s "$work/cr-fit/fort.32" ] && [ -s "$work/cr-rev/fort.32" ]; then
  near "firing README: end temperature at compression ratio 14.57, fits (K)" "$(tegr "$work/cr-fit")" 1691.6 3e-5
  near "firing README: end temperature at compression ratio 14.57, RevSim (K)" "$(tegr "$work/cr-rev")" 1700.2 3e-5
  within "firing README: the two end temperatures apart (K)" "$(diff_of "$(tegr "$work/cr-rev")" "$(tegr "$work/cr-fit")")" 8.7 0.05
  for sp in O2 H2O N2; do
    last() { awk -v s="$sp" '/^%   t\(CA\)/ { for (i = 1; i <= NF; i++) if ($i == s) c = i - 1 } $1 + 0 == $1 && NF > 5 { v = $c } END { print v }' "$1/fort.39"; }
    [ "$(last "$work/cr-fit")" = "$(last "$work/cr-rev")" ] && echo "ok: $sp at the end agrees to three digits ($(last "$work/cr-fit"))" \
      || fail "firing README: $sp at the end $(last "$work/cr-fit") (fits) against $(last "$work/cr-rev") (RevSim)"
  done
fi
if zrun cr-fit8 h2-air-engine-firing "$cr" "$(rtol 1.0E-8)" \
  && zrun cr-rev8 h2-air-engine-firing "$cr" 's|^MOLE     /ENGI    1/|MOLE     /ENGI    1/REVS     /|' "$(rtol 1.0E-8)"; then
  near "firing README: converged end temperature at compression ratio 14.57, fits (K)" "$(tegr "$work/cr-fit8")" 1691.1 3e-5
  near "firing README: converged end temperature at compression ratio 14.57, RevSim (K)" "$(tegr "$work/cr-rev8")" 1698.7 3e-5
  within "firing README: the two converged end temperatures apart (K)" "$(diff_of "$(tegr "$work/cr-rev8")" "$(tegr "$work/cr-fit8")")" 7.6 0.05
fi
fi  # zones
if in_part configuration; then
# The firing README and models.md: where the fitted reverse rate, as the
# problem file carries it, meets k_f / K_c (K_c from fort.9, p° = 1 bar):
# near 580 and 2500 K, and near 680 K (686 K) for the N2 and AR pairs.
"$python" - "$ex/h2-air/fort.9" "$work/rows200/fort.3" <<'PY' || fail "the fit temperatures of the reverse reactions (firing README)"
import math, re, sys
R = 8.3143
names = ["H2", "O2", "H", "O", "OH", "H2O", "HO2", "H2O2", "N2", "AR"]  # the SPECIES order of examples/h2-air
lines = open(sys.argv[1]).read().split("\n")
thermo = {}
for i, l in enumerate(lines):
    w = l.split()
    if w and w[0] in names and "GRI" in l:
        v = [float(x) for x in re.findall(r"[-+]?\d\.\d+E[-+]\d\d", "".join(lines[i + 1:i + 4]))]
        thermo[w[0]] = (float(w[-1]), v[:7], v[7:14])
def g(s, t):  # G/(R T)
    mid, high, low = thermo[s]
    a = high if t > mid else low
    h = a[0] + a[1] * t / 2 + a[2] * t ** 2 / 3 + a[3] * t ** 3 / 4 + a[4] * t ** 4 / 5 + a[5] / t
    return h - (a[0] * math.log(t) + a[1] * t + a[2] * t ** 2 / 2 + a[3] * t ** 3 / 3 + a[4] * t ** 4 / 4 + a[6])
recs = []
for l in open(sys.argv[2]):
    m = re.match(r"^((?: +\d+){6}) +([-\d.E+]+) +([-\d.E+]+) +([-\d.E+]+)$", l.rstrip("\n"))
    if m:
        recs.append(([int(x) for x in m.group(1).split()], *map(float, m.groups()[1:])))
want = {("H", "O2", "O", "OH"): (580, 2500), ("H", "O2", "N2", "HO2", "N2"): (686, 2500),
        ("H", "O2", "AR", "HO2", "AR"): (686, 2500)}
found = 0
bad = 0
for (f, af, bf, ef), (r, ar, br, er) in zip(recs, recs[1:]):
    if f[:3] != r[3:] or f[3:] != r[:3] or af <= 0 or ar <= 0:
        continue
    ed = [names[k - 1] for k in f[:3] if 1 <= k <= 10]
    pr = [names[k - 1] for k in f[3:] if 1 <= k <= 10]
    key = tuple(sorted(ed)) + tuple(sorted(pr))
    for w, temps in want.items():
        if key != tuple(sorted(w[:len(ed)])) + tuple(sorted(w[len(ed):])):
            continue
        def off(t):
            lnkc = -(sum(g(s, t) for s in pr) - sum(g(s, t) for s in ed)) + (len(pr) - len(ed)) * math.log(1e5 / (R * t))
            return (math.log(ar) - er / (R * t)) - (math.log(af) - ef / (R * t) - lnkc)
        roots = [t for t in range(400, 3001) if (off(t) > 0) != (off(t - 1) > 0)]
        for t in temps:
            hit = [x for x in roots if abs(x - t) <= 3]
            print(f"{' + '.join(ed)} = {' + '.join(pr)}: the rates meet at {hit} (guide: {t} K)")
            bad += not hit
        found += 1
print(f"fit temperatures: {found} reactions, {bad} temperature(s) not found")
sys.exit(1 if bad or found != 3 else 0)
PY

fi  # configuration
if in_part zones; then
# models.md, the engine: argon compressed at the default RTOL against its
# isentrope p V^gamma (cp = 2.0786E+01 J/(mol K) as fort.3 carries it).
if zrun argon3 h2-air-engine-motored 's/^O2      =      0.21 /AR      =       1.0 /' '/^N2      =      0.79 /d'; then
  read -r worst tdc < <("$python" - "$work/argon3" <<'PY'
import sys
sys.path.insert(0, sys.argv[1] + "/..")
from f8 import zones
cp = 20.786; g = cp / (cp - 8.3143)
z = [p[0] for p in zones(sys.argv[1], 1)]
p0, v0 = z[0][2], z[0][4]
dev = [(100 * (p / (p0 * (v0 / v) ** g) - 1), -180 + 12000 * t) for t, T, p, c, v, h in z]
worst = min(dev)[0]
tdc = min(dev, key=lambda d: abs(d[1]))[0]
print("%.4f %.4f" % (worst, tdc))
PY
)
  within "models.md: argon at RTOL 1e-3, largest deviation below the isentrope (%)" "$worst" -0.11 0.005
  within "models.md: argon at RTOL 1e-3, the row nearest top dead centre (%)" "$tdc" -0.08 0.005
fi

fi  # zones
# The firing README's table against RTOL 1e-8: ignitions earlier by 0.14
# (fits) and 0.15 degrees (RevSim), end temperatures 1.1 K (fits) and 0.7 K
# (RevSim) higher.
rev='s|^MOLE     /ENGI    1/|MOLE     /ENGI    1/REVS     /|'
if in_part firing; then
if [ -s "$work/fire3/fort.32" ] && [ -s "$work/fire8/fort.32" ] && zrun rev3 h2-air-engine-firing "$rev" \
  && zrun rev8 h2-air-engine-firing "$rev" "$(rtol 1.0E-8)"; then
  for o in fire:0.14:1.1 rev:0.15:0.7; do
    IFS=: read -r n early warmer <<< "$o"
    within "firing README: $n, ignition at RTOL 1e-8 earlier by (degrees)" \
      "$(diff_of "$(f8 cross "$work/${n}3" 1 1 engine)" "$(f8 cross "$work/${n}8" 1 1 engine)")" "$early" 0.005
    within "firing README: $n, end temperature at RTOL 1e-8 higher by (K)" "$(diff_of "$(tegr "$work/${n}8")" "$(tegr "$work/${n}3")")" "$warmer" 0.05
  done
fi

fi  # firing
if in_part engines; then
# models.md: stoichiometric methane-air (GRI-Mech 3.0 of examples/gri30-methane)
# from 500 K in the engine of the firing example, at the default RTOL and at
# 1e-8: where the temperature passes 1500 K.
for r in default 1.0E-8; do
  dm=$work/methane-engine-$r
  mkdir -p "$dm" && cp "$ex/gri30-methane/fort.4" "$ex/gri30-methane/fort.9" "$dm/"
  "$python" - "$ex" "$dm/fort.2" "$r" <<'PY'
import sys
ex, out, rtol = sys.argv[1:4]
g = open(ex + "/gri30-methane/fort.2").read().split("\n")
f = open(ex + "/h2-air-engine-firing/fort.2").read()
s = g.index("SPECIES")
species = "\n".join(g[s:g.index("END", s) + 1])
rline = "" if rtol == "default" else "RTOL    =%10s\n" % rtol
open(out, "w").write("OPTIONS\nMOLE     /ENGI    1/\nEND\n" + species + "\nCONDITIONS\nTSTA    =        0. \n"
                     "TEND    =    2.0E-2 \n" + rline + "NT      =       -1. \nT       =      500. \n"
                     "P       =   1.01325 \nV       =       1.0 \nCH4     =       1.0 \nO2      =       2.0 \n"
                     "N2      =      7.52 \nEND\n" + f[f.index("ENGINESIMULATION"):])
PY
  run "$dm" > /dev/null
done
m3=$(f8 cross "$work/methane-engine-default" 1 1 engine); m8=$(f8 cross "$work/methane-engine-1.0E-8" 1 1 engine)
near "models.md: methane engine, ignition at RTOL 1e-3 (degrees)" "$m3" 4.68 0.002
near "models.md: methane engine, ignition at RTOL 1e-8 (degrees)" "$m8" 3.73 0.002
within "models.md: methane engine, late at RTOL 1e-3 by (degrees)" "$(diff_of "$m3" "$m8")" 0.95 0.005

# models.md: the steps (rows with NT -1) of the firing engine, LIMEX and DASSL.
fi  # engines
lx='s|^MOLE     /ENGI    1/|MOLE     /ENGI    1/EXTR    1/|'
if in_part engines; then
for case in 1.0E-3:109:261 1.0E-6:405:830 1.0E-7:1065:1163 1.0E-8:3275:1620; do
  IFS=: read -r r nl nd <<< "$case"
  if zrun steps-l$r h2-air-engine-firing "$lx" "$(rtol "$r")" && zrun steps-d$r h2-air-engine-firing "$(rtol "$r")"; then
    near "models.md: LIMEX steps of the firing engine at RTOL $r" "$(grep -c '^>TIM' "$work/steps-l$r/fort.8")" "$nl" 0.05
    near "models.md: DASSL steps of the firing engine at RTOL $r" "$(grep -c '^>TIM' "$work/steps-d$r/fort.8")" "$nd" 0.05
  fi
done

# models.md and configuration.md, Wall 4 and 5: the motored engine with
# S/V 200 1/m and TSURR 400 K, converged (RTOL 1e-8, a row at every step):
# the peak pressure, where the parabola through the largest row and its
# neighbours has its top (the rows 0.4 to 0.5 degrees apart there), and the
# crank angle of that top; the ratio of the coefficients.  The largest row
# of a run at the default RTOL stands where a step ended, and moves with
# the steps: not a number to quote.
for w in 4:42.02:-0.18:0.5 5:34.57:-0.82:0.4; do
  IFS=: read -r wall peak angle apart <<< "$w"
  dw=$work/motored-wall$wall
  mkdir -p "$dw" && cp "$ex/h2-air-engine-motored/"fort.[249] "$dw/"
  sed -i "s|^MOLE     /ENGI    1/|MOLE     /ENGI    1/WALL    $wall/|;s/^NT      = .*/NT      =       -1. /" "$dw/fort.2"
  sed -i "$(rtol 1.0E-8)" "$dw/fort.2"
  printf 'HEATTRANS\nS/V     =    2.0E+2\nTSURR   =      400.\nEND\n' >> "$dw/fort.2"
  if run "$dw"; then
    read -r top at gap < <("$python" - "$work" "$dw" <<'PY'
import sys
sys.path.insert(0, sys.argv[1])
from f8 import rows
r = rows(sys.argv[2], engine=True)
i = max(range(1, len(r) - 1), key=lambda k: r[k][2])
(x0, _, y0), (x1, _, y1), (x2, _, y2) = r[i - 1:i + 2]
d1, d2 = (y1 - y0) / (x1 - x0), (y2 - y1) / (x2 - x1)
c = (d2 - d1) / (x2 - x0)
xm = (x0 + x1) / 2 - d1 / (2 * c)
print("%.4f %.3f %.3f" % (y0 + d1 * (xm - x0) + c * (xm - x0) * (xm - x1), xm, (x2 - x0) / 2))
PY
)
    near "models.md: converged motored peak with Wall $wall (bar)" "$top" "$peak" 0.0003
    within "models.md: crank angle of the converged peak with Wall $wall (degrees)" "$at" "$angle" 0.01
    within "models.md: rows of the converged run with Wall $wall around the peak, apart (degrees)" "$gap" "$apart" 0.05
  fi
done
k=$(awk '/CONST/ { print $3 }' "$work/motored-wall5/fort.37" 2>/dev/null)
near "models.md: K of fort.37" "${k:-nan}" 215.44 1e-5
near "models.md: h of Wall 5 over h of Wall 4" "$(awk -v k="${k:-0}" 'BEGIN { printf "%.3f", 0.13 * k ^ -0.2 * 7.431 ^ 0.8 / (1e-4 * k * 2.28 ^ 0.8) }')" 5.30 0.002

# models.md and configuration.md: with Center the V point is the radius.
dcv=$work/centre-radius
mkdir -p "$dcv" && cp "$ex/h2-air-centre/"fort.[249] "$dcv/"
sed -i 's/^V       =       1\.0 /V       =       0.5 /' "$dcv/fort.2"
grep -q '^V       =       0\.5 ' "$dcv/fort.2" || fail "centre: no V line 1.0 in examples/h2-air-centre/fort.2"
if run "$dcv"; then
  near "models.md: initial radius of the centre with V = 0.5 (m)" "$(awk '$1 + 0 == $1 && NF == 7 { print $2; exit }' "$dcv/Extcenter.dat")" 0.5 1e-6
fi

# models.md, ISens. and T0: the tables of ISens. 2 at 1 ms, their conversion
# to fixed pressure and mole fractions, and two whole runs at 999 and 1001 K.
dis=$work/isens-t0
mkdir -p "$dis" && cp "$ex/h2-air/"fort.[249] "$dis/"
sed -i 's|^TIGN   99/MOLE     /|TIGN   99/MOLE     /ISEN    2/TABL    2/|; s/^NT      =      100\./NT      =       10./' "$dis/fort.2"
if run "$dis"; then
  tcol() { awk -F'|' -v n="$1" 'index($0, "Initial Value of " n) { on = 1 } on && /\|  T \(K\)   \|/ { t = 1 } on && t && /^  1\.000E-03\|/ { print $2 + 0; exit }' "$dis/qelsim.log"; }
  sT=$(tcol ' T (K)  '); sH2=$(tcol 'H2      '); sO2=$(tcol 'O2      '); sN2=$(tcol 'N2      ')
  near "models.md: dT/dT0 at fixed concentrations" "$sT" 0.460 0.001
  near "models.md: dT/dc(H2)(0)" "$sH2" 88.26 0.0005
  near "models.md: dT/dc(O2)(0)" "$sO2" 78.76 0.0005
  near "models.md: dT/dc(N2)(0)" "$sN2" -57.55 0.0005
  conv=$(awk -v t="$sT" -v a="$sH2" -v b="$sO2" -v n="$sN2" 'BEGIN { c = 101325 / (8.3143 * 1000); x = 6.76
      printf "%.4f %.3f %.3f %.3f", t - (c * 2 / x * a + c / x * b + c * 3.76 / x * n) / 1000, c * 2 / x, c / x, c * 3.76 / x }')
  set -- $conv
  near "models.md: dT/dT0 at fixed pressure and mole fractions, converted" "$1" 0.390 0.002
  near "models.md: c(H2)(0)" "$2" 3.606 0.0005
  near "models.md: c(O2)(0)" "$3" 1.803 0.0005
  near "models.md: c(N2)(0)" "$4" 6.778 0.0005
fi
end_temperature() {  # FOLDER: the temperature of the last block of fort.18
  "$python" - "$1" <<'PY'
import sys
b = open(sys.argv[1] + "/fort.18").read().split(">DATA")[1:][-1].strip().splitlines()
v = [float(x) for l in b[1:] if not l.startswith("<") for x in l.split()]
print(repr(v[len(v) // 2 - 1]))
PY
}
for t0 in 999 1001; do
  d=$work/t0-$t0
  mkdir -p "$d" && cp "$ex/h2-air/"fort.[249] "$d/"
  sed -i "s/^T       =     1000\. /$(printf 'T       =%10s' "$t0.") /; s/^NT      =      100\./NT      =       10./" "$d/fort.2"
  sed -i "s/^TEND\(.*\)$/TEND\1\nRTOL    =   1.0E-10\nATOL    =   1.0E-16/" "$d/fort.2"
  run "$d" > /dev/null
done
near "models.md: dT/dT0 at fixed pressure and mole fractions, whole runs" \
  "$(awk -v a="$(end_temperature "$work/t0-1001")" -v b="$(end_temperature "$work/t0-999")" 'BEGIN { printf "%.4f", (a - b) / 2 }')" 0.390 0.002

# models.md: dT/dln k of H + O2 = O + OH (both directions) at 1 ms by
# central differences of whole runs: each direction's A in the problem file
# times e^+-h, h = 0.005 and 0.01, the two sensitivities added, Richardson
# to h = 0.
dfd=$work/fd-base
mkdir -p "$dfd" && cp "$ex/h2-air/"fort.[249] "$dfd/"
sed -i 's/^NT      =      100\./NT      =       10./; s/^TEND\(.*\)$/TEND\1\nRTOL    =   1.0E-10\nATOL    =   1.0E-16/' "$dfd/fort.2"
if run "$dfd"; then
  out=$("$python" - "$dfd" "$sim" <<'PY'
import math, os, shutil, subprocess, sys
base, sim = sys.argv[1], sys.argv[2]
lines = open(base + "/fort.3").read().split("\n")
kf = [i for i, l in enumerate(lines) if l.startswith("     3     2     0     5     4     0 ")][0]
kr = [i for i, l in enumerate(lines) if l.startswith("     5     4     0     3     2     0 ")][0]
a0 = [float(lines[kf][39:50]), float(lines[kr][39:50])]
def temperature(a, tag):
    d = base + "-" + tag
    shutil.rmtree(d, ignore_errors=True)
    os.makedirs(d)
    new = list(lines)
    for k, v in zip((kf, kr), a):
        new[k] = new[k][:39] + f"{v:11.4E}" + new[k][50:]
    open(d + "/fort.3", "w").write("\n".join(new))
    subprocess.run(sim + " < /dev/null > qelsim.log 2>&1", shell=True, cwd=d)
    b = open(d + "/fort.18").read().split(">DATA")[1:][-1].strip().splitlines()
    v = [float(x) for l in b[1:] if not l.startswith("<") for x in l.split()]
    return v[len(v) // 2 - 1]
def r5(x):
    return float(f"{x:.4E}")
def central(h):
    s = 0.0
    for j in (0, 1):
        up, down = list(a0), list(a0)
        up[j], down[j] = r5(a0[j] * math.exp(h)), r5(a0[j] * math.exp(-h))
        s += (temperature(up, "p") - temperature(down, "m")) / math.log(up[j] / down[j])
    return s
d1, d2 = central(0.005), central(0.01)
print("%.4f" % ((4 * d1 - d2) / 3))
PY
)
  set -- $out
  near "models.md: dT/dln k of H + O2 = O + OH at 1 ms, whole runs, zero change (K)" "${1:-nan}" 1.761 0.001
  # The fitted reverse A, as fort.3 carries it, moves T at 1 ms by about
  # 1e-3 K from one fifth digit of the forward A to the next.
  for a in 2.6501E+16 2.6502E+16; do
    d=$work/fifth-$a
    mkdir -p "$d" && cp "$dfd/fort.2" "$dfd/fort.9" "$d/"
    sed "s/^\(H       +O2      =O       +OH                \) 2.650E+16/\1$a/" "$ex/h2-air/fort.4" > "$d/fort.4"
    grep -q "OH                $a" "$d/fort.4" || fail "no line with A $a"
    run "$d" > /dev/null
  done
  step=$(awk -v a="$(end_temperature "$work/fifth-2.6502E+16")" -v b="$(end_temperature "$work/fifth-2.6501E+16")" 'BEGIN { d = a - b; printf "%.5f", d < 0 ? -d : d }')
  within "models.md: T at 1 ms from one fifth digit of A to the next (K)" "$step" 0.001 0.0007
fi

fi  # engines
# The ILDM README: the lowest temperature of the solved vertices of the 2-d
# table and of the 2-d table grown from the 1-d one.
ildm_low() {
  "$python" - "$1/fort.85" <<'PY'
import sys
text = open(sys.argv[1]).read()
head, body = text.split("ZONE", 1)
names = [n.strip().strip('"').strip() for n in head.replace("VARIABLES =", "").replace("\n", "").split('","')]
zone, data = body.split("\n", 1)
n = int(zone.split("N=")[1].split(",")[0])
v = [float(x) for x in data.split()]
w = len(names)
nodes = [dict(zip(names, v[k * w:(k + 1) * w])) for k in range(n)]
print("%.1f" % min(x["T(K)"] for x in nodes if x["Flag"] == 0))
PY
}
for case in 2d:853 2d-from-1d:760; do
  IFS=: read -r dim low <<< "$case"
  in_part "ildm-$dim" || continue
  dd2=$work/ildm-top
  rm -rf "$dd2" && mkdir -p "$dd2/examples" && cp -r "$ex/h2-air" "$ex/h2-air-ildm" "$dd2/examples/"
  if "$dd2/examples/h2-air-ildm/run.sh" "$dim" "$build" > "$work/ildm-$dim.log" 2>&1; then
    near "h2-air-ildm README: lowest temperature of the solved vertices, run.sh $dim (K)" "$(ildm_low "$dd2/build/h2-air-ildm-$dim")" "$low" 0.002
  else
    fail "h2-air-ildm: run.sh $dim"; tail -3 "$work/ildm-$dim.log"
  fi
done

if in_part studies; then
# The tutorial: ENGI 3 on the hydrogen engine names the four keywords it lacks.
de3=$work/engine-mode3
mkdir -p "$de3" && cp "$d3/fort.2" "$d3/fort.4" "$d3/fort.9" "$d3/fort.32" "$de3/" 2>/dev/null
sed -i 's|^MOLE     /ENGI    1/|MOLE     /ENGI    3/|' "$de3/fort.2"
grep -q '/ENGI    3/' "$de3/fort.2" || fail "tutorial: no option line ENGI 1 in the engine study"
for k in "NOT COMPLETE ---  MISSING   4" "MISSING  -->   LAMBDA" "MISSING  -->   FUEL" "MISSING  -->   RON" "MISSING  -->   EGR-RETAINMENT"; do
  expect "$de3" 1 "$k" "tutorial: ENGI 3 on the hydrogen engine says \"$k\""
done

fi  # studies
if in_part table; then
# configuration.md: Tables 3 gives the listing of Tables 2; Tables without a
# value that of Tables 1.
for v in 1 2 3 none; do
  dt=$work/tables-$v
  mkdir -p "$dt" && cp "$ex/h2-air/"fort.[249] "$dt/"
  item=$([ $v = none ] && echo 'TABL     /' || echo "TABL    $v/")
  sed -i "s|^TIGN   99/MOLE     /|TIGN   99/MOLE     /$item|" "$dt/fort.2"
  run "$dt" > /dev/null
done
tables_of() { sed -n '/^ *t(s) *|/,/^ *$/p' "$1/qelsim.log"; }
[ -n "$(tables_of "$work/tables-2")" ] && [ "$(tables_of "$work/tables-2")" = "$(tables_of "$work/tables-3")" ] \
  && echo "ok: Tables 3 prints the tables of Tables 2" || fail "configuration.md: Tables 3 does not print the tables of Tables 2"
[ -n "$(tables_of "$work/tables-1")" ] && [ "$(tables_of "$work/tables-1")" = "$(tables_of "$work/tables-none")" ] \
  && [ "$(tables_of "$work/tables-1")" != "$(tables_of "$work/tables-2")" ] \
  && echo "ok: Tables without a value prints the tables of Tables 1" || fail "configuration.md: Tables without a value is not Tables 1"

# models.md: the listing line of the tolerances of the sensitivities, as
# quoted, with DASSL and with LIMEX.
for integ in dassl limex; do
  dq=$work/rtos-line-$integ
  mkdir -p "$dq" && cp "$ex/h2-air/"fort.[249] "$dq/"
  sed -i "s|^TIGN   99/MOLE     /|TIGN   99/MOLE     /ISEN    1/$([ $integ = limex ] && echo 'EXTR    1/')|" "$dq/fort.2"
  if run "$dq"; then
    if [ $integ = dassl ]; then
      quote=$(grep -o 'TOLERANCES OF THE SENSITIVITIES: RTOS [^`]*' "$src/docs/models.md" | head -1)
    else
      quote=$(grep -o '(LIMEX: TO END[^`]*' "$src/docs/models.md" | head -1)
    fi
    [ -n "$quote" ] && grep -qF -- "$quote" "$dq/qelsim.log" && echo "ok: the $integ listing says \"$quote\"" \
      || fail "models.md: the $integ listing does not say \"$quote\""
  fi
done

# outputs.md: the line of the tolerances of the sensitivities of examples/h2-air-gsens.
dgs=$work/h2-air-gsens
mkdir -p "$dgs" && cp "$ex/h2-air-gsens/"fort.* "$dgs/"
if run "$dgs"; then
  quote=$(grep -o 'TOLERANCES OF THE SENSITIVITIES: RTOS [^`]*' "$src/docs/outputs.md" | head -1)
  [ -n "$quote" ] && grep -qF -- "$quote" "$dgs/qelsim.log" && echo "ok: the listing of examples/h2-air-gsens says \"$quote\"" \
    || fail "outputs.md: the listing of examples/h2-air-gsens does not say \"$quote\""
fi
# outputs.md: fort.8 of a run of more than 999 output points.
dlong=$work/long-run
mkdir -p "$dlong" && cp "$ex/h2-air/"fort.[249] "$dlong/"
sed -i 's/^NT      =      100\./NT      =       -1./; s/^TEND\(.*\)$/TEND\1\nRTOL    =   1.0E-10\nATOL    =   1.0E-16/' "$dlong/fort.2"
if run "$dlong"; then
  grep -q '^>TIM     1000  ' "$dlong/fort.8" && ! grep -q '^>TIM\*' "$dlong/fort.8" \
    && echo "ok: fort.8 counts its 1000th point as >TIM     1000" || fail "outputs.md: fort.8 has no point line >TIM     1000"
fi

# models.md, the table of the answer check: the examples as they are (their
# NT), with the charge, RTOL and options of each row; the ignition angles
# (and pressures) that the check's rows of the listing give for this run
# and the tighter one.
# acol DIR ROW COLUMN: column 1 (this run) or 2 (the tighter run) of ROW.
# (One awk: a sed, head and awk for each of some thirty values started a
# hundred processes.)
acol() {
  awk -v r="$2" -v c="$3" '{ s = $0; sub(/^ */, "", s) }
    index(s, r) == 1 && substr(s, length(r) + 1, 1) == " " { split(substr(s, length(r) + 1), f, " "); print f[c]; exit }' "$1/qelsim.log"
}
# table NAME EXPECTED-THIS EXPECTED-TIGHTER VERDICT RTOL [SED...]: one row.
table() {
  local n=$1 this=$2 tight=$3 v=$4 r=$5 d=$work/table-$(slug "$1")
  shift 5
  mkdir -p "$d" && cp "$ex/h2-air-engine-firing/"fort.[249] "$d/"
  sed -i "$(rtol "$r")" "$d/fort.2"
  for x in "$@"; do sed -i "$x" "$d/fort.2"; done
  if run "$d"; then
    local got="$(acol "$d" 'IGNITION, CRANK ANGLE (DEG)' 1) $(acol "$d" 'IGNITION, CRANK ANGLE (DEG)' 2)"
    [ "$got" = "$this $tight" ] && echo "ok: models.md table, $n: ignition $got" \
      || fail "models.md table, $n: ignition $got, the guide quotes $this $tight"
    [ "$v" = - ] || verdict "models.md table, $n" "$d" "$v"
  fi
}
slug() { echo "$1" | tr -c 'A-Za-z0-9.\n' _; }
charge() { echo "s/^T       = .*/T       =$(printf '%10s' "$1") /;s/^H2      = .*/H2      =     0.872 /"; }
table "380.75 K, RTOL 1e-4" NONE 22.34 warns 1.0E-4 "$(charge 380.75)"
table "380.75 K, converged" 22.25 22.24 - 1.0E-8 "$(charge 380.75)"
table "382.90 K, RevSim, RTOL 1e-4" NONE 31.76 warns 1.0E-4 "$(charge 382.90)" "$rev"
table "382.90 K, RevSim, RTOL 1e-5" NONE 31.15 warns 1.0E-5 "$(charge 382.90)" "$rev"
table "382.90 K, RevSim, converged" 31.07 31.05 - 1.0E-8 "$(charge 382.90)" "$rev"
table "380.685 K, RTOL 1e-6" 38.92 33.68 warns 1.0E-6 "$(charge 380.685)"
table "380.685 K, converged" 33.68 33.64 - 1.0E-8 "$(charge 380.685)"
table "380.680 K, LIMEX, RTOL 1e-4" 30.26 NONE warns 1.0E-4 "$(charge 380.680)" "$lx"
table "380.680 K, converged" NONE NONE - 1.0E-8 "$(charge 380.680)"
table "381 K, RTOL 1e-4" 17.72 16.85 warns 1.0E-4 "$(charge 381.)"
near "models.md table, 381 K, RTOL 1e-4: peak pressure (bar)" "$(acol "$work/table-$(slug "381 K, RTOL 1e-4")" 'PEAK PRESSURE (BAR)' 1)" 61.8 0.001
near "models.md table, 381 K, RTOL 1e-4: peak pressure of the tighter run (bar)" "$(acol "$work/table-$(slug "381 K, RTOL 1e-4")" 'PEAK PRESSURE (BAR)' 2)" 64.0 0.001
within "models.md table, 381 K, RTOL 1e-4: peak pressure low by (%)" \
  "$(rel_of "$(acol "$work/table-$(slug "381 K, RTOL 1e-4")" 'PEAK PRESSURE (BAR)' 1)" "$(acol "$work/table-$(slug "381 K, RTOL 1e-4")" 'PEAK PRESSURE (BAR)' 2)")" -3.4 0.05
within "models.md: 380.685 K at RTOL 1e-6, late by (degrees)" "$(diff_of 38.92 33.68)" 5.2 0.05
# The motored example at the default RTOL: its peak pressure, that of the
# check's run and that of a converged run, as the listings give them.
dmt=$work/table-motored
mkdir -p "$dmt" "$dmt-8" && cp "$ex/h2-air-engine-motored/"fort.[249] "$dmt/" && cp "$ex/h2-air-engine-motored/"fort.[249] "$dmt-8/"
sed -i "$(rtol 1.0E-8)" "$dmt-8/fort.2"
if run "$dmt" && run "$dmt-8"; then
  got="$(acol "$dmt" 'PEAK PRESSURE (BAR)' 1) $(acol "$dmt" 'PEAK PRESSURE (BAR)' 2) $(acol "$dmt-8" 'PEAK PRESSURE (BAR)' 1)"
  [ "$got" = "44.39 44.44 44.44" ] && echo "ok: models.md table, motored example: peak pressures $got" \
    || fail "models.md table, motored example: peak pressures $got, the guide quotes 44.39 44.44 44.44"
  within "models.md: the motored example's peak pressure at the default RTOL, low by (%)" \
    "$(rel_of "$(acol "$dmt" 'PEAK PRESSURE (BAR)' 1)" "$(acol "$dmt-8" 'PEAK PRESSURE (BAR)' 1)")" -0.11 0.005
fi
# models.md, what a run without a warning may still be off by: the end gas
# of the tutorial's engine with zone 2 at V% 0.05 and 311.2 K at the
# default RTOL agrees with its check and knocks 0.77 degrees late; at V%
# 0.02 and 309.4 K it knocks 0.91 degrees late, more than 80 % of the
# bound from its check's run, and the check warns.  And the steps that a
# hundredth of the RTOL takes: twice, not hundreds of times.
gq() { grep -qF -- "$1" "$src/docs/models.md" && echo "ok: models.md says \"$1\"" || fail "models.md does not say \"$1\""; }
endgas() {
  local d=$work/endgas-$1-$2-$3
  mkdir -p "$d" && cp "$ex/tutorial/3-engine/fort.2" "$ex/h2-air/fort.4" "$ex/h2-air/fort.9" "$d/"
  sed -i "s/^V%      =      0\.1\$/$(printf '%-8s=%10s' 'V%' "$1")/; s/^T       =      450\.\$/$(printf '%-8s=%10s' T "$2")/" "$d/fort.2"
  sed -i "$(rtol "$3")" "$d/fort.2"
  run "$d"
}
if endgas 0.05 311.2 1.0E-3 && endgas 0.05 311.2 1.0E-8; then
  verdict "models.md: the end gas at 311.2 K, default RTOL" "$work/endgas-0.05-311.2-1.0E-3" agrees
  within "models.md: the end gas at 311.2 K, default RTOL, zone 2 late by (degrees)" \
    "$(diff_of "$(acol "$work/endgas-0.05-311.2-1.0E-3" 'ZONE  2 IGNITION (DEG)' 1)" "$(acol "$work/endgas-0.05-311.2-1.0E-8" 'ZONE  2 IGNITION (DEG)' 1)")" 0.77 0.005
  gq "check of two runs these runs were up to 0.77 degrees"
fi
if endgas 0.02 309.4 1.0E-3 && endgas 0.02 309.4 1.0E-8; then
  verdict "models.md: the end gas at 309.4 K, default RTOL" "$work/endgas-0.02-309.4-1.0E-3" warns
  within "models.md: the end gas at 309.4 K, default RTOL, zone 2 late by (degrees)" \
    "$(diff_of "$(acol "$work/endgas-0.02-309.4-1.0E-3" 'ZONE  2 IGNITION (DEG)' 1)" "$(acol "$work/endgas-0.02-309.4-1.0E-8" 'ZONE  2 IGNITION (DEG)' 1)")" 0.91 0.005
fi
wsteps() {
  local d=$work/wall4-$1-$2
  mkdir -p "$d" && cp "$ex/tutorial/3-engine/fort.2" "$ex/h2-air/fort.4" "$ex/h2-air/fort.9" "$d/"
  sed -i "s|^MOLE     /ENGI    1/MULZ    2/|MOLE     /ENGI    1/$([ "$1" = 2 ] && echo 'MULZ    2/')WALL    4/|" "$d/fort.2"
  [ "$1" = 2 ] || sed -i '/^MULTIZONE/,$d' "$d/fort.2"
  sed -i 's/^NT      = .*/NT      =       -1. /' "$d/fort.2"
  sed -i "$(rtol "$2")" "$d/fort.2"
  printf 'HEATTRANS\nS/V     =    2.0E+2\nTSURR   =      400.\nCHT1    =    1.0E+2\nEND\n' >> "$d/fort.2"
  run "$d" && echo $(( $(grep -c '^ZONE' "$d/fort.48") - 1 ))
}
got="$(wsteps 1 1.0E-6) $(wsteps 1 1.0E-8) $(wsteps 2 1.0E-6) $(wsteps 2 1.0E-8)"
[ "$got" = "471 961 1255 2538" ] && echo "ok: models.md: steps with Wall 4 at RTOL 1e-6 and 1e-8, one and two zones: $got" \
  || fail "models.md: steps with Wall 4 at RTOL 1e-6 and 1e-8, one and two zones: $got, the guide quotes 471 961 1255 2538"
gq "steps at RTOL 1e-6 and 961 at 1e-8 with one zone, 1255 and 2538 with two"
grep -q "some 300 times" "$src/docs/models.md" "$src/qelsim/reactor/mulzon.h" \
  && fail "models.md or mulzon.h still says that a hundredth of the RTOL takes some 300 times the steps" \
  || echo "ok: no stale count of the steps at RTOL 1e-8"

fi  # table
# ---- Messages and numbers quoted in the running text ----------------------------
# quote PAGE BEGINNING: the text between backticks on PAGE that begins with
# BEGINNING (whitespace inside a quote taken as the page writes it).
quote() { "$python" - "$src/$1" "$2" <<'PY'
import sys
text = open(sys.argv[1]).read()
at = text.find("`" + sys.argv[2])
print(text[at + 1:text.index("`", at + 1)] if at >= 0 else "")
PY
}
# quoted_message WHAT PAGE BEGINNING FOLDER STATUS: qelpre in FOLDER ends with
# STATUS and its listing holds the quote of PAGE that begins with BEGINNING.
quoted_message() {
  local q
  q=$(quote "$2" "$3")
  [ -n "$q" ] || { fail "$1: $2 quotes nothing that begins with \"$3\""; return; }
  expect "$4" "$5" "$q" "$1: the listing says \"$q\""
}
if in_part table; then
# configuration.md: a key given twice in the CONDITIONS block.
dq2=$(h2case twice-o2 's/^N2      =      3.76 $/&\nO2      =       1.0 /')
quoted_message "configuration.md: O2 given twice" docs/configuration.md "ERROR - CONDITIONS block: O2 is given twice" "$dq2" 1
# configuration.md: a "!" between two digits of a number.
dq2=$(h2case bang 's/^P       =   1.01325 /P       =   1.0!325 /')
quoted_message "configuration.md: 1.0!325" docs/configuration.md 'columns 10-19 hold "1.0!325"' "$dq2" 1
# configuration.md: a species name a column to the left and to the right of its field.
dq2=$(h2case name-left 's/^H2      \*O2      \*H       ,O       ,OH      \*/H2      *O2      *H       ,O       OH       */')
quoted_message "configuration.md: a name begun a column to the left" docs/configuration.md 'column 36 ("O")' "$dq2" 1
dq2=$(h2case name-right 's/^H2      \*O2      \*H       ,O       ,OH      \*/H2      *O2      *H       ,O       , OH     */')
quoted_message "configuration.md: a name begun a column to the right" docs/configuration.md 'ERROR - Species  OH ' "$dq2" 1

# examples/h2-air-wall/README.md: the ignition, where the temperature passes
# 1500 K (fort.8, a row at every step), at the default RTOL and converged.
for case in default:0.380 1.0E-8:0.381; do
  IFS=: read -r r want <<< "$case"
  edits=(); [ "$r" = default ] || edits=("$(rtol "$r")")
  if zrun wall-ign-$r h2-air-wall "${edits[@]}"; then
    near "wall README: ignition at RTOL $r (ms)" "$(awk -v s="$(f8 cross "$work/wall-ign-$r" 1 1)" 'BEGIN { printf "%.3f", 1000 * s }')" "$want" 0
  fi
done
grep -q "ignites after 0.380 ms (its temperature passes 1500 K then; 0.381 ms when" "$ex/h2-air-wall/README.md" \
  || fail "wall README: the ignition is no longer quoted as this check measures it"

fi  # table
if in_part methane; then
# models.md, LIMEX's step limit: examples/gri30-methane with EXTR 1 and REVS
# at 10 bar, a row at every step. The mean step of those ending between
# 0.9e-5 and 1.1e-5 s (and the shortest and longest at 1e-9), the rows to
# TEND, where RTOL 1e-10 stops, the ignition with and without REVS, the rows
# of DASSL at 1e-10.
methane() {  # NAME RTOL OPTIONS
  local d=$work/methane-$1
  mkdir -p "$d" && cp "$ex/gri30-methane/"fort.[249] "$d/"
  sed -i "s/^P       =   1.01325 /P       =      10.0 /; s/^NT      =      100\\. /NT      =       -1. /" "$d/fort.2"
  sed -i "s|^TIGN   99/MOLE     /         /         /|TIGN   99/MOLE     /$3|" "$d/fort.2"
  sed -i "$(rtol "$2")" "$d/fort.2"
  grep -q '^NT      =       -1\. ' "$d/fort.2" && grep -q '^P       =      10\.0 ' "$d/fort.2" || fail "methane: no NT or P line to edit"
  (cd "$d" && "$pre" < /dev/null > qelpre.log 2>&1 && "$sim" < /dev/null > qelsim.log 2>&1)
  echo "$d"
}
steps_near() {  # FOLDER: mean, shortest and longest step ending in 0.9e-5 .. 1.1e-5 s
  awk '$1 + 0 == $1 && NF > 4 { t = $1; if (p != "" && t > 0.9e-5 && t <= 1.1e-5) { d = t - p; n++; s += d
         if (mn == "" || d < mn) mn = d; if (d > mx) mx = d }; p = t } END { printf "%.3e %.3e %.3e\n", s / n, mn, mx }' "$1/fort.29"
}
rows29() { sed -n 's/^%\?>DATA *\([0-9]*\).*/\1/p' "$1/fort.29" | head -1; }
lr='REVS     /EXTR    1/'
for case in 1.0E-6:2.7e-6:158 1.0E-8:4.1e-7:728 1.0E-9:7.7e-8:2665; do
  IFS=: read -r r mean nrows <<< "$case"
  dmth=$(methane "limex-$r" "$r" "$lr")
  read -r m lo hi < <(steps_near "$dmth")
  near "models.md: methane, LIMEX at RTOL $r, mean step near 1e-5 s" "$m" "$mean" 0.02
  near "models.md: methane, LIMEX at RTOL $r, rows of fort.29" "$(rows29 "$dmth")" "$nrows" 0
  near "models.md: methane, LIMEX at RTOL $r, ignition (s)" "$(delays "$dmth")" 5.03e-4 0
  if [ "$r" = 1.0E-9 ]; then
    near "models.md: methane, LIMEX at RTOL 1e-9, shortest step near 1e-5 s" "$lo" 4.8e-8 0.02
    near "models.md: methane, LIMEX at RTOL 1e-9, longest step near 1e-5 s" "$hi" 1.6e-7 0.02
  fi
done
dmth=$(methane limex-1e-10 1.0E-10 "$lr")
read -r m lo hi < <(steps_near "$dmth")
near "models.md: methane, LIMEX at RTOL 1e-10, mean step near 1e-5 s" "$m" 1.9e-8 0.03
near "models.md: methane, LIMEX at RTOL 1e-10, where it stops (s)" \
  "$(sed -n 's/^%\?<\? *INTEGRATION FAILED AT T = *\([0-9.E+-]*\) S.*/\1/p' "$dmth/fort.29" | head -1)" 2.0e-4 0.01
grep -q "MORE THAN NSTMAX=4000 INTEGRATION STEPS" "$dmth/qelsim.log" && echo "ok: methane at RTOL 1e-10 reaches LIMEX's 4000 steps" \
  || fail "models.md: methane with LIMEX at RTOL 1e-10 does not reach the 4000 steps"
dmth=$(methane limex-norevs 1.0E-6 'EXTR    1/         /')
near "models.md: methane, ignition without REVS (s)" "$(delays "$dmth")" 5.08e-4 0
dmth=$(methane dassl-1e-10 1.0E-10 'REVS     /         /')
near "models.md: methane, DASSL at RTOL 1e-10, rows of fort.29" "$(rows29 "$dmth")" 1379 0

fi  # methane
if in_part table; then
# models.md: with LIMEX the listing names no sensitivities below an error floor.
if [ -s "$work/rtos-line-limex/qelsim.log" ]; then
  grep -q "BELOW THEIR ERROR FLOOR" "$work/rtos-line-limex/qelsim.log" \
    && fail "models.md: a LIMEX run names sensitivities below an error floor" || echo "ok: LIMEX names no error floor"
fi

fi  # table
# messages.md: the lines of bare integers it quotes, as the runs it names
# print them (a line of those integers alone).
intline() {  # WHAT LISTING INTEGERS
  awk -v w="$3" '{ $1 = $1 } $0 == w { f = 1 } END { exit !f }' "$2" && echo "ok: messages.md: $1 prints \"$3\"" \
    || fail "messages.md: $1 prints no line \"$3\""
}
if in_part statements; then
[ -s "$dx/qelsim.log" ] && intline "examples/h2-air" "$dx/qelsim.log" "0 1 0 1 0 1"
fi  # statements
if in_part firing; then
[ -s "$work/fire3/qelsim.log" ] && intline "examples/h2-air-engine-firing" "$work/fire3/qelsim.log" "15 1 15"
fi  # firing
if in_part configuration; then
[ -s "$work/lsens-default/qelsim.log" ] && intline "examples/h2-air with LSens. on H + O2 = O + OH" "$work/lsens-default/qelsim.log" "33 23 33"
fi  # configuration
if in_part messages; then
dmi=$work/messages-methane
mkdir -p "$dmi" && cp "$ex/gri30-methane/"fort.[249] "$dmi/"
if run "$dmi"; then intline "examples/gri30-methane" "$dmi/qelsim.log" "54 1 54"; fi
sed -i 's|^TIGN   99/MOLE     /         /|TIGN   99/MOLE     /ISEN    1/|; s/^H2      ,H       ,/H2      *H       ,/' "$dmi/fort.2"
grep -q '^H2      \*H       ,' "$dmi/fort.2" && grep -q 'ISEN    1/' "$dmi/fort.2" || fail "messages.md: no SPECIES or option line to edit in examples/gri30-methane"
if run "$dmi"; then
  for l in "486 1 54" "486 55 108" "8 1 0 9 0 9"; do intline "examples/gri30-methane with ISens. 1 and H2 marked" "$dmi/qelsim.log" "$l"; done
fi
# messages.md, the table of failures: code -6 from an ATOS far below the
# sensitivities (ISens. 1 on examples/gri30-methane, ATOS 1e-20), at T = 0;
# the default ATOS, 1e-9, runs.
sed -i 's/^H2      \*H       ,/H2      ,H       ,/' "$dmi/fort.2"
if run "$dmi"; then
  grep -q "TOLERANCES OF THE SENSITIVITIES: RTOS 1.000E-06, ATOS 1.000E-09" "$dmi/qelsim.log" \
    && echo "ok: messages.md: the default ATOS is 1e-9" || fail "messages.md: the default ATOS of ISens. 1 is not 1e-9"
fi
sed -i 's/^TEND\(.*\)$/TEND\1\nATOS    =   1.0E-20/' "$dmi/fort.2"
(cd "$dmi" && "$pre" < /dev/null > qelpre.log 2>&1 && "$sim" < /dev/null > qelsim.log 2>&1) \
  && fail "messages.md: ISens. 1 with ATOS 1e-20 on examples/gri30-methane ran"
grep -q "ERROR - INTEGRATION FAILED IN DATA SET NO.   1 AT T = 0.00000E+00 S (CODE   -6)" "$dmi/qelsim.log" \
  && grep -q "DASSL--  ERROR TEST FAILED REPEATEDLY OR WITH ABS(H)=HMIN" "$dmi/qelsim.log" \
  && echo "ok: messages.md: ATOS 1e-20 fails with code -6 at T = 0" || fail "messages.md: ATOS 1e-20 does not fail with code -6 at T = 0"
grep -q 'and `ATOS    =   1.0E-20` fails with -6 at T = 0; the default 1e-9 runs' "$src/docs/messages.md" \
  || fail "messages.md no longer quotes the code -6 of ATOS 1e-20 as this check runs it"
# messages.md quotes the refusal of 1.0!325 as configuration.md does.
dq2=$(h2case bang-messages 's/^P       =   1.01325 /P       =   1.0!325 /')
quoted_message "messages.md: 1.0!325" docs/messages.md 'ERROR - CONDITIONS block, line 22 of fort.2: "P       =   1.0!325"' "$dq2" 1
quoted_message "messages.md: O2 given twice" docs/messages.md "ERROR - CONDITIONS block: O2 is given twice" "$(h2case twice-o2-messages 's/^N2      =      3.76 $/&\nO2      =       1.0 /')" 1

fi  # messages
if in_part statements; then
# outputs.md, fort.8 of the zone models, and models.md, where the total
# volume is read: examples/h2-air-multizone (two zones, ten species) as the
# layout gives it; the zone volumes add up to 1.0 m3 at every point, the G
# of each zone is p times the volumes up to it, the last one p times the
# total, and the listing says "overall volume =  1.00E+00" at every point.
if [ -s "$dmz/fort.8" ]; then
  "$python" - "$dmz" <<'PY' && echo "ok: fort.8 of the zone models as outputs.md lays it out" || fail "outputs.md: fort.8 of examples/h2-air-multizone is not laid out as the page says"
import sys
d = sys.argv[1]
nspec, nzone = 10, 2
points, lines = [], []
for line in open(d + "/fort.8"):
    if line.startswith(">TIM"):
        points.append([]); lines.append(0)
    else:
        points[-1] += [float(x) for x in line.split()]; lines[-1] += 1
bad = 0
for vals, nl in zip(points, lines):
    if len(vals) != nzone * (6 + nspec + 5) or nl != nzone * 4:
        print("a point of", len(vals), "values on", nl, "lines"); bad += 1; continue
    g_sum = vsum = 0.0
    for z in range(nzone):
        head, state = vals[z * 21:z * 21 + 6], vals[z * 21 + 6:(z + 1) * 21]
        t, T, pbar, c, v, h = head
        w, u, v2, rho, g, ppa = state[:nspec], *state[nspec:]
        vsum += v
        ok = v == v2 and abs(ppa / (pbar * 1e5) - 1) < 2e-5 and abs(sum(w) - 1) < 1e-4 \
            and abs(g / (ppa * vsum) - 1) < 2e-5 and abs(h - (u + ppa / rho)) <= 2e-5 * abs(h) + 1
        if not ok:
            print("zone", z + 1, "at t =", t, ":", head, state[nspec:]); bad += 1
    if abs(vsum - 1.0) > 2e-5:
        print("zone volumes add up to", vsum, "at t =", vals[0]); bad += 1
print(len(points), "points,", bad, "departures")
sys.exit(1 if bad or len(points) < 5 else 0)
PY
  n8=$(grep -c '^>TIM' "$dmz/fort.8")
  [ "$(grep -c 'overall volume =  1.00E+00, mass fractions used' "$dmz/qelsim.log")" = "$n8" ] \
    && echo "ok: the listing says \"overall volume =  1.00E+00\" at each of the $n8 points" \
    || fail "models.md: the listing of examples/h2-air-multizone does not say \"overall volume =  1.00E+00\" at every point"
  grep -q " Results at t = 1.00E-03 s, overall volume =  1.00E+00, mass fractions used" "$dmz/qelsim.log" \
    || fail "models.md: no listing line \"Results at t = 1.00E-03 s, overall volume =  1.00E+00, mass fractions used\""
fi
fi  # statements

echo "guide_check$([ "$part" = all ] || echo " ($part)"): $failures failure(s)"
[ "$failures" -eq 0 ]
