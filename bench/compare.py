#!/usr/bin/env python3
"""Runs the benchmark programs of two builds alternately, in one sitting, and prints each row's
medians and ratios (ours / baseline) for both.

    usage: bench/compare.py BEFORE_BUILD AFTER_BUILD [--rounds N] [--only PROGRAM ...] [--update]

A row's baseline is always taken from AFTER_BUILD's program (older programs may lack the fair
baseline, or carry the unfair one); "ours" from each build's own program. --update also runs
bench/run_update.sh for each build (needs nginx, curl and about 700 MB in TMPDIR).
"""
import argparse
import json
import os
import re
import statistics
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# (program, filter, metric): the runs taken from each program.
PROGRAMS = [
    ("bench_engine_frame", "", "real_time", ["--benchmark_repetitions=5", "--benchmark_min_time=0.2"]),
    ("bench_lua_call", "", "real_time", ["--benchmark_repetitions=3"]),
    ("bench_script_call", "", "real_time", ["--benchmark_repetitions=3"]),
    ("bench_net_frames", "", "real_time", []),
    ("bench_net_http", "", "real_time", []),
    ("bench_ui_layers", "Open", "cpu_time", []),
    ("bench_bundles", "Small", "real_time", []),
    ("bench_protobuf_codec", "Decode", "real_time", ["--benchmark_repetitions=3"]),
]

# (label, program, ours, baseline): names are prefixes of the benchmark names.
ROWS = [
    ("one empty frame, 1,000 components vs 1,000 real virtual calls", "bench_engine_frame", "EngineFrame", "PlainVirtualLoop"),
    ("registered method c:Add(1) vs a bare C method on a userdata", "bench_lua_call", "BM_RegisteredMethodFromLua", "BM_BareCMethodFromLua"),
    ("registered method c:Add(1) vs a bare C function f(1)", "bench_lua_call", "BM_RegisteredMethodFromLua", "BM_BareCFunctionFromLua"),
    ("typed callback vs by hand", "bench_lua_call", "BM_TypedCallback", "BM_RawCallbackPcall"),
    ("typed callback vs by hand with the message handler", "bench_lua_call", "BM_TypedCallback", "BM_RawCallbackPcallWithHandler"),
    ("LuaHelper.CallbackInt vs the hand-written call without results", "bench_script_call", "BM_Callback_Invoke", "BM_HandWritten_GetfieldPcall_NoResults"),
    ("1M ciphered 100-byte frames to Lua vs the raw recv loop", "bench_net_frames", "FramesToLua", "RawRecvLoop"),
    ("the same vs the read-cut-decipher loop", "bench_net_frames", "FramesToLua", "ReadCutDecipherLoop"),
    ("the same to a C++ receiver vs the raw recv loop", "bench_net_frames", "FramesToCppReceiver", "RawRecvLoop"),
    ("200 script POSTs on the managed road vs curl", "bench_net_http", "ManagedRoad", "CurlTool"),
    ("open and destroy a 200-widget layer vs building the tree (CPU)", "bench_ui_layers", "UILayerOpenDestroy", "PlainTreeOpenDestroy"),
    ("10,000 small bundles vs reading the files", "bench_bundles", "BM_LoadSmallAssets", "BM_ReadSmallFiles"),
    ("protobuf.decode to a table vs libprotobuf's dynamic parse", "bench_protobuf_codec", "BM_ModuleDecode", "BM_LibprotobufDecode"),
]

UPDATE_ROWS = [
    ("one 200 MiB hot-update file vs curl -o", r"200 MiB file: (\d+) ms / curl -o (\d+) ms"),
    ("2,000 files of 10 KiB, unpaced, vs curl --parallel-max 3", r"2,000 files, frames unpaced: (\d+) ms / curl --parallel-max 3 (\d+) ms"),
]


UNITS = {}


def run_program(build, program, filt, metric, extra):
    exe = os.path.join(build, "bin", program)
    if not os.access(exe, os.X_OK):
        return {}
    with tempfile.NamedTemporaryFile(suffix=".json") as out:
        cmd = [exe, f"--benchmark_out={out.name}", "--benchmark_out_format=json"] + extra
        if filt:
            cmd.append(f"--benchmark_filter={filt}")
        subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
        try:
            data = json.load(open(out.name))
        except (json.JSONDecodeError, OSError):
            return {}
    times = {}
    for b in data.get("benchmarks", []):
        if b.get("run_type") == "aggregate" or b.get("error_occurred"):
            continue
        times.setdefault(b["run_name"], []).append(b[metric])
        UNITS[b["run_name"]] = b.get("time_unit", "ns")
    return times


def run_update(build):
    script = os.path.join(ROOT, "bench", "run_update.sh")
    out = subprocess.run([script, build], capture_output=True, text=True, check=False).stdout
    found = {}
    for label, pattern in UPDATE_ROWS:
        m = re.search(pattern, out)
        if m:
            found[label] = (float(m.group(1)), float(m.group(2)))
    return found


def pick(times, prefix):
    for name, values in times.items():
        if name.startswith(prefix):
            return values
    return []


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("before")
    ap.add_argument("after")
    ap.add_argument("--rounds", type=int, default=3)
    ap.add_argument("--only", nargs="*")
    ap.add_argument("--update", action="store_true")
    args = ap.parse_args()

    samples = {"before": {}, "after": {}}
    updates = {"before": {}, "after": {}}
    programs = [p for p in PROGRAMS if not args.only or p[0] in args.only]
    for r in range(args.rounds):
        # Alternate which build goes first, so neither always runs on a warmer machine.
        order = [("before", args.before), ("after", args.after)]
        if r % 2:
            order.reverse()
        for program, filt, metric, extra in programs:
            for side, build in order:
                for name, values in run_program(build, program, filt, metric, extra).items():
                    samples[side].setdefault(program, {}).setdefault(name, []).extend(values)
            print(f"round {r + 1}: {program} done", file=sys.stderr)
        if args.update:
            for side, build in order:
                for label, pair in run_update(build).items():
                    updates[side].setdefault(label, []).append(pair)
            print(f"round {r + 1}: update done", file=sys.stderr)

    print(f"load: {os.getloadavg()[0]:.1f} (1 min), {args.rounds} rounds, medians\n")
    print("| path | ours before | ours after | baseline | ratio before | ratio after |")
    print("|---|---|---|---|---|---|")
    for label, program, ours, base in ROWS:
        if args.only and program not in args.only:
            continue
        b = pick(samples["before"].get(program, {}), ours)
        a = pick(samples["after"].get(program, {}), ours)
        base_t = pick(samples["after"].get(program, {}), base)
        if not (a and base_t):
            continue
        mb, ma, mbase = (statistics.median(b) if b else float("nan")), statistics.median(a), statistics.median(base_t)
        u = next((v for k, v in UNITS.items() if k.startswith(ours)), "")
        print(f"| {label} | {mb:.3g} {u} | {ma:.3g} {u} | {mbase:.3g} {u} | {mb / mbase:.2f} | {ma / mbase:.2f} |")
    for label, _ in UPDATE_ROWS:
        b, a = updates["before"].get(label, []), updates["after"].get(label, [])
        if not a:
            continue
        rb = statistics.median(x / y for x, y in b) if b else float("nan")
        ra = statistics.median(x / y for x, y in a)
        ob = statistics.median(x for x, _ in b) if b else float("nan")
        oa = statistics.median(x for x, _ in a)
        ct = statistics.median(y for _, y in b + a)
        print(f"| {label} | {ob:.0f} ms | {oa:.0f} ms | {ct:.0f} ms | {rb:.2f} | {ra:.2f} |")


if __name__ == "__main__":
    main()
