#!/usr/bin/env bash
# Installs what is needed, builds everything under AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

build=${TESSALY_TEST_BUILD:-build/test}
jobs=${TESSALY_JOBS:-$(nproc)}

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSALY_SANITIZE=ON
cmake --build "$build" -j "$jobs"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:strict_string_checks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 600

# The README's first command, as a new user without a display runs it, over the first
# seconds only: it must build, render and write a video with a picture and the music.
play_seconds=2
rm -f out/sample.mp4
env -u DISPLAY -u WAYLAND_DISPLAY TESSALY_PLAY_TO=$play_seconds scripts/play.sh
streams=$(ffprobe -v error -show_entries stream=codec_type -of csv=p=0 out/sample.mp4 | sort | tr '\n' ' ')
duration=$(ffprobe -v error -show_entries format=duration -of csv=p=0 out/sample.mp4)
if [ "$streams" != "audio video " ] || ! awk -v d="$duration" -v s=$play_seconds 'BEGIN { exit !(d >= s - 0.2 && d <= s + 0.5) }'; then
  echo "test.sh: out/sample.mp4 from scripts/play.sh has streams '$streams' and lasts '$duration' s;" \
       "expected one video and one audio stream of about $play_seconds s" >&2
  exit 1
fi
echo "test.sh: scripts/play.sh rendered out/sample.mp4 ($duration s, audio and video)"

# The Debian package as users get it: built optimised in build/package, unpacked into a scratch
# root, and the unpacked program run there on the unpacked sample demo.
TESSALY_JOBS=$jobs scripts/package.sh
scripts/check-package.sh

# The browser page, built with Debian's emscripten and drawn in headless Chromium, against the
# frames of the program just built.
case "$build" in /*) native_build=$build ;; *) native_build=$PWD/$build ;; esac
TESSALY_JOBS=$jobs TESSALY_NATIVE="$native_build/src/app/tessaly" scripts/test-web.sh
