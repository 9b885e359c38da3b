#!/bin/sh
# Fails when a committed PNG icon is missing, of the wrong size, or no longer the rendering of
# its SVG drawing (a drawing changed without render_icons.sh). Ends with 77 (skipped) where
# rsvg-convert or ImageMagick's compare is missing.
set -u
here=$(dirname "$0")
icons=$here/icons/hicolor
command -v rsvg-convert >/dev/null && command -v compare >/dev/null ||
  { echo "no rsvg-convert or compare: skipped"; exit 77; }
fresh=$(mktemp -d)
trap 'rm -rf "$fresh"' EXIT
"$here/render_icons.sh" "$fresh" || exit 1
status=0
for drawing in "$icons"/scalable/apps/*.svg; do
  name=$(basename "$drawing" .svg)
  for size in 48 128; do
    icon=${size}x$size/apps/$name.png
    if [ ! -f "$icons/$icon" ]; then
      echo "$icon: missing"
      status=1
      continue
    fi
    # Pixels that differ by more than a few per cent; a renderer's rounding stays below that.
    differing=$(compare -metric AE -fuzz 5% "$icons/$icon" "$fresh/$icon" null: 2>&1)
    if [ "$differing" != 0 ]; then
      echo "$icon: $differing pixels differ from a rendering of $name.svg (run render_icons.sh)"
      status=1
    fi
  done
done
[ "$status" = 0 ] && echo "every icon is the rendering of its drawing"
exit $status
