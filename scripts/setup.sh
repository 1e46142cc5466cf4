#!/usr/bin/env bash
# Installs every Debian package the project needs (idempotent, quiet when all is there)
# and builds the project into build/ (or $1): everything, or only the targets named with --target.
# Usage: setup.sh [BUILD_DIR] [--target NAME]... [CMAKE_OPTION]...
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
builddir=${1:-$root/build}
shift || true
targets=()
cmake_options=()
while (($#)); do
  if [ "$1" = --target ] && (($# > 1)); then
    targets+=("$2")
    shift 2
  else
    cmake_options+=("$1")
    shift
  fi
done

mapfile -t wanted < <(grep -v '^\s*#' "$root/scripts/packages.txt" | sed '/^\s*$/d')
missing=()
for p in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "setup: installing ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

jobs=$(nproc)
echo "setup: configuring the build in $builddir"
cmake -S "$root" -B "$builddir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${cmake_options[@]}" >/dev/null
if ((${#targets[@]})); then
  echo "setup: building ${targets[*]} with $jobs jobs (a minute or two on a fresh clone)"
  cmake --build "$builddir" -j "$jobs" --target "${targets[@]}"
else
  echo "setup: building everything with $jobs jobs (tests, dialog, benchmarks; on a fresh clone" \
    "this takes several minutes)"
  cmake --build "$builddir" -j "$jobs"
fi
echo "setup: build ready in $builddir"
