#!/usr/bin/env bash
# The main job: builds the player and runs the demo app headless against loopback servers (a game
# server that echoes every frame, an nginx serving a hot update, the account service over HTTPS
# with certificates made by openssl at start, where the demo signs in as a guest). Extra arguments go to the player
# (for example --tap NAME@FRAME, --editor). Ends with one summary line; exits 0 when the run reached
# every milestone without an error line, 1 otherwise. Removes everything it made.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)"

data=$(mktemp -d)
server=""
cleanup() {
  if [[ -n $server ]]; then
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
  fi
  bash examples/demo/update_server.sh stop "$data/update-server" || true
  bash examples/demo/account_service.sh stop "$data/account-service" || true
  rm -rf "$data"
}
trap cleanup EXIT

# The demo's loopback game server; its port reaches the scripts in VOSSA_DEMO_GAME_PORT.
/usr/bin/python3 tests/peers/game_peer.py --echo --port-file "$data/game_port" >/dev/null &
server=$!
for _ in $(seq 50); do [[ -s $data/game_port ]] && break; sleep 0.1; done
# The demo's hot-update content, served by nginx; its URL reaches the scripts in VOSSA_DEMO_UPDATE_URL.
bash examples/demo/update_server.sh start "$data/update-server"

# The account service; its URL and certificate authority reach the app in VOSSA_DEMO_ACCOUNT_URL and
# VOSSA_DEMO_ACCOUNT_CA.
bash examples/demo/account_service.sh start "$data/account-service"
bash examples/demo/account_service.sh control "$data/account-service" /config \
  '{"kvkeys": [{"key": "realnameWhiteVersionList", "value": "1.0.0#1.0.1"}]}'

set +e
VOSSA_DEMO_ACCOUNT_URL=$(cat "$data/account-service/url") VOSSA_DEMO_ACCOUNT_CA="$data/account-service/ca.pem" \
VOSSA_DEMO_GAME_PORT=$(cat "$data/game_port") VOSSA_DEMO_UPDATE_URL=$(cat "$data/update-server/url") \
  ./build/bin/player run examples/demo --packed build/examples/demo/StreamingAssets --data "$data/app-data" --seconds "${DEMO_SECONDS:-3}" "$@" 2>&1 \
  | tee "$data/player.log"
status=${PIPESTATUS[0]}
set -e

log=$data/player.log
missing=()
grep -q "GameManager.InitLua finished!" "$log" || missing+=("boot")
grep -q "demo: game server replied to" "$log" || missing+=("game-server echo")
grep -q "demo: signed in as a guest, account id" "$log" || missing+=("guest sign-in")
grep -Eq "demo: first-run pack (unpacked|already unpacked)" "$log" || missing+=("first-run pack")
files=$(sed -n 's/.*demo: update check: \([0-9][0-9]*\) file(s).*/\1/p' "$log" | tail -1)
if grep -q "demo: update finished" "$log"; then
  applied="${files:-0} update files applied"
elif grep -q "demo: the content is up to date" "$log"; then
  applied="0 update files applied (up to date)"
else
  applied="no update applied"
  missing+=("hot update")
fi
errors=$(grep -c "^[0-9-]* [0-9:]* error " "$log" || true)

if [[ $status -eq 0 && ${#missing[@]} -eq 0 && $errors -eq 0 ]]; then
  echo "demo: ok: boot reached, game-server echo heard, $applied"
  exit 0
fi
why="player exit status $status, $errors error line(s)"
[[ ${#missing[@]} -gt 0 ]] && why+=", missing: ${missing[*]}"
echo "demo: FAILED: $why"
exit 1
