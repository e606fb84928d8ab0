#!/usr/bin/env bash
# Recognition costs with base-sized models of random weights (made here, never
# committed): one that decodes to the library's length cap (36 tokens for 6 s)
# and one whose decoder ends at once, to split the encoder's cost from the cost
# per token; recognitions after the first directly and through the worker, and
# the first one of a fresh worker; loading the model directly and through a new
# worker; then the
# UI-thread stalls while the speech controller listens,
# the voice-activity detector's cost per chunk, and the CPU time of a minute of
# quiet listening with the speech gate on and off (about three minutes).
# Prints medians and the ratios the targets are about.
#   bench/asr/run.sh [BUILD_DIR]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
source "$root/scripts/error-trap.sh"
build="${1:-$root/build}"
models="$build/bench-models"
for kind in base base-eot; do
    [[ -s "$models/$kind/base-encoder.int8.onnx" ]] ||
        /usr/bin/python3 "$root/scripts/make-test-model.py" "$kind" "$models/$kind" >/dev/null 2>&1
done
run() {  # run MODEL_KIND FILTER OUTPUT
    ORVALO_BENCH_MODEL_DIR="$models/$1" "$build/bin/asr_bench" --benchmark_filter="$2" \
        --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
        --benchmark_out="$3" --benchmark_out_format=json >/dev/null 2>&1
}
out="$build/bench-asr"
mkdir -p "$out"
run base 'BM_EngineRecognize|BM_WorkerRecognize|BM_EventLoopStall|BM_VadChunk' "$out/base.json"
# Loading: each the first load in a fresh process, as in the app, whose worker is
# always new. Within one process later loads reuse ONNX Runtime's process-wide
# set-up (about a second here), which no worker can.
for attempt in 1 2 3; do
    for name in BM_EngineLoad BM_CreateAsr; do
        ORVALO_BENCH_MODEL_DIR="$models/base" "$build/bin/asr_bench" --benchmark_filter="^$name/" \
            --benchmark_min_time=0.0001 --benchmark_out="$out/fresh-$name-$attempt.json" \
            --benchmark_out_format=json >/dev/null 2>&1
    done
done
run base-eot 'BM_EngineRecognize' "$out/eot.json"
ORVALO_BENCH_MODEL_DIR="$models/base" "$build/bin/asr_bench" --benchmark_filter='BM_WorkerFirstRecognize' \
    --benchmark_out="$out/first.json" --benchmark_out_format=json >/dev/null 2>&1
ORVALO_BENCH_MODEL_DIR="$models/base" "$build/bin/listening_bench" --benchmark_filter='Stall' \
    --benchmark_repetitions=3 --benchmark_out="$out/listening.json" --benchmark_out_format=json >/dev/null 2>&1
ORVALO_BENCH_MODEL_DIR="$models/base" "$build/bin/listening_bench" --benchmark_filter='BM_SilentListeningCpu' \
    --benchmark_out="$out/silent.json" --benchmark_out_format=json >/dev/null 2>&1
/usr/bin/python3 - "$out/base.json" "$out/eot.json" "$out/listening.json" "$out/silent.json" "$out" "$out/first.json" <<'PY'
import json, statistics, sys
def medians(path):
    runs = json.load(open(path))["benchmarks"]
    return {r["run_name"].replace("/real_time", ""): r for r in runs if r.get("aggregate_name") == "median"}
base, eot = medians(sys.argv[1]), medians(sys.argv[2])
runs = [r for r in json.load(open(sys.argv[3]))["benchmarks"] if r.get("run_type") == "iteration"]
listening = [r for r in runs if r["run_name"].startswith("BM_ListeningStall")]
idle = [r for r in runs if r["run_name"].startswith("BM_IdleStall")]
ms = lambda r: r["real_time"]
tokens = 36  # 6 s of audio: the library stops greedy decoding at 6 tokens per second
encoder = ms(eot["BM_EngineRecognize"])
per_token = (ms(base["BM_EngineRecognize"]) - encoder) / tokens
print(f"encoder, 6 s window (base-sized, 1 thread): {encoder:.0f} ms")
print(f"cost per decoded token: {per_token:.1f} ms")
print(f"expected time for an 8-token answer: {encoder + 8 * per_token:.0f} ms")
print(f"worker / direct engine, recognitions after the first: "
      f"{ms(base['BM_WorkerRecognize']) / ms(base['BM_EngineRecognize']):.3f} (target <= 1.05)")
first = json.load(open(sys.argv[6]))["benchmarks"][0]["real_time"]
print(f"first recognition of a fresh worker: {first:.0f} ms, later ones {ms(base['BM_WorkerRecognize']):.0f} ms")
print(f"longest event-loop stall during a recognition: {base['BM_EventLoopStall']['longest_stall_ms']:.2f} ms (target <= 16)")
print(f"UI-thread stall while listening ({len(listening)} runs of 8 s): "
      f"max {max(r['max_stall_ms'] for r in listening):.2f} ms (worst run, target <= 5), "
      f"p99 {statistics.median(r['p99_stall_ms'] for r in listening):.2f} ms (median run); "
      f"longest chunk handled by the controller {max(r['max_chunk_ms'] for r in listening):.2f} ms; "
      f"idle event loop on this machine: max {max(r['max_stall_ms'] for r in idle):.2f} ms")
fresh = lambda name: statistics.median(
    json.load(open(f"{sys.argv[5]}/fresh-{name}-{attempt}.json"))["benchmarks"][0]["real_time"] for attempt in (1, 2, 3))
print(f"createAsr (model folder, warm) / engine load, each first in a fresh process: "
      f"{fresh('BM_CreateAsr') / fresh('BM_EngineLoad'):.3f} (target <= 1.1); "
      f"engine load {fresh('BM_EngineLoad'):.0f} ms")
print(f"voice activity per 100 ms chunk: speech {ms(base['BM_VadChunk/speech:1']):.3f} ms, "
      f"silence {ms(base['BM_VadChunk/speech:0']):.3f} ms (target <= 1)")
silent = {r["run_name"]: r for r in json.load(open(sys.argv[4]))["benchmarks"]}
cpu = lambda r: r["cpu_app_s"] + r["cpu_workers_s"]
on, off = silent["BM_SilentListeningCpu/gate:1/iterations:1/real_time"], silent["BM_SilentListeningCpu/gate:0/iterations:1/real_time"]
for name, r in (("on", on), ("off", off)):
    print(f"60 s of quiet listening, gate {name}: app {r['cpu_app_s']:.2f} s + workers {r['cpu_workers_s']:.2f} s CPU, "
          f"{r['recognitions']:.0f} recognitions")
print(f"CPU saved by the speech gate: {100 * (1 - cpu(on) / cpu(off)):.1f} % (target >= 90 %)")
PY
