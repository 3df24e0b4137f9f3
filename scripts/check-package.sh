#!/usr/bin/env bash
# Unpacks the Debian package made by scripts/package.sh into a scratch root and runs the
# unpacked program there: --version, and check and frame on the unpacked sample demo; the
# desktop entry must pass desktop-file-validate.
set -euo pipefail
cd "$(dirname "$0")/.."

debs=(build/tessaly_*.deb)
if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
  echo "check-package.sh: expected one build/tessaly_*.deb (run scripts/package.sh)" >&2
  exit 1
fi
deb=${debs[0]}
root=$(mktemp -d /tmp/tessaly-package-XXXXXX)
trap 'rm -rf "$root"' EXIT

fail() { echo "check-package.sh: $*" >&2; exit 1; }

dpkg-deb --info "$deb" >"$root/info"
grep -q '^ Package: tessaly$' "$root/info" || fail "$deb is not the tessaly package"
depends=$(sed -n 's/^ Depends: //p' "$root/info")
[ -n "$depends" ] || fail "$deb declares no dependencies"
dpkg -x "$deb" "$root"

program=$root/usr/bin/tessaly
sample=$root/usr/share/tessaly/demos/sample
"$program" --version >"$root/version" || fail "tessaly --version failed"
head -1 "$root/version" | grep -q '^tessaly [0-9]' || fail "tessaly --version printed: $(head -1 "$root/version")"
"$program" check "$sample" 2>"$root/check.log" || { cat "$root/check.log" >&2; fail "tessaly check failed on the unpacked sample demo"; }
"$program" frame --time 30 --out "$root/frame.png" "$sample" 2>"$root/frame.log" \
  || { cat "$root/frame.log" >&2; fail "tessaly frame failed on the unpacked sample demo"; }
[ -s "$root/frame.png" ] || fail "tessaly frame wrote no picture"
"$program" frame --time 30 --out "$root/default.png" 2>"$root/default.log" \
  || { cat "$root/default.log" >&2; fail "tessaly frame failed without a demo directory"; }
cmp -s "$root/frame.png" "$root/default.png" || fail "without a demo directory the unpacked program played another demo"
desktop-file-validate "$root/usr/share/applications/tessaly.desktop" || fail "the desktop entry does not validate"
man -l "$root/usr/share/man/man1/tessaly.1.gz" >/dev/null 2>&1 || fail "the manual page does not format"
for unwanted in "$root"/usr/bin/*; do
  [ "$(basename "$unwanted")" = tessaly ] || fail "$(basename "$unwanted") should not be in the package"
done

echo "check-package.sh: $(basename "$deb") ($(du -k "$deb" | cut -f1) KiB) unpacks and plays; Depends: $depends"
