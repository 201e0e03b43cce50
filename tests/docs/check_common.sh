# check_common.sh, sourced by the guide's checks with their arguments BUILD
# SOURCE: the programs of BUILD, the examples of SOURCE, a scratch folder
# removed at exit, and the failure count that fail() raises.
build=$(cd "$1" && pwd)
src=$(cd "$2" && pwd)
pre=$build/qelpre/qelpre
sim=$build/qelsim/qelsim
ex=$src/examples
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
