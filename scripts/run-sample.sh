#!/usr/bin/env bash
# Sets everything up and runs the main job on the bundled sample data.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh" "$root/build"
exec "$root/samples/run-job.sh" "$root/build"
