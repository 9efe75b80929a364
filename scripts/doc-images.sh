#!/usr/bin/env bash
# Makes the documentation's pictures from the demo's screenshots: each dialog cut out
# with a margin of the background window around it (its place comes from the .rect
# file the demo wrote beside the screenshot), a screen without a dialog scaled down to
# half. The pictures are stripped of metadata and squeezed; they stay in the tens of KB.
#
#   scripts/doc-images.sh [SCREENSHOTS [IMAGES]]   (default: build/demo docs/images)
#
# scripts/demo.sh --doc-images runs the demo and then this.
set -euo pipefail
cd "$(dirname "$0")/.."
from=${1:-build/demo}
to=${2:-docs/images}
margin=32

shots=(language language-deutsch welcome background licence-1 readme-1 directory progress "done"
    uninstall-confirm uninstall-done no-archive)
mkdir -p "$to"
for shot in "${shots[@]}"; do
    picture=$from/$shot.png
    if [ ! -f "$picture" ]; then
        echo "doc-images: $picture is missing; run scripts/demo.sh first" >&2
        exit 1
    fi
    read -r width height < <(identify -format '%w %h\n' "$picture")
    if [ -s "$from/$shot.rect" ]; then
        IFS=, read -r left top right bottom <"$from/$shot.rect"
        left=$((left - margin < 0 ? 0 : left - margin))
        top=$((top - margin < 0 ? 0 : top - margin))
        right=$((right + margin > width ? width : right + margin))
        bottom=$((bottom + margin > height ? height : bottom + margin))
        shape=(-crop "$((right - left))x$((bottom - top))+$left+$top" +repage)
    else
        shape=(-resize 50%)
    fi
    convert "$picture" "${shape[@]}" -strip -define png:compression-level=9 "$to/$shot.png"
    echo "$to/$shot.png: $(identify -format '%wx%h' "$to/$shot.png"), $(stat -c %s "$to/$shot.png") bytes"
done
