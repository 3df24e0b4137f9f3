#!/usr/bin/env bash
# Installs the Debian packages the browser build and its test need: emscripten (with its
# clang, binaryen and node), the source-package tools, and chromium for the headless test.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail

packages=(
  emscripten binaryen
  # apt-get source unpacks with dpkg-source
  dpkg-dev
  # the headless-browser test and the local server it starts
  chromium python3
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
