#!/usr/bin/env bash
# Builds an optimised tessaly in build/package and makes its Debian package,
# build/tessaly_VERSION_ARCH.deb (dependencies taken from the libraries it links).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

build=build/package
jobs=${TESSALY_JOBS:-$(nproc)}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESSALY_TESTS=OFF -DTESSALY_BENCH=OFF
cmake --build "$build" -j "$jobs"
rm -f "$build"/tessaly_*.deb
(cd "$build" && cpack -G DEB)
deb=$(ls "$build"/tessaly_*.deb)
mv -f "$deb" build/
echo "package.sh: build/$(basename "$deb")"
