#!/usr/bin/env bash
# Sets everything up, then runs the whole test suite twice: a normal build, and a clang build under
# AddressSanitizer and UndefinedBehaviorSanitizer that fails on any report. The second build also
# carries the libFuzzer targets, which run for a few seconds each as part of its suite.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)

"$root/scripts/setup.sh" "$root/build"
(cd "$root/build" && ctest --output-on-failure -j "$jobs")

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:halt_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
CC=clang CXX=clang++ "$root/scripts/setup.sh" "$root/build-asan" \
  -DCMAKE_BUILD_TYPE=Debug -DVQ_SANITIZE=ON
(cd "$root/build-asan" && ctest --output-on-failure -j "$jobs" -LE no-sanitize)
