#!/bin/sh
# Thumbnails of real photographs into the catalog's 92x68 box: nubo-cli against vipsthumbnail
# and GraphicsMagick, each run as one process per picture, timed with hyperfine; then the peak
# memory of one thumbnail of a 100-megapixel JPEG.
# Usage: bench/compare_thumbnails.sh BUILD_DIR [PHOTO_FOLDER...]
# Needs hyperfine, vipsthumbnail (libvips-tools), gm, /usr/bin/time; photographs from the
# mate-backgrounds and plasma-workspace-wallpapers packages by default.
set -eu
build=${1:?build folder}
shift
cli="$build/src/app/nubo-cli"
folders=${*:-/usr/share/backgrounds/mate /usr/share/wallpapers}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
list="$out/list"
find $folders -type f \( -iname '*.jpg' -o -iname '*.jpeg' \) | sort > "$list"
n=$(wc -l < "$list")
echo "photographs: $n"

export QT_QPA_PLATFORM=offscreen
hyperfine --warmup 1 --runs 3 --export-markdown "$out/table.md" \
    -n nubo-cli "while read -r f; do $cli thumbnail \"\$f\" $out/n.jpg; done < $list" \
    -n vipsthumbnail "while read -r f; do vipsthumbnail \"\$f\" --size 92x68 -o $out/v.jpg; done < $list" \
    -n 'gm convert -thumbnail' "while read -r f; do gm convert -size 184x136 \"\$f\" -thumbnail 92x68 $out/g.jpg; done < $list"
cat "$out/table.md"

echo
echo "100-megapixel JPEG (10000 x 10000):"
gm convert -size 10000x10000 gradient:navy-orange -quality 90 "$out/big.jpg"
/usr/bin/time -f "nubo-cli thumbnail: %M KiB peak, %e s" "$cli" thumbnail "$out/big.jpg" "$out/big-t.jpg"
/usr/bin/time -f "vipsthumbnail: %M KiB peak, %e s" vipsthumbnail "$out/big.jpg" --size 92x68 -o "$out/bv.jpg"
/usr/bin/time -f "gm convert -thumbnail: %M KiB peak, %e s" gm convert -size 184x136 "$out/big.jpg" -thumbnail 92x68 "$out/bg.jpg"
