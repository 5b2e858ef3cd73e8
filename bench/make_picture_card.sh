#!/usr/bin/env bash
# A camera card for the recovery benchmarks (a development tool, not a test):
#   bench/make_picture_card.sh SIZE_MB OUT_IMAGE [PICTURES]
# Writes a FAT32 card image of SIZE_MB MiB (partition at sector 8192, as
# cameras make them) holding PICTURES camera-like JPEG files of about 1.9 MB
# in DCIM/100TEST (by default 174 for every 512 MiB, two thirds of the
# card), then quick-formats it, so that every picture comes back from the
# signature scan alone. The pictures are made by bench_pictures into
# OUT_IMAGE.pictures/ (kept for the next card). BUILD names the build
# folder (default: build beside this script's folder).
set -euo pipefail

if [ $# -lt 2 ] || [ $# -gt 3 ]; then
    echo "usage: make_picture_card.sh SIZE_MB OUT_IMAGE [PICTURES]" >&2
    exit 2
fi
size_mb=$1
out=$2
count=${3:-$(( size_mb * 174 / 512 ))}
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$here/build}
case "$size_mb$count" in
*[!0-9]*) echo "make_picture_card.sh: SIZE_MB and PICTURES are whole numbers" >&2; exit 2 ;;
esac
if [ "$size_mb" -lt 64 ] || [ "$count" -lt 1 ]; then
    echo "make_picture_card.sh: a card of 64 MiB or more, with one picture or more" >&2
    exit 2
fi

pictures=$out.pictures
# No folder yet on a first run: find fails, and pipefail must not end us.
have=$({ find "$pictures" -maxdepth 1 -name 'IMG_*.JPG' 2>/dev/null || true; } | wc -l)
if [ "$have" -lt "$count" ]; then
    "$build/bench/bench_pictures" "$pictures" "$count"
fi

args=()
for n in $(seq 1 "$count"); do
    name=$(printf 'IMG_%04d.JPG' "$n")
    args+=(--add "$pictures/$name" "DCIM/100TEST/$name")
done
"$here/tests/fixtures/make_card_image.sh" --force -o "$out" -s "${size_mb}M" -F 32 --mbr=8192 "${args[@]}"
# The quick format a camera makes: a new, empty FAT over the same volume.
mkfs.fat -F 32 --offset=8192 "$out" $(( (size_mb * 2048 - 8192) / 2 )) >/dev/null
echo "$out: $size_mb MiB, $count pictures, quick-formatted"
