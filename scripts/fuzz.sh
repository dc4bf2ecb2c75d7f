#!/usr/bin/env bash
# Builds the libFuzzer harnesses of fuzz/ with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer in build-fuzz/, then runs each target for a given time:
#
#   bash scripts/fuzz.sh [seconds per target, 60 by default] [target ...]
#
# Targets: description_fuzz training_fuzz rules_fuzz test_file_fuzz impurity_fuzz (all when
# none is named). Each starts from its seed corpus in fuzz/corpus/<name>/ and keeps the inputs
# that reach new code in build-fuzz/corpus/<name>/, so a later run goes on from there. An input
# that crashes, leaks, hangs or trips a sanitizer is saved as build-fuzz/artifacts/<target>-*
# and the script fails; replay it with build-fuzz/fuzz/<target> <file>.
set -euo pipefail
cd "$(dirname "$0")/.."
top="$(pwd)"
seconds="${1:-60}"
[ $# -gt 0 ] && shift
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(description_fuzz training_fuzz rules_fuzz test_file_fuzz impurity_fuzz)

# clang with libFuzzer and the sanitizers' runtimes, installed with apt-get when missing.
probe_dir="$(mktemp -d)"
trap 'rm -rf "$probe_dir"' EXIT
can_fuzz() {
  command -v clang++ >/dev/null 2>&1 &&
    printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }\n' |
      clang++ -fsanitize=fuzzer,address,undefined -x c++ - -o "$probe_dir/probe" >/dev/null 2>&1
}
if ! can_fuzz; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -q
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q clang
  # Some releases ship libFuzzer and the sanitizer runtimes in a package of their own.
  can_fuzz || DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q libclang-rt-dev
  can_fuzz || { echo "fuzz.sh: clang cannot build libFuzzer targets" >&2; exit 1; }
fi
command -v cmake >/dev/null 2>&1 || bash scripts/install_deps.sh

CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCORVELA_FUZZ=ON -DCORVELA_TESTS=OFF >/dev/null
cmake --build build-fuzz -j2 --target "${targets[@]}"

mkdir -p build-fuzz/artifacts
for target in "${targets[@]}"; do
  name="${target%_fuzz}"
  mkdir -p "build-fuzz/corpus/$name"
  # The harnesses write files (a description may name output and log files) in their
  # working folder: a scratch folder of their own, removed afterwards.
  work="$(mktemp -d "$top/build-fuzz/work.XXXXXX")"
  # libFuzzer's own report goes to build-fuzz/<target>.log; the terminal gets one line a
  # target, or the end of that report when the target fails.
  log="$top/build-fuzz/$target.log"
  status=0
  (cd "$work" && ASAN_OPTIONS=detect_leaks=1 "$top/build-fuzz/fuzz/$target" \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$top/build-fuzz/artifacts/$target-" \
    "$top/build-fuzz/corpus/$name" "$top/fuzz/corpus/$name") >"$log" 2>&1 || status=$?
  rm -rf "$work"
  if [ "$status" -ne 0 ]; then
    tail -n 60 "$log" >&2
    echo "fuzz.sh: $target found a failing input (see build-fuzz/artifacts/ and $log)" >&2
    exit "$status"
  fi
  echo "fuzz.sh: $target: $(grep -E '^Done [0-9]+ runs' "$log" | tail -n 1), no failing input"
done
