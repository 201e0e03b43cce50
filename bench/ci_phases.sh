#!/usr/bin/env bash
# ci_phases.sh [--cache DIR] [--keep] [COMMIT]: clones COMMIT of this
# repository (default HEAD) into a scratch folder and runs .ci/run there as CI
# does (CI=true), then prints the wall and processor time (user and system,
# of every process the phase started) and the processes started (the
# kernel's count) of each phase that scripts/test.sh
# reports, and of the whole run, with the machine's number of cores and its
# load before the run.
#
# The compiler cache starts empty (a new machine), in a scratch folder of its
# own; --cache DIR uses DIR instead and keeps it, so that a second call with
# the same DIR measures a clean clone on a machine that has built the project
# before.  --keep keeps the clone (its folder is printed).  Measure on a quiet
# machine: the phases share its cores with anything else that runs.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cache="" keep=0
while [ $# -gt 0 ]; do
  case $1 in
    --cache) cache=$2; shift 2 ;;
    --keep) keep=1; shift ;;
    -*) echo "ci_phases.sh: unknown option $1" >&2; exit 2 ;;
    *) break ;;
  esac
done
commit=$(git -C "$top" rev-parse "${1:-HEAD}")
work=$(mktemp -d /tmp/ci-phases.XXXXXX)
if [ -z "$cache" ]; then
  cache=$work/ccache
fi
mkdir -p "$cache"
[ "$keep" -eq 1 ] || trap 'rm -rf "$work"' EXIT
git clone -q --no-local "$top" "$work/clone"
git -C "$work/clone" checkout -q "$commit"
echo "commit $(git -C "$work/clone" log -1 --format='%h %s' | cut -c1-90)"
echo "cores $(nproc), load before the run: $(cut -d' ' -f1-3 /proc/loadavg)"
log=$work/ci.log
status=0
/usr/bin/time -f "%e %U %S" -o "$work/whole.time" \
  env CI=true CCACHE_DIR="$cache" bash "$work/clone/.ci/run" > "$log" 2>&1 || status=$?
read -r wall user sys < "$work/whole.time"
echo
printf '%-24s %9s %12s %10s\n' phase "wall (s)" "processor (s)" processes
grep -a '^== [^:]*: wall [0-9]* s, processor [0-9]* s\(, processes [0-9]*\)\?$' "$log" |
  sed -E 's/^== (.*): wall ([0-9]+) s, processor ([0-9]+) s(, processes ([0-9]+))?$/\1|\2|\3|\5/' |
  while IFS='|' read -r name w p n; do printf '%-24s %9s %12s %10s\n' "$name" "$w" "$p" "${n:--}"; done
awk -v w="$wall" -v u="$user" -v s="$sys" \
  'BEGIN { printf "%-24s %9.0f %12.0f  (%.1f min wall, %.1f processor-min)\n", "whole run", w, u + s, w / 60, (u + s) / 60 }'
if [ "$status" -ne 0 ]; then
  echo "CI FAILED (exit $status); the end of its output:"
  tail -40 "$log"
fi
[ "$keep" -eq 0 ] || echo "clone and log kept in $work"
exit "$status"
