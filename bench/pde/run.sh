#!/bin/sh
# Runs the Features panel benchmark with repetitions on Qt's offscreen platform and prints the
# medians against the goals. Usage: bench/pde/run.sh BUILD_DIR
set -eu
build=${1:-build}
bin="$build/bench/pde/bench_pde"
out=$(mktemp)
trap 'rm -f "$out"' EXIT
uptime
QT_QPA_PLATFORM=offscreen "$bin" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_format=json > "$out"
python3 - "$out" <<'PY'
import json, sys
data = json.load(open(sys.argv[1]))
med = {b["run_name"].split("/")[0]: b for b in data["benchmarks"] if b.get("aggregate_name") == "median"}
def ms(name, field):
    b = med[name]; scale = {"ms": 1, "us": 1e-3, "ns": 1e-6}[b["time_unit"]]
    return b[field] * scale
# CPU time is the figure compared: wall time also counts waiting for a busy machine.
for name, goal in (("BM_BuildPanel", 50), ("BM_SwitchPage", 5), ("BM_ChangeChoice", 5)):
    print(f"{name:16s}: {ms(name, 'cpu_time'):9.3f} ms CPU, {ms(name, 'real_time'):9.3f} ms wall  (goal < {goal} ms)")
PY
