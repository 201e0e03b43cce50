#!/usr/bin/env bash
# suite_tests.cmake on a stand-in test program: one test per suite, the
# listed cases left out of their suite's filter, a suite of listed cases
# alone left out, a suite named in the split list run case by case, every
# case in the list of cases; and the times of a run summed per suite
# (suite_costs.awk).  With a stand-in test program (STAND_IN, built from
# suite_stand_in.cpp), whose case ends the process with status 0 when
# QELKIN_PLANT_EARLY_EXIT is set: its suite's test, run by ctest as
# suite_tests.cmake writes it, and the case run alone (as the optimised
# build runs it) pass without the plant and fail with it, naming the case.
#
# suite_tests_check.sh SOURCE [STAND_IN]
set -euo pipefail
src=$1
stand_in=${2:-}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
cat > "$tmp/test_stub" <<'STUB'
#!/bin/sh
echo "Running main() from ./googletest/src/gtest_main.cc"
cat <<'LIST'
Plain.
  First
  Heavy
Cases/Table.
  Row/0  # GetParam() = a
  Row/1  # GetParam() = b
OnlyHeavy.
  Long
Split.
  One
  Two
  Heavy
LIST
STUB
chmod +x "$tmp/test_stub"
cat > "$tmp/list.txt" <<'LIST'
# a remark
Plain.Heavy | Plain.First | why
Cases/Table.Row/1  # GetParam() = b | Cases/Table.Row/0  # GetParam() = a | why
OnlyHeavy.Long | Plain.First | why
Split.Heavy | Split.One | why
guide_studies_x | Plain.First | why
LIST
printf '# a remark\nSplit | why\n' > "$tmp/split.txt"
cmake -DPROGRAM="$tmp/test_stub" -DOUT="$tmp/out.cmake" -DLIST="$tmp/list.txt" -DSPLIT="$tmp/split.txt" -DWORKDIR="$tmp" \
  -P "$src/tests/suite_tests.cmake" || fail "suite_tests.cmake failed"
grep -qF '[==[test_stub:Plain.*]==]' "$tmp/out.cmake" || fail "no test for suite Plain: $(cat "$tmp/out.cmake")"
grep -qF -- '--gtest_filter=Plain.*:-Plain.Heavy]==]' "$tmp/out.cmake" || fail "Plain.Heavy is not left out"
grep -qF -- '--gtest_filter=Cases/Table.*:-Cases/Table.Row/1]==]' "$tmp/out.cmake" || fail "Cases/Table.Row/1 is not left out"
! grep -qF 'OnlyHeavy' "$tmp/out.cmake" || fail "a suite of listed cases alone is run"
# The suite to split runs case by case, its listed case left out.
grep -qF '[==[test_stub:Split.One]==] [==['"$tmp"'/test_stub]==] [==[--gtest_filter=Split.One]==]' "$tmp/out.cmake" ||
  fail "Split.One is no test of its own"
grep -qF '[==[test_stub:Split.Two]==]' "$tmp/out.cmake" || fail "Split.Two is no test of its own"
! grep -qF 'Split.Heavy' "$tmp/out.cmake" || fail "the listed Split.Heavy runs"
[ "$(grep -c '^add_test' "$tmp/out.cmake")" -eq 4 ] || fail "expected four tests: $(cat "$tmp/out.cmake")"
printf 'run\tPlain.First\noptimised only\tPlain.Heavy\nrun\tCases/Table.Row/0  # GetParam() = a\noptimised only\tCases/Table.Row/1  # GetParam() = b\noptimised only\tOnlyHeavy.Long\nrun\tSplit.One\nrun\tSplit.Two\noptimised only\tSplit.Heavy\n' > "$tmp/want"
diff "$tmp/want" "$tmp/out_cases.txt" || fail "the list of cases differs"
# A build of the studies alone: the listed cases, each a test of its own
# named as the list names it, and nothing else.
cmake -DPROGRAM="$tmp/test_stub" -DOUT="$tmp/studies.cmake" -DLIST="$tmp/list.txt" -DSPLIT="$tmp/split.txt" \
  -DWORKDIR="$tmp" -DSCOPE=studies -P "$src/tests/suite_tests.cmake" || fail "suite_tests.cmake failed for the studies"
for c in 'Plain.Heavy]==] [==[X]==] [==[--gtest_filter=Plain.Heavy]==]' \
         'Cases/Table.Row/1  # GetParam() = b]==] [==[X]==] [==[--gtest_filter=Cases/Table.Row/1]==]' \
         'OnlyHeavy.Long]==] [==[X]==] [==[--gtest_filter=OnlyHeavy.Long]==]' \
         'Split.Heavy]==] [==[X]==] [==[--gtest_filter=Split.Heavy]==]'; do
  grep -qF "add_test([==[${c/X/$tmp/test_stub})" "$tmp/studies.cmake" || fail "the studies lack $c: $(cat "$tmp/studies.cmake")"
done
[ "$(grep -c '^add_test' "$tmp/studies.cmake")" -eq 4 ] || fail "expected the four listed cases alone: $(cat "$tmp/studies.cmake")"
# A line the listing should not hold is refused, not passed over.
printf '#!/bin/sh\necho "Plain."\necho "  First"\necho "stray words"\n' > "$tmp/test_bad"
chmod +x "$tmp/test_bad"
if cmake -DPROGRAM="$tmp/test_bad" -DOUT="$tmp/bad.cmake" -DLIST="$tmp/list.txt" -DSPLIT="$tmp/split.txt" -DWORKDIR="$tmp" \
     -P "$src/tests/suite_tests.cmake" > "$tmp/bad.log" 2>&1; then
  fail "a listing with a stray line was taken"
fi
grep -q 'not understood: stray words' "$tmp/bad.log" || fail "the stray line is not named: $(cat "$tmp/bad.log")"
# The times of the cases of a run, summed per suite.
cat > "$tmp/ctest.log" <<'LOG'
    Start 1: Plain.First
1/4 Test #1: Plain.First ......................   Passed    1.50 sec
2/4 Test #2: Cases/Table.Row/0  # GetParam() = a ...   Passed    2.25 sec
3/4 Test #3: Plain.Heavy ......................***Skipped   4.00 sec
  4/4 Test  #4: guide_texts ....................***Failed    7.00 sec
LOG
printf 'test_stub:Plain.*\ntest_stub:Cases/Table.*\nguide_texts\ntest_stub:None.*\ntest_stub:Plain.Heavy\n' |
  awk -f "$src/tests/suite_costs.awk" "$tmp/ctest.log" - > "$tmp/costs"
printf 'test_stub:Plain.* 1 5.5000\ntest_stub:Cases/Table.* 1 2.2500\nguide_texts 1 7.00\ntest_stub:Plain.Heavy 1 4.00\n---\n' > "$tmp/want"
diff "$tmp/want" "$tmp/costs" || fail "the suites' times differ"
if [ -n "$stand_in" ]; then
  : > "$tmp/none.txt"
  mkdir "$tmp/run"
  cmake -DPROGRAM="$stand_in" -DOUT="$tmp/run/suites.cmake" -DLIST="$tmp/none.txt" -DSPLIT="$tmp/none.txt" \
    -DWORKDIR="$tmp/run" -P "$src/tests/suite_tests.cmake" || fail "suite_tests.cmake failed on the stand-in"
  name=$(basename "$stand_in")
  grep -qF "[==[$name:Plain.*]==]" "$tmp/run/suites.cmake" || fail "no test for the stand-in's suite: $(cat "$tmp/run/suites.cmake")"
  printf 'include("%s/run/suites.cmake")\n' "$tmp" > "$tmp/run/CTestTestfile.cmake"
  (cd "$tmp/run" && env -u QELKIN_PLANT_EARLY_EXIT ctest --output-on-failure > "$tmp/clean.log" 2>&1) ||
    fail "the stand-in's suite fails without the planted exit: $(cat "$tmp/clean.log")"
  if (cd "$tmp/run" && QELKIN_PLANT_EARLY_EXIT=1 ctest --output-on-failure > "$tmp/planted.log" 2>&1); then
    fail "a case that ends the process with status 0 passes its suite: $(cat "$tmp/planted.log")"
  fi
  grep -qF "The process was ended while the case Plain.EndsTheProcess ran" "$tmp/planted.log" ||
    fail "the case that ended the suite's process is not named: $(cat "$tmp/planted.log")"
  # The case run alone, as the optimised build's test of it runs it.
  (cd "$tmp/run" && env -u QELKIN_PLANT_EARLY_EXIT "$stand_in" --gtest_filter=Plain.EndsTheProcess > "$tmp/case.log" 2>&1) ||
    fail "the case alone fails without the planted exit: $(cat "$tmp/case.log")"
  if (cd "$tmp/run" && QELKIN_PLANT_EARLY_EXIT=1 "$stand_in" --gtest_filter=Plain.EndsTheProcess > "$tmp/case.log" 2>&1); then
    fail "a case that ends the process with status 0 passes when run alone: $(cat "$tmp/case.log")"
  fi
  grep -qF "The process was ended while the case Plain.EndsTheProcess ran" "$tmp/case.log" ||
    fail "the case that ended its process is not named: $(cat "$tmp/case.log")"
fi
echo "suite_tests.cmake: OK"
