#!/usr/bin/env bash
# Installs what is needed, builds tessaly and plays the sample demo in a window (extra arguments
# are passed to tessaly). Without a display it renders the demo with its music to
# out/sample.mp4 instead; TESSALY_PLAY_TO=SECONDS ends that rendering early (the test script
# uses it to check this command quickly).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
tessaly=build/release/src/app/tessaly
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$tessaly" "$@" demos/sample
fi
range=()
if [ -n "${TESSALY_PLAY_TO:-}" ]; then
  range=(--to "$TESSALY_PLAY_TO")
fi
mkdir -p out
echo "play.sh: no display to open a window on; rendering the sample demo to out/sample.mp4"
"$tessaly" render "${range[@]}" "$@" --out out/sample.mp4 demos/sample
echo "play.sh: wrote out/sample.mp4"
