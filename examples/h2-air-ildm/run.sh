#!/usr/bin/env bash
# Runs the hydrogen-air ILDM case: "1d" (default) or "2d" table.
# Usage: examples/h2-air-ildm/run.sh [1d|2d] [build directory]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
dim=${1:-1d}
build=${2:-$top/build/release}
run="$top/build/h2-air-ildm-$dim"
rm -rf "$run"; mkdir -p "$run"
cp "$here/fort.2.$dim" "$run/fort.2"
cp "$top/examples/h2-air/fort.4" "$top/examples/h2-air/fort.9" "$run/"
cd "$run"
"$build/qelpre/qelpre" </dev/null > qelpre.log
"$build/qelsim/qelsim" </dev/null > qelsim.log
tail -n 4 qelsim.log
echo "Table in $run: fort.94 (table file), fort.85 (Tecplot), qelsim.log (listing)"
