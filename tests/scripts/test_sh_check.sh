#!/usr/bin/env bash
# Runs scripts/test.sh with its build, install and fuzz steps replaced by
# stubs and the real ctest: the script must configure both builds with the
# tests on, a build folder without tests must make it fail, every phase
# reports its time and processes, and the sanitizer run leaves out the tests of
# tests/optimised_only.txt, and those alone.
set -euo pipefail
src=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/top/scripts" "$tmp/top/tests"
cp "$src/scripts/test.sh" "$src/scripts/fast-tmp.sh" "$tmp/top/scripts/"
cp "$src/tests/optimised_only.txt" "$src/tests/optimised_only.sh" "$tmp/top/tests/"
# The first test of the form SUITE.NAME that the list names, a name that
# differs from it where a pattern would take its point for any character,
# and one that begins with it.
listed=$(grep -v -e '^#' -e '^[[:space:]]*$' "$src/tests/optimised_only.txt" | cut -d'|' -f1 |
         sed 's/[[:space:]]*$//' | grep -F . | head -1)
[ -n "$listed" ] || { echo "FAIL: tests/optimised_only.txt names no test SUITE.NAME"; exit 1; }
near=${listed/./X}
echo 'exit 0' > "$tmp/top/scripts/install-deps.sh"
echo "touch '$tmp/fuzz.ran'" > "$tmp/top/scripts/fuzz.sh"
fail() { echo "FAIL: $*"; exit 1; }

# 1. Build folders as a build with QELKIN_TESTS=OFF leaves them: no tests.
cat > "$tmp/top/scripts/build.sh" <<STUB
dir=\$1; shift
echo "\$dir \$*" >> '$tmp/build.args'
mkdir -p "\$dir"
STUB
if bash "$tmp/top/scripts/test.sh" > "$tmp/out1" 2>&1; then
  cat "$tmp/out1"; fail "an empty optimised suite ended with success"
fi
grep -q 'No tests were found' "$tmp/out1" || { cat "$tmp/out1"; fail "ctest did not look for tests"; }
[ ! -e "$tmp/fuzz.ran" ] || fail "went on to fuzzing after an empty suite"
grep -q -- '-DQELKIN_TESTS=ON' <(head -1 "$tmp/build.args") || fail "release build configured without tests: $(head -1 "$tmp/build.args")"

# 2. Build folders that hold passing tests: both stages and fuzzing run.  In
# the sanitizer build the listed test fails (it must not run there) and the
# near name passes (it must run: it leaves a mark).
rm -rf "$tmp/build.args" "$tmp/top/build"
cat > "$tmp/top/scripts/build.sh" <<STUB
dir=\$1; shift
echo "\$dir \$*" >> '$tmp/build.args'
mkdir -p "\$dir"
case "\$dir" in
  */sanitize) listed_runs=false ;;
  *) listed_runs=true ;;
esac
{ echo 'add_test(one "true")'
  echo "add_test([=[$listed]=] \$listed_runs)"
  echo "add_test([=[$near]=] touch \$dir/near.ran)"
  echo "add_test([=[${listed}2]=] touch \$dir/longer.ran)"; } > "\$dir/CTestTestfile.cmake"
STUB
bash "$tmp/top/scripts/test.sh" > "$tmp/out2" 2>&1 || { cat "$tmp/out2"; fail "a passing suite failed"; }
[ -e "$tmp/fuzz.ran" ] || fail "fuzzing did not run"
[ "$(wc -l < "$tmp/build.args")" -eq 2 ] || fail "expected two builds: $(cat "$tmp/build.args")"
while read -r line; do
  case " $line " in
    *" -DQELKIN_TESTS=ON "*) ;;
    *) fail "build configured without tests: $line" ;;
  esac
done < "$tmp/build.args"
grep -q '/build/release ' "$tmp/build.args" || fail "no optimised build"
grep -q '/build/sanitize .*-DQELKIN_SANITIZE=ON' "$tmp/build.args" || fail "no sanitizer build"
[ -e "$tmp/top/build/sanitize/near.ran" ] || fail "the sanitizer run left out $near, which the list does not name"
[ -e "$tmp/top/build/sanitize/longer.ran" ] || fail "the sanitizer run left out ${listed}2, which the list does not name"
for p in installation "optimised build" "optimised tests" "sanitizer build" "sanitizer tests" fuzzing; do
  grep -Eq "^== $p: wall [0-9]+ s, processor [0-9]+ s, processes [0-9]+$" "$tmp/out2" || { cat "$tmp/out2"; fail "no time of phase $p"; }
done
echo "scripts/test.sh: OK"
