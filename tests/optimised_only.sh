#!/usr/bin/env bash
# optimised_only.sh pattern: the tests of tests/optimised_only.txt as one
#   ctest pattern of whole names, ^NAME$|^NAME$|... (scripts/test.sh leaves
#   them out of the sanitizer run).  ctest's patterns hold at most nine
#   groups, so the pattern has none.  A name is written as ctest lists it
#   (a test of a parameter without a name of its own ends in its parameter:
#   "SUITE.NAME/0  # GetParam() = 3").
# optimised_only.sh check BUILD: every line of the list names a test of the
#   build in BUILD, a shorter test that keeps its code under the sanitizers
#   (a test of the build that the list does not name) and why; exit 1 with
#   the lines that do not.  In a build that runs a GoogleTest suite as one
#   test (tests/suite_tests.cmake), a case is a test of the build as the
#   suite's list of cases (tests/*_suites_cases.txt) names it, and a listed
#   case must be left out of its suite, a shorter case run there.
# optimised_only.sh check-studies BUILD: every line of the list names a test
#   of the build in BUILD, a build of the studies alone (its shorter tests
#   run in the other build, where "check" holds them).
#
# A line of the list: NAME | SHORTER | WHY.  Lines that begin with # and
# empty lines are passed over.
set -euo pipefail
list=$(cd "$(dirname "$0")" && pwd)/optimised_only.txt

entries() {  # NAME<tab>SHORTER<tab>WHY, one line per entry
  grep -v -e '^#' -e '^[[:space:]]*$' "$list" |
    awk -F'|' '{ for (i = 1; i <= NF; ++i) gsub(/^[ \t]+|[ \t]+$/, "", $i);
                 printf "%s\t%s\t%s\t%d\n", $1, $2, $3, NF }'
}

case ${1:-} in
  pattern)
    entries | cut -f1 | sed -e 's/[][\\.^$*+?(){}|]/\\&/g' -e 's/^/^/' -e 's/$/$/' | paste -sd'|' -
    ;;
  check)
    build=$2
    names=$(cd "$build" && ctest -N | sed -n 's/^ *Test *#[0-9]*: //p')
    [ -n "$names" ] || { echo "no tests in $build"; exit 1; }
    # The cases of the suites run as one test each: "run" or "optimised only".
    cases=$(find "$build" -name '*_suites_cases.txt' -exec cat {} + 2>/dev/null || true)
    left_out=$(awk -F'\t' '$1 == "optimised only" { print $2 }' <<<"$cases")
    names=$(printf '%s\n%s' "$names" "$(cut -f2 <<<"$cases")")
    listed=$(entries | cut -f1)
    bad=0 count=0
    while IFS=$'\t' read -r name shorter why fields; do
      count=$((count + 1))
      if [ "$fields" -ne 3 ] || [ -z "$name" ] || [ -z "$shorter" ] || [ -z "$why" ]; then
        echo "optimised_only.txt: \"$name\": a line holds NAME | SHORTER | WHY"; bad=1; continue
      fi
      grep -qxF -- "$name" <<<"$names" || { echo "optimised_only.txt: $name is no test of $build"; bad=1; }
      grep -qxF -- "$shorter" <<<"$names" || { echo "optimised_only.txt: $name: its shorter test $shorter is no test of $build"; bad=1; }
      ! grep -qxF -- "$shorter" <<<"$listed" || { echo "optimised_only.txt: $name: its shorter test $shorter is on the list itself"; bad=1; }
      if [ -n "$cases" ] && grep -qF . <<<"$name" && grep -qxF -- "$name" <<<"$(cut -f2 <<<"$cases")"; then
        grep -qxF -- "$name" <<<"$left_out" || { echo "optimised_only.txt: $name runs in its suite in $build"; bad=1; }
      fi
      ! grep -qxF -- "$shorter" <<<"$left_out" || { echo "optimised_only.txt: $name: its shorter test $shorter is left out in $build"; bad=1; }
    done < <(entries)
    [ "$count" -gt 0 ] || { echo "optimised_only.txt names no test"; bad=1; }
    [ "$(sort <<<"$listed" | uniq -d)" = "" ] || { echo "optimised_only.txt names a test twice: $(sort <<<"$listed" | uniq -d)"; bad=1; }
    [ "$bad" -eq 0 ] && echo "optimised_only.txt: $count tests, each with its shorter test under the sanitizers"
    exit "$bad"
    ;;
  check-studies)
    build=$2
    names=$(cd "$build" && ctest -N | sed -n 's/^ *Test *#[0-9]*: //p')
    bad=0 count=0
    while IFS=$'\t' read -r name shorter why fields; do
      count=$((count + 1))
      grep -qxF -- "$name" <<<"$names" || { echo "optimised_only.txt: $name is no test of $build (a GoogleTest case: is its program in QELKIN_STUDY_PROGRAMS of tests/CMakeLists.txt?)"; bad=1; }
    done < <(entries)
    [ "$count" -gt 0 ] || { echo "optimised_only.txt names no test"; bad=1; }
    [ "$bad" -eq 0 ] && echo "optimised_only.txt: $count tests, each a test of $build"
    exit "$bad"
    ;;
  *)
    echo "usage: optimised_only.sh pattern | check BUILD | check-studies BUILD" >&2
    exit 2
    ;;
esac
