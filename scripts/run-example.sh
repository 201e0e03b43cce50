#!/usr/bin/env bash
# Installs what is missing, builds the programs and runs the bundled
# hydrogen-air ignition case in build/example-run.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/scripts/install-deps.sh"
bash "$top/scripts/build.sh" "$top/build/release" -DCMAKE_BUILD_TYPE=Release -DQELKIN_TESTS=OFF
run="$top/build/example-run"
rm -rf "$run"; mkdir -p "$run"
cp "$top"/examples/h2-air/fort.2 "$top"/examples/h2-air/fort.4 "$top"/examples/h2-air/fort.9 "$run"/
cd "$run"
echo "== qelpre (listing: $run/qelpre.log)"
"$top/build/release/qelpre/qelpre" </dev/null | tee qelpre.log | tail -n 5
if [ -x "$top/build/release/qelsim/qelsim" ]; then
  echo "== qelsim (listing: $run/qelsim.log)"
  "$top/build/release/qelsim/qelsim" </dev/null > qelsim.log
  tail -n 5 qelsim.log
  echo "Results in $run: fort.29 (result table), fort.18 (state blocks), qelsim.log (listing)"
else
  echo "qelsim is not built yet; the problem file is $run/fort.3"
fi
