#!/usr/bin/env bash
# noise_floor.sh [--quick] [--base COMMIT] [--ulps N ...]: builds the engine
# of commit COMMIT (default 38181a9) with one hook added, every Arrhenius
# rate coefficient of the residual multiplied by 1 + $PERTURB, and runs the
# methane cases of compare.py without and with multipliers of a few units in
# the last place (bench/noise_floor.py).  The table shows how far fort.29
# moves, in units of the integration tolerance, from rounding alone.
# Scratch folder: $QELKIN_BENCH_DIR (default /tmp/qelkin-compare).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
base=38181a9
pass=()
while [ $# -gt 0 ]; do
  case $1 in
    --base) base=$2; shift 2 ;;
    *) pass+=("$1"); shift ;;
  esac
done
work=${QELKIN_BENCH_DIR:-/tmp/qelkin-compare}
src="$work/src-$base-perturbed"
rm -rf "$src"
mkdir -p "$src"
git -C "$top" archive "$base" | tar -x -C "$src"
python3 - "$src/diviva/physchem/mechja.cpp" <<'PY'
import sys
path = sys.argv[1]
text = open(path).read()
# Both forms of the coefficient loop of mechja: with and without the
# derivatives.
lines = ["      k[i] = a[i] * tb * std::exp(std::max(h, detail::kExpFloor));\n",
         "      k = a[i] * std::pow(t, b[i]) * std::exp(std::max(-e[i] / rt, detail::kExpFloor));\n"]
hooks = ["k[i] *= f;", "k *= f;"]
for line, h in zip(lines, hooks):
    if text.count(line) != 1:
        sys.exit(f"{path}: the Arrhenius line to hook is not there once; this script knows commit 38181a9's text")
    text = text.replace(line, line + "      { static const double f = std::getenv(\"PERTURB\") ? "
                        "1.0 + std::atof(std::getenv(\"PERTURB\")) : 1.0;\n        " + h + " }\n")
open(path, 'w').write("#include <cstdlib>\n" + text)
PY
cmake -S "$src" -B "$work/build-perturbed" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQELKIN_TESTS=OFF -DQELKIN_GUI=OFF \
  -DQELKIN_BENCH=OFF >/dev/null
cmake --build "$work/build-perturbed" --target qelpre qelsim -j "${QELKIN_BENCH_JOBS:-4}" >/dev/null
echo "base $base with the multiplier hook"
python3 "$top/bench/noise_floor.py" "$work/build-perturbed/qelsim/qelsim" "$work/noise" "${pass[@]}"
