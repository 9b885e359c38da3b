#!/bin/sh
# Renders the PNG icons (48 and 128 pixels) from their SVG drawings; run it after changing a
# drawing and commit the PNGs, so that a build needs no renderer. Needs rsvg-convert (Debian's
# librsvg2-bin).
#   render_icons.sh [FOLDER]     (FOLDER in place of icons/hicolor, for a check)
set -eu
icons=$(dirname "$0")/icons/hicolor
target=${1:-$icons}
for drawing in "$icons"/scalable/apps/*.svg; do
  name=$(basename "$drawing" .svg)
  for size in 48 128; do
    mkdir -p "$target/${size}x$size/apps"
    rsvg-convert --width "$size" --height "$size" --output "$target/${size}x$size/apps/$name.png" \
      "$drawing"
  done
done
