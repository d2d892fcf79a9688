#!/usr/bin/env bash
# Installs a built tree into a fresh temporary prefix and checks what landed
# there, file by file; then runs the installed program the ways that need no
# display (--help, --version) and one that is refused (an unknown option).
#   check_prefix_install.sh BUILD_DIR SOURCE_DIR
set -euo pipefail

build=$1
source=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
fail() { echo "check_prefix_install: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null

expected="bin/tavorin
share/applications/org.example.tavorin.desktop
share/doc/tavorin/LICENSE
share/doc/tavorin/copyright
share/icons/hicolor/16x16/apps/org.example.tavorin.png
share/icons/hicolor/256x256/apps/org.example.tavorin.png
share/icons/hicolor/32x32/apps/org.example.tavorin.png
share/icons/hicolor/48x48/apps/org.example.tavorin.png
share/icons/hicolor/scalable/apps/org.example.tavorin.svg
share/man/man1/tavorin.1.gz
share/metainfo/org.example.tavorin.metainfo.xml
share/tavorin/Tavorin.html"
actual=$(cd "$prefix" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort)
[[ $actual == "$expected" ]] || fail "installed files differ:
$(diff <(echo "$expected") <(echo "$actual") || true)"

# Each file is what its place says it is.
[[ -x $prefix/bin/tavorin ]] || fail "bin/tavorin is not executable"
file -b "$prefix/bin/tavorin" | grep -q '^ELF .* executable' || fail "bin/tavorin: $(file -b "$prefix/bin/tavorin")"
for size in 16 32 48 256; do
  icon=$prefix/share/icons/hicolor/${size}x${size}/apps/org.example.tavorin.png
  file -b "$icon" | grep -q "^PNG image data, $size x $size," || fail "$icon: $(file -b "$icon")"
done
grep -q '<svg' "$prefix/share/icons/hicolor/scalable/apps/org.example.tavorin.svg" || fail "the scalable icon is no SVG"
cmp -s "$build/generated/help/linux/Tavorin.html" "$prefix/share/tavorin/Tavorin.html" || fail "help page differs"
cmp -s "$source/LICENSE" "$prefix/share/doc/tavorin/LICENSE" || fail "LICENSE differs"
grep -q '^License: Expat' "$prefix/share/doc/tavorin/copyright" || fail "copyright names no licence"
grep -qx 'Exec=tavorin %F' "$prefix/share/applications/org.example.tavorin.desktop" || fail "Exec line"
grep -q '<release version="[0-9.]*"' "$prefix/share/metainfo/org.example.tavorin.metainfo.xml" ||
  fail "metainfo names no release"

# The manual page renders without a warning and names this version.
manual=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$prefix/share/man/man1/tavorin.1.gz" 2>&1 >/dev/null) ||
  fail "man failed"
[[ -z $manual ]] || fail "man page warnings: $manual"
version=$(env -i PATH=/usr/bin:/bin "$prefix/bin/tavorin" --version | head -n 1)
head -n 1 <<<"$(zcat "$prefix/share/man/man1/tavorin.1.gz")" | grep -qF "\"${version}\"" ||
  fail "the man page is not for $version"

if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$prefix/share/applications/org.example.tavorin.desktop"
fi
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net --pedantic "$prefix/share/metainfo/org.example.tavorin.metainfo.xml" >/dev/null ||
    fail "metainfo: $(appstreamcli validate --no-net --pedantic "$prefix/share/metainfo/org.example.tavorin.metainfo.xml")"
fi

# No display at all: help and version still answer, on standard output.
nodisplay=(env -i PATH=/usr/bin:/bin HOME="$prefix")
help=$("${nodisplay[@]}" "$prefix/bin/tavorin" --help) || fail "--help failed"
[[ $help == "Usage: tavorin [FILE]..."* ]] || fail "--help says: $help"
[[ $("${nodisplay[@]}" "$prefix/bin/tavorin" -h) == "$help" ]] || fail "-h differs from --help"
[[ $("${nodisplay[@]}" "$prefix/bin/tavorin" --version) == "Tavorin 1.4"$'\n'"MIT License" ]] ||
  fail "--version says: $("${nodisplay[@]}" "$prefix/bin/tavorin" --version)"
set +e
"${nodisplay[@]}" "$prefix/bin/tavorin" a.jpg >/dev/null 2>"$prefix/err"
status=$?
"${nodisplay[@]}" QT_QPA_PLATFORM=offscreen "$prefix/bin/tavorin" --frobnicate a.jpg >/dev/null 2>"$prefix/err2"
status2=$?
# The options are read before the display is looked for; Qt's own pass.
"${nodisplay[@]}" "$prefix/bin/tavorin" -style fusion --bogus a.jpg >/dev/null 2>"$prefix/err3"
status3=$?
"${nodisplay[@]}" "$prefix/bin/tavorin" -style fusion -reverse a.jpg >/dev/null 2>"$prefix/err4"
status4=$?
set -e
[[ $status == 1 ]] && grep -q "no display" "$prefix/err" || fail "without a display: status $status, $(cat "$prefix/err")"
[[ $status2 == 2 ]] && grep -q "unknown option '--frobnicate'" "$prefix/err2" ||
  fail "unknown option: status $status2, $(cat "$prefix/err2")"
[[ $status3 == 2 ]] && grep -q "unknown option '--bogus'" "$prefix/err3" ||
  fail "unknown option without a display: status $status3, $(cat "$prefix/err3")"
[[ $status4 == 1 ]] && grep -q "no display" "$prefix/err4" ||
  fail "Qt's options without a display: status $status4, $(cat "$prefix/err4")"
echo "check_prefix_install: every file in place; --help and --version work without a display"
