#!/bin/sh
# Copies the pictures the screenshot tests took (BUILD_DIR/test-screenshots) into
# dist/screenshots/ as the metainfo's screenshots, each under its component's id, and writes
# their sizes into the metainfo. Each metainfo names the test screenshot it shows in a comment
# ("the test screenshot NAME.png"). Run the tests that take them first:
#   ctest --test-dir build -R 'InXterm' && dist/update_screenshots.sh build
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:?usage: dist/update_screenshots.sh BUILD_DIR}
for metainfo in "$here"/*.metainfo.xml; do
  id=$(sed -n 's|.*<id>\(.*\)</id>.*|\1|p' "$metainfo")
  shot=$(sed -n 's|.*the test screenshot \([^ ]*\)\.png.*|\1|p' "$metainfo")
  [ -n "$shot" ] || { echo "$metainfo names no test screenshot" >&2; exit 1; }
  picture=$build/test-screenshots/$shot.png
  [ -f "$picture" ] || { echo "no $picture: run the screenshot tests first" >&2; exit 1; }
  cp "$picture" "$here/screenshots/$id.png"
  size=$(file -b "$picture" | sed -n 's/^PNG image data, \([0-9]*\) x \([0-9]*\),.*/width="\1" height="\2"/p')
  sed -i "s|<image type=\"source\"[^>]*>|<image type=\"source\" $size>|" "$metainfo"
  echo "$id: $shot.png, $size"
done
