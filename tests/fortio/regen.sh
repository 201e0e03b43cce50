#!/bin/sh
# Regenerates the expected outputs of the case tables with gfortran:
#   tests/fortio/regen.sh <build-dir>
# (the build dir must hold the twingen tool: cmake --build <dir> --target twingen)
set -e
here=$(cd "$(dirname "$0")" && pwd)
build=${1:?usage: regen.sh <build-dir>}
tool="$build/tests/twingen"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
for cases in "$here"/cases/*.cases; do
  "$tool" gen < "$cases" > "$tmp/twin.f90"
  gfortran -ffree-line-length-none -fno-range-check "$tmp/twin.f90" -o "$tmp/twin"
  (cd "$tmp" && ./twin > raw.txt)
  "$tool" fix < "$tmp/raw.txt" > "${cases%.cases}.expected"
  echo "wrote ${cases%.cases}.expected"
done
