#!/usr/bin/env bash
# suite_tests.cmake on a stand-in test program: one test per suite, the
# listed cases left out of their suite's filter, a suite of listed cases
# alone left out, every case in the list of cases; and the times of a run
# summed per suite (suite_costs.awk).
set -euo pipefail
src=$1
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
LIST
STUB
chmod +x "$tmp/test_stub"
cat > "$tmp/list.txt" <<'LIST'
# a remark
Plain.Heavy | Plain.First | why
Cases/Table.Row/1  # GetParam() = b | Cases/Table.Row/0  # GetParam() = a | why
OnlyHeavy.Long | Plain.First | why
guide_studies_x | Plain.First | why
LIST
cmake -DPROGRAM="$tmp/test_stub" -DOUT="$tmp/out.cmake" -DLIST="$tmp/list.txt" -DWORKDIR="$tmp" \
  -P "$src/tests/suite_tests.cmake" || fail "suite_tests.cmake failed"
grep -qF '[==[test_stub:Plain.*]==]' "$tmp/out.cmake" || fail "no test for suite Plain: $(cat "$tmp/out.cmake")"
grep -qF -- '--gtest_filter=Plain.*:-Plain.Heavy]==]' "$tmp/out.cmake" || fail "Plain.Heavy is not left out"
grep -qF -- '--gtest_filter=Cases/Table.*:-Cases/Table.Row/1]==]' "$tmp/out.cmake" || fail "Cases/Table.Row/1 is not left out"
! grep -qF 'OnlyHeavy' "$tmp/out.cmake" || fail "a suite of listed cases alone is run"
[ "$(grep -c '^add_test' "$tmp/out.cmake")" -eq 2 ] || fail "expected two tests: $(cat "$tmp/out.cmake")"
printf 'run\tPlain.First\noptimised only\tPlain.Heavy\nrun\tCases/Table.Row/0  # GetParam() = a\noptimised only\tCases/Table.Row/1  # GetParam() = b\noptimised only\tOnlyHeavy.Long\n' > "$tmp/want"
diff "$tmp/want" "$tmp/out_cases.txt" || fail "the list of cases differs"
# A line the listing should not hold is refused, not passed over.
printf '#!/bin/sh\necho "Plain."\necho "  First"\necho "stray words"\n' > "$tmp/test_bad"
chmod +x "$tmp/test_bad"
if cmake -DPROGRAM="$tmp/test_bad" -DOUT="$tmp/bad.cmake" -DLIST="$tmp/list.txt" -DWORKDIR="$tmp" \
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
printf 'test_stub:Plain.*\ntest_stub:Cases/Table.*\nguide_texts\ntest_stub:None.*\n' |
  awk -f "$src/tests/suite_costs.awk" "$tmp/ctest.log" - > "$tmp/costs"
printf 'test_stub:Plain.* 1 5.5000\ntest_stub:Cases/Table.* 1 2.2500\nguide_texts 1 7.00\n---\n' > "$tmp/want"
diff "$tmp/want" "$tmp/costs" || fail "the suites' times differ"
echo "suite_tests.cmake: OK"
