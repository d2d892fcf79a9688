#!/bin/sh
# Renders the hand-drawn SVG sources in icons/ into the bitmaps both front ends load.
# The outputs are committed, so building Tavorin never needs these tools; run this again
# only after editing an SVG.
#
# Needs (Debian 12): librsvg2-bin (rsvg-convert) and imagemagick (convert).
set -eu

cd "$(dirname "$0")/icons"

for tool in rsvg-convert convert; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "render_icons.sh: $tool not found; apt-get install librsvg2-bin imagemagick" >&2
        exit 1
    fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Draws an SVG at size x size into an RGBA PNG. PNG32: keeps the alpha channel even when
# ImageMagick would otherwise shrink a simple image to a palette.
Render() {
    rsvg-convert -w "$2" -h "$2" "$1" -o "$work/raw.png"
    convert "$work/raw.png" +repage -strip -define png:exclude-chunks=date,time PNG32:"$3"
}

# Program icon. 16 and 32 px have their own grid-fitted drawings, since the detailed one
# turns to mush that small.
Render app_16.svg 16 app_16.png
Render app_32.svg 32 app_32.png
Render app.svg 48 app_48.png
Render app.svg 256 app_256.png
Render app.svg 24 "$work/app_24.png"
Render app.svg 64 "$work/app_64.png"
# Windows picks the entry made for the size it draws (16 to 48 in lists and title bars at
# 100 to 300 % scaling, 64 and 256 in Explorer's big views): 32-bit BMP entries with alpha,
# and 256 as PNG, as Vista onwards expects.
convert app_16.png "$work/app_24.png" app_32.png app_48.png "$work/app_64.png" app_256.png \
    -strip -define png:exclude-chunks=date,time tavorin.ico

# Toolbar glyphs for Qt: 16 px, plus 32 px for high-DPI screens.
glyphs="select_files rename exit help"
for glyph in $glyphs; do
    Render "$glyph.svg" 16 "$glyph.png"
    Render "$glyph.svg" 32 "${glyph}_32.png"
done

# Win32 toolbar strips, glyphs in command order 0..3, one per glyph size the program
# draws at 100, 125, 150 and 200 % scaling: 32-bit BI_RGB with straight alpha, for an
# ILC_COLOR32 image list. Other sizes are scaled down from the next larger strip.
for size in 16 20 24 32; do
    for glyph in $glyphs; do
        Render "$glyph.svg" "$size" "$work/${glyph}_$size.png"
    done
    convert "$work/select_files_$size.png" "$work/rename_$size.png" "$work/exit_$size.png" \
        "$work/help_$size.png" -background none +append +repage PNG32:"$work/strip.png"
    convert "$work/strip.png" -define bmp3:alpha=true BMP3:"toolbar_${size}px.bmp"
done

echo "render_icons.sh: icons written to $(pwd)"
