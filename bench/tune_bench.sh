#!/usr/bin/env bash
# Tuner benchmark: for each real example (iris, wine, breast-cancer), the test accuracy over
# all test rows (an unclassified row counts as wrong) of the importer's settings
# (imported.cvp) and of the settings corvela-tune chooses from them on the training part
# alone, with a fixed budget of candidates; also the tuner's time and its cross-validated
# figure.
#
#   bash bench/tune_bench.sh [build-dir] [candidates]   (defaults: build, 300; the
#                                                       programs must be built)
#
# The fixed candidate budget makes the choice the same on every machine; only the time
# differs. Run it alone on the machine (under the build lock) for stable times.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
candidates="${2:-300}"
for program in corvela corvela-tune corvela-report; do
  [ -x "$build/$program" ] || { echo "build $build/$program first" >&2; exit 1; }
done

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# accuracy_of FOLDER NAME DESCRIPTION: runs the description and prints the accuracy over all
# test rows, as corvela-report works it out.
accuracy_of() {
  (cd "$1" && "$build/corvela" "$3" >/dev/null)
  "$build/corvela-report" "$1/$2.out" --format csv | sed -n 's/^accuracy,,,//p'
}

printf '%-14s %10s %10s %12s %10s\n' example imported tuned "cv (tuned)" "tune time"
for pair in iris:iris wine:wine breast-cancer:breast_cancer; do
  folder="${pair%%:*}"
  name="${pair##*:}"
  dir="$work/$folder"
  mkdir -p "$dir"
  cp "$root/examples/$folder/imported.cvp" "$root/examples/$folder"/*.trn \
    "$root/examples/$folder"/*.tst "$dir/"
  before="$(accuracy_of "$dir" "$name" imported.cvp)"
  start=$(date +%s.%N)
  said="$(cd "$dir" && "$build/corvela-tune" imported.cvp --max-candidates "$candidates" \
    --budget 100000 --seed 1)"
  end=$(date +%s.%N)
  cv="$(echo "$said" | sed -n 's/^  the chosen settings: *//p')"
  after="$(accuracy_of "$dir" "$name" imported.tuned.cvp)"
  printf '%-14s %10s %10s %12s %9.1fs\n' "$folder" "$before" "$after" "$cv" \
    "$(awk -v a="$start" -v b="$end" 'BEGIN { print b - a }')"
done
