#!/usr/bin/env bash
# The main job: builds the player and runs the demo app headless.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)"
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
./build/bin/player run examples/demo --data "$data" --seconds "${DEMO_SECONDS:-3}" "$@"
