#!/bin/sh
# LHA archiver side by side with other tools:
#   1. extraction speed of nubo-cli against lhasa on one large lh5 archive (farm-bench);
#   2. lh5 compression ratio against the lh5 archives other LHA programs made (testdata);
#   3. with --huge, a sparse file over 4 GB packed and read back by lhasa and bsdtar.
# Usage: bench/bench_lha.sh BUILD_DIR [--huge]
set -u
BUILD=${1:?build folder}
CLI=$(find "$BUILD" -name nubo-cli -type f | head -1)
DATA=$(cd "${NUBO_TESTDATA:-$(dirname "$0")/../../shared/testdata}" && pwd)/lhasa/test
W=$(mktemp -d)
trap 'rm -rf "$W"' EXIT

# 1. A 40 MB mix of text and program bytes, packed by us, unpacked by both.
mkdir -p "$W/src"
i=0
for f in $(find "$DATA/archives" -name '*.lzh' | sort); do
  mkdir -p "$W/x$i" && (cd "$W/x$i" && lhasa xq "$f" >/dev/null 2>&1 || true)
  i=$((i + 1))
done
find "$W"/x* -type f -size +4k | head -60 | xargs cat > "$W/src/text.bin"
for n in 1 2 3 4 5 6 7 8; do cat "$W/src/text.bin"; done > "$W/src/text8.bin"
cat /usr/lib/x86_64-linux-gnu/libQt6Core.so.6 /usr/lib/x86_64-linux-gnu/libQt6Gui.so.6 > "$W/src/code.bin" 2>/dev/null || true
"$CLI" lha a "$W/big.lzh" "$W/src/" text8.bin code.bin
ls -l "$W/big.lzh" "$W/src"
mkdir -p "$W/o1" "$W/o2"
farm-bench -n 5 --vs "sh -c 'cd $W/o2 && exec lhasa xfq $W/big.lzh'" -- "$CLI" lha x "$W/big.lzh" "$W/o1/"
cmp "$W/o1/text8.bin" "$W/src/text8.bin" && cmp "$W/o2/text8.bin" "$W/src/text8.bin" && echo "both extractions identical"

# 2. Ratio: every lh5 member of the test archives, packed again by us.
ours=0; theirs=0; members=0
for hdr in $(grep -l 'compress_method: -lh5-' -r "$DATA/output" --include='*-hdr.txt'); do
  rel=${hdr#"$DATA/output/"}; arc="$DATA/archives/${rel%-hdr.txt}"
  [ -f "$arc" ] || continue
  rm -rf "$W/r" && mkdir -p "$W/r/in"
  "$CLI" lha x "$arc" "$W/r/in/" >/dev/null 2>&1 || continue
  packed=$(awk '/compress_method: -lh5-/{m=1} /compressed_length:/{if(m){s+=$2}; m=0} END{print s+0}' "$hdr")
  files=$(cd "$W/r/in" && find . -type f | sed 's#^\./##')
  [ -n "$files" ] || continue
  # shellcheck disable=SC2086
  (cd "$W/r/in" && "$CLI" lha a "$W/r/again.lzh" "$W/r/in/" $files) >/dev/null 2>&1 || continue
  mine=$("$CLI" lha l "$W/r/again.lzh" | grep -E ' -lh[05]- ' | awk '{s+=$NF} END{print s+0}')
  ours=$((ours + mine)); theirs=$((theirs + packed)); members=$((members + 1))
done
echo "lh5 archives: $members; packed by their programs: $theirs bytes; by nubo: $ours bytes"

# 3. A sparse 4.5 GB file.
if [ "${2:-}" = "--huge" ]; then
  truncate -s 4500M "$W/src/huge.bin" && printf 'end' >> "$W/src/huge.bin"
  /usr/bin/time -f "pack 4.5 GB: %e s" "$CLI" lha a "$W/huge.lzh" "$W/src/" huge.bin
  lhasa t "$W/huge.lzh"
  bsdtar -tvf "$W/huge.lzh"
  /usr/bin/time -f "unpack 4.5 GB: %e s" "$CLI" lha x "$W/huge.lzh" "$W/o1/" && cmp "$W/o1/huge.bin" "$W/src/huge.bin" && echo "huge: identical"
fi
