#!/usr/bin/env bash
# Builds an optimised tessaly in build/release.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESSALY_TESTS=OFF -DTESSALY_BENCH=OFF
cmake --build build/release -j "$(nproc)" --target tessaly
