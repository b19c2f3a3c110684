#!/usr/bin/env bash
# Runs bench_update_download against curl on trees made here and served by a loopback nginx, and
# prints the ratios (ours / theirs).
#   usage: bench/run_update.sh [BUILD_DIR [BENCHMARK_ARGS...]]
#          (default: build; bench_update_download and bundletool must be built; BENCHMARK_ARGS go
#          to the benchmark program, e.g. --benchmark_filter=BigFile)
# Needs about 700 MB in ${TMPDIR:-/tmp}. Everything is removed at the end; nginx is ended by pid.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
shift || true
tmp=${TMPDIR:-/tmp}
python=/usr/bin/python3
nginx=/usr/sbin/nginx
for p in "$build/bin/bench_update_download" "$build/bin/bundletool"; do
  [[ -x $p ]] || { echo "missing $p: build bench_update_download and bundletool first" >&2; exit 1; }
done
for tool in curl "$python" "$nginx"; do
  command -v "$tool" > /dev/null || { echo "missing $tool" >&2; exit 1; }
done

work=$(mktemp -d "$tmp/vossa-bench-update.XXXXXX")
nginx_pid=
cleanup() {
  if [[ -n $nginx_pid ]]; then kill "$nginx_pid" 2>/dev/null || true; wait "$nginx_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

echo "== content: 2,000 files of 10 KiB, one file of 200 MiB"
mkdir -p "$work/many" "$work/big" "$work/app/StreamingAssets" "$work/data" "$work/nginx"
"$python" - "$work/many" <<'PY'
import os, sys
root = sys.argv[1]
for i in range(2000):
    folder = os.path.join(root, "d%02d" % (i % 40))
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "f%04d.bytes" % i), "wb") as out:
        out.write(os.urandom(10 * 1024))
PY
head -c $((200 * 1024 * 1024)) /dev/urandom > "$work/big/big.bytes"
echo base > "$work/app/StreamingAssets/base.bytes"
for tree in "$work/many" "$work/big" "$work/app/StreamingAssets"; do
  "$build/bin/bundletool" filelist "$tree/filelist" "$tree" > /dev/null
  "$build/bin/bundletool" filesign "$tree/filesign" --of "$tree/filelist" > /dev/null
done

port=$("$python" -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
cat > "$work/nginx/nginx.conf" <<EOF
daemon off;
master_process off;
worker_processes 1;
pid $work/nginx/nginx.pid;
error_log $work/nginx/error.log warn;
events { worker_connections 256; }
http {
  default_type application/octet-stream;
  sendfile on;
  keepalive_requests 100000;
  access_log off;
  client_body_temp_path $work/nginx/body; proxy_temp_path $work/nginx/proxy;
  fastcgi_temp_path $work/nginx/fastcgi; uwsgi_temp_path $work/nginx/uwsgi; scgi_temp_path $work/nginx/scgi;
  server { listen 127.0.0.1:$port; root $work; }
}
EOF
"$nginx" -p "$work/nginx/" -e "$work/nginx/error.log" -c "$work/nginx/nginx.conf" &
nginx_pid=$!
for _ in $(seq 100); do
  curl -s -o /dev/null "http://127.0.0.1:$port/many/filesign" && break
  sleep 0.05
done

# The trees just written would otherwise be flushed during the first measured run.
sync
echo "== bench_update_download"
VOSSA_BENCH_APP="$work/app" VOSSA_BENCH_DATA="$work/data" \
VOSSA_BENCH_MANY_URL="http://127.0.0.1:$port/many/" VOSSA_BENCH_MANY_DIR="$work/many" \
VOSSA_BENCH_BIG_URL="http://127.0.0.1:$port/big/" VOSSA_BENCH_BIG_DIR="$work/big" \
  ${VOSSA_BENCH_WRAP:-} "$build/bin/bench_update_download" --benchmark_out="$work/update.json" --benchmark_out_format=json "$@"

echo "== ratios (ours / theirs, real time)"
"$python" - "$work/update.json" <<'PY'
import json, sys
runs = {b["name"]: b for b in json.load(open(sys.argv[1]))["benchmarks"]}
def get(prefix):
    return next((b for n, b in runs.items() if n.startswith(prefix)), None)
ours, paced, theirs = get("BM_HotUpdate_ManyFiles/paced:0"), get("BM_HotUpdate_ManyFiles/paced:1"), get("BM_CurlParallel_ManyFiles")
if ours and theirs:
    print(f"2,000 files, frames unpaced: {ours['real_time']:.0f} ms / curl --parallel-max 3 {theirs['real_time']:.0f} ms"
          f" = {ours['real_time'] / theirs['real_time']:.2f} ({ours['files_per_s']:.0f} against {theirs['files_per_s']:.0f} files/s)")
if paced:
    print(f"2,000 files at the target frame rate: {paced['files_per_s']:.1f} files/s, {paced['files_per_frame']:.2f} files/frame,"
          f" against a ceiling of {paced['ceiling_files_per_s']:.0f} files/s (three per frame) ="
          f" {paced['files_per_s'] / paced['ceiling_files_per_s']:.2f}")
for name, run in (("frames unpaced", ours), ("at the target frame rate", paced)):
    if run:
        print(f"2,000 files, {name}: worst frame of the finishing step {run['worst_finish_frame_ms']:.1f} ms"
              f" (of the whole update {run['worst_frame_ms']:.1f} ms) / frame budget {run['frame_budget_ms']:.1f} ms"
              f" = {run['worst_finish_frame_ms'] / run['frame_budget_ms']:.2f}")
big, curl = get("BM_HotUpdate_BigFile"), get("BM_CurlOutput_BigFile")
if big and curl:
    print(f"200 MiB file: {big['real_time']:.0f} ms / curl -o {curl['real_time']:.0f} ms = {big['real_time'] / curl['real_time']:.2f}")
PY
