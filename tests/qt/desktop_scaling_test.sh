#!/usr/bin/env bash
# The main window on a desktop with larger text: a private X display whose
# Xft.dpi is 96, 120 and 144, as GNOME's Large Text and KDE's font DPI set
# it. Qt turns that DPI into a device pixel ratio by itself; where it is told
# not to (QT_ENABLE_HIGHDPI_SCALING=0), the DPI stays the screen's logical DPI
# and the program scales its layout by it. Either way the window measures its
# design times DPI/96 on the screen, and exactly its design at 96.
#   desktop_scaling_test.sh PROGRAM
set -euo pipefail

program=$(realpath "$1")
work=$(mktemp -d)
xvfb=
wm=
pid=
cleanup() {
  [[ -n $pid ]] && kill "$pid" 2>/dev/null || true
  [[ -n $wm ]] && kill "$wm" 2>/dev/null || true
  [[ -n $xvfb ]] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "desktop_scaling_test: $*" >&2; exit 1; }

unset QT_QPA_PLATFORM QT_SCALE_FACTOR QT_FONT_DPI QT_SCREEN_SCALE_FACTORS WAYLAND_DISPLAY
source "$(dirname "$0")/../install/private_desktop.sh"
start_private_desktop 1280x1024

export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_STATE_HOME=$work/home/.state
mkdir -p "$HOME"

# The outer size of the window named Tavorin, in screen pixels.
outer_size() {
  local id geometry extents
  for _ in $(seq 300); do
    id=$(xdotool search --onlyvisible --name '^Tavorin$' 2>/dev/null | head -n 1 || true)
    [[ -n $id ]] && break
    sleep 0.1
  done
  [[ -n $id ]] || return 1
  # The program fits its outer size once the frame is known; let it settle.
  sleep 1
  geometry=$(xdotool getwindowgeometry "$id" | sed -n 's/.*Geometry: //p')
  extents=$(xprop -id "$id" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
  read -r left right top bottom <<<"$extents"
  echo "$((${geometry%x*} + left + right)) $((${geometry#*x} + top + bottom))"
}

checked=0
for dpi in 96 120 144; do
  echo "Xft.dpi: $dpi" | xrdb -nocpp -merge
  for scaling in qt layout; do
    rm -rf "$HOME/.config"
    if [[ $scaling == layout ]]; then
      QT_ENABLE_HIGHDPI_SCALING=0 "$program" >"$work/out" 2>&1 &
    else
      "$program" >"$work/out" 2>&1 &
    fi
    pid=$!
    size=$(outer_size) || fail "no window at $dpi DPI ($scaling): $(cat "$work/out")"
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    pid=
    read -r width height <<<"$size"
    want_width=$(((324 * dpi + 48) / 96))
    want_height=$(((308 * dpi + 48) / 96))
    # A ratio of 1.25 leaves the frame a fraction of a pixel in Qt's units.
    slack=$((dpi == 96 ? 0 : 2))
    ((width >= want_width - slack && width <= want_width + slack &&
      height >= want_height - slack && height <= want_height + slack)) ||
      fail "at $dpi DPI ($scaling scaling) the window is ${width}x${height}, not ${want_width}x${want_height}"
    echo "desktop_scaling_test: $dpi DPI, $scaling scaling: ${width}x${height}"
    checked=$((checked + 1))
  done
done
echo "desktop_scaling_test: the window follows the desktop's text size ($checked runs)"
