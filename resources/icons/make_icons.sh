#!/usr/bin/env bash
# Draws the toolbar and window icons with ImageMagick. Run it again after changing a drawing;
# the PNG files it writes are committed beside it: the window icon, and the toolbar's glyphs as
# one strip in the toolbar's order, left to right, so that the first window decodes one file.
set -euo pipefail
cd "$(dirname "$0")"
mono=$(fc-match -f '%{file}' 'DejaVu Sans Mono:bold')
sans=$(fc-match -f '%{file}' 'DejaVu Sans:bold')

glyphs=$(mktemp -d)
trap 'rm -rf "$glyphs"' EXIT
icon() {  # icon NAME SIZE DRAW-ARGS...
    local name=$1 size=$2
    shift 2
    convert -size "${size}x${size}" xc:none -strokewidth 1 "$@" -strip "PNG32:$glyphs/$name.png"
}

icon exit 20 -fill '#b07030' -stroke '#603010' -draw 'rectangle 2,1 11,19' \
    -fill '#303030' -draw 'rectangle 4,3 9,17' \
    -stroke '#c00000' -strokewidth 2 -draw 'line 8,10 17,10' -draw 'line 14,6 18,10' -draw 'line 14,14 18,10'
icon help 20 -fill '#2050c0' -stroke '#102860' -draw 'circle 10,10 10,1' \
    -stroke none -fill white -font "$sans" -pointsize 14 -gravity center -annotate +0+1 '?'
icon open 20 -fill '#e8c040' -stroke '#806010' -draw 'polygon 1,5 7,5 9,7 18,7 18,18 1,18' \
    -fill '#f8e080' -draw 'polygon 3,10 19,10 17,18 1,18'
icon reopen 20 -fill '#e8c040' -stroke '#806010' -draw 'polygon 1,7 6,7 8,9 15,9 15,18 1,18' \
    -fill none -stroke '#108010' -strokewidth 2 -draw 'arc 9,1 19,11 180,90' \
    -fill '#108010' -stroke none -draw 'polygon 6,6 12,6 9,9'
icon close 20 -fill white -stroke '#404040' -draw 'polygon 3,1 12,1 16,5 16,19 3,19' \
    -stroke '#d00000' -strokewidth 3 -draw 'line 7,8 17,18' -draw 'line 17,8 7,18'
icon refresh 20 -fill none -stroke '#108010' -strokewidth 2 -draw 'arc 3,3 17,17 200,340' -draw 'arc 3,3 17,17 20,160' \
    -fill '#108010' -stroke none -draw 'polygon 13,3 19,7 13,10' -draw 'polygon 7,10 1,13 7,17'
icon copy 20 -fill white -stroke '#404040' -draw 'rectangle 1,1 11,14' -draw 'rectangle 7,5 18,19' \
    -stroke '#8080c0' -draw 'line 9,9 16,9' -draw 'line 9,12 16,12' -draw 'line 9,15 14,15'
icon paste 20 -fill '#b07030' -stroke '#603010' -draw 'rectangle 2,3 15,19' \
    -fill '#c0c0c0' -stroke '#404040' -draw 'rectangle 6,1 11,5' \
    -fill white -draw 'rectangle 8,8 18,19' -stroke '#8080c0' -draw 'line 10,12 16,12' -draw 'line 10,15 16,15'
icon print 20 -fill white -stroke '#404040' -draw 'rectangle 5,1 15,8' \
    -fill '#a0a0a0' -draw 'rectangle 1,8 19,15' -fill white -draw 'rectangle 5,12 15,19' \
    -fill '#30c030' -stroke none -draw 'rectangle 16,10 17,11'
icon email 20 -fill '#f8f0d0' -stroke '#605030' -draw 'rectangle 1,4 19,16' \
    -fill none -draw 'polyline 1,4 10,11 19,4' -draw 'line 1,16 8,9' -draw 'line 19,16 12,9'
icon defaultview 20 -fill white -stroke '#404040' -draw 'polygon 3,1 12,1 16,5 16,19 3,19' \
    -stroke '#303030' -draw 'line 5,7 14,7' -draw 'line 5,10 14,10' -draw 'line 5,13 14,13' -draw 'line 5,16 11,16'
icon hexview 20 -fill white -stroke '#404040' -draw 'rectangle 1,2 18,17' \
    -stroke none -fill '#0000a0' -font "$mono" -pointsize 9 -gravity center -annotate +0+0 '0F'
icon recordlength 20 -fill '#f0d060' -stroke '#806010' -draw 'rectangle 0,6 19,13' \
    -stroke '#402000' -draw 'line 3,6 3,10' -draw 'line 6,6 6,8' -draw 'line 9,6 9,10' \
    -draw 'line 12,6 12,8' -draw 'line 15,6 15,10' -draw 'line 18,6 18,8'
icon breakchar 20 -fill white -stroke '#404040' -draw 'rectangle 1,1 18,18' \
    -stroke none -fill '#a00000' -font "$sans" -pointsize 15 -gravity center -annotate +0+0 '¶'
icon registry 20 -fill '#e0b020' -stroke '#705000' -draw 'circle 6,10 6,5' \
    -draw 'rectangle 10,9 19,11' -draw 'rectangle 15,11 16,14' -draw 'rectangle 18,11 19,15' \
    -fill white -draw 'circle 5,10 5,8'
icon capture 20 -fill '#505050' -stroke '#202020' -draw 'rectangle 1,6 19,17' -draw 'rectangle 6,3 12,6' \
    -fill '#a0c0f0' -draw 'circle 10,11 10,7' -fill '#f0f040' -stroke none -draw 'rectangle 15,8 17,9'
icon orbelane 32 -fill white -stroke '#404040' -strokewidth 1 -draw 'polygon 4,2 20,2 26,8 26,30 4,30' \
    -stroke '#8080c0' -draw 'line 8,10 21,10' -draw 'line 8,14 21,14' -draw 'line 8,18 16,18' \
    -fill '#c0e0ff' -stroke '#203080' -strokewidth 2 -draw 'circle 18,19 18,13' \
    -stroke '#203080' -strokewidth 4 -draw 'line 22,23 29,30'
mv "$glyphs/orbelane.png" orbelane.png
convert $(for name in exit help open reopen close refresh copy paste print email defaultview hexview recordlength \
    breakchar registry capture; do echo "$glyphs/$name.png"; done) +append -strip PNG32:toolbar.png
