#!/bin/bash
# Peak memory and time of whole nubo-cli runs, one process each, per reader family:
#  - the largest genuine picture of each family in the test data (converted to 24-bit PNG, and
#    reduced to a thumbnail);
#  - files whose headers declare far more pixels than they hold (each must fail at once);
#  - a genuine photograph of 16384 x 16384 (268 megapixels, tiled from a real photograph),
#    converted JPEG -> JPEG and JPEG -> PNG, with gm convert beside it.
# Prints one table row a run: what, command, exit, peak MiB, seconds, the error line.
# Usage: bench/picture_figures.sh BUILD_DIR [TESTDATA] [--no-big]
# Needs /usr/bin/time, python3 with PIL (python3-pil), gm (graphicsmagick).
set -u
build=${1:?build folder}
data=${2:-$(dirname "$0")/../../shared/testdata}
big=1
[ "${3:-}" = "--no-big" ] && big=0
cli="$build/src/app/nubo-cli"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
export QT_QPA_PLATFORM=offscreen
py=/usr/bin/python3

# measure LABEL COMMAND... : one row
measure() {
    local label=$1
    shift
    /usr/bin/time -f "%M %e" -o "$out/time" "$@" >/dev/null 2>"$out/err"
    local rc=$?
    read -r kib secs < <(tail -n 1 "$out/time")
    local err
    err=$(grep -o "'20[0-9]\{3\}[^']*" "$out/err" | head -n 1 | tr -d "'")
    printf '| %s | %s | %s | %d | %s | %s |\n' "$label" "$(basename "$1") $2" "$rc" $((kib / 1024)) "$secs" "$err"
}

echo "| file | command | exit | peak MiB | s | error |"
echo "|---|---|---|---|---|---|"

# The largest picture (by pixels) of each family that nubo reads.
families=(
    "JPEG:jpg jpeg" "PNG:png" "BMP:bmp dib" "GIF:gif" "TIFF:tif tiff" "PCX/DCX:pcx dcx"
    "TGA:tga" "Sun raster:ras" "Photo CD:pcd" "PSD:psd" "icon:ico cur" "MSP:msp" "EPS:eps"
    "WMF/EMF:wmf emf" "MAG:mag"
)
for fam in "${families[@]}"; do
    name=${fam%%:*}
    exts=${fam#*:}
    best="" bestpx=0
    while IFS= read -r -d '' f; do
        line=$("$cli" info "$f" 2>/dev/null) || continue
        px=$(echo "$line" | awk -F'\t' '{ printf "%d", $2 * $3 }')
        if [ "${px:-0}" -gt "$bestpx" ]; then
            bestpx=$px
            best=$f
        fi
    done < <(for e in $exts; do
        # genuine pictures only: not the BMP suite's bad files nor the crash reproducers
        find "$data" -type f -iname "*.$e" ! -path '*/bmp/b/*' ! -name 'timeout-*' ! -name 'ossfuzz-*' \
            ! -name '*bomb*' ! -name '*oob*' -print0
    done)
    [ -z "$best" ] && continue
    measure "$name: ${best#"$data"/} ($bestpx px)" "$cli" convert "$best" "$out/o.png" --format PNG --bits 24
    measure "$name: ${best#"$data"/}" "$cli" thumbnail "$best" "$out/t.jpg"
done

# A raw G3 page (none in the test data): made by gm.
gm convert -size 1728x2200 xc:white -fill black -draw "rectangle 100,100 1600,2100" "$out/page.pbm"
gm convert "$out/page.pbm" "fax:$out/page.g3"
measure "raw fax: a G3 page 1728x2200" "$cli" convert "$out/page.g3" "$out/o.png" --format PNG --bits 24

# Headers that declare far more than the file holds.
$py - "$out" <<'EOF'
import io, struct, sys, zlib
from PIL import Image
out = sys.argv[1]
small = Image.new("RGB", (64, 64), (200, 120, 40))
def save(img, fmt, **kw):
    b = io.BytesIO(); img.save(b, fmt, **kw); return bytearray(b.getvalue())
def jpeg_size(d, w, h):
    i = d.find(b"\xff\xc2")
    if i < 0: i = d.find(b"\xff\xc0")
    d[i+5:i+9] = struct.pack(">HH", h, w); return d
open(out + "/decl-jpeg-16384.jpg", "wb").write(jpeg_size(save(small, "JPEG"), 16384, 16384))
open(out + "/decl-jpeg-64250.jpg", "wb").write(jpeg_size(save(small, "JPEG"), 64250, 64250))
open(out + "/decl-progjpeg-64250.jpg", "wb").write(jpeg_size(save(small, "JPEG", progressive=True), 64250, 64250))
open(out + "/decl-progjpeg-16000.jpg", "wb").write(jpeg_size(save(small, "JPEG", progressive=True), 16000, 16000))
b = save(Image.new("RGB", (128, 96)), "BMP"); b[18:26] = struct.pack("<ii", 16384, 16384)
open(out + "/decl-bmp-16384.bmp", "wb").write(b)
def chunk(t, d): return struct.pack(">I", len(d)) + t + d + struct.pack(">I", zlib.crc32(t + d))
raw = zlib.compress(b"\0" * 2000)
png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 16384, 16384, 8, 2, 0, 0, 0)) \
    + chunk(b"IDAT", raw) + chunk(b"IEND", b"")
open(out + "/decl-png-16384.png", "wb").write(png)
g = save(Image.new("P", (8, 8)), "GIF"); g[6:10] = struct.pack("<HH", 65535, 65535)
i = g.find(b","); g[i+5:i+9] = struct.pack("<HH", 65535, 65535)
open(out + "/decl-gif-65535.gif", "wb").write(g)
t = save(Image.new("RGB", (8, 8)), "TGA"); t[12:16] = struct.pack("<HH", 16384, 16384)
open(out + "/decl-tga-16384.tga", "wb").write(t)
p = save(Image.new("RGB", (8, 8)), "PCX"); p[8:12] = struct.pack("<HH", 16383, 16383)
open(out + "/decl-pcx-16384.pcx", "wb").write(p)
def tiff(w, h, strip):
    tags = [(256, 4, w), (257, 4, h), (258, 3, 8), (259, 3, 1), (262, 3, 1), (273, 4, 8 + 2 + 9 * 12 + 4),
            (277, 3, 1), (278, 4, h), (279, 4, w * h)]
    d = b"II*\0" + struct.pack("<IH", 8, len(tags))
    for t, k, v in tags: d += struct.pack("<HHII", t, k, 1, v)
    return d + struct.pack("<I", 0) + strip
open(out + "/decl-tiff-60000.tif", "wb").write(tiff(60000, 60000, b"\x80" * 256))
open(out + "/decl-tiff-16384.tif", "wb").write(tiff(16384, 16384, b"\x80" * 256))
EOF
for f in "$out"/decl-*; do
    measure "declared: $(basename "$f") ($(stat -c %s "$f") bytes)" "$cli" convert "$f" "$out/o.png" --format PNG --bits 24
    measure "declared: $(basename "$f")" "$cli" thumbnail "$f" "$out/t.jpg"
done

[ "$big" = 1 ] || exit 0
# 268 megapixels tiled from a real photograph, so it codes like one.
photo=$(find /usr/share/wallpapers /usr/share/backgrounds -iname '*.jpg' -size +1M 2>/dev/null | sort | head -n 1)
[ -z "$photo" ] && photo="$data/images/flower.jpg"
$py - "$photo" "$out/big.jpg" <<'EOF'
import sys
from PIL import Image
Image.MAX_IMAGE_PIXELS = None
tile = Image.open(sys.argv[1]).convert("RGB")
big = Image.new("RGB", (16384, 16384))
for y in range(0, 16384, tile.height):
    for x in range(0, 16384, tile.width):
        big.paste(tile, (x, y))
big.save(sys.argv[2], quality=90)
EOF
measure "268 MP JPEG ($(stat -c %s "$out/big.jpg") bytes) -> JPEG" "$cli" convert "$out/big.jpg" "$out/o.jpg" --format JFIF
measure "268 MP JPEG -> JPEG" gm convert "$out/big.jpg" -quality 93 "$out/g.jpg"
measure "268 MP JPEG -> PNG" "$cli" convert "$out/big.jpg" "$out/o.png" --format PNG --bits 24
measure "268 MP JPEG -> PNG" gm convert "$out/big.jpg" "$out/g.png"
