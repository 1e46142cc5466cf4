#!/usr/bin/env bash
# Sets everything up, then runs the whole test suite twice: a normal build, and a build under
# AddressSanitizer and UndefinedBehaviorSanitizer that fails on any report. Last, the libFuzzer
# targets are built with clang (sanitizers on) and each runs for a few seconds.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)

"$root/scripts/setup.sh" "$root/build"
(cd "$root/build" && ctest --output-on-failure -j "$jobs")

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:halt_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
"$root/scripts/setup.sh" "$root/build-asan" -DCMAKE_BUILD_TYPE=Debug -DVQ_SANITIZE=ON
(cd "$root/build-asan" && ctest --output-on-failure -j "$jobs" -LE 'no-sanitize|fuzz')

CC=clang CXX=clang++ cmake -S "$root" -B "$root/build-fuzz" -DCMAKE_BUILD_TYPE=Debug \
  -DVQ_SANITIZE=ON -DVQ_FUZZ=ON >/dev/null
cmake --build "$root/build-fuzz" --target vq_fuzzers -j "$jobs"
(cd "$root/build-fuzz" && ctest --output-on-failure -L fuzz)
