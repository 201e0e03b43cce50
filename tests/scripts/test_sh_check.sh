#!/usr/bin/env bash
# Runs scripts/test.sh with its build, install and fuzz steps replaced by
# stubs and the real ctest: the script must configure both builds with the
# tests on, and a build folder without tests must make it fail.
set -euo pipefail
src=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/top/scripts"
cp "$src/scripts/test.sh" "$tmp/top/scripts/"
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

# 2. Build folders that hold one passing test: both stages and fuzzing run.
rm -rf "$tmp/build.args" "$tmp/top/build"
cat > "$tmp/top/scripts/build.sh" <<STUB
dir=\$1; shift
echo "\$dir \$*" >> '$tmp/build.args'
mkdir -p "\$dir"
echo 'add_test(one "true")' > "\$dir/CTestTestfile.cmake"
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
echo "scripts/test.sh: OK"
