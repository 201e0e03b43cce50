# awk -f suite_costs.awk CTEST-OUTPUT NAMES: the times of the tests NAMES
# (one per line) in ctest's CTestCostData.txt form ("NAME RUNS TIME", then
# "---"), taken from what ctest printed for a run in another build
# ("  12/345 Test  #67: NAME ......   Passed    0.39 sec").  A test
# "PROGRAM:SUITE.*" (one process for a GoogleTest suite, suite_tests.cmake)
# takes the sum of the times of the suite's cases, "SUITE.CASE"; any other
# test the time of the test of its name.  A test without a time is left
# out (ctest runs it as it comes).
FNR == NR {
  if (match($0, /^ *[0-9]+\/[0-9]+ Test +#[0-9]+: /) && match($0, / [0-9.]+ sec$/)) {
    line = $0
    sub(/^ *[0-9]+\/[0-9]+ Test +#[0-9]+: /, "", line)
    t = line
    sub(/ sec$/, "", t)
    sub(/.* /, "", t)
    name = line
    sub(/ \.+ *[^ ]* +[0-9.]+ sec$/, "", name)
    time[name] = t
    dot = index(name, ".")
    if (dot > 0) suite[substr(name, 1, dot - 1)] += t
  }
  next
}
{
  n = $0
  if (n ~ /^[^:]+:.+\.\*$/) {
    s = substr(n, index(n, ":") + 1)
    s = substr(s, 1, length(s) - 2)
    if (s in suite) printf "%s 1 %.4f\n", n, suite[s]
  } else if (n in time) {
    printf "%s 1 %s\n", n, time[n]
  }
}
END { print "---" }
