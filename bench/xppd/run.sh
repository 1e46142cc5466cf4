#!/bin/sh
# Runs the constraint benchmark with repetitions and prints the medians and the ratios the goals
# are stated in. Usage: bench/xppd/run.sh BUILD_DIR
set -eu
build=${1:-build}
bin="$build/bench/xppd/bench_xppd"
out=$(mktemp)
trap 'rm -f "$out"' EXIT
"$bin" --benchmark_repetitions=10 --benchmark_report_aggregates_only=true \
  --benchmark_format=json > "$out"
python3 - "$out" <<'PY'
import json, sys
data = json.load(open(sys.argv[1]))
med = {}
for b in data["benchmarks"]:
    if b.get("aggregate_name") == "median":
        med[b["run_name"]] = b
def ms(name, field):
    b = med[name]; scale = {"ms": 1, "us": 1e-3, "ns": 1e-6}[b["time_unit"]]
    return b[field] * scale
# CPU time is the figure compared: wall time also counts waiting for a busy machine.
build = ms("BM_BuildTableFromPPD", "cpu_time"); read = ms("BM_ReadTableFromCacheFile", "cpu_time")
ours = med["BM_ConflictTestPerChoice"]["ns_per_choice"] * 1e9
cups = med["BM_CupsGetConflictsPerChoice"]["ns_per_choice"] * 1e9
print(f"build table from PPD : {build:8.3f} ms CPU, {ms('BM_BuildTableFromPPD', 'real_time'):8.3f} ms wall  (goal < 20 ms)")
print(f"read cache file      : {read:8.3f} ms CPU, {ms('BM_ReadTableFromCacheFile', 'real_time'):8.3f} ms wall  ({build / read:.1f}x faster than building)")
print(f"conflict test        : {ours:8.1f} ns per choice")
print(f"cupsGetConflicts     : {cups:8.1f} ns per choice  (ours {cups / ours:.0f}x faster, goal >= 100x)")
PY
