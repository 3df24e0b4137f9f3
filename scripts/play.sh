#!/usr/bin/env bash
# Installs what is needed, builds tessaly and plays the sample demo (extra arguments are
# passed to tessaly).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
exec build/release/tessaly "$@" demos/sample
