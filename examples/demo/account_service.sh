#!/usr/bin/env bash
# The demo's loopback account service (tests/peers/account_service.py) over HTTPS.
#   account_service.sh start DIR   makes a CA and a server certificate for 127.0.0.1 with openssl
#                                  in DIR, starts the service with the demo's client identity and
#                                  writes its base URL to DIR/url and the CA to DIR/ca.pem
#   account_service.sh stop DIR    ends the service (and its watchdog) by their pids
#   account_service.sh control DIR PATH JSON
#                                  posts JSON to the service's control channel, for example
#                                  /sequence '{"endpoint": "kvgameconfig", "answers": [{"kind": "http500"}]}'
#                                  (answers in that order) or /config '{"kvkeys": [...]}'
set -euo pipefail
cd "$(dirname "$0")/../.."
action=$1
dir=$2
case $action in
start)
  mkdir -p "$dir"
  ec=(-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes)
  printf 'subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n' > "$dir/ext.cnf"
  openssl req -x509 "${ec[@]}" -keyout "$dir/ca.key" -out "$dir/ca.pem" -days 2 -subj "/CN=demo account CA" \
    -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign > /dev/null 2>&1
  openssl req "${ec[@]}" -keyout "$dir/server.key" -out "$dir/server.csr" -subj /CN=127.0.0.1 > /dev/null 2>&1
  openssl x509 -req -in "$dir/server.csr" -CA "$dir/ca.pem" -CAkey "$dir/ca.key" -CAcreateserial -days 2 \
    -out "$dir/server.pem" -extfile "$dir/ext.cnf" > /dev/null 2>&1
  # The demo's client identity, as examples/demo/sdk_settings.json gives it.
  /usr/bin/python3 tests/peers/account_service.py --cert "$dir/server.pem" --key "$dir/server.key" \
    --clientid 10077 --clientkey demo-client-key --marker DemoSecret > "$dir/ports" 2> "$dir/service.log" &
  echo $! > "$dir/pid"
  for _ in $(seq 100); do [[ -s $dir/ports ]] && break; sleep 0.05; done
  read -r port _ < "$dir/ports"
  echo "https://127.0.0.1:$port/" > "$dir/url"
  # Should the demo end without calling stop (killed), the service goes with it.
  owner=${VOSSA_ACCOUNT_SERVICE_OWNER:-$PPID}
  service=$(cat "$dir/pid")
  (while kill -0 "$owner" 2> /dev/null; do sleep 1; done; kill "$service" 2> /dev/null) > /dev/null 2>&1 &
  echo $! > "$dir/watchdog"
  ;;
control)
  read -r _ control < "$dir/ports"
  /usr/bin/python3 -c 'import sys, urllib.request
urllib.request.urlopen(urllib.request.Request(sys.argv[1], data=sys.argv[2].encode(), method="POST"), timeout=10).read()' \
    "http://127.0.0.1:$control$3" "$4" > /dev/null
  ;;
stop)
  for pidfile in "$dir/pid" "$dir/watchdog"; do
    if [[ -f $pidfile ]]; then
      kill "$(cat "$pidfile")" 2> /dev/null || true
    fi
  done
  ;;
esac
