#!/usr/bin/env bash
# Makes the package fuzzer's seeds (fuzz/seeds/package/) with Info-ZIP's zip and Python.
set -euo pipefail
seeds=$(cd "$(dirname "$0")/../seeds/package" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir -p data/shaders/sub
printf 'first\r\nsecond\r\nlast' > data/shaders/a.txt
printf 'b\r\n' > data/shaders/sub/b.txt
printf 'aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa' > data/A.BIN
rm -f "$seeds"/*.zip
zip -q -r "$seeds/deflated.zip" data
zip -q -r -0 "$seeds/stored.zip" data
zip -q -r -D "$seeds/no-directories.zip" data
python3 -c "
import zipfile, warnings
warnings.simplefilter('ignore')
z = zipfile.ZipFile('$seeds/python.zip', 'w', zipfile.ZIP_DEFLATED)
z.writestr('data/', '')
z.writestr('data/x.txt', 'x\r\ny')
z.writestr('DATA/X.TXT', 'duplicate')
z.close()"
zip -q -r -Z bzip2 "$seeds/bzip2.zip" data
zip -q -r -P secret "$seeds/encrypted.zip" data
python3 -c "
import zipfile
zipfile.ZipFile('$seeds/empty.zip', 'w').close()"
