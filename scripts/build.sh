#!/usr/bin/env bash
# build.sh DIR [cmake options...]: configures and builds into DIR.
#
# Where ccache is installed, the compilers run through it: a clean clone
# then takes the objects that an earlier build of the same sources with the
# same options left in the cache (paths are taken relative to the top of the
# clone, so a clone in another folder finds them too).  CCACHE_DISABLE=1
# builds without it.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
dir=$1; shift
launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  export CCACHE_BASEDIR=$top CCACHE_NOHASHDIR=1
  # The precompiled headers of the test programs.
  export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
else
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER= -DCMAKE_C_COMPILER_LAUNCHER=)
fi
cmake -S "$top" -B "$dir" -G Ninja "${launcher[@]}" "$@" >/dev/null
cmake --build "$dir" -j "$(nproc)"
