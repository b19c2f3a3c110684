#!/usr/bin/env bash
# Runs bench_fingerprint and bench_unzip against the outside tools on data made here, and prints
# the ratios (ours / theirs).
#   usage: bench/run_files.sh [BUILD_DIR]      (default: build; the programs must be built)
# Needs about 4.5 GB in ${TMPDIR:-/tmp}: a 1 GiB file, then a ~1 GB tree of ~20,000 files, its
# archive and two extracted copies. Everything is removed at the end.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
tmp=${TMPDIR:-/tmp}
python=/usr/bin/python3
for p in "$build/bin/bench_fingerprint" "$build/bin/bench_unzip"; do
  [[ -x $p ]] || { echo "missing $p: build the bench targets first" >&2; exit 1; }
done
for tool in zip unzip "$python"; do
  command -v "$tool" > /dev/null || { echo "missing $tool" >&2; exit 1; }
done
free_kb=$(df -Pk "$tmp" | awk 'NR == 2 { print $4 }')
if (( free_kb < 5 * 1024 * 1024 )); then
  echo "need about 5 GB free in $tmp, have $((free_kb / 1024)) MB" >&2
  exit 1
fi

work=$(mktemp -d "$tmp/vossa-bench-files.XXXXXX")
trap 'rm -rf "$work"' EXIT

echo "== fingerprint: 1 GiB cached file"
head -c $((1024 * 1024 * 1024)) /dev/urandom > "$work/big.bin"
cat "$work/big.bin" > /dev/null
VOSSA_BENCH_FILE="$work/big.bin" "$build/bin/bench_fingerprint" --benchmark_repetitions=3 \
  --benchmark_report_aggregates_only=true --benchmark_out="$work/fingerprint.json" --benchmark_out_format=json
rm -f "$work/big.bin"

echo "== unzip: ~1 GB archive of ~20,000 files"
"$python" - "$work/src" <<'PY'
import os, random, sys
# 100 folders of 200 files, 10 to 90 KB each: half random bytes (like compressed assets), half
# text that deflates well.
root = sys.argv[1]
rng = random.Random(20)
line = b"local item = { id = 1042, name = 'resource', weight = 0.25, tags = { 'ui', 'atlas' } }\n"
for d in range(100):
    folder = os.path.join(root, "bundle%03d" % d, "assets")
    os.makedirs(folder)
    for f in range(200):
        size = rng.randint(10_000, 90_000)
        half = size // 2
        text = (line * (half // len(line) + 1))[: size - half]
        with open(os.path.join(folder, "file%03d.bytes" % f), "wb") as out:
            out.write(os.urandom(half) + text)
PY
(cd "$work/src" && zip -q -r "$work/bench.zip" .)
rm -rf "$work/src"
ls -l "$work/bench.zip"
VOSSA_BENCH_ZIP="$work/bench.zip" VOSSA_BENCH_OUT="$work/out" "$build/bin/bench_unzip" \
  --benchmark_out="$work/unzip.json" --benchmark_out_format=json

echo "== ratios (ours / theirs, real time)"
"$python" - "$work/fingerprint.json" "$work/unzip.json" <<'PY'
import json, sys
times = {}
for path in sys.argv[1:]:
    for b in json.load(open(path))["benchmarks"]:
        if b.get("aggregate_name", "median") != "median":
            continue
        name = b["run_name"].split("/")[0]
        times[name] = b["real_time"]
def ratio(ours, theirs, target):
    r = times[ours] / times[theirs]
    print(f"{ours} / {theirs}: {times[ours]:.0f} ms / {times[theirs]:.0f} ms = {r:.2f} (target {target})")
ratio("BM_Fingerprint", "BM_Cat", "<= 1.3")
ratio("BM_UnzipJob", "BM_UnzipTool", "<= 1.2")
PY
