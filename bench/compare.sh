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
  local dir="$work/learn-100k/input"
  mkdir -p "$dir"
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
      if (n[0] > 0.7 && v[0] == 0) c = 0
      else if (n[1] < 0.3 || v[1] == 2) c = 1
      else c = 2
      x = (x * 16807) % 2147483647
      if (x / 2147483647 < 0.1) { x = (x * 16807) % 2147483647; c = int(x / 2147483647 * 3) }
      print line "k" c
    }
  }' > "$dir/bench.trn"
  cat > "$dir/bench.cvp" <<'CVP'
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
  echo bench.cvp
}

# 1,000,000 training lines of five nominal attributes and a class that follows three of
# them with one line in eight relabelled; identical lines merge, so the time goes to
# reading, coding and merging. 200,000 test lines drawn the same way, a third of them with
# values of a, c and d that no training line has, so that most of those are classified by
# rules that miss some of their conditions.
make_million() {
  local dir="$work/learn-test-1m/input"
  mkdir -p "$dir"
  awk -v lines=1000000 -v seed=777 -v odd=0 'function draw(n) {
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
    }' > "$dir/million.trn"
  awk -v lines=200000 -v seed=4242 -v odd=1 'function draw(n) {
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
    }' > "$dir/million.tst"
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
