#!/usr/bin/env bash
# Queue-bound benchmark: a breadth-first search ("cardinality", "max-conds 3") over rows of
# nominal attributes of 16 values each and a class of two values drawn at random, so that
# hardly any node is significant and the queue holds nearly every node of three conditions
# at once. The same search is run bounded by the default limits ("max-mem-queue-size" and
# "queue-save-factor" 100000) and by "max-mem-queue-size 50000", and each run reports its
# time, nodes expanded, rules, peak memory and the largest queue the log shows. Where perf
# can sample the program, the share of the run spent reducing and reconditioning the queue
# and saving the tree is reported too.
#
#   bash bench/queue_bench.sh [build-dir]         3000 rows of 12 attributes: the queue,
#                                                 unbounded, would hold about 480,000 nodes
#                                                 (a third run without limits shows the cost);
#   bash bench/queue_bench.sh [build-dir] large   6000 rows of 17 attributes: the queue,
#                                                 unbounded, would pass 2,000,000 entries (a
#                                                 third run, bounded at 2,000,000 only, shows
#                                                 it); each bounded run takes many minutes.
#
# The data come from a fixed linear congruential stream, so every run learns from the same
# rows. Run it alone on the machine for stable times.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
bin="$(cd "$build" && pwd)/corvela"
[ -x "$bin" ] || { echo "build $bin first" >&2; exit 1; }
withLarge="${2:-}"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

rows=3000
attributes=12
if [ "$withLarge" = large ]; then
  rows=6000
  attributes=17
fi

awk -v rows="$rows" -v attributes="$attributes" 'BEGIN {
  x = 4242
  for (r = 0; r < rows; r++) {
    line = ""
    for (a = 0; a <= attributes; a++) {
      x = (x * 16807) % 2147483647
      if (a < attributes) line = line "v" int(x / 2147483647 * 16) " "
      else line = line "k" int(x / 2147483647 * 2)
    }
    print line
  }
}' > "$work/queue.trn"

describe() {  # describe <folder> <process lines>
  mkdir -p "$1"
  {
    printf 'files\ntset-file ../queue.trn\nlog-file run.log\nlog-level 2\nattributes\n'
    for a in $(seq 0 $((attributes - 1))); do
      printf 'a%d N' "$a"
      for v in $(seq 0 15); do printf ' v%d' "$v"; done
      printf '\n'
    done
    printf 'cls N k0 k1\nprocess\nprocess-type learn\nclass-attr cls\n%s' "$2"
    printf 'learning\nexploration-policy cardinality\nmax-conds 3\n'
    printf 'minimum-significance 0.001\nfinal-rules-file run.rul\n'
  } > "$1/run.cvp"
}

havePerf=0
if command -v perf > /dev/null 2>&1 &&
   perf record -q -o "$work/probe.data" -- true > /dev/null 2>&1; then
  havePerf=1
fi

run() {  # run <name> <process lines>
  local dir="$work/$1"
  describe "$dir" "$2"
  (cd "$dir" && /usr/bin/time -f "%e %M" -o time.txt "$bin" run.cvp > /dev/null)
  local seconds peakKb nodes rules largest
  read -r seconds peakKb < "$dir/time.txt"
  nodes=$(sed -n 's/^Number of search nodes expanded: //p' "$dir/run.log" | tail -1)
  rules=$(sed -n 's/^Number of rules: \([0-9]*\).*/\1/p' "$dir/run.log" | tail -1)
  largest=$(sed -n 's/^Corvela: Must reduce Queue (\([0-9]*\))$/\1/p;
                    s/^Reconditioning Queue (\([0-9]*\))$/\1/p' "$dir/run.log" |
            sort -n | tail -1)
  printf '%-22s time %7.2f s  nodes %8d  rules %4d  peak memory %7.1f MB  largest queue seen %s\n' \
    "$1" "$seconds" "$nodes" "$rules" "$(awk -v k="$peakKb" 'BEGIN { print k / 1024 }')" \
    "${largest:-(not logged)}"
  if [ "$havePerf" = 1 ] && [ "$1" != limit-2000000 ] && [ "$1" != unbounded ]; then
    (cd "$dir" && perf record -q -F 199 --call-graph dwarf,8192 -o perf.data "$bin" run.cvp > /dev/null 2>&1 &&
       perf report -i perf.data --children --stdio 2> /dev/null |
       awk '/reduce_queue|recondition_queue|write_setree_file/ && $1 ~ /%$/ {
              name = $NF; sub(/\(.*/, "", name)
              if (!(name in seen)) { seen[name] = $1; order[++n] = name }
            }
            END { for (i = 1; i <= n; i++) printf "    %-40s %s of the run\n", order[i], seen[order[i]] }')
  fi
}

printf 'rows %d, attributes %d of 16 values, classes 2, max-conds 3, breadth first\n' \
  "$rows" "$attributes"
run default-limits ''
run max-queue-50000 $'max-mem-queue-size 50000\n'
if [ "$withLarge" = large ]; then
  run limit-2000000 $'max-mem-queue-size 2000000\nqueue-save-factor 2000000000\n'
else
  run unbounded $'max-mem-queue-size 100000000\nqueue-save-factor 2000000000\n'
fi
