#!/usr/bin/env bash
# Side-by-side comparison of two builds of corvela on the benchmark problems:
#   - the satellite description of the shared benchmark data (learn+test on real data),
#   - the generated learn benchmark of learn_bench.sh (100,000 rows, learn),
#   - a generated learn+test of 1,000,000 training lines and 200,000 test lines, whose
#     test lines often miss a condition, so that partial matching is exercised too.
# Each problem runs once with each build, in a directory of its own; every file the run
# writes, its output and its log, standard output and standard error, and the exit status
# must be byte-identical between the builds. Prints a table of the times (user CPU seconds,
# the best of RUNS runs, 1 by default) and the speed-up, and exits 1 when any output differs.
#
#   bash bench/compare.sh OLD_BUILD NEW_BUILD      (build folders, or corvela binaries)
#   RUNS=3 BENCH_DATA=/path/to/bench-data bash bench/compare.sh build-old build
#
# The generated data come from fixed linear congruential streams, so every run reads the
# same rows. Run it alone on the machine for stable times.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
[ $# -eq 2 ] || { echo "usage: $0 OLD_BUILD NEW_BUILD" >&2; exit 2; }
binary_of() {
  if [ -d "$1" ]; then echo "$(cd "$1" && pwd)/corvela"; else echo "$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"; fi
}
old="$(binary_of "$1")"
new="$(binary_of "$2")"
for bin in "$old" "$new"; do [ -x "$bin" ] || { echo "no corvela at $bin" >&2; exit 2; }; done
runs="${RUNS:-1}"
data="${BENCH_DATA:-}"
if [ -z "$data" ]; then
  for candidate in "$root/../shared/bench-data" "$root/../../shared/bench-data" /work/shared/bench-data; do
    if [ -f "$candidate/satellite.cvp" ]; then data="$candidate"; break; fi
  done
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# ---- The problems, each in work/<name>/input ----

make_satellite() {
  mkdir -p "$work/satellite/input"
  cp "$data/satellite.cvp" "$data/satellite.trn" "$data/satellite.tst" "$work/satellite/input/"
  echo satellite.cvp
}

# The same rows and description as learn_bench.sh.
make_learn() {
  bash "$root/bench/make_learn_problem.sh" "$work/learn-100k/input"
  echo bench.cvp
}

# Lines of the million-line problem: five nominal attributes and a class that follows three
# of them, one line in eight relabelled; with odd=1 a third of the lines take values of a, c
# and d that no line drawn with odd=0 has.
draw_million_lines() {  # draw_million_lines LINES SEED ODD
  awk -v lines="$1" -v seed="$2" -v odd="$3" 'function draw(n) {
      x = (x * 16807) % 2147483647
      return int(x / 2147483647 * n)
    }
    BEGIN {
      x = seed
      for (r = 0; r < lines; r++) {
        a = draw(4); b = draw(5); c = draw(3); d = draw(6); e = draw(4)
        if (a == 0 && b < 2) k = 0
        else if (c == 2 || d == 5) k = 1
        else if (e == 3) k = 2
        else k = 3
        if (draw(8) == 0) k = draw(4)
        if (odd && draw(3) == 0) { a = 4; c = 3; d = 6 }
        print "a" a, "b" b, "c" c, "d" d, "e" e, "k" k
      }
    }'
}

# 1,000,000 training lines of five nominal attributes and a class that follows three of
# them with one line in eight relabelled; identical lines merge, so the time goes to
# reading, coding and merging. 200,000 test lines drawn the same way, a third of them with
# values of a, c and d that no training line has, so that most of those are classified by
# rules that miss some of their conditions.
make_million() {
  local dir="$work/learn-test-1m/input"
  mkdir -p "$dir"
  draw_million_lines 1000000 777 0 > "$dir/million.trn"
  draw_million_lines 200000 4242 1 > "$dir/million.tst"
  cat > "$dir/million.cvp" <<'CVP'
files
tset-file million.trn
pset-file million.tst
output-file million.out
log-file million.log
log-level 2
attributes
a N a0 a1 a2 a3 a4
b N b0 b1 b2 b3 b4
c N c0 c1 c2 c3
d N d0 d1 d2 d3 d4 d5 d6
e N e0 e1 e2 e3
cls N k0 k1 k2 k3
process
process-type learn+test
class-attr cls
learning
final-rules-file million.rul
exploration-policy support
max-conds 3
min-tset-support 50
min-percent-support 60
classification
resolution-criterion accuracy vote
max-num-mismatches 2
CVP
  echo million.cvp
}

# Runs one build on one problem in work/<name>/<tag>; prints the best user time.
run_one() {
  local name="$1" tag="$2" bin="$3" description="$4"
  local dir="$work/$name/$tag" best=""
  for ((i = 0; i < runs; i++)); do
    rm -rf "$dir"
    cp -r "$work/$name/input" "$dir"
    local status=0
    (cd "$dir" && /usr/bin/time -f "%U" -o ../time.$tag "$bin" "$description" \
      > stdout.txt 2> stderr.txt) || status=$?
    echo "$status" > "$dir/status.txt"
    local t
    t=$(tail -1 "$work/$name/time.$tag")
    if [ -z "$best" ] || awk -v a="$t" -v b="$best" 'BEGIN { exit !(a < b) }'; then best="$t"; fi
  done
  echo "$best"
}

problems=()
[ -n "$data" ] && problems+=("satellite:$(make_satellite)") || echo "no satellite data found: skipped" >&2
problems+=("learn-100k:$(make_learn)")
problems+=("learn-test-1m:$(make_million)")

differ=0
printf "%-16s %10s %10s %9s  %s\n" "problem" "old (s)" "new (s)" "speed-up" "outputs"
for entry in "${problems[@]}"; do
  name="${entry%%:*}"
  description="${entry#*:}"
  oldTime=$(run_one "$name" old "$old" "$description")
  newTime=$(run_one "$name" new "$new" "$description")
  if diff -r "$work/$name/old" "$work/$name/new" > "$work/$name/diff.txt"; then
    same="identical"
  else
    same="DIFFERENT (first lines below)"
    differ=1
  fi
  printf "%-16s %10.2f %10.2f %8.2fx  %s\n" "$name" "$oldTime" "$newTime" \
    "$(awk -v a="$oldTime" -v b="$newTime" 'BEGIN { print (b > 0 ? a / b : 0) }')" "$same"
  [ "$same" = "identical" ] || head -5 "$work/$name/diff.txt"
done
exit "$differ"
