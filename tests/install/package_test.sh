#!/usr/bin/env bash
# Builds the Debian package of a built tree with CPack, installs it with
# dpkg, validates the menu entry and the metainfo it installed, starts the
# installed program from its command line on a virtual display and renames
# two files through its window, then removes the package again and checks
# that nothing of it is left. Needs root.
#   package_test.sh BUILD_DIR
set -euo pipefail

build=$(cd "$1" && pwd)
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
fail() { echo "package_test: $*" >&2; exit 1; }
[[ $(id -u) -eq 0 ]] || fail "dpkg -i needs root"
# One package test at a time on a machine: two would install and remove
# the same package under each other.
exec 9>/tmp/tavorin-package-test.lock
flock 9

# dpkg refuses to run while another apt or dpkg holds its lock; wait for it.
dpkg_waiting() {
  local out
  for _ in $(seq 60); do
    if out=$(dpkg "$@" 2>&1); then
      return 0
    fi
    grep -q 'lock' <<<"$out" || { echo "$out" >&2; return 1; }
    sleep 5
  done
  echo "$out" >&2
  return 1
}

rm -rf "$build/package"
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/package/tavorin_*.deb)
echo "package_test: built $(basename "$deb")"
dpkg-deb --field "$deb" Depends | grep -q 'libqt6widgets6' || fail "no dependency on Qt found"

# A tavorin installed before the test stays installed (as this build).
was_installed=$(dpkg-query -W -f='${Status}' tavorin 2>/dev/null | grep -c 'install ok installed' || true)
dpkg_waiting -i "$deb" >/dev/null

files=$(dpkg -L tavorin)
for f in /usr/bin/tavorin /usr/share/applications/org.example.tavorin.desktop \
  /usr/share/metainfo/org.example.tavorin.metainfo.xml /usr/share/man/man1/tavorin.1.gz \
  /usr/share/icons/hicolor/scalable/apps/org.example.tavorin.svg \
  /usr/share/icons/hicolor/48x48/apps/org.example.tavorin.png \
  /usr/share/tavorin/Tavorin.html /usr/share/doc/tavorin/copyright; do
  grep -qx "$f" <<<"$files" || fail "the package does not own $f"
  # Slim images tell dpkg to leave manuals and documents out.
  if [[ $f == /usr/share/man/* || $f == /usr/share/doc/* ]] &&
    grep -qs "^path-exclude[= ]*${f%/*/*}" /etc/dpkg/dpkg.cfg.d/*; then
    continue
  fi
  [[ -f $f ]] || fail "$f is not installed"
done
desktop-file-validate /usr/share/applications/org.example.tavorin.desktop
appstreamcli validate --no-net /usr/share/metainfo/org.example.tavorin.metainfo.xml >/dev/null ||
  fail "$(appstreamcli validate --no-net /usr/share/metainfo/org.example.tavorin.metainfo.xml)"
# The metainfo finds the menu entry it launches, within the package.
unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"
appstreamcli validate-tree --no-net "$unpacked" >/dev/null ||
  fail "$(appstreamcli validate-tree --no-net "$unpacked")"
[[ $(command -v tavorin) == /usr/bin/tavorin ]] || fail "tavorin is not on PATH"
tavorin --version | grep -q '^Tavorin ' || fail "the installed program does not answer --version"

bash "$here/drive_window.sh" /usr/bin/tavorin

if [[ $was_installed == 0 ]]; then
  dpkg_waiting -r tavorin >/dev/null
  ! dpkg-query -W -f='${Status}' tavorin 2>/dev/null | grep -q 'install ok installed' ||
    fail "tavorin is still installed"
  for f in $files; do
    [[ -d $f || ! -e $f ]] || fail "$f is left after removal"
  done
  echo "package_test: installed, validated, started, renamed through the window and removed"
else
  echo "package_test: installed, validated, started and renamed through the window;" \
    "left installed, as it was before the test"
fi
