#!/usr/bin/env bash
# One entry for a newcomer on Debian 12:
#   scripts/dev.sh run [FOLDER]
#                         install what the program needs, build it, open it in
#                         FOLDER (your home folder when none is named)
#   scripts/dev.sh test   install everything, check format and lint, build every
#                         program, pass every test
# Other verbs:
#   scripts/dev.sh format  clang-format every C++ file of the tree in place
#   scripts/dev.sh lint    fail on a file out of format, then run clang-tidy
#                          (.clang-tidy) over the tree's own sources
#   scripts/dev.sh bench   build and run every benchmark, the Windows ones
#                          under Wine
#   scripts/dev.sh deps    install what the tests need
#   scripts/dev.sh fuzz [SECONDS]  fuzz the reader of photo and video dates
set -euo pipefail

caller=$PWD
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"

run_packages=(cmake ninja-build g++ file qt6-base-dev qt6-svg-dev qt6-qpa-plugins libgl-dev)
test_packages=(
  "${run_packages[@]}"
  googletest libgtest-dev libgmock-dev clang-format clang-tidy
  g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix mingw-w64-tools
  wine wine64 fonts-wine xvfb xauth x11-utils x11-apps imagemagick
  fusefat fuse dosfstools exfat-fuse exfatprogs rename
  openbox xdotool xclip desktop-file-utils appstream dpkg-dev man-db lintian libglib2.0-bin xdg-utils
  x11-xserver-utils
  at-spi2-core python3-pyatspi dbus-daemon
  clang libclang-rt-14-dev
  libxcb1-dev
)

install_packages() {
  local missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  ((${#missing[@]} == 0)) && return 0
  echo "Installing: ${missing[*]}"
  local sudo=()
  [[ $(id -u) -ne 0 ]] && sudo=(sudo)
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "${missing[@]}"
}

build() {
  cmake --preset "$1" >/dev/null
  cmake --build --preset "$1"
}

# Every C and C++ file git knows of: generated files live under build/,
# which git ignores.
cxx_files() {
  git ls-files -z -- '*.c' '*.cc' '*.cpp' '*.cxx' '*.h' '*.hh' '*.hpp'
}

format_check() {
  cxx_files | xargs -0 clang-format --dry-run -Werror ||
    { echo "Out of format (see above): scripts/dev.sh format fixes it." >&2; return 1; }
}

# clang-tidy (.clang-tidy) over every C++ source git tracks that the Linux
# build compiles, with that build's compile_commands.json; moc and rcc
# output is the build's, not ours. The Windows-only sources are checked by
# the compilers' warnings only.
lint() {
  format_check
  cmake --preset linux >/dev/null
  tidy
}

# clang-tidy alone, over a configured Linux build.
tidy() {
  # The build's flags are GCC's; clang skips the ones it does not know.
  local files=() log=build/linux/lint.log started=$SECONDS
  local root
  root=$(sed 's/[][\.*^$+?(){}|]/\\&/g' <<<"$here")
  mapfile -t files < <(git ls-files -- '*.cpp' | sed "s/[][\.*^\$+?(){}|]/\\\\&/g; s|^|^$root/|; s|\$|\$|")
  if ! run-clang-tidy -p build/linux -j 2 -quiet \
    -extra-arg=-Wno-unknown-warning-option "${files[@]}" 2>&1 |
    sed 's/\x1b\[[0-9;]*m//g' >"$log"; then
    grep -vE '^clang-tidy|warnings? generated\.$|^Suppressed |^Use -header-filter' "$log" >&2
    echo "clang-tidy found the above (the whole run: $log)." >&2
    return 1
  fi
  echo "clang-tidy clean, in $((SECONDS - started)) s."
}

# The imported functions of a PE file, one a line.
imported_functions() {
  i686-w64-mingw32-objdump -p "$1" | awk -F'[\t ]+' '/^\t[0-9a-f]+\t +[0-9]+ +[A-Za-z_]/ {print $4}'
}

check_win32_exe() {
  local exe=build/win32/app/Tavorin.exe
  [[ -f $exe ]] || { echo "no $exe"; return 1; }
  file "$exe" | grep -q "PE32 executable (GUI) Intel 80386" || { file "$exe"; return 1; }
  # A static runtime: only DLLs that every Windows has.
  local foreign
  foreign=$(i686-w64-mingw32-objdump -p "$exe" | awk '/DLL Name:/ {print tolower($3)}' |
    grep -vE '^(kernel32|user32|gdi32|comctl32|comdlg32|shell32|advapi32|msvcrt|ole32|oleaut32|uxtheme)\.dll$' || true)
  [[ -z $foreign ]] || { echo "Tavorin.exe needs: $foreign"; return 1; }
  # Windows 7 is the oldest system it runs on: the header says 6.1, and no
  # import may be younger (those are looked up at run time, where present).
  local header
  header=$(i686-w64-mingw32-objdump -p "$exe" |
    awk '/^Major(Subsystem|OSystem)Version/ {v = v $2 "."} /^Minor(Subsystem|OSystem)Version/ {v = v $2 " "} END {print v}')
  [[ $header == "6.1 6.1 " ]] || { echo "Tavorin.exe: OS and subsystem versions are '$header', not 6.1"; return 1; }
  local younger
  younger=$(imported_functions "$exe" | grep -E \
    'ForDpi$|DpiAwareness|^GetDpiFor|DpiChangeBehavior|^EnableNonClientDpiScaling|PreciseAsFileTime$|^PathCch|^PathAllocC|ThreadDescription$|^Ro[A-Z]|^Windows[A-Z][a-z]+String|^CreateFile2$|Package|^SetDefaultDllDirectories$|^AddDllDirectory$' || true)
  [[ -z $younger ]] || { echo "Tavorin.exe imports what Windows 7 lacks:" $younger; return 1; }
  echo "Tavorin.exe: PE32 Intel 80386 GUI for Windows 7 on, no DLL beyond the system's"
}

# The zip people download: the stripped exe, the read-me, the licence when
# the tree has one; the debug sections in a file of their own beside it.
check_release_zip() {
  local zip debug
  zip=$(ls build/win32/release/Tavorin-*-win32.zip 2>/dev/null | head -n 1)
  [[ -n $zip ]] || { echo "no release zip in build/win32/release"; return 1; }
  debug=${zip%.zip}.debug
  local name expected listed
  name=$(basename "$zip" .zip)
  expected="$name/README.txt $name/Tavorin.exe"
  # The same names the packing looks for.
  local licence=""
  for candidate in LICENSE LICENSE.txt LICENSE.md COPYING; do
    [[ -f $candidate ]] && { licence=$candidate; break; }
  done
  [[ -n $licence ]] && expected="$name/LICENSE.txt $expected"
  listed=$(cmake -E tar tf "$zip" | sort | tr '\n' ' ')
  [[ $listed == "$expected " ]] || { echo "$zip holds '$listed', not '$expected '"; return 1; }
  local unpacked
  unpacked=$(mktemp -d)
  (cd "$unpacked" && cmake -E tar xf "$here/$zip")
  local exe=$unpacked/$name/Tavorin.exe sections
  sections=$(i686-w64-mingw32-objdump -h "$exe")
  rm -rf "$unpacked"
  ! grep -q '\.debug_' <<<"$sections" || { echo "$zip: Tavorin.exe still has debug sections"; return 1; }
  grep -q '\.gnu_debuglink' <<<"$sections" || { echo "$zip: Tavorin.exe names no debug file"; return 1; }
  grep -q '\.debug_info' <<<"$(i686-w64-mingw32-objdump -h "$debug")" || { echo "no debug sections in $debug"; return 1; }
  echo "$zip: stripped Tavorin.exe, read-me${licence:+, licence};" \
    "debug sections in $(basename "$debug")"
}

# The shipped 32-bit program itself, run through its real window: the
# build's exe and the stripped one from the release zip. This machine's
# kernel runs no 32-bit code, so they run in the 32-bit Wine that
# scripts/win32_i686_env.sh keeps in build/i686-wine, where the kernel lets
# it be made.
run_win32_exes() {
  local sudo=() why status=0
  [[ $(id -u) -ne 0 ]] && sudo=(sudo)
  why=$("${sudo[@]}" scripts/win32_i686_env.sh check 2>&1) || status=$?
  if ((status == 3)); then
    echo "SKIPPED: the 32-bit Tavorin.exe is not run, as ${why#win32_i686_env: }"
    return 0
  fi
  ((status == 0)) || { echo "$why"; return 1; }
  local zip unpacked=build/win32/unpacked-zip
  zip=$(ls build/win32/release/Tavorin-*-win32.zip | head -n 1)
  rm -rf "$unpacked"
  mkdir -p "$unpacked"
  (cd "$unpacked" && cmake -E tar xf "$here/$zip")
  "${sudo[@]}" scripts/win32_i686_env.sh run tests/install/drive_win32_window.sh \
    --screenshot build/win32/screenshots build/win32/app/Tavorin.exe "$unpacked"/*/Tavorin.exe
}

case "${1:-}" in
  deps)
    install_packages "${test_packages[@]}"
    ;;
  format)
    install_packages clang-format
    cxx_files | xargs -0 clang-format -i
    ;;
  lint)
    install_packages "${run_packages[@]}" clang-format clang-tidy
    lint
    ;;
  run)
    # The program starts in the folder it is started from, as from a
    # terminal: the user's own, not this source tree.
    folder=${2:-$HOME}
    [[ $folder == /* ]] || folder=$caller/$folder
    [[ -d $folder ]] || { echo "No such folder: ${2:-$HOME}" >&2; exit 2; }
    install_packages "${run_packages[@]}"
    cmake --preset program >/dev/null
    cmake --build --preset program --target tavorin
    program=$here/build/program/app/tavorin
    if [[ -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} ]]; then
      echo "Built $program, but there is no display to open it on."
      echo "Run it from a desktop session, or: xvfb-run -a $program"
      exit 0
    fi
    cd "$folder"
    exec "$program"
    ;;
  test)
    install_packages "${test_packages[@]}"
    # A file out of format fails the run at once; clang-tidy needs the
    # build's generated headers, so it comes after the build.
    format_check
    build linux
    tidy
    ctest --preset linux -j2
    # The reader of photo and video dates meets files from anyone.
    scripts/fuzz.sh 25
    # The Debian package: built, installed, validated, used and removed.
    sudo=()
    [[ $(id -u) -ne 0 ]] && sudo=(sudo)
    "${sudo[@]}" tests/install/package_test.sh build/linux
    build asan
    ctest --preset asan -j2
    # The tests of the worker threads (label "threads") under ThreadSanitizer.
    build tsan
    ctest --preset tsan -j2
    build win64
    ctest --preset win64
    build win32
    check_win32_exe
    cmake --build --preset win32 --target release
    check_release_zip
    run_win32_exes
    echo "All tests passed."
    ;;
  bench)
    install_packages "${test_packages[@]}"
    build linux
    # Qt's headless platform for the window's benchmark: figures that do not
    # depend on a desktop.
    for b in $(find build/linux/bench -maxdepth 1 -type f -executable | sort); do
      QT_QPA_PLATFORM=offscreen "$b"
    done
    cmake --preset win64 >/dev/null
    cmake --build --preset win64 --target bench/all
    for b in $(find build/win64/bench -maxdepth 1 -name '*.exe' | sort); do
      cmake/wine_test_runner.sh "$b"
    done
    ;;
  fuzz)
    install_packages "${test_packages[@]}"
    scripts/fuzz.sh "${2:-300}"
    ;;
  *)
    echo "usage: scripts/dev.sh run|test|format|lint|bench|deps|fuzz" >&2
    exit 2
    ;;
esac
