#!/usr/bin/env bash
# guide_texts_check.sh BUILD SOURCE: statements of docs/ and the example
# READMEs about what a run prints, each checked against a run of the
# hydrogen-air examples: what option STOMech tables, the sum of the zone
# shares, a species name begun right of its field, the files of the zone
# example, a comma in fort.9, the width of the listings with and without
# TSO, the causes of code -8, the refusals of a reaction line that the
# message index explains, and the minus the listing prints.  Every run is a
# small one (the hydrogen mechanism, short end times): the whole check takes
# a few seconds.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/check_common.sh"
ok() { echo "ok: $*"; }
# says PAGE TEXT: PAGE (under the source) holds TEXT, as written.
says() { grep -qF -- "$2" "$src/$1" || fail "$1 no longer says \"$2\""; }
# case NAME EXAMPLE [SED-FORT2 [SED-FORT4]]: a copy of the example, edited.
case_of() {
  local d=$work/$1
  mkdir -p "$d" && cp "$ex/$2/"fort.[249] "$d/"
  [ -n "${3:-}" ] && sed -i "$3" "$d/fort.2"
  [ -n "${4:-}" ] && sed -i "$4" "$d/fort.4"
  echo "$d"
}
# both FOLDER: qelpre and qelsim; prints the exit status of the one that stopped.
both() {
  (cd "$1" && "$pre" < /dev/null > qelpre.log 2>&1) || { echo "qelpre $?"; return; }
  (cd "$1" && "$sim" < /dev/null > qelsim.log 2>&1) || { echo "qelsim $?"; return; }
  echo ok
}
count() { grep -c -- "$1" "$2"; }
widest() { awk '{ if (length($0) > m) m = length($0) } END { print m + 0 }' "$1"; }
option() { echo "s|^TIGN   99/MOLE     /         /|TIGN   99/MOLE     /$1/|"; }
a_of_branching() { echo "s/^\(H       +O2      =O       +OH                 \)2.650E+16/\1$1/"; }

# ---- STOMech 1 to 4 (configuration.md 2.4 and 2.7, models.md) -------------------
# 1: the integrated rates at the end; 2: the integrated rates at every output
# time; 3: the rates and the integrated rates at the end; 4: both at every
# output time.  fort.29 has a row at the start and one per output time.
for m in 1 2 3 4; do
  d=$(case_of stom$m h2-air "$(option "STOM    $m")")
  [ "$(both "$d")" = ok ] || { fail "STOMech $m on examples/h2-air does not run"; continue; }
  rows=$(($(grep -c '^  [0-9]' "$d/fort.29") - 1))
  rates=$(count '\*\*\*\*            Rates of Formation and Consumption at Time' "$d/qelsim.log")
  integ=$(count '\*\*\*\* Integrated Rates of Formation and Consumption at Time' "$d/qelsim.log")
  case $m in
    1) want="0 1" ;;
    2) want="0 $rows" ;;
    3) want="1 1" ;;
    4) want="$rows $rows" ;;
  esac
  if [ "$rates $integ" = "$want" ] && [ "$rows" -gt 10 ]; then
    ok "STOMech $m: $rates tables of the rates, $integ of the integrated rates ($rows output times)"
  else
    fail "STOMech $m: $rates tables of the rates and $integ of the integrated rates over $rows output times; the guide says $want"
  fi
  [ "$m" = 2 ] && says docs/configuration.md "($integ tables in examples/h2-air)"
  [ "$m" = 4 ] && says docs/configuration.md "($((rates + integ)) tables in examples/h2-air)"
  if [ "$m" = 3 ]; then
    grep -q '\*\*\*\*            Rates of Formation and Consumption at Time =  1.000E-03 S' "$d/qelsim.log" \
      && ok "STOMech 3: the rates at the end time" || fail "STOMech 3: no table of the rates at the end time 1.000E-03 s"
  fi
done
d=$(case_of stom5 h2-air "$(option "STOM    5")")
(cd "$d" && "$pre" < /dev/null > qelpre.log 2>&1) && fail "STOMech 5 is taken"
grep -qF "ERROR - Option STOMech   5 is no value of the option (flow analysis of 1 integrated rates at the end, 2 integrated rates at every output time, 3 rates and integrated rates at the end, 4 both at every output time)" "$d/qelpre.log" \
  && ok "STOMech 5: the refusal says what 1 to 4 do" || fail "STOMech 5: the refusal does not say what 1 to 4 do"

# ---- Zone shares sum to 1 (messages.md 3.4) -------------------------------------
d=$(case_of shares50 h2-air-multizone 's/^REACTOR   2$/REACTOR   1\nV%      =      50.\nREACTOR   2/; s/^V%      =      0.5 $/V%      =      50./')
[ "$(grep -c '^V%      =      50.$' "$d/fort.2")" = 2 ] || fail "messages.md 3.4: no two V% lines of 50. to write"
(cd "$d" && "$pre" < /dev/null > qelpre.log 2>&1) && fail "messages.md 3.4: V% 50 and 50 are taken"
grep -q "ERROR - TOTAL VOLUME OF REACTORS EXCEEDS 100%" "$d/qelpre.log" \
  && ok "V% 50. and 50. draw EXCEEDS 100%" || fail "messages.md 3.4: V% 50. and 50. do not draw EXCEEDS 100%"
says docs/messages.md '`50.` and `50.` sum to 100 and draw this message'
d=$(case_of shares05 h2-air-multizone 's/^REACTOR   2$/REACTOR   1\nV%      =      0.5\nREACTOR   2/')
[ "$(both "$d")" = ok ] && ok "V% 0.5 and 0.5 run" || fail "messages.md 3.4: V% 0.5 and 0.5 do not run"
# examples/h2-air-multizone/README.md: fort.29 the averaged rows, one per
# output time; fort.48 a ZONE of two rows per output time, fort.49 a ZONE per zone.
d=$(case_of zones h2-air-multizone)
if [ "$(both "$d")" = ok ]; then
  rows=$(grep -c '^  [0-9]' "$d/fort.29")
  z48=$(count '^ZONE I=   2, J=1, F=POINT' "$d/fort.48")
  z49=$(count '^ZONE' "$d/fort.49")
  cols=$(awk '/^%     t\(s\)/ { print NF - 1; exit }' "$d/fort.29")
  if [ "$rows" = "$z48" ] && [ "$z49" = 2 ] && [ "$cols" = 16 ]; then
    ok "fort.29 of the zone example: $rows averaged rows of $cols columns; fort.48 $z48 zones of two rows, fort.49 two zones"
  else
    fail "zone example: fort.29 $rows rows of $cols columns, fort.48 $z48 two-row zones, fort.49 $z49 zones"
  fi
  says examples/h2-air-multizone/README.md "fort.29 holds one row per output time of the mass-averaged state"
else
  fail "examples/h2-air-multizone does not run"
fi

# ---- A species name begun right of its field (configuration.md 3) ---------------
d=$(case_of name-right h2-air 's/^H2      \*O2      \*H       ,O       ,OH      \*/H2      *O2      *H       ,O       , OH     */')
(cd "$d" && "$pre" < /dev/null > qelpre.log 2>&1) && fail "configuration.md 3: OH from column 38 is taken"
for q in 'SPECIES block, line 14 of fort.2, columns 37-44: " OH"' \
         'the name begins in column 38, right of its field: a name is written from the first column of its field, 37, as the records of fort.9 name it from column 1'; do
  says docs/configuration.md "\`$q\`"
  grep -qF -- "$q" "$d/qelpre.log" && ok "configuration.md 3: the listing says \"${q:0:40}...\"" \
    || fail "configuration.md 3: the listing does not say \"$q\""
done

# ---- A comma in fort.9 (development.md) ------------------------------------------
d=$(case_of comma9 h2-air)
sed -i '4s/^ 3.33727920E+00/ 3.337,7920E+0/' "$d/fort.9"
grep -q '^ 3.337,7920E+0-' "$d/fort.9" || fail "development.md: no coefficient of H2 in fort.9 to write with a comma"
(cd "$d" && "$pre" < /dev/null > qelpre.log 2>&1) && fail "development.md: a number with a comma in fort.9 is taken"
grep -q "has a decimal comma" "$d/qelpre.log" && ok "fort.9: a number with a comma is refused (\"has a decimal comma\")" \
  || fail "development.md: a comma in fort.9 is not refused with \"has a decimal comma\""
says docs/development.md 'written with a comma is refused, as fort.2 refuses it'

# ---- The width of the listings (configuration.md 2.3, TSO) ----------------------
# Without TSO: qelpre 133 characters (the carriage-control character and
# 132 columns), qelsim's TOLERANCES line 158.  With TSO: qelpre 80, the
# rules of qelsim 80, and the only wider lines of qelsim those the guide
# names (TOLERANCES, the reverse-rate warnings and the line after them).
wide=$(case_of wide h2-air)
narrow=$(case_of narrow h2-air '/^OPTIONS$/,/^END$/ s|^END$|TSO      /\nEND|')
grep -q '^TSO      /$' "$narrow/fort.2" || fail "TSO: no option line to add"
if [ "$(both "$wide")" = ok ] && [ "$(both "$narrow")" = ok ]; then
  [ "$(widest "$wide/qelpre.log")" = 133 ] && ok "qelpre without TSO: 133 characters" || fail "qelpre without TSO: $(widest "$wide/qelpre.log") characters"
  [ "$(widest "$narrow/qelpre.log")" = 80 ] && ok "qelpre with TSO: 80 characters" || fail "qelpre with TSO: $(widest "$narrow/qelpre.log") characters"
  for d in "$wide" "$narrow"; do
    t=$(grep 'TOLERANCES: RTOL' "$d/qelsim.log" | head -1)
    [ "${#t}" = 158 ] || fail "the TOLERANCES line is ${#t} characters wide, the guide says 158"
    n=$(grep '(FITTED REVERSE RATES; OPTION RevSim' "$d/qelsim.log" | head -1)
    [ "${#n}" = 108 ] || fail "the line after the reverse-rate warnings is ${#n} characters wide, the guide says 108"
  done
  others=$(awk 'length($0) > 80 && !/TOLERANCES: RTOL|WARNING - REVERSE RATE OF REACTION|FITTED REVERSE RATES; OPTION RevSim/' "$narrow/qelsim.log" | head -3)
  [ -z "$others" ] && ok "qelsim with TSO: the lines wider than 80 are those the guide names" \
    || fail "qelsim with TSO: lines wider than 80 that the guide does not name: $others"
  rule=$(grep -m1 '^ \*\*\*\*\*' "$narrow/qelsim.log")
  [ "${#rule}" = 80 ] && ok "qelsim with TSO: rules of 80 characters" || fail "qelsim with TSO: a rule of ${#rule} characters"
  w=$(awk '/WARNING - REVERSE RATE OF REACTION/ { if (length($0) > m) m = length($0) } END { print m + 0 }' "$wide/qelsim.log")
  [ "$w" -ge 106 ] && [ "$w" -le 129 ] && ok "reverse-rate warnings up to $w characters" || fail "reverse-rate warnings $w characters wide, the guide says 106 to 129"
fi
says docs/configuration.md "\`qelsim\`'s \`TOLERANCES:\` line (158 characters"
# qelpre's warnings keep their width with TSO (the wall example: 104).
d=$(case_of wall-narrow h2-air-wall '/^OPTIONS$/,/^END$/ s|^END$|TSO      /\nEND|')
(cd "$d" && "$pre" < /dev/null > qelpre.log 2>&1) || fail "examples/h2-air-wall with TSO: qelpre fails"
w=$(awk '/WARNING - Option TIgnit. gives no ignition delay in the zone models/ { print length($0) }' "$d/qelpre.log")
others=$(awk 'length($0) > 80 && !/WARNING - Option TIgnit. gives no ignition delay/' "$d/qelpre.log" | head -2)
[ "$w" = 104 ] && [ -z "$others" ] && ok "qelpre with TSO: the TIgnit. warning of the wall example 104 characters, every other line 80 or fewer" \
  || fail "qelpre with TSO on examples/h2-air-wall: the TIgnit. warning ${w:-absent} characters wide; other wide lines: $others"
# The bar charts of GSens.: 138 to 141 characters without TSO, 80 or fewer with
# it; the sensitivities' tolerance line 110; the detonation model's trace 371.
d=$(case_of gsens-wide h2-air-gsens)
n=$(case_of gsens-narrow h2-air-gsens '/^OPTIONS$/,/^END$/ s|^END$|TSO      /\nEND|')
if [ "$(both "$d")" = ok ] && [ "$(both "$n")" = ok ]; then
  range=$(awk '/^ Reaction +[0-9]+:.* S = / { l = length($0); if (!lo || l < lo) lo = l; if (l > hi) hi = l } END { print lo "-" hi }' "$d/qelsim.log")
  widest_chart=$(awk 'length($0) > 132 && !/TOLERANCES: RTOL/ { if (length($0) > m) m = length($0) } END { print m + 0 }' "$d/qelsim.log")
  [ "$range" = 138-138 ] && [ "$widest_chart" = 141 ] && ok "GSens. charts without TSO: lines of 138 and 141 characters" \
    || fail "GSens. charts without TSO: reaction lines $range, widest $widest_chart characters; the guide says 138 to 141"
  others=$(awk 'length($0) > 80 && !/TOLERANCES|WARNING - REVERSE RATE OF REACTION|FITTED REVERSE RATES; OPTION RevSim/' "$n/qelsim.log" | head -2)
  [ -z "$others" ] && ok "GSens. charts with TSO: 80 characters or fewer" || fail "GSens. with TSO: wider lines $others"
  s=$(grep 'TOLERANCES OF THE SENSITIVITIES: RTOS' "$n/qelsim.log" | head -1)
  [ "${#s}" = 110 ] && ok "the sensitivities' tolerance line: 110 characters" || fail "the sensitivities' tolerance line is ${#s} characters wide, the guide says 110"
else
  fail "examples/h2-air-gsens with or without TSO does not run"
fi
d=$(case_of detonation h2-air-detonation)
[ "$(both "$d")" = ok ] && [ "$(widest "$d/qelsim.log")" = 371 ] && ok "the detonation model's trace: 371 characters" \
  || fail "examples/h2-air-detonation: the widest line is $(widest "$d/qelsim.log") characters, the guide says 371"

# ---- Code -8 (messages.md 2) ------------------------------------------------------
# The two inputs of the table: A of H + O2 = O + OH 2.650E+38, and the start
# at 5.0E+7 and 1.0E+8 bar; below them they run (2.650E+37, 1.0E+7 bar) and
# 2.0E+7 bar ends with -6; LIMEX integrates both.
eight() {  # NAME WANT SED-FORT2 [SED-FORT4]
  local d got
  d=$(case_of "$1" h2-air "$3" "${4:-}")
  got=$(both "$d")
  if [ "$2" = ok ]; then
    [ "$got" = ok ] && ok "code -8 table: $1 runs" || fail "messages.md, code -8: $1 does not run ($got)"
  elif grep -q "ERROR - INTEGRATION FAILED IN DATA SET NO.   1 AT T = 0.00000E+00 S (CODE   $2)" "$d/qelsim.log"; then
    ok "code -8 table: $1 fails with $2 at T = 0"
    [ "$2" = -8 ] && { grep -q "R2 =  0.1562500000000D-12" "$d/qelsim.log" || fail "messages.md, code -8: $1 fails at another step than 1.5625E-13 s"; }
  else
    fail "messages.md, code -8: $1 does not fail with code $2 at T = 0 ($got)"
  fi
}
pressure() { echo "s/^P       =   1.01325 /P       =$(printf '%10s' "$1") /"; }
eight A-2.650E+38 -8 "" "$(a_of_branching 2.650E+38)"
eight A-2.650E+37 ok "" "$(a_of_branching 2.650E+37)"
eight P-1.0E+8 -8 "$(pressure 1.0E+8)"
eight P-5.0E+7 -8 "$(pressure 5.0E+7)"
eight P-1.0E+7 ok "$(pressure 1.0E+7)"
eight A-2.650E+38-LIMEX ok "$(option "EXTR    1")" "$(a_of_branching 2.650E+38)"
eight P-1.0E+8-LIMEX ok "$(pressure 1.0E+8); $(option "EXTR    1")"
d=$(case_of P-2.0E+7 h2-air "$(pressure 2.0E+7)")
both "$d" > /dev/null
grep -q "(CODE   -6)" "$d/qelsim.log" && ok "code -8 table: 2.0E+7 bar ends with -6" || fail "messages.md, code -8: 2.0E+7 bar does not end with -6"
says docs/messages.md 'A of H + O2 = O + OH written 2.650E+38 or larger in place of 2.650E+16 (2.650E+37 runs), or a start pressure `P` of 5.0E+7 or 1.0E+8 bar (1.0E+7 runs, 2.0E+7 ends with code -6)'

# ---- Refusals of a reaction line and their entries (messages.md 4.1) -------------
# Each slip is refused, and the line of the listing that says why is an
# entry of the message index (its "…" standing for what changes).
entry_of() {  # LISTING: the first line of the index's entries that matches a line of LISTING
  "$python" - "$src/docs/messages.md" "$1" <<'PY'
import re, sys
index = open(sys.argv[1], encoding="utf-8").read()
keys = [m.group(1) for m in re.finditer(r"^\s*- `([^`]+)`", index, re.M)]
pats = [(k, re.compile(r"\s*".join(re.escape(w) if w != "…" else ".*?"
                                    for w in re.split(r"\s+|(…)", k) if w))) for k in keys]
for line in open(sys.argv[2], encoding="utf-8", errors="replace"):
    text = " ".join(line[1:].split()) if line[:1] in "01 " else " ".join(line.split())
    if not re.search(r"ERROR|Error|WARNING|Warning|FOLLOWING REACTION|NOT BALANCED", text):
        continue
    for k, p in pats:
        if p.fullmatch(text):
            print(k)
            sys.exit(0)
PY
}
slip() {  # NAME LINE-OF-FORT4 PYTHON-EXPRESSION-OF-l WANT-KEY-BEGINNING [WORD-OF-THE-ENTRY]
  local d=$work/$1 k
  mkdir -p "$d" && cp "$ex/h2-air/"fort.[249] "$d/"
  "$python" - "$d/fort.4" "$2" "$3" <<'PY'
import sys
path, n, expr = sys.argv[1], int(sys.argv[2]), sys.argv[3]
lines = open(path).read().split("\n")
l = lines[n - 1]
lines[n - 1] = eval(expr)
open(path, "w").write("\n".join(lines))
PY
  (cd "$d" && "$pre" < /dev/null > qelpre.log 2>&1) && { fail "messages.md 4.1: $1 is taken"; return; }
  k=$(entry_of "$d/qelpre.log")
  case $k in
    "") fail "messages.md 4.1: $1: no line of the refusal is an entry"; grep -m3 -E 'ERROR|REACTION' "$d/qelpre.log" ;;
    "$4"*) ok "$1: refused, with the entry \`$k\`"
           [ -z "${5:-}" ] || grep -F -- "- \`$k\`" "$src/docs/messages.md" | grep -q -- "$5" \
             || fail "messages.md 4.1: the entry \`$k\` does not say \"$5\"" ;;
    *) fail "messages.md 4.1: $1: the refusal has no entry beginning \"$4\" (found: \"$k\")" ;;
  esac
}
# A character other than +, = or > in a separator column is refused where it
# stands; a line whose separators are all + is one side of four species.
slip "a - typed as the arrow" 16 "l[:17] + '-' + l[18:]" "ERROR - …: COLUMN … (SEPARATOR …) HOLDS" "separator column"
slip "a + typed as the arrow" 16 "l[:17] + '+' + l[18:]" "MORE THAN 3 EDUCTS IN THE FOLLOWING REACTION:"
slip "a third body on one side" 6 "l[:35] + ' ' * 10 + l[45:]" "THIRD BODIES NOT BALANCED IN REACTION"
# >= begun a column early: the name field before it holds the >; whatever
# line the refusal begins with, its entry names the separator columns.
slip ">= typed into a name field" 16 "l[:16] + '>=' + l[18:]" "" "separator"

# ---- The minus the listing prints (docs/) ----------------------------------------
# Codes and values a user types or a listing prints are written with "-",
# not the typographic minus, so that a search for "-6" finds them.
bad=$(grep -n $'\u2212' "$src/docs/messages.md" | head -3)
[ -z "$bad" ] && ok "messages.md has no typographic minus" || fail "messages.md writes a typographic minus: $bad"
bad=$(grep -n -E $'([Cc]odes?|CODE|IDID|`?NT`?|`?Extrap\\.`?|`?ILDM`?|`?LaLoop`?|`?INMAN`?|`?Complx`?) \u2212[0-9]|\\| \u2212[0-9]+(\u2026| \\|)' "$src"/docs/*.md | head -3)
[ -z "$bad" ] && ok "docs/ write codes and option values with -" || fail "a code or option value with a typographic minus: $bad"

echo "guide_texts_check: $failures failure(s)"
[ "$failures" -eq 0 ]
