#!/bin/sh
# Fails when a metainfo's screenshot is not in dist/screenshots/ under the name its address
# gives, or its size there is not the one the metainfo states (a picture changed without
# update_screenshots.sh). Ends with 77 (skipped) where file is missing.
set -u
here=$(dirname "$0")
command -v file >/dev/null || { echo "no file: skipped"; exit 77; }
status=0
for metainfo in "$here"/*.metainfo.xml; do
  images=$(sed -n 's|.*<image type="source" width="\([0-9]*\)" height="\([0-9]*\)">.*/\([^/<]*\)</image>.*|\3 \1 \2|p' "$metainfo")
  if [ -z "$images" ]; then
    echo "$metainfo: no screenshot of a stated size"
    status=1
  fi
  while read -r name width height; do
    [ -n "$name" ] || continue
    picture=$here/screenshots/$name
    if [ ! -f "$picture" ]; then
      echo "$metainfo: its screenshot $name is not in dist/screenshots"
      status=1
    elif ! file -b "$picture" | grep -q "^PNG image data, $width x $height,"; then
      echo "$metainfo: $name is $(file -b "$picture" | cut -d, -f2), not $width x $height"
      status=1
    fi
  done <<EOT
$images
EOT
done
[ "$status" = 0 ] && echo "check_screenshots: every screenshot is there, of its stated size"
exit $status
