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

# Never the desktop of whoever runs the tests. -displayfd lets Xvfb pick a
# free display itself, so runs side by side do not race for a number.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" </dev/null >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do
  [[ -s $work/display ]] && break
  kill -0 "$xvfb" 2>/dev/null || fail "Xvfb did not start"
  sleep 0.1
done
[[ -s $work/display ]] || fail "Xvfb gave no display number"
export DISPLAY=:$(tr -d '[:space:]' <"$work/display")
unset WAYLAND_DISPLAY
# The first visible window titled exactly $1, waiting up to 30 s for it.
find_window() {
  local id
  for _ in $(seq 300); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1 || true)
    [[ -n $id ]] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}

# A window manager gives the window the focus, as a desktop would.
openbox >/dev/null 2>&1 &
wm=$!
wm_ready() { xprop -root _NET_SUPPORTED 2>/dev/null | grep -q _NET_ACTIVE_WINDOW; }
for _ in $(seq 300); do
  wm_ready && break
  kill -0 "$wm" 2>/dev/null || fail "openbox did not start"
  sleep 0.1
done
wm_ready || fail "openbox did not take the display within 30 s"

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
focus() {
  for i in $(seq 150); do
    ((i % 10 == 1)) && { xdotool windowactivate "$1" 2>/dev/null || true; }
    [[ $(xdotool getactivewindow 2>/dev/null) == "$1" ]] && { sleep 0.3; return 0; }
    sleep 0.1
  done
  fail "the window never got the focus ($2): $1 wanted, $(xdotool getactivewindow 2>&1) active;" \
    "windows named Tavorin: $(xdotool search --name Tavorin 2>&1 | tr '\n' ' ')"
}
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

# File > Exit, by its mnemonics.
focus "$window" "for File > Exit"
xdotool key alt+f
sleep 0.3
xdotool key x
for _ in $(seq 100); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "File > Exit did not end the program"
wait "$pid" || fail "the program ended with status $?: $(cat "$work/out.txt")"
pid=
[[ -f $XDG_CONFIG_HOME/Kelvane/Tavorin.conf ]] || fail "no settings saved on Exit"
echo "drive_window: $program listed its command-line files, renamed them and ended"
