#!/usr/bin/env bash
# Writes the generated learning problem of the benchmarks into a folder: bench.trn, 100,000
# rows of 12 attributes (six numeric ones discretized to 4-8 intervals by the uniform
# scheme, six nominal ones) and a class of three values that follows a few attributes, and
# bench.cvp, a "learn" run with "exploration-policy support" and "max-conds 3". The rows come
# from a fixed linear congruential stream, so every benchmark learns from the same rows.
#
#   bash bench/make_learn_problem.sh DIR
set -euo pipefail

dir="${1:?usage: make_learn_problem.sh DIR}"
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
    # The class follows a few attributes, with one row in ten relabelled at random.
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
