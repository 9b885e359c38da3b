#!/bin/sh
# Renders each manual page given, as groff and as man(1) would, and fails on any warning or on
# a page that renders without its name section. Ends with 77 (skipped) where groff or man is
# missing (Debian's man-db brings both).
for tool in groff man; do
  command -v "$tool" >/dev/null || { echo "no $tool: skipped"; exit 77; }
done
status=0
for page in "$@"; do
  warnings=$(LC_ALL=C.UTF-8 groff -man -ww -z "$page" 2>&1)
  if [ -n "$warnings" ]; then
    echo "$page: groff warns:"
    echo "$warnings"
    status=1
  fi
  rendered=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -P cat -l "$page" 2>&1 >/dev/null)
  if [ -n "$rendered" ]; then
    echo "$page: man warns:"
    echo "$rendered"
    status=1
  fi
  if ! LC_ALL=C.UTF-8 MANWIDTH=80 man -P cat -l "$page" 2>/dev/null | grep -q '^NAME'; then
    echo "$page: renders without a NAME section"
    status=1
  fi
done
exit $status
