#!/bin/sh
# Renders the Windows program's screenshots under Wine and Xvfb into
# docs/screenshots/win_*.png. Needs the win64 build and imagemagick.
#   tests/win32/take_screenshots.sh [build folder]
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build/win64}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$root/cmake/wine_test_runner.sh" "$build/tests/win32/win32_screenshots.exe" "Z:$(echo "$work" | tr / '\\')"
mkdir -p "$root/docs/screenshots"
for bitmap in "$work"/*.bmp; do
    convert "$bitmap" -strip "$root/docs/screenshots/$(basename "$bitmap" .bmp).png"
done
ls "$root/docs/screenshots"/win_*.png
