#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for SECONDS (default 60).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTESSALY_FUZZ=ON -DTESSALY_TESTS=OFF -DTESSALY_BENCH=OFF
cmake --build build/fuzz -j "$(nproc)"
for f in $(find build/fuzz/fuzz -type f -executable -name '*_fuzzer' | sort); do
  name=$(basename "$f")
  corpus=build/fuzz-corpus/$name
  mkdir -p "$corpus"
  seeds=fuzz/seeds/${name%_fuzzer}
  echo "== $name ($seconds s)"
  if [ -d "$seeds" ]; then
    "$f" -max_total_time="$seconds" -print_final_stats=1 "$corpus" "$seeds"
  else
    "$f" -max_total_time="$seconds" -print_final_stats=1 "$corpus"
  fi
done
