#!/usr/bin/env bash
# Queue-bound benchmark: a search whose queue, left unbounded, passes 2,000,000 entries.
# The training set has 6000 rows of 17 nominal attributes of 16 values each and a class of
# two values drawn at random, so hardly any node is significant: with "cardinality" the
# search goes breadth first and, with "max-conds 3", holds nearly every node of three
# conditions in its queue at once (over 2.1 million, of one or two rows each, below some
# 35,000 nodes of two conditions, few enough for reduction to fold them under a limit of
# 50,000). The same search is run
#   - bounded by the default limits ("max-mem-queue-size" and "queue-save-factor" 100000),
#   - bounded by "max-mem-queue-size 50000" (the tree saved every 100000 nodes as well),
#   - and, with `large` as second argument, bounded at 2,000,000 entries only, which shows
#     that the queue passes that size (about 1 GB of memory),
# and each reports its time, nodes expanded, rules, peak memory and largest queue. Where
# perf can sample the program, the share of the run spent reducing and reconditioning the
# queue (and saving the tree) is reported too.
#
#   bash bench/queue_bench.sh [build-dir] [large]   (the binary must be built)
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

awk 'BEGIN {
  x = 4242
  for (r = 0; r < 6000; r++) {
    line = ""
    for (a = 0; a < 18; a++) {
      x = (x * 16807) % 2147483647
      if (a < 17) line = line "v" int(x / 2147483647 * 16) " "
      else line = line "k" int(x / 2147483647 * 2)
    }
    print line
  }
}' > "$work/queue.trn"

describe() {  # describe <folder> <process lines>
  mkdir -p "$1"
  {
    printf 'files\ntset-file ../queue.trn\nlog-file run.log\nlog-level 2\nattributes\n'
    for a in $(seq 0 16); do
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
  if [ "$havePerf" = 1 ] && [ "$1" != limit-2000000 ]; then
    (cd "$dir" && perf record -q -F 199 --call-graph dwarf,8192 -o perf.data "$bin" run.cvp > /dev/null 2>&1 &&
       perf report -i perf.data --children --stdio 2> /dev/null |
       awk '/reduce_queue|recondition_queue|write_setree_file/ && $1 ~ /%$/ {
              name = $NF; sub(/\(.*/, "", name)
              if (!(name in seen)) { seen[name] = $1; order[++n] = name }
            }
            END { for (i = 1; i <= n; i++) printf "    %-40s %s of the run\n", order[i], seen[order[i]] }')
  fi
}

printf 'rows 6000, attributes 17 of 16 values, classes 2, max-conds 3, breadth first\n'
run default-limits ''
run max-queue-50000 $'max-mem-queue-size 50000\n'
if [ "$withLarge" = large ]; then
  run limit-2000000 $'max-mem-queue-size 2000000\nqueue-save-factor 2000000000\n'
fi
