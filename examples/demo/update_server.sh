#!/usr/bin/env bash
# The demo's content server for the hot update.
#   update_server.sh start DIR   builds the update into DIR/content (bundletool update: the demo's
#                                packed content plus the bundles of examples/demo/Update/, with a
#                                new file list and signature), serves it with nginx on 127.0.0.1
#                                and a free port,
#                                and writes the base URL to DIR/url (file:// when nginx is missing)
#   update_server.sh stop DIR    ends that nginx (and its watchdog) by their pids
set -euo pipefail
cd "$(dirname "$0")/../.."
action=$1
dir=$2
tool=${VOSSA_BUNDLETOOL:-./build/bin/bundletool}
case $action in
start)
  mkdir -p "$dir/content" "$dir/nginx"
  "$tool" update examples/demo "$dir/content" > /dev/null
  # The first-run pack beside it, in content/android/.
  "$tool" zippack examples/demo/FirstRun "$dir/content" > /dev/null
  if [[ ! -x /usr/sbin/nginx ]]; then
    echo "file://$dir/content/" > "$dir/url"
    exit 0
  fi
  port=$(/usr/bin/python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  cat > "$dir/nginx/nginx.conf" <<CONF
daemon off;
master_process off;
pid $dir/nginx/nginx.pid;
error_log $dir/nginx/error.log warn;
events { worker_connections 64; }
http {
  default_type application/octet-stream;
  access_log $dir/nginx/access.log;
  client_body_temp_path $dir/nginx/body; proxy_temp_path $dir/nginx/proxy;
  fastcgi_temp_path $dir/nginx/fastcgi; uwsgi_temp_path $dir/nginx/uwsgi; scgi_temp_path $dir/nginx/scgi;
  server { listen 127.0.0.1:$port; root $dir/content; }
}
CONF
  /usr/sbin/nginx -p "$dir/nginx/" -e "$dir/nginx/error.log" -c "$dir/nginx/nginx.conf" > /dev/null 2>&1 &
  nginx_pid=$!
  echo $nginx_pid > "$dir/nginx/pid"
  # Should the demo end without calling stop (killed), nginx goes with it. The owner is the caller,
  # or the process VOSSA_UPDATE_SERVER_OWNER names.
  owner=${VOSSA_UPDATE_SERVER_OWNER:-$PPID}
  (while kill -0 "$owner" 2> /dev/null; do sleep 1; done; kill "$nginx_pid" 2> /dev/null) > /dev/null 2>&1 &
  echo $! > "$dir/nginx/watchdog"
  for _ in $(seq 100); do
    (exec 3<> "/dev/tcp/127.0.0.1/$port") 2> /dev/null && break
    sleep 0.05
  done
  echo "http://127.0.0.1:$port/" > "$dir/url"
  ;;
stop)
  for pidfile in "$dir/nginx/pid" "$dir/nginx/watchdog"; do
    if [[ -f $pidfile ]]; then
      kill "$(cat "$pidfile")" 2> /dev/null || true
    fi
  done
  ;;
esac
