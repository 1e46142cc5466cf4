#!/bin/sh
# check_exports_test.sh CHECK NM LEAKY_PLUGIN
#
# The export check must fail, and say why, for a plug-in that exports too much, one without the
# entry point, a missing file and an nm that fails; a check that passes any of them would let a
# leaking plug-in through.
set -u
check=$1
nm=$2
leaky=$3

failures=0
# expect NAME PATTERN ARGS...: the check exits non-zero and its output contains PATTERN.
expect() {
  name=$1
  pattern=$2
  shift 2
  out=$(sh "$check" "$@" 2>&1)
  rc=$?
  if [ "$rc" -eq 0 ]; then
    echo "FAIL $name: the check passed: $out"
    failures=$((failures + 1))
  elif ! printf '%s\n' "$out" | grep -qF -- "$pattern"; then
    echo "FAIL $name: expected '$pattern' in: $out"
    failures=$((failures + 1))
  else
    echo "ok $name"
  fi
}

expect "extra export" "exports _Z12LeakedHelperv" "$nm" VqPdeFactory "$leaky"
expect "missing entry point" "does not export OtherEntry" "$nm" OtherEntry "$leaky"
expect "missing file" "no such file" "$nm" VqPdeFactory "$leaky.absent"
expect "nm fails" "could not read" false VqPdeFactory "$leaky"
expect "no plug-in given" "usage" "$nm" VqPdeFactory

[ "$failures" -eq 0 ]
