# Sourced by the scripts that drive a real window: a private virtual X
# display with a window manager on it, never the desktop of whoever runs
# the tests. The caller defines fail() and $work, and ends the processes
# named by $xvfb and $wm in its clean-up.

# start_private_desktop WIDTHxHEIGHT: sets DISPLAY, xvfb and wm.
start_private_desktop() {
  # -displayfd lets Xvfb pick a free display itself, so runs side by side
  # do not race for a number.
  Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp 3>"$work/display" </dev/null >/dev/null 2>&1 &
  xvfb=$!
  local _
  for _ in $(seq 100); do
    [[ -s $work/display ]] && break
    kill -0 "$xvfb" 2>/dev/null || fail "Xvfb did not start"
    sleep 0.1
  done
  [[ -s $work/display ]] || fail "Xvfb gave no display number"
  export DISPLAY=:$(tr -d '[:space:]' <"$work/display")
  unset WAYLAND_DISPLAY
  # A window manager frames the windows and gives them the focus, as a
  # desktop would; it also keeps the display's resources alive between runs.
  # Openbox now and then ends as soon as it starts on a busy machine (a
  # segmentation fault, when it said why): it gets three tries.
  local try
  for try in 1 2 3; do
    openbox >"$work/openbox.log" 2>&1 &
    wm=$!
    for _ in $(seq 300); do
      xprop -root _NET_SUPPORTED 2>/dev/null | grep -q _NET_ACTIVE_WINDOW && return 0
      kill -0 "$wm" 2>/dev/null || break
      sleep 0.1
    done
    kill -0 "$wm" 2>/dev/null && fail "openbox did not take the display within 30 s"
    echo "openbox ended as it started (try $try): $(tail -n 3 "$work/openbox.log")" >&2
  done
  fail "openbox did not start"
}

# find_window TITLE [SECONDS]: the first visible window titled exactly
# TITLE, waiting up to SECONDS (30) for it.
find_window() {
  local id _
  for _ in $(seq "$((${2:-30} * 10))"); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1 || true)
    [[ -n $id ]] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}

# focus WINDOW WHY: waits until WINDOW has the focus; keys typed before it
# has would go astray.
focus() {
  local i
  for i in $(seq 150); do
    ((i % 10 == 1)) && { xdotool windowactivate "$1" 2>/dev/null || true; }
    [[ $(xdotool getactivewindow 2>/dev/null) == "$1" ]] && { sleep 0.3; return 0; }
    sleep 0.1
  done
  fail "the window never got the focus ($2): $1 wanted, $(xdotool getactivewindow 2>&1) active"
}

# exit_by_file_menu WINDOW PID SECONDS: File > Exit by its mnemonics; fails
# unless PID has ended within SECONDS.
exit_by_file_menu() {
  local _
  focus "$1" "for File > Exit"
  xdotool key alt+f
  sleep 0.5
  xdotool key x
  for _ in $(seq "$(($3 * 10))"); do
    kill -0 "$2" 2>/dev/null || return 0
    sleep 0.1
  done
  fail "File > Exit did not end the program"
}
