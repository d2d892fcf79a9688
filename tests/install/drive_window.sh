#!/usr/bin/env bash
# Drives a real Tavorin window on a private virtual X display, as a user who
# chose "Open With > Tavorin" for two files would: the program starts with
# the files named on its command line (one of them relative), the user types
# a common name, presses Enter, confirms, and closes the window with Exit.
# A missing file and a folder named with them are left out, each with a line
# on standard error.
# Checks the window's class against the menu entry's StartupWMClass, the
# files renamed on disk and the settings saved.
#   drive_window.sh PROGRAM
set -euo pipefail

program=$1
# The real X11 road, whatever the test environment asks of other tests.
unset QT_QPA_PLATFORM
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
fail() { echo "drive_window: $*" >&2; exit 1; }

source "$(dirname "$0")/private_desktop.sh"
start_private_desktop 1024x768

export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config
mkdir -p "$HOME" "$work/pics"
printf bee >"$work/pics/b.jpg"
printf ay >"$work/pics/A.JPG"
mkdir "$work/pics/sub"
cd "$work/pics"
"$program" b.jpg nosuch.jpg sub/ "$work/pics/./A.JPG" >"$work/out.txt" 2>&1 &
pid=$!

window=$(find_window Tavorin) ||
  fail "no Tavorin window came up: $(cat "$work/out.txt")"
wmclass=$(xprop -id "$window" WM_CLASS)
[[ $wmclass == *'"Tavorin"'* ]] || fail "WM_CLASS is $wmclass, the menu entry expects Tavorin"

# Keys typed before the window has the focus would go astray. The window
# manager may still be taking the window in when first asked, so ask again.
focus "$window" "to type the name"
xdotool type --delay 40 trip
xdotool key Return
find_window Confirm >/dev/null ||
  fail "no confirmation box after Enter: were the files listed?"
xdotool key Return

for _ in $(seq 100); do
  [[ -f trip01.jpg && -f trip02.JPG ]] && break
  sleep 0.1
done
names=$(ls | tr '\n' ' ')
[[ $names == "sub trip01.jpg trip02.JPG " ]] || fail "files after the batch: $names"
grep -qx "$(basename "$program"): nosuch.jpg: no such file; left out of the list" "$work/out.txt" &&
  grep -qx "$(basename "$program"): sub/: a folder, not a file; left out of the list" "$work/out.txt" ||
  fail "no word of the missing file and the folder: $(cat "$work/out.txt")"
[[ $(cat trip01.jpg) == bee && $(cat trip02.JPG) == ay ]] || fail "contents moved wrongly"

exit_by_file_menu "$window" "$pid" 10
wait "$pid" || fail "the program ended with status $?: $(cat "$work/out.txt")"
pid=
[[ -f $XDG_CONFIG_HOME/Kelvane/Tavorin.conf ]] || fail "no settings saved on Exit"
echo "drive_window: $program listed its command-line files, renamed them and ended"
