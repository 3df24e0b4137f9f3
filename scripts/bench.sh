#!/usr/bin/env bash
# Builds the benchmarks optimised and runs every one (extra arguments go to each benchmark).
#   scripts/bench.sh peer   the reference device against Mesa's llvmpipe, workload by workload, at
#                           each thread count of TESSALY_BENCH_THREADS (default "1 2 4 8" and
#                           this machine's usable processors) on both sides; one line per workload
#                           and count: <workload>  threads <n>  reference <figure>  llvmpipe <figure>  ratio <r>
# TESSALY_BENCH_JOBS limits the build's parallel jobs (default: every processor).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="${TESSALY_BENCH_JOBS:-$(nproc)}"
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESSALY_TESTS=OFF -DTESSALY_BENCH=ON >/dev/null

if [ "${1:-}" = peer ]; then
  shift
  cmake --build build/bench -j "$jobs" --target d3d_bench llvmpipe_bench >/dev/null
  counts="${TESSALY_BENCH_THREADS:-1 2 4 8 $(nproc)}"
  counts="$(printf '%s\n' $counts | awk '!seen[$0]++' | tr '\n' ' ')"
  out="$(mktemp -d)"
  trap 'rm -rf "$out"' EXIT
  # Each workload runs on both sides back to back at one count, so both see the same machine load.
  for w in BilinearFill640x480 AdditiveFill640x480 PerspectiveMipFill640x480 LitTexturedMesh20k; do
    for t in $counts; do
      build/bench/bench/d3d/d3d_bench --benchmark_filter="^BM_$w/$t/" --benchmark_format=json "$@" \
        >"$out/ref-$w-$t.json"
      if [ -x build/bench/bench/peer/llvmpipe_bench ]; then
        LP_NUM_THREADS="$t" build/bench/bench/peer/llvmpipe_bench --benchmark_filter="^BM_$w/" \
          --benchmark_format=json "$@" >"$out/peer-$w-$t.json" 2>"$out/peer-$w-$t.err" || true
      else
        echo '{"benchmarks":[{"error_occurred":true,"error_message":"not built: EGL or OpenGL development files missing"}]}' \
          >"$out/peer-$w-$t.json"
      fi
    done
  done
  python3 - "$out" $counts <<'PY'
import glob, json, os, sys
out = sys.argv[1]
counts = sys.argv[2:]
names = {"BilinearFill640x480": ("bilinear-fill", "Mpixels/s", 1),
         "AdditiveFill640x480": ("additive-fill", "Mpixels/s", 1),
         "PerspectiveMipFill640x480": ("perspective-mip-floor", "Mpixels/s", 1),
         "LitTexturedMesh20k": ("lit-mesh-20k", "triangles/s", 1e-6)}
def figure(path, counter, scale):
    try:
        with open(path) as f:
            runs = json.load(f)["benchmarks"]
    except (OSError, ValueError, KeyError):
        return None, "no result"
    for run in runs:
        if run.get("error_occurred"):
            return None, run.get("error_message", "skipped")
        if counter in run:
            return run[counter] * scale, None
    return None, "no result"
for key, (label, counter, scale) in names.items():
    unit = "Mtriangles/s" if counter == "triangles/s" else counter
    for t in counts:
        ref, _ = figure(os.path.join(out, f"ref-{key}-{t}.json"), counter, scale)
        peer, why = figure(os.path.join(out, f"peer-{key}-{t}.json"), counter, scale)
        ref_text = f"{ref:.1f} {unit}" if ref is not None else "n/a"
        if peer is None:
            print(f"{label}  threads {t}  reference {ref_text}  llvmpipe skipped ({why})")
            continue
        ratio = ref / peer if ref is not None and peer > 0 else float("nan")
        print(f"{label}  threads {t}  reference {ref_text}  llvmpipe {peer:.1f} {unit}  ratio {ratio:.2f}")
PY
  exit 0
fi

cmake --build build/bench -j "$jobs"
for b in $(find build/bench/bench -type f -executable -name '*_bench' | sort); do
  echo "== $b"
  "$b" "$@"
done
