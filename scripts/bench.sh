#!/usr/bin/env bash
# Builds the benchmarks optimised and runs every one (extra arguments go to each benchmark).
#   scripts/bench.sh peer   the reference device against Mesa's llvmpipe, workload by workload,
#                           on TESSALY_BENCH_THREADS threads (default 2) each side; one line per
#                           workload: <workload>  reference <figure>  llvmpipe <figure>  ratio <r>
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESSALY_TESTS=OFF -DTESSALY_BENCH=ON >/dev/null

if [ "${1:-}" = peer ]; then
  shift
  cmake --build build/bench -j "$(nproc)" --target d3d_bench llvmpipe_bench >/dev/null
  threads="${TESSALY_BENCH_THREADS:-2}"
  export LP_NUM_THREADS="$threads"
  out="$(mktemp -d)"
  trap 'rm -rf "$out"' EXIT
  # Each workload runs on both sides back to back, so both see the same machine load.
  for w in BilinearFill640x480 AdditiveFill640x480 PerspectiveMipFill640x480 LitTexturedMesh20k; do
    build/bench/bench/d3d/d3d_bench --benchmark_filter="^BM_$w/$threads/" --benchmark_format=json "$@" \
      >"$out/ref-$w.json"
    if [ -x build/bench/bench/peer/llvmpipe_bench ]; then
      build/bench/bench/peer/llvmpipe_bench --benchmark_filter="^BM_$w/" --benchmark_format=json "$@" \
        >"$out/peer-$w.json" 2>"$out/peer-$w.err" || true
    else
      echo '{"benchmarks":[{"error_occurred":true,"error_message":"not built: EGL or OpenGL development files missing"}]}' \
        >"$out/peer-$w.json"
    fi
  done
  python3 - "$out" <<'PY'
import glob, json, os, sys
out = sys.argv[1]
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
    ref, _ = figure(os.path.join(out, f"ref-{key}.json"), counter, scale)
    peer, why = figure(os.path.join(out, f"peer-{key}.json"), counter, scale)
    ref_text = f"{ref:.1f} {unit}" if ref is not None else "n/a"
    if peer is None:
        print(f"{label}  reference {ref_text}  llvmpipe skipped ({why})")
        continue
    ratio = ref / peer if ref is not None and peer > 0 else float("nan")
    print(f"{label}  reference {ref_text}  llvmpipe {peer:.1f} {unit}  ratio {ratio:.2f}")
PY
  exit 0
fi

cmake --build build/bench -j "$(nproc)"
for b in $(find build/bench/bench -type f -executable -name '*_bench' | sort); do
  echo "== $b"
  "$b" "$@"
done
