#!/usr/bin/env bash
# Writes small pictures of every variant the readers know into $1/bmp, $1/jpeg
# and $1/tiff, for the fuzz targets to start from. Needs ImageMagick.
set -euo pipefail
out=${1:?usage: seeds.sh directory}
mkdir -p "$out/bmp" "$out/jpeg" "$out/tiff"
c=/usr/bin/convert
src="$out/src.ppm"
$c -size 13x7 plasma:fractal -depth 8 "$src"

$c "$src" bmp3:"$out/bmp/v3.bmp"
$c "$src" bmp:"$out/bmp/v5.bmp"
$c "$src" bmp2:"$out/bmp/core.bmp"
$c "$src" -type palette bmp2:"$out/bmp/core8.bmp"
$c "$src" -type palette -compress none bmp3:"$out/bmp/pal.bmp"
$c "$src" -type palette -compress RLE bmp3:"$out/bmp/rle.bmp"
$c "$src" -define bmp:subtype=RGB565 bmp:"$out/bmp/565.bmp"
$c "$src" -define bmp:subtype=RGB555 bmp:"$out/bmp/555.bmp"
$c "$src" -alpha set bmp:"$out/bmp/argb.bmp"

$c "$src" -quality 80 "$out/jpeg/base.jpg"
$c "$src" -interlace Plane "$out/jpeg/prog.jpg"
$c "$src" -colorspace gray "$out/jpeg/grey.jpg"
$c "$src" -sampling-factor 1x1 "$out/jpeg/full.jpg"

$c "$src" -compress none "$out/tiff/none.tif"
$c "$src" -compress lzw "$out/tiff/lzw.tif"
$c "$src" -compress rle "$out/tiff/packbits.tif"
$c "$src" -compress jpeg "$out/tiff/jpeg.tif"
$c "$src" -alpha set "$out/tiff/alpha.tif"
$c "$src" -colors 16 -type palette "$out/tiff/pal4.tif"
$c "$src" -type palette "$out/tiff/pal8.tif"
$c "$src" -colorspace gray -define quantum:polarity=min-is-white "$out/tiff/white.tif"
$c "$src" -colorspace gray -depth 4 "$out/tiff/grey4.tif"
$c "$src" -monochrome "$out/tiff/bilevel.tif"
rm -f "$src"
