#!/usr/bin/env bash
# Builds the Debian package of a built tree with CPack and has lintian check
# it, installs it with dpkg, validates the menu entry and the metainfo it
# installed, checks that installing it took no file type's default program
# away, starts the installed program from its command line on a virtual
# display and renames two files through its window, then removes the package
# again and checks that nothing of it is left. Needs root.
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
dpkg-deb --field "$deb" Depends | grep -q 'libqt6svg6' || fail "no dependency on Qt's SVG library"
# Debian's own checker: no error and no warning (the package's overrides
# carry their reasons).
lint_status=0
lint=$(lintian --fail-on error,warning "$deb" 2>&1) || lint_status=$?
lint=$(grep -v '^running with root privileges' <<<"$lint" || true)
[[ $lint_status == 0 && -z $lint ]] || fail "lintian (status $lint_status): $lint"
echo "package_test: lintian finds nothing"

# The program each file type opens with, as GLib's desktops (gio) and the
# rest (xdg-mime) see it: the types the menu entry lists, and some it must
# never take (unknown binary files, folders, text).
desktop_entry_types() {
  dpkg-deb --fsys-tarfile "$deb" | tar -xOf - ./usr/share/applications/org.example.tavorin.desktop |
    sed -n 's/^MimeType=//p' | tr ';' '\n' | sed '/^$/d'
}
mapfile -t types < <(desktop_entry_types)
((${#types[@]} > 0)) || fail "the menu entry lists no file types"
for t in "${types[@]}"; do
  [[ $t == application/octet-stream || $t == */\* ]] || continue
  fail "the menu entry lists $t"
done
foreign_types=(application/octet-stream inode/directory text/plain application/x-executable)
defaults() {
  local t gio_default
  for t in "${types[@]}" "${foreign_types[@]}"; do
    gio_default=$(gio mime "$t" 2>/dev/null | sed -n 's/^Default application for .*: //p')
    printf '%s gio=%s xdg=%s\n' "$t" "$gio_default" "$(xdg-mime query default "$t" 2>/dev/null)"
  done
}
defaults_before=$(defaults)

# A tavorin installed before the test stays installed (as this build); one
# the test installed goes again, also when a check fails.
was_installed=$(dpkg-query -W -f='${Status}' tavorin 2>/dev/null | grep -c 'install ok installed' || true)
unpacked=
cleanup() {
  [[ -n $unpacked ]] && rm -rf "$unpacked"
  if [[ $was_installed == 0 ]] && dpkg-query -W -f='${Status}' tavorin 2>/dev/null | grep -q 'install ok installed'; then
    dpkg_waiting -r tavorin >/dev/null || true
  fi
}
trap cleanup EXIT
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
dpkg-deb -x "$deb" "$unpacked"
appstreamcli validate-tree --no-net "$unpacked" >/dev/null ||
  fail "$(appstreamcli validate-tree --no-net "$unpacked")"
[[ $(command -v tavorin) == /usr/bin/tavorin ]] || fail "tavorin is not on PATH"

# Offered for what it renames, the default for nothing that had a default.
defaults_after=$(defaults)
# Read whole first: grep -q leaves a pipe early, and under pipefail the
# writer's broken pipe would fail the check.
offered=$(gio mime image/jpeg)
grep -qx $'\torg.example.tavorin.desktop' <<<"$offered" ||
  fail "not offered for image/jpeg: $offered"
# A type that had no program at all may now open with Tavorin, its only one;
# a type that had one keeps it, and a foreign type stays as it was.
taken=
while read -r t before_gio before_xdg; do
  after=$(awk -v t="$t" '$1 == t' <<<"$defaults_after")
  read -r _ after_gio after_xdg <<<"$after"
  foreign=0
  for f in "${foreign_types[@]}"; do [[ $t == "$f" ]] && foreign=1; done
  for pair in "$before_gio $after_gio" "$before_xdg $after_xdg"; do
    read -r before after <<<"$pair"
    [[ $before == "$after" ]] && continue
    [[ $foreign == 0 && $before == *= ]] && continue
    taken+="$t: $before -> $after"$'\n'
  done
done <<<"$defaults_before"
[[ -z $taken ]] || fail "installing changed the program a file type opens with:
$taken"
echo "package_test: listed for ${#types[@]} file types; no default changed"
tavorin --version | grep -q '^Tavorin ' || fail "the installed program does not answer --version"

bash "$here/drive_window.sh" /usr/bin/tavorin

if [[ $was_installed == 0 ]]; then
  dpkg_waiting -r tavorin >/dev/null
  ! dpkg-query -W -f='${Status}' tavorin 2>/dev/null | grep -q 'install ok installed' ||
    fail "tavorin is still installed"
  for f in $files; do
    [[ -d $f || ! -e $f ]] || fail "$f is left after removal"
  done
  [[ $(defaults) == "$defaults_before" ]] || fail "file types open otherwise after removal:
$(diff <(echo "$defaults_before") <(defaults) || true)"
  echo "package_test: installed, validated, started, renamed through the window and removed"
else
  echo "package_test: installed, validated, started and renamed through the window;" \
    "left installed, as it was before the test"
fi
