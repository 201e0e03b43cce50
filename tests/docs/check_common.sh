# check_common.sh, sourced by guide_check.sh with its arguments BUILD
# SOURCE: the programs of BUILD, the examples of SOURCE, the Python
# interpreter, a scratch folder removed at exit, and the failure count that
# fail() raises.
build=$(cd "$1" && pwd)
src=$(cd "$2" && pwd)
pre=$build/qelpre/qelpre
sim=$build/qelsim/qelsim
ex=$src/examples
# The Python interpreter by its own path (QELKIN_PYTHON, which the tests
# set): a "python3" of the PATH that is a shim starts tens of processes at
# every call.
python=${QELKIN_PYTHON:-$(python3 -c 'import sys; print(sys.executable)')}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
