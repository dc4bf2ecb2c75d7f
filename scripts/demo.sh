#!/usr/bin/env bash
# Builds corvela and corvela-import and runs a learn+test run on the iris example. The
# example is copied into a fresh temporary folder first, so its output and log files land
# there and the repository stays clean; the script then prints the rules learned and the
# test result from the log, and names the folder that holds every file the run wrote.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"
bash scripts/install_deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j2 --target corvela corvela-import corvela-tune corvela-report

work="$(mktemp -d "${TMPDIR:-/tmp}/corvela-demo-XXXXXX")"
cp examples/iris/corvela.cvp examples/iris/iris.trn examples/iris/iris.tst "$work/"
echo "== corvela (in $work, reading corvela.cvp)"
status=0
(cd "$work" && "$root/build/corvela") || status=$?
echo "== exit status: $status"
sed -n '/^Rules in line form/,/^FINAL RULE SET/p' "$work/iris.log"
echo "== every file is in $work: iris.rul (the rules), iris.out (one line per test row), iris.log"
exit "$status"
