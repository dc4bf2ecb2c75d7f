#!/usr/bin/env bash
# Builds corvela and runs it on the shipped weather example. The example is copied into a
# fresh temporary folder first, so its output and log files land there and the repository
# stays clean; the script then prints every file the run wrote.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"
bash scripts/install_deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j2 --target corvela

work="$(mktemp -d "${TMPDIR:-/tmp}/corvela-demo-XXXXXX")"
cp examples/weather/* "$work/"
echo "== corvela weather.cvp (in $work)"
status=0
(cd "$work" && "$root/build/corvela" weather.cvp) || status=$?
echo "== exit status: $status"
for f in "$work"/*; do
  case "$(basename "$f")" in
    weather.cvp | weather.trn | weather.tst) continue ;;
  esac
  echo "== $(basename "$f")"
  cat "$f"
done
exit "$status"
