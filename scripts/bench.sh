#!/usr/bin/env bash
# Builds the benchmarks optimised and runs every one (extra arguments go to each benchmark).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESSALY_TESTS=OFF -DTESSALY_BENCH=ON
cmake --build build/bench -j "$(nproc)"
for b in $(find build/bench/bench -type f -executable -name '*_bench' | sort); do
  echo "== $b"
  "$b" "$@"
done
