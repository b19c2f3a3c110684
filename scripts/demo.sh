#!/usr/bin/env bash
# The main job: builds the player and runs the demo app headless.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)"
data=$(mktemp -d)
# The demo's loopback game server (echoes every frame); its port reaches the scripts in
# VOSSA_DEMO_GAME_PORT. Ended by its pid when the demo ends.
/usr/bin/python3 tests/peers/game_peer.py --echo --port-file "$data/game_port" >/dev/null &
server=$!
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; bash examples/demo/update_server.sh stop "$data/update-server"; rm -rf "$data"' EXIT
for _ in $(seq 50); do [ -s "$data/game_port" ] && break; sleep 0.1; done
# The demo's hot-update content, served by nginx on loopback; its URL reaches the scripts in
# VOSSA_DEMO_UPDATE_URL.
bash examples/demo/update_server.sh start "$data/update-server"
export VOSSA_DEMO_UPDATE_URL=$(cat "$data/update-server/url")
VOSSA_DEMO_GAME_PORT=$(cat "$data/game_port") \
  ./build/bin/player run examples/demo --data "$data" --seconds "${DEMO_SECONDS:-3}" "$@"
