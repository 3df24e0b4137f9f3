#!/usr/bin/env bash
# Builds the browser page and serves it, with the sample demo, on 127.0.0.1 until Ctrl+C.
# TESSALY_WEB_PORT chooses the port (default 8080; 0 takes a free one).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build-web.sh
echo "play-web: open the address below in a browser (Ctrl+C stops the server)"
exec python3 tools/web/serve.py build/web --port "${TESSALY_WEB_PORT:-8080}"
