#!/bin/sh
# Converts one of our SVG drawings for the console's pages:
#   convert.sh ico IN.svg OUT.ico   an icon with a 16 and a 32 pixel picture
#   convert.sh gif IN.svg OUT.gif   a page picture at its drawn size on the pages' white
set -eu
mode=$1 in=$2 out=$3
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
case $mode in
  ico)
    rsvg-convert -w 16 -h 16 -o "$tmp/16.png" "$in"
    rsvg-convert -w 32 -h 32 -o "$tmp/32.png" "$in"
    icotool -c -o "$tmp/out" "$tmp/16.png" "$tmp/32.png"
    ;;
  gif)
    rsvg-convert -b white -o "$tmp/picture.png" "$in"
    pngtopam "$tmp/picture.png" | pnmquant -quiet 256 | pamtogif -quiet > "$tmp/out"
    ;;
  *) echo "convert.sh: unknown mode $mode" >&2; exit 2 ;;
esac
mv "$tmp/out" "$out"
