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
bin="$(cd "$build" && pwd)/corvela"
[ -x "$bin" ] || { echo "build $bin first" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

bash "$root/bench/make_learn_problem.sh" "$work"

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
