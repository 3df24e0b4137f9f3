#!/usr/bin/env bash
# Builds the browser page into build/web: index.html with tessaly.js, tessaly.wasm and
# tessaly.data (the sample demo, preloaded into the page's file system). Everything comes from
# Debian: emscripten, and the libraries built from Debian's source packages
# (scripts/build-web-deps.sh, cached once per machine in ~/.cache/tessaly).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=${TESSALY_JOBS:-$(nproc)}

scripts/install-web-deps.sh
TESSALY_JOBS=$jobs scripts/build-web-deps.sh
prefix=$(scripts/build-web-deps.sh --print-prefix)

# This emscripten's tools run on node and look for their node modules here.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
export PKG_CONFIG_LIBDIR=$prefix/lib/pkgconfig
export PKG_CONFIG_PATH=
build=${TESSALY_WEB_BUILD:-build/web-build}
# CMake keeps where it found the libraries: a build made against other ones starts afresh.
if [ -d "$build" ] && [ "$(cat "$build/web-deps-prefix" 2>/dev/null)" != "$prefix" ]; then
  rm -rf "$build"
fi
mkdir -p "$build"
echo "$prefix" > "$build/web-deps-prefix"
emcmake cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESSALY_WEB=ON \
  "-DCMAKE_CROSSCOMPILING_EMULATOR=$(command -v node);--no-experimental-fetch" \
  -DCMAKE_PREFIX_PATH="$prefix" "-DCMAKE_FIND_ROOT_PATH=$prefix" >/dev/null
cmake --build "$build" -j "$jobs" --target tessaly_web

out=${TESSALY_WEB_OUT:-build/web}
mkdir -p "$out"
cp "$build/src/app/tessaly.js" "$build/src/app/tessaly.wasm" "$build/src/app/tessaly.data" "$out/"
cp web/index.html web/page.js web/page.css "$out/"
echo "build-web: the page is in $out (index.html, tessaly.js, tessaly.wasm, tessaly.data)"
