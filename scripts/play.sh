#!/usr/bin/env bash
# Installs what is needed, builds tessaly and plays the sample demo in a window (extra arguments
# are passed to tessaly). Without a display it renders the demo with its music to
# out/sample.mp4 instead.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec build/release/tessaly "$@" demos/sample
fi
mkdir -p out
echo "play.sh: no display to open a window on; rendering the sample demo to out/sample.mp4"
build/release/tessaly render "$@" --out out/sample.mp4 demos/sample
echo "play.sh: wrote out/sample.mp4"
