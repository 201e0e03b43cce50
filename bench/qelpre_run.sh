# Sourced by the qelpre timing scripts; $pre is the qelpre to time.
run() {  # run DIR: seconds of one qelpre run
  local d=$1 t0 t1
  t0=$(date +%s.%N)
  (cd "$d" && "$pre" < /dev/null > qelpre.log 2>&1) || { echo "qelpre failed in $d" >&2; tail "$d/qelpre.log" >&2; exit 2; }
  t1=$(date +%s.%N)
  echo "$t1 - $t0" | bc -l
}
