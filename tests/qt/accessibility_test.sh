#!/usr/bin/env bash
# Runs the program on a private X display with its own session bus and
# accessibility bus, and lets accessibility_test.py drive it.
# Usage: accessibility_test.sh PROGRAM SCRIPT
set -euo pipefail

program=$(realpath "$1")
script=$(realpath "$2")

if [[ -z ${TAVORIN_IN_SESSION:-} ]]; then
  # A session bus of the test's own, gone when it ends.
  export TAVORIN_IN_SESSION=1
  exec dbus-run-session -- "$0" "$@"
fi

scratch=$(mktemp -d)
work=$scratch
xvfb=
wm=
cleanup() {
  [[ -n ${program_pid:-} ]] && kill "$program_pid" 2>/dev/null || true
  [[ -n ${bus_pid:-} ]] && kill "$bus_pid" 2>/dev/null || true
  [[ -n $wm ]] && kill "$wm" 2>/dev/null || true
  [[ -n $xvfb ]] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# A display of its own too; one picked by probing for a free number can be
# taken by another test starting at the same moment.
source "$(dirname "$0")/../install/private_desktop.sh"
start_private_desktop 1024x768

mkdir -p "$scratch/files" "$scratch/home"
touch "$scratch/files/b.jpg" "$scratch/files/a.jpg"

/usr/libexec/at-spi-bus-launcher --launch-immediately 2>/dev/null &
bus_pid=$!

# A first run with fresh settings, in the folder the files are in; the real
# display, not the headless one the other tests use.
(
  cd "$scratch/files"
  export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/.config"
  export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_QPA_PLATFORM=xcb
  unset QT_QPA_PLATFORMTHEME
  exec "$program"
) &
program_pid=$!

/usr/bin/python3 "$script" "$scratch/files"

# Exit ends the program on its own.
for _ in $(seq 50); do
  kill -0 "$program_pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$program_pid" 2>/dev/null; then
  echo "FAIL: the program is still running after Exit" >&2
  exit 1
fi
wait "$program_pid"
program_pid=
