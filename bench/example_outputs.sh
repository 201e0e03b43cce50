#!/usr/bin/env bash
# example_outputs.sh BUILD OUT: runs every example (the manifold variants, the
# relaxation with its answers, the sensitivity pair and the tutorial studies)
# with the programs of BUILD, each in a folder OUT/NAME, leaving every file
# the runs write there.  Two trees of outputs compare with
#   bench/example_outputs.sh --compare OUT1 OUT2
# which lists the files that differ, leaving out the listings' dates and
# timings and the clock-seeded sampling run (ildm-1d-gql).
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)

if [ "${1:-}" = --compare ]; then
  a=$2; b=$3; status=0
  while IFS= read -r f; do
    rel=${f#"$a"/}
    case $rel in ildm-1d-gql/*) continue ;; esac
    if [ ! -f "$b/$rel" ]; then echo "only in $a: $rel"; status=1; continue; fi
    if ! cmp -s "$f" "$b/$rel"; then
      # Listings carry dates and CPU times: compare them without those lines.
      case $rel in
        *.log)
          if diff -q <(grep -v -E 'CPU|TIME|[0-9]{2}:[0-9]{2}:[0-9]{2}|DATE|[Ss]econds' "$f") \
                     <(grep -v -E 'CPU|TIME|[0-9]{2}:[0-9]{2}:[0-9]{2}|DATE|[Ss]econds' "$b/$rel") >/dev/null; then
            continue
          fi ;;
      esac
      echo "differs: $rel"; status=1
    fi
  done < <(find "$a" -type f | sort)
  while IFS= read -r f; do
    rel=${f#"$b"/}
    case $rel in ildm-1d-gql/*) continue ;; esac
    [ -f "$a/$rel" ] || { echo "only in $b: $rel"; status=1; }
  done < <(find "$b" -type f | sort)
  exit $status
fi

build=$(cd "$1" && pwd)
out=$2
rm -rf "$out"; mkdir -p "$out"; out=$(cd "$out" && pwd)
pre=$build/qelpre/qelpre
sim=$build/qelsim/qelsim
ex=$top/examples

# one NAME FORT2 [ANSWERS]: qelpre and qelsim in OUT/NAME with the hydrogen
# data unless the example folder brings its own.
one() {
  local name=$1 src=$2 answers=${3:-/dev/null} d=$out/$1
  mkdir -p "$d"
  cp "$src" "$d/fort.2"
  local dir; dir=$(dirname "$src")
  for f in fort.4 fort.9 fort.1 fort.93; do
    if [ -f "$dir/$f" ]; then cp "$dir/$f" "$d/"; elif [ "$f" = fort.4 ] || [ "$f" = fort.9 ]; then cp "$ex/h2-air/$f" "$d/"; fi
  done
  (cd "$d" && "$pre" < /dev/null > qelpre.log 2>&1; echo "qelpre exit $?" > exit.txt
   "$sim" < "$answers" > qelsim.log 2>&1; echo "qelsim exit $?" >> exit.txt)
}

for e in gri30-methane h2-air h2-air-centre h2-air-detonation h2-air-engine-firing \
         h2-air-engine-motored h2-air-flows h2-air-gsens h2-air-multizone h2-air-wall; do
  one "$e" "$ex/$e/fort.2"
done
# The trajectory dialogue: the answers of the example's README.
printf '0\n0 0.3 0\n0 0 1\n-1\n' > "$out/tgilm.answers"
one h2-air-tgilm "$ex/h2-air-tgilm/fort.2" "$out/tgilm.answers"
rm -f "$out/tgilm.answers"
one h2-air-relax "$ex/h2-air-relax/fort.2" "$ex/h2-air-relax/answers"
for v in 1d 2d 1d-gql; do
  printf '1\n%.0s' $(seq 20) > "$out/answers.tmp"
  one "ildm-$v" "$ex/h2-air-ildm/fort.2.$v" "$out/answers.tmp"
done
rm -f "$out/answers.tmp"
# The table grown from the 1d table.
mkdir -p "$out/ildm-2d-from-1d"
cp "$ex/h2-air-ildm/fort.2.2d-from-1d" "$out/ildm-2d-from-1d/fort.2"
cp "$ex/h2-air/fort.4" "$ex/h2-air/fort.9" "$out/ildm-2d-from-1d/"
cp "$out/ildm-1d/fort.94" "$out/ildm-2d-from-1d/fort.93"
(cd "$out/ildm-2d-from-1d" && "$pre" < /dev/null > qelpre.log 2>&1; echo "qelpre exit $?" > exit.txt
 "$sim" < /dev/null > qelsim.log 2>&1; echo "qelsim exit $?" >> exit.txt)
# The sensitivity example: its table first, then the sensitivities.
s=$out/h2-air-sensitivities
mkdir -p "$s"
cp "$ex/h2-air-sensitivities/"fort.[49] "$s/"
cp "$ex/h2-air-sensitivities/fort.2.table" "$s/fort.2"
(cd "$s" && "$pre" < /dev/null > qelpre-table.log 2>&1; "$sim" < /dev/null > qelsim-table.log 2>&1
 cp "$ex/h2-air-sensitivities/fort.2" fort.2
 "$pre" < /dev/null > qelpre.log 2>&1; echo "qelpre exit $?" > exit.txt
 "$sim" < /dev/null > qelsim.log 2>&1; echo "qelsim exit $?" >> exit.txt)
for t in "$ex"/tutorial/*/; do
  n=$(basename "$t")
  # The manifold study needs the transport data of the hydrogen example.
  [ "$n" = 4-ildm ] && { mkdir -p "$out/tutorial-$n"; cp "$ex/h2-air/fort.1" "$out/tutorial-$n/"; }
  one "tutorial-$n" "$t/fort.2"
done
echo "outputs in $out"
