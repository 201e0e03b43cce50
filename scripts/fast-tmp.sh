# Sourced by scripts/test.sh and scripts/fuzz.sh: points TMPDIR at a new
# folder in memory (/dev/shm) where the machine has one with room, and sets
# fast_tmp to it (empty otherwise) for the caller to remove at its end.  The
# tests and the fuzz targets write their files under TMPDIR, and the front
# end's saves wait for the disk (fsync) at each: 1,400 generated projects
# took 53 s of waiting on a disk and 19 s in memory, the same inputs in the
# same order.  A TMPDIR already in memory is kept.
fast_tmp=""
case "${TMPDIR:-}" in
  /dev/shm/*) ;;
  *)
    if [ -d /dev/shm ] && [ -w /dev/shm ] &&
       [ "$(df -Pk /dev/shm 2>/dev/null | awk 'NR == 2 { print $4 }')" -gt 2000000 ] 2>/dev/null; then
      if fast_tmp=$(mktemp -d /dev/shm/qelkin-tmp.XXXXXX 2>/dev/null); then
        export TMPDIR=$fast_tmp
      else
        fast_tmp=""
      fi
    fi
    ;;
esac
