#!/usr/bin/env bash
# Learning benchmark: generates a training set of 100,000 rows with 12 attributes (six
# numeric ones discretized to 4-8 intervals by the uniform scheme, six nominal ones) and a
# class of three values, learns rules from it with "exploration-policy support",
# "max-conds 3" and a significance minimum that accepts rules, and reports the nodes
# expanded per second, the total time and the peak memory of the run.
#
#   bash bench/learn_bench.sh [build-dir]     (default: build; the binary must be built)
#
# The data come from a fixed linear congruential stream, so every run learns from the same
# rows. Run it alone on the machine (under the build lock) for stable times.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
bin="$build/corvela"
[ -x "$bin" ] || { echo "build $bin first" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

awk 'BEGIN {
  x = 12345
  for (r = 0; r < 100000; r++) {
    line = ""
    for (a = 0; a < 6; a++) {
      x = (x * 16807) % 2147483647
      n[a] = x / 2147483647
      line = line sprintf("%.4f ", n[a] * 100)
    }
    for (a = 0; a < 6; a++) {
      x = (x * 16807) % 2147483647
      v[a] = int(x / 2147483647 * (3 + a % 4))
      line = line "v" v[a] " "
    }
    # The class follows a few attributes, with one row in ten relabelled at random.
    if (n[0] > 0.7 && v[0] == 0) c = 0
    else if (n[1] < 0.3 || v[1] == 2) c = 1
    else c = 2
    x = (x * 16807) % 2147483647
    if (x / 2147483647 < 0.1) { x = (x * 16807) % 2147483647; c = int(x / 2147483647 * 3) }
    print line "k" c
  }
}' > "$work/bench.trn"

cat > "$work/bench.cvp" <<'CVP'
files
tset-file bench.trn
log-file bench.log
log-level 2
attributes
n0 R S uniform 4
n1 R S uniform 5
n2 R S uniform 6
n3 R S uniform 7
n4 R S uniform 8
n5 R S uniform 6
c0 N v0 v1 v2
c1 N v0 v1 v2 v3
c2 N v0 v1 v2 v3 v4
c3 N v0 v1 v2 v3 v4 v5
c4 N v0 v1 v2
c5 N v0 v1 v2 v3
cls N k0 k1 k2
process
process-type learn
class-attr cls
max-mem-queue-size 100000000
queue-save-factor 2000000000
learning
exploration-policy support
max-conds 3
minimum-significance 0.0001
final-rules-file bench.rul
CVP

cd "$work"
/usr/bin/time -f "%e %M" -o time.txt "$bin" bench.cvp
read -r seconds peakKb < time.txt
nodes=$(sed -n 's/^Number of search nodes expanded: //p' bench.log | tail -1)
rules=$(sed -n 's/^Number of rules: \([0-9]*\).*/\1/p' bench.log | tail -1)
awk -v s="$seconds" -v kb="$peakKb" -v n="$nodes" -v r="$rules" 'BEGIN {
  printf "rows 100000, attributes 12, classes 3\n"
  printf "nodes expanded: %d, rules: %d\n", n, r
  printf "total time: %.2f s\n", s
  printf "nodes expanded per second: %.0f\n", (s > 0 ? n / s : 0)
  printf "peak memory: %.1f MB\n", kb / 1024
}'
