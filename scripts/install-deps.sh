#!/usr/bin/env bash
# Installs every Debian package that building, testing and running Tessaly needs.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail

packages=(
  # build
  build-essential cmake ninja-build pkg-config git
  # libraries
  zlib1g-dev libminizip-dev libsdl2-dev libmpg123-dev libopenmpt-dev
  libjpeg62-turbo-dev libpng-dev
  # tests, benchmarks, fuzzing
  libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev
  # tools that make test fixtures from real encoders and archivers
  zip unzip python3 lame sox imagemagick
  # cjpeg's scan scripts for progressive JPEG fixtures
  libjpeg-turbo-progs
  # headless window for interactive tests
  xvfb xauth xdotool
  # video files from 'tessaly render'
  ffmpeg
  # the llvmpipe peer benchmark (scripts/bench.sh peer)
  libegl-dev libgl-dev libegl-mesa0 libgl1-mesa-dri
  # the GPU device: OpenGL ES 3 headers for its one source of both targets (it loads every entry
  # point through EGL); its tests run on the same llvmpipe
  libgles-dev
  # fast compression of the PNG frames of 'tessaly render'
  libdeflate-dev
  # 'tessaly scene import' reads models through the Open Asset Import Library; its tests use
  # the library's own test models
  libassimp-dev assimp-testmodels
  # the Debian package (scripts/package.sh): dpkg-deb and dpkg-shlibdeps, and the check of
  # its desktop entry
  dpkg-dev desktop-file-utils
)

if [ "$(id -u)" -ne 0 ]; then
  sudo=sudo
else
  sudo=
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
