#!/usr/bin/env bash
# sensitivity_cost.sh [BASE]: steps and time of sensitivity runs of the
# hydrogen-air example, for the engine of commit BASE (default 0e10516) and
# of the current tree, with the statistics driver (bench/engines.sh).  The
# cases: GSens. at the defaults and at RTOS 1e-5 / ATOS 1e-11; LSens. of
# H + O2 = O + OH (10 outputs, tables) at RTOS 2e-3 given, at the default
# RTOS and at 1e-5; per case the steps, the integration time and, for LSens.,
# dT/dln k of reactions 21 + 22 at 1 ms (central differences of whole runs:
# +1.761 K, see bench/sensitivity_cost.txt);
# ISens. of H2, O2, H (zero at the start), OH, H2O, N2 and the temperature
# at the default tolerances, at RTOS 1e-5 / ATOS 1e-11, and at
# RTOL 1e-6 / ATOL 1e-12 / RTOS 1e-7 / ATOS 1e-11, with dT/d[H](0) at 1 ms
# (K per mol/m**3; whole runs: +5.839E+06).  Further cases: the exothermic
# centre (examples/h2-air-centre) with GSens. at the defaults and at RTOS
# 1e-5 / ATOS 1e-11, and with LSens. of H + O2 = O + OH at RTOL 1e-8 / ATOL
# 1e-20 / RTOS 1e-8 / ATOS 1e-12; GRI-Mech methane (examples/gri30-methane,
# TEND 5 ms) without sensitivities, with GSens. at the defaults and at RTOS
# 1e-5 / ATOS 1e-11; lean hydrogen-air (H2:O2:N2 = 1:1:3.76) at 10 atm and
# 1200 K with LSens. of H + O2 = O + OH at the defaults and at RTOS 1e-7, with
# dT/dln k of reaction 21 at 1 ms (whole runs: -0.8256 K) and whether the
# listing names it below its error floor.  The state under loose
# sensitivity tolerances (state-*: examples/h2-air to 0.309 ms, where T rises
# by some 7e7 K/s, so that T there measures the error of the ignition time;
# a run at RTOL 1e-10 gives 1432.11 K): without sensitivities, and with
# GSens. at the defaults, at ATOS 1e-6 and at RTOS 0.5.  The cost of the
# check of the tables' values (gri20-*): stoichiometric GRI-Mech methane at
# 20 bar and 1000 K to 50 ms (ignition at 40 ms), fort.4 lines 45 and 156
# marked (two reversible reactions, four parameters), LSens. with Tables
# (gri20-tables: the run with its check) and without (gri20-notables: the
# same integration without the check), at the default RTOS, 1e-7 and 1e-8;
# "check" counts the steps of the check's run, "fcn" (in the value column)
# the evaluations of the equations of both.  Results of one run:
# bench/sensitivity_cost.txt.
set -u
. "$(dirname "$0")/engines.sh"
base=${1:-0e10516}
build_both "$base" >&2
ex=$top/examples
lsens_dt() {
  awk -F'|' '/Normalized Local Sensitivities with Respect to Reaction  2[12] / { on = 1 }
             on && /^  1\.000E-03\|/ { s += $6; on = 0 }
             /^  1\.000E-03\|/ && !seen { t = $6; seen = 1 }
             END { if (seen) printf "%.3f", s * t; else printf "-" }' "$1"
}
isens_dt() {
  awk -F'|' '/Local Sensitivities with Respect to Initial Value of H        / { on = 1 }
             on && /^  1\.000E-03\|/ { printf "%s", $8; found = 1; on = 0 }
             END { if (!found) printf "-" }' "$1" | tr -d ' '
}
lean_dt() {
  awk -F'|' '/Normalized Local Sensitivities with Respect to Reaction  21 / { on = 1 }
             on && /^  1\.000E-03\|/ { s = $6; on = 0 }
             /^  1\.000E-03\|/ && !seen { t = $6; seen = 1 }
             END { if (s != "") printf "%.4f", s * t; else printf "-" }' "$1"
  grep -q "REACTION 21,  T (K)  :" "$1" && printf ' (told)'
}
printf '%-10s %-34s %9s %7s %10s %9s %s\n' build case steps check "integ.(s)" "value" end
for b in "$base" current; do
  for case in "gsens:default:default" "gsens:1.0E-5:1.0E-11" "lsens:2.0E-3:default" "lsens:default:default" \
              "lsens:1.0E-5:default" "isens:default:default" "isens:1.0E-5:1.0E-11" "isens:1.0E-7:1.0E-11:1.0E-6:1.0E-12" \
              "centre-gsens:default:default" "centre-gsens:1.0E-5:1.0E-11" \
              "centre-lsens:1.0E-8:1.0E-12:1.0E-8:1.0E-20" "gri-plain:default:default" "gri-gsens:default:default" \
              "gri-gsens:1.0E-5:1.0E-11" "lean-lsens:default:default" "lean-lsens:1.0E-7:default" \
              "state-plain:default:default" "state-gsens:default:default" "state-gsens:default:1.0E-6" \
              "state-gsens:0.5:default" "gri20-notables:default:default" "gri20-tables:default:default" \
              "gri20-notables:1.0E-7:default" "gri20-tables:1.0E-7:default" "gri20-notables:1.0E-8:default" \
              "gri20-tables:1.0E-8:default"; do
    IFS=: read -r kind rtos atos rtol atol <<< "$case"
    rtol=${rtol:-default} atol=${atol:-default}
    d=$work/sens-$b-$kind-$rtos-$atos-$rtol-$atol
    rm -rf "$d"; mkdir -p "$d"
    cp "$ex/h2-air/fort.2" "$ex/h2-air/fort.9" "$d/"
    mark21() {
      awk '/^H       \+O2      =O       \+OH / { $0 = substr($0, 1, 44) "*" substr($0, 46) } { print }' "$1" > "$d/fort.4"
    }
    if [ "$kind" = centre-gsens ] || [ "$kind" = centre-lsens ]; then
      cp "$ex/h2-air-centre/fort.2" "$ex/h2-air-centre/fort.4" "$d/"
      if [ "$kind" = centre-gsens ]; then
        sed -i 's|^MOLE     /CENT    3/|MOLE     /CENT    3/GSEN     /|' "$d/fort.2"
      else
        sed -i 's|^MOLE     /CENT    3/|MOLE     /CENT    3/LSEN    1/TABL    1/|' "$d/fort.2"
        mark21 "$ex/h2-air-centre/fort.4"
      fi
    elif [ "${kind%%-*}" = gri20 ]; then
      cp "$ex/gri30-methane/fort.2" "$ex/gri30-methane/fort.9" "$d/"
      awk 'NR == 45 || NR == 156 { $0 = sprintf("%-45s", $0); $0 = substr($0, 1, 44) "*" substr($0, 46) } { print }' \
        "$ex/gri30-methane/fort.4" > "$d/fort.4"
      tab='TABL    2/'; [ "$kind" = gri20-notables ] && tab=
      sed -i "s|^TIGN   99/MOLE     /|TIGN   99/LSEN    1/$tab|; s/^TEND    =    1.0E-2 /TEND    =      0.05 /
              s/^T       =     1400\. /T       =     1000. /; s/^P       =   1.01325 /P       =       20. /" "$d/fort.2"
    elif [ "${kind%%-*}" = gri ]; then
      cp "$ex/gri30-methane/fort.2" "$ex/gri30-methane/fort.4" "$ex/gri30-methane/fort.9" "$d/"
      sed -i 's/^TEND    =    1.0E-2/TEND    =    5.0E-3/' "$d/fort.2"
      [ "$kind" = gri-gsens ] && sed -i 's|^TIGN   99/MOLE     /|MOLE     /GSEN     /|' "$d/fort.2"
    elif [ "$kind" = lean-lsens ]; then
      mark21 "$ex/h2-air/fort.4"
      sed -i 's|^TIGN   99/MOLE     /|TIGN   99/MOLE     /LSEN    1/TABL    1/|; s/^T       =     1000\. /T       =     1200. /
              s/^P       =   1.01325 /P       =   10.1325 /; s/^H2      =       2.0 /H2      =       1.0 /' "$d/fort.2"
    elif [ "${kind%%-*}" = state ]; then
      cp "$ex/h2-air/fort.4" "$d/"
      [ "$kind" = state-gsens ] && sed -i 's|^TIGN   99/MOLE     /|TIGN   99/MOLE     /GSEN     /|' "$d/fort.2"
      sed -i 's/^TEND    =    1.0E-3 /TEND    =   3.09E-4 /; s/^NT      =      100\./NT      =        1./' "$d/fort.2"
    elif [ "$kind" = gsens ]; then
      cp "$ex/h2-air/fort.4" "$d/"
      sed -i 's|^TIGN   99/MOLE     /|MOLE     /GSEN     /|' "$d/fort.2"
    elif [ "$kind" = isens ]; then
      cp "$ex/h2-air/fort.4" "$d/"
      sed -i 's|^TIGN   99/MOLE     /|TIGN   99/ISEN    1/TABL    1/|; s|^H2      \*O2      \*H       ,|H2      *O2      *H       *|; s|N2      ,|N2      *|' "$d/fort.2"
    else
      mark21 "$ex/h2-air/fort.4"
      sed -i 's|^TIGN   99/MOLE     /|TIGN   99/MOLE     /LSEN    1/TABL    1/|' "$d/fort.2"
    fi
    sed -i 's/^NT      =      100\./NT      =       10./' "$d/fort.2"
    [ "$rtos" != default ] && sed -i "s/^TEND\(.*\)$/TEND\1\n$(printf 'RTOS    =%10s' "$rtos")/" "$d/fort.2"
    [ "$atos" != default ] && sed -i "s/^TEND\(.*\)$/TEND\1\n$(printf 'ATOS    =%10s' "$atos")/" "$d/fort.2"
    [ "$rtol" != default ] && sed -i "s/^TEND\(.*\)$/TEND\1\n$(printf 'RTOL    =%10s' "$rtol")/" "$d/fort.2"
    [ "$atol" != default ] && sed -i "s/^TEND\(.*\)$/TEND\1\n$(printf 'ATOL    =%10s' "$atol")/" "$d/fort.2"
    (cd "$d" && "$work/build-$b/qelpre/qelpre" < /dev/null > qelpre.log 2>&1)
    (cd "$d" && timeout "${QELKIN_BENCH_TIMEOUT:-900}" "$work/build-$b/qelsim_stats" < /dev/null > qelsim.log 2> stats.txt)
    steps=$(sed -n 's/.*steps=\([0-9]*\).*/\1/p' "$d/stats.txt")
    integ=$(sed -n 's/.*integrate=\([0-9.]*\).*/\1/p' "$d/stats.txt")
    # The steps of the check of the values near their floor (a second run).
    check=$(sed -n 's/.*floorcheck=\([0-9]*\).*/\1/p' "$d/stats.txt")
    grep -q "CONGRATULATION" "$d/qelsim.log" && end=success || end="failed: $(grep -m1 'ERROR' "$d/qelsim.log" | sed 's/^ *//')"
    dt=-; [ "$kind" = lsens ] && dt=$(lsens_dt "$d/qelsim.log")
    [ "$kind" = isens ] && dt=$(isens_dt "$d/qelsim.log")
    [ "$kind" = lean-lsens ] && dt=$(lean_dt "$d/qelsim.log")
    [ "${kind%%-*}" = gri20 ] && dt=$(sed -n 's/.*fcn=\([0-9]*\).*floorcheck=[0-9]*\/\([0-9]*\).*/\1+\2/p' "$d/stats.txt")
    [ "${kind%%-*}" = state ] && dt=$(awk 'NR > 3 && /E/ { t = $2 } END { printf "%.2f", t }' "$d/fort.29")
    label="$kind RTOS $rtos ATOS $atos"
    [ "$rtol" != default ] && label="$label RTOL $rtol ATOL $atol"
    printf '%-10s %-34s %9s %7s %10s %9s %s\n' "$b" "$label" "$steps" "${check:-0}" "$integ" "$dt" "$end"
  done
done
