#!/usr/bin/env bash
# The browser build in a real browser: builds the page (scripts/build-web.sh), serves it on
# 127.0.0.1, has headless Chromium draw single frames in the page's test mode (?frame=T) and
# compares each with the desktop program's `tessaly frame` of the same moment: at least 99 % of
# the pixels within 8 levels on every channel, and a mean difference of at most 1.5 a channel.
#
# TESSALY_NATIVE names the desktop program to compare with (default: the test build's).
# TESSALY_FIXTURE_WRITER names the program that writes the drawing tests' small demos (default:
# the test build's write_fixture_demos; without it those cases are skipped).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

TESSALY_JOBS=${TESSALY_JOBS:-$(nproc)} scripts/build-web.sh

native=${TESSALY_NATIVE:-$root/build/test/src/app/tessaly}
if [ ! -x "$native" ]; then
  echo "test-web: no desktop program at $native to compare with (build it, or set TESSALY_NATIVE)" >&2
  exit 1
fi

work=$(mktemp -d /tmp/tessaly-web-test.XXXXXX)
server_pid=
cleanup() {
  if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# Fixtures served beside the page: the sample demo as a zip made by zip(1), for ?demo=URL, and
# a file that is no package at all.
mkdir -p "$work/fixtures"
(cd demos/sample && zip -q -r -X "$work/fixtures/sample.zip" data)
head -c 4096 /dev/urandom > "$work/fixtures/broken.zip"
echo "no demo here" > "$work/readme.txt"
(cd "$work" && zip -q -X fixtures/nodemo.zip readme.txt)

python3 tools/web/serve.py build/web --mount "fixtures=$work/fixtures" --port-file "$work/port" \
  --report-file "$work/report.txt" > "$work/server.log" 2>&1 &
server_pid=$!
for _ in $(seq 100); do [ -s "$work/port" ] && break; sleep 0.1; done
if [ ! -s "$work/port" ]; then
  echo "test-web: the local server did not start:" >&2
  cat "$work/server.log" >&2
  exit 1
fi
base="http://127.0.0.1:$(cat "$work/port")"

browser=(chromium --headless --use-angle=swiftshader --enable-unsafe-swiftshader
         --disable-background-networking --disable-component-update --disable-sync --no-first-run
         --disable-quic --virtual-time-budget=60000)
# Chromium refuses to run as root with its sandbox on.
[ "$(id -u)" -eq 0 ] && browser+=(--no-sandbox)

# Renders $2 (a query string) in the page and writes the frame's data URL to $1; the page's
# title tells how it went. Returns 1 when the page did not say "frame ready".
page_frame() {
  local out=$1 query=$2 profile
  profile=$(mktemp -d "$work/profile.XXXXXX")
  timeout 300 "${browser[@]}" --user-data-dir="$profile" --dump-dom "$base/index.html?$query" \
    > "$work/dom.html" 2> "$work/browser.log" || true
  rm -rf "$profile"
  if ! grep -q '<title>frame ready</title>' "$work/dom.html"; then
    return 1
  fi
  grep -o 'data:image/png;base64,[A-Za-z0-9+/=]*' "$work/dom.html" | head -1 > "$out"
}

passed=0
failed=0
pass() { passed=$((passed + 1)); echo "test-web: ok   $1  $2"; }
fail() { failed=$((failed + 1)); echo "test-web: FAIL $1  $2"; }

# name | demo time | setup options (as the frame command takes them) | demo URL (empty: the
# built-in sample) | the page's device (gl: WebGL 2; the desktop frame is always the reference
# device's)
cases=(
  "sample-start|1|||gl"
  "sample-additive|10|||gl"
  "sample-subtractive|18|||gl"
  "sample-scene-multiply|26|||gl"
  "sample-invert|34|||gl"
  "sample-text|42|||gl"
  "sample-scene2|46|||gl"
  "sample-antialias-high-detail|26|--antialias --high-detail --textures32||gl"
  "sample-small|42|--size 320x240||gl"
  "sample-by-url|26||fixtures/sample.zip|gl"
  "sample-reference-device|26|||reference"
)

for row in "${cases[@]}"; do
  IFS='|' read -r name time options url device <<< "$row"
  query="frame=$time&device=$device"
  read -r -a opts <<< "$options"
  i=0
  while [ $i -lt ${#opts[@]} ]; do
    case "${opts[$i]}" in
      --size) query+="&size=${opts[$((i + 1))]}"; i=$((i + 2)) ;;
      --*) query+="&${opts[$i]#--}"; i=$((i + 1)) ;;
    esac
  done
  [ -n "$url" ] && query+="&demo=$url"
  if ! "$native" frame --time "$time" "${opts[@]}" --out "$work/$name.native.png" demos/sample \
       > "$work/native.log" 2>&1; then
    fail "$name" "the desktop program drew no frame: $(tail -1 "$work/native.log")"
    continue
  fi
  if ! page_frame "$work/$name.page.txt" "$query"; then
    fail "$name" "the page drew no frame ($(grep -o '<title>[^<]*' "$work/dom.html" | head -1 | cut -c8-))"
    continue
  fi
  if result=$(python3 tools/web/frame_diff.py "$work/$name.native.png" "$work/$name.page.txt"); then
    pass "$name" "$device: $result"
  else
    fail "$name" "$result"
  fi
done

# The drawing tests' small demos (scenes, texts, picture flip-books, voxels, post-processing),
# written by the test build's write_fixture_demos, each served as a zip made by zip(1) and drawn
# with the page's GPU device at the times the cross-check draws them.
writer=${TESSALY_FIXTURE_WRITER:-$root/build/test/tests/cross_check/write_fixture_demos}
# fixture-time | why the page cannot draw it yet (a limit of the browser build)
fixture_skips=(
)
if [ -x "$writer" ]; then
  if ! "$writer" "$work/fixture-demos" > "$work/writer.log" 2>&1; then
    fail "fixture-demos" "the fixtures were not written: $(tail -1 "$work/writer.log")"
  else
    while IFS='|' read -r -u 3 fixture times; do
      [ -n "$fixture" ] || continue
      (cd "$work/fixture-demos/$fixture" && zip -q -r -X "$work/fixtures/$fixture.zip" data)
      IFS=',' read -r -a fixture_times <<< "$times"
      for time in "${fixture_times[@]}"; do
        name="fixture-$fixture-$time"
        skip=
        for row in "${fixture_skips[@]}"; do
          [ "${row%%|*}" = "$fixture-$time" ] && skip=${row#*|}
        done
        if [ -n "$skip" ]; then
          echo "test-web: skip $name  $skip"
          continue
        fi
        if ! "$native" frame --time "$time" --out "$work/$name.native.png" "$work/fixture-demos/$fixture" \
             > "$work/native.log" 2>&1; then
          fail "$name" "the desktop program drew no frame: $(tail -1 "$work/native.log")"
          continue
        fi
        if ! page_frame "$work/$name.page.txt" "frame=$time&device=gl&demo=fixtures/$fixture.zip"; then
          fail "$name" "the page drew no frame ($(grep -o '<title>[^<]*' "$work/dom.html" | head -1 | cut -c8-))"
          continue
        fi
        if result=$(python3 tools/web/frame_diff.py "$work/$name.native.png" "$work/$name.page.txt"); then
          pass "$name" "gl: $result"
        else
          fail "$name" "$result"
        fi
      done
    done 3< "$work/fixture-demos/cases.txt"
  fi
else
  echo "test-web: skip the fixture demos: no $writer (build the tests, or set TESSALY_FIXTURE_WRITER)"
fi

# A demo URL that is no package, that is not there, or a package without a demo ends the test
# mode with its message instead of a frame of another demo or a hang.
# name | demo URL | words of the message
refusals=(
  "broken-package|fixtures/broken.zip|not a demo package"
  "missing-package|fixtures/missing.zip|could not be fetched"
  "package-without-demo|fixtures/nodemo.zip|start-up failed"
)
for row in "${refusals[@]}"; do
  IFS='|' read -r name url words <<< "$row"
  if page_frame "$work/$name.txt" "frame=1&demo=$url"; then
    fail "$name" "the page drew a frame"
  elif grep -q '<title>frame failed</title>' "$work/dom.html" && grep -q "$words" "$work/dom.html"; then
    pass "$name" "refused: $words"
  else
    fail "$name" "no clear message ($(grep -o '<title>[^<]*' "$work/dom.html" | head -1 | cut -c8-))"
  fi
done

# Playing, as after a click on Start (?autostart; the browser is told to allow sound without
# one): the demo's frames reach the page, the music reaches the sound output (a sample above
# silence), a lost WebGL context stops the reference device's demo with its message, and the GL
# device's demo draws again once the context is restored.
# name | query | what the page's DOM must hold (an extended regular expression, without a bar) |
# virtual-time budget in ms (default 5000)
plays=(
  "play-first-frame|autostart=1|data-first-frame-ms=\"[0-9]+\""
  "play-first-frame-reference|autostart=1&device=reference|data-first-frame-ms=\"[0-9]+\""
  "play-sound|autostart=1&audiocheck=1|data-audio-peak=\"[0-9.]*[1-9]|15000"
  "play-display-lost-reference|autostart=1&device=reference&losedisplay=1|The display was lost"
  "play-display-restored|autostart=1&losedisplay=1&restoredisplay=0.5|data-frames-after-restore=\"[1-9][0-9]*\"|15000"
)
# The headless browser's virtual clock runs ahead while a frame is drawn, so on a busy machine a
# run may end before the frames a case waits for: a case is tried up to five times.
for row in "${plays[@]}"; do
  IFS='|' read -r name query words budget <<< "$row"
  for _ in 1 2 3 4 5; do
    profile=$(mktemp -d "$work/profile.XXXXXX")
    timeout 300 "${browser[@]/--virtual-time-budget=60000/--virtual-time-budget=${budget:-5000}}" --user-data-dir="$profile" \
      --autoplay-policy=no-user-gesture-required \
      --dump-dom "$base/index.html?$query" > "$work/dom.html" 2> "$work/browser.log" || true
    rm -rf "$profile"
    grep -Eq "$words" "$work/dom.html" && break
  done
  if grep -Eq "$words" "$work/dom.html"; then
    pass "$name" "the page shows $(grep -Eo "$words" "$work/dom.html" | head -1)"
  else
    fail "$name" "the page does not show $words"
  fi
done

echo "test-web: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
