#!/usr/bin/env bash
# Sets everything up and runs the main job on the bundled sample data. Builds only what the sample
# job runs: the filter and the two tools that prepare and check it (scripts/test.sh builds all).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh" "$root/build" --target JobFilter --target jobstream-inspect \
  --target secblob
echo "run-sample: running the sample secure-print job through JobFilter"
exec "$root/samples/run-job.sh" "$root/build"
