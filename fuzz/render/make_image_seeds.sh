#!/usr/bin/env bash
# Writes the image_fuzzer's seed pictures into fuzz/seeds/image with ImageMagick's convert.
set -euo pipefail
out=$(cd "$(dirname "$0")/../seeds/image" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
convert -seed 2 -size 7x5 plasma:fractal "$tmp/rgb.ppm"
convert -size 6x5 gradient:red-blue -alpha set -channel A -evaluate set 40% +channel "$tmp/argb.png"
convert "$tmp/rgb.ppm" -orient TopLeft "$out/top_down_24.tga"
convert "$tmp/argb.png" "$out/bottom_up_32.tga"
convert "$tmp/rgb.ppm" -compress RLE "$out/rle_24.tga"
convert "$tmp/argb.png" -compress RLE "$out/rle_32.tga"
convert "$tmp/rgb.ppm" -type truecolor BMP3:"$out/odd_width_24.bmp"
convert "$tmp/rgb.ppm" -type truecolor "$out/v5_header_24.bmp"
convert -seed 1 -size 20x3 plasma:fractal -colors 40 -type palette -compress None "$out/palette_8.bmp"
convert "$tmp/rgb.ppm" -quality 80 "$out/baseline.jpg"
convert "$tmp/rgb.ppm" -quality 80 -interlace Plane "$out/progressive.jpg"
convert "$tmp/rgb.ppm" -quality 80 -colorspace Gray "$out/grey.jpg"
