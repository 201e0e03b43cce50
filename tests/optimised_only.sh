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
    # The tests of the build, the cases of the suites that run as one test
    # each ("run" or "optimised only" before each) and the list, read once
    # by one awk program.
    names=$(cd "$build" && ctest -N | sed -n 's/^ *Test *#[0-9]*: //p')
    [ -n "$names" ] || { echo "no tests in $build"; exit 1; }
    cases=$(find "$build" -name '*_suites_cases.txt' -exec cat {} + 2>/dev/null || true)
    { printf '%s\n' "$names" | sed 's/^/test\t/'
      [ -z "$cases" ] || printf '%s\n' "$cases" | sed 's/^/case\t/'
      entries | sed 's/^/entry\t/'; } |
      awk -F'\t' -v build="$build" '
        $1 == "test" { test[$2] = 1; next }
        $1 == "case" { test[$3] = 1; incase[$3] = 1; any_cases = 1; if ($2 == "optimised only") left_out[$3] = 1; next }
        $1 == "entry" { n++; name[n] = $2; shorter[n] = $3; why[n] = $4; fields[n] = $5; listed[$2]++ }
        END {
          bad = 0
          for (i = 1; i <= n; i++) {
            if (fields[i] != 3 || name[i] == "" || shorter[i] == "" || why[i] == "") {
              print "optimised_only.txt: \"" name[i] "\": a line holds NAME | SHORTER | WHY"; bad = 1; continue
            }
            if (!(name[i] in test)) { print "optimised_only.txt: " name[i] " is no test of " build; bad = 1 }
            if (!(shorter[i] in test)) { print "optimised_only.txt: " name[i] ": its shorter test " shorter[i] " is no test of " build; bad = 1 }
            if (shorter[i] in listed) { print "optimised_only.txt: " name[i] ": its shorter test " shorter[i] " is on the list itself"; bad = 1 }
            if (any_cases && index(name[i], ".") && (name[i] in incase) && !(name[i] in left_out)) {
              print "optimised_only.txt: " name[i] " runs in its suite in " build; bad = 1
            }
            if (shorter[i] in left_out) { print "optimised_only.txt: " name[i] ": its shorter test " shorter[i] " is left out in " build; bad = 1 }
          }
          if (n == 0) { print "optimised_only.txt names no test"; bad = 1 }
          twice = ""
          for (i = 1; i <= n; i++) if (listed[name[i]] > 1 && !(name[i] in told)) { told[name[i]] = 1; twice = twice (twice == "" ? "" : "\n") name[i] }
          if (twice != "") { print "optimised_only.txt names a test twice: " twice; bad = 1 }
          if (!bad) print "optimised_only.txt: " n " tests, each with its shorter test under the sanitizers"
          exit bad
        }'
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
