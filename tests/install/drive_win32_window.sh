#!/usr/bin/env bash
# Drives the real window of a Windows Tavorin.exe under Wine on a private
# virtual X display, as a user who sent two files to it would: the program
# starts with the files on its command line (one relative, one a full
# Windows path) and lists them, the user types a common name, presses Enter,
# confirms, and leaves with File > Exit. Checks the list (through the
# clipboard, as the list copies itself), the files renamed on disk with
# their contents, and the seven settings the program leaves in the registry.
#   drive_win32_window.sh [--screenshot DIR] EXE...
# Each EXE in turn, in one fresh Wine prefix. For the 32-bit program, run
# it inside scripts/win32_i686_env.sh run.
set -euo pipefail

screenshots=
if [[ ${1:-} == --screenshot ]]; then
  mkdir -p "$2"
  screenshots=$(cd "$2" && pwd)
  rm -f "$screenshots/failed.png"
  shift 2
fi
(($# > 0)) || { echo "usage: drive_win32_window.sh [--screenshot DIR] EXE..." >&2; exit 2; }
exes=()
for exe in "$@"; do
  [[ -f $exe ]] || { echo "drive_win32_window: no $exe" >&2; exit 2; }
  exes+=("$(readlink -f "$exe")")
done

wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver
work=$(mktemp -d)
xvfb=
wm=
pid=
cleanup() {
  [[ -n $pid ]] && kill "$pid" 2>/dev/null || true
  timeout 30 "$wineserver" -k >/dev/null 2>&1 || true
  [[ -n $wm ]] && kill "$wm" 2>/dev/null || true
  [[ -n $xvfb ]] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "drive_win32_window: $*" >&2
  if [[ -n $screenshots && -n ${DISPLAY:-} ]]; then
    import -display "$DISPLAY" -window root "$screenshots/failed.png" 2>/dev/null &&
      echo "drive_win32_window: the screen then: $screenshots/failed.png" >&2
  fi
  exit 1
}
started=$SECONDS
elapsed() { echo "$((SECONDS - started)) s"; }

export HOME=$work/home WINEPREFIX=$work/prefix WINEARCH=win64 WINEDEBUG=-all
# No Mono or Gecko install dialog; no menu entries written for the user.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
# Wine maps file names through the locale's charset.
[[ $(locale charmap 2>/dev/null) == UTF-8 ]] || export LC_ALL=C.UTF-8
unset XDG_RUNTIME_DIR WAYLAND_DISPLAY DISPLAY
mkdir -p "$HOME"

# A prefix as a new user's, made without a display so nothing pops up.
timeout 300 "$wine" wineboot --init </dev/null >"$work/wineboot.log" 2>&1 ||
  fail "wineboot failed: $(cat "$work/wineboot.log")"
# Debian's Wine never looks for its own fonts (Tahoma; Marlett for the
# caption buttons) where fonts-wine puts them: they go where Windows keeps
# its fonts.
cp /usr/share/wine/fonts/*.ttf "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null || true
timeout 60 "$wineserver" -w
echo "drive_win32_window: Wine prefix ready after $(elapsed)"

source "$(dirname "$0")/private_desktop.sh"
start_private_desktop 1024x768
# The CLIPBOARD text, with Windows' line ends.
clipboard() { xclip -o -selection clipboard 2>/dev/null | tr -d '\r'; }
# The values under HKCU\Software\Kelvane\Tavorin as the registry file keeps
# them, one a line; Wine writes it when its server ends.
stored_settings() {
  [[ -f $WINEPREFIX/user.reg ]] || return 0
  awk '/^\[/ {inside = index($0, "[Software\\\\Kelvane\\\\Tavorin]") == 1; next}
       inside && /^"/ {print}' "$WINEPREFIX/user.reg" | sort
}

n=0
for exe in "${exes[@]}"; do
  n=$((n + 1))
  pics=$work/pics$n
  mkdir -p "$pics"
  printf bee >"$pics/b.jpg"
  printf ay >"$pics/A.JPG"
  windowsPics="Z:${pics//\//\\}"
  # A clean slate: what the registry holds after Exit is what this run wrote.
  if ((n > 1)); then
    timeout 60 "$wine" reg delete 'HKCU\Software\Kelvane' /f >/dev/null 2>&1 || true
    timeout 60 "$wineserver" -w || true
    [[ -z $(stored_settings) ]] || fail "the settings of the run before stayed in the registry"
  fi
  cd "$pics"
  begun=$SECONDS
  timeout -k 10 600 "$wine" "$exe" b.jpg "$windowsPics\\A.JPG" >"$work/out$n.txt" 2>&1 </dev/null &
  pid=$!

  window=$(find_window Tavorin 120) || fail "no Tavorin window from $exe: $(cat "$work/out$n.txt")"
  echo "drive_win32_window: the window of $exe came up after $((SECONDS - begun)) s"

  # The list holds both files, as full names, in the order given. A click
  # on its empty lower part gives it the focus, however far the program got
  # with its own start: keys sent before it set its focus would go astray.
  focus "$window" "to read the list"
  expected="$windowsPics\\b.jpg"$'\n'"$windowsPics\\A.JPG"
  listed=
  for _ in $(seq 20); do
    eval "$(xdotool getwindowgeometry --shell "$window")"
    xdotool mousemove --window "$window" "$((WIDTH / 2))" "$((HEIGHT * 3 / 4))" click 1
    sleep 0.3
    xdotool key ctrl+a ctrl+c
    sleep 0.5
    listed=$(clipboard) || true
    [[ $listed == "$expected" ]] && break
  done
  [[ $listed == "$expected" ]] || fail "the list copied '$listed', not '$expected'"
  if [[ -n $screenshots ]]; then
    shot=$screenshots/$(basename "$(dirname "$exe")")-$(basename "$exe" .exe).png
    import -display "$DISPLAY" -window root "$shot"
    echo "drive_win32_window: the window with the files listed: $shot"
  fi

  xdotool key shift+Tab
  sleep 0.3
  xdotool type --delay 60 trip
  xdotool key Return
  find_window Confirm 60 >/dev/null || fail "no confirmation box after Enter"
  focus "$(find_window Confirm)" "to confirm"
  xdotool key Return
  for _ in $(seq 300); do
    [[ -f trip01.jpg && -f trip02.JPG ]] && break
    sleep 0.1
  done
  names=$(ls | tr '\n' ' ')
  [[ $names == "trip01.jpg trip02.JPG " ]] || fail "files after the batch: $names"
  [[ $(cat trip01.jpg) == bee && $(cat trip02.JPG) == ay ]] || fail "contents moved wrongly"

  exit_by_file_menu "$window" "$pid" 60
  status=0
  wait "$pid" || status=$?
  pid=
  ((status == 0)) || fail "$exe ended with status $status: $(cat "$work/out$n.txt")"
  timeout 60 "$wineserver" -w || true

  settings=$(stored_settings)
  expectedSettings=$(
    cat <<EOF
"LastDir"="${windowsPics//\\/\\\\}"
"SortByName"="0"
"CodeNumber"="2"
"Lowercase"="0"
"LetterNumbering"="0"
"Confirmation"="1"
"SortKey"="Name"
EOF
  )
  expectedSettings=$(sort <<<"$expectedSettings")
  [[ $settings == "$expectedSettings" ]] ||
    fail "HKCU\\Software\\Kelvane\\Tavorin after Exit holds"$'\n'"$settings"$'\n'"not"$'\n'"$expectedSettings"
  echo "drive_win32_window: $exe listed its files, renamed them and left its seven settings ($((SECONDS - begun)) s)"
done
echo "drive_win32_window: all done in $(elapsed)"
