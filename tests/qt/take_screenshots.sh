#!/usr/bin/env bash
# Renders the Linux program's screenshots into docs/screenshots/qt_*.png on a
# private X display with a window manager: every picture in a light theme at
# the designed text size; the main window, the About box and the help window
# in a dark theme, at a large desktop text size (Xft.dpi 144) light and dark;
# the main window where the layout itself follows the logical DPI (120, 144);
# and the help window at QT_SCALE_FACTOR=2 on a 1024-pixel-high screen.
# Needs the linux build (tavorin_screenshots), xvfb, openbox, x11-xserver-utils.
#   tests/qt/take_screenshots.sh [build folder]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build/linux}
tool=$build/tests/qt/tavorin_screenshots
out=$root/docs/screenshots
work=$(mktemp -d)
xvfb=
wm=
cleanup() {
  [[ -n $wm ]] && kill "$wm" 2>/dev/null || true
  [[ -n $xvfb ]] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
unset QT_QPA_PLATFORM QT_SCALE_FACTOR QT_FONT_DPI QT_ENABLE_HIGHDPI_SCALING WAYLAND_DISPLAY
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_STATE_HOME=$work/home/.state
mkdir -p "$HOME" "$out"

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" </dev/null >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.1; done
export DISPLAY=:$(tr -d '[:space:]' <"$work/display")
openbox >/dev/null 2>&1 &
wm=$!
sleep 1

dpi() { echo "Xft.dpi: $1" | xrdb -nocpp -merge; }

dpi 96
"$tool" "$out"
"$tool" "$out" _dark dark
dpi 144
"$tool" "$out" _large
"$tool" "$out" _large_dark dark
for d in 120 144; do
  dpi "$d"
  QT_ENABLE_HIGHDPI_SCALING=0 "$tool" "$work/dpi$d" _dpi$d
  cp "$work/dpi$d/qt_main_dpi$d.png" "$out/"
done
dpi 96
QT_SCALE_FACTOR=2 "$tool" "$work/scale2" _scale2
cp "$work/scale2/qt_help_scale2.png" "$out/"
ls "$out"/qt_*.png
