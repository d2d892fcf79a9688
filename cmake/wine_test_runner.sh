#!/usr/bin/env bash
# Runs one Windows (x86_64) executable under Wine and exits with its exit code.
# CMake uses it as CMAKE_CROSSCOMPILING_EMULATOR, so ctest calls it as
#   wine_test_runner.sh path/to/test.exe [args...]
#
# Also:
#   wine_test_runner.sh --init       only prepare the Wine prefix
#   wine_test_runner.sh --shutdown   stop the prefix's wineserver and its helpers
#
# Environment (all optional):
#   TAVORIN_WINEPREFIX        prefix folder, reused between runs
#                             (default: ${TMPDIR:-/tmp}/tavorin-wineprefix-<uid>)
#   TAVORIN_WINE_TIMEOUT      seconds one run may take before it is killed (default 300)
#   TAVORIN_WINE              wine loader (default: /usr/lib/wine/wine64)
#   TAVORIN_WINEDEBUG         WINEDEBUG for the run (default: -all)
#   TAVORIN_WINE_SCREENSHOT   PNG to write from the X display while the program runs
#   TAVORIN_WINE_SCREENSHOT_DELAY  seconds after start for that picture (default 3)
#   TAVORIN_WINE_DPI          display scaling for the run, in dots per inch (96 is 100 %);
#                             it stays set in the prefix, so give tests that set it a
#                             prefix of their own
#   DISPLAY                   if unset, a private Xvfb is started for this run
#
# Runs on one prefix are serialised by a lock: a single wineserver then serves
# a single X display at a time, and a run never finds another run's half-built
# prefix.
set -u

die() {
    echo "wine_test_runner: $*" >&2
    exit 125
}

wineLoader=${TAVORIN_WINE:-/usr/lib/wine/wine64}
if [[ ! -x $wineLoader ]]; then
    wineLoader=$(command -v wine64 || command -v wine) || die "no wine64 found (apt-get install wine64)"
fi
wineDir=$(dirname "$(readlink -f "$wineLoader")")
# Debian's /usr/lib/wine/wineserver wrapper starts the server with -p0, so it
# quits as soon as the last Windows process is gone instead of idling.
wineServer=$wineDir/wineserver
[[ -x $wineServer ]] || wineServer=$(command -v wineserver) || die "no wineserver found"

prefix=${TAVORIN_WINEPREFIX:-${TMPDIR:-/tmp}/tavorin-wineprefix-$(id -u)}
timeoutSeconds=${TAVORIN_WINE_TIMEOUT:-300}

export WINEPREFIX=$prefix
export WINEARCH=win64
export WINEDEBUG=${TAVORIN_WINEDEBUG:--all}
# mscoree/mshtml off: no Mono/Gecko install dialog can block an unattended run.
# winemenubuilder off: it would write .desktop files and icons into $HOME.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d${WINEDLLOVERRIDES:+;$WINEDLLOVERRIDES}"
# Wine maps Windows file names to Unix bytes through the locale's charset:
# under a C/POSIX locale, CreateFileW of a non-ASCII name fails outright.
if [[ $(locale charmap 2>/dev/null) != UTF-8 ]]; then
    export LC_ALL=C.UTF-8
fi

mode=run
case ${1:-} in
    --init | --shutdown)
        mode=$1
        ;;
    "" | -h | --help)
        sed -n '2,25p' "$0" >&2
        exit 125
        ;;
    *)
        program=$1
        shift
        [[ -f $program ]] || die "no such program: $program"
        ;;
esac

mkdir -p "$(dirname "$prefix")" || die "cannot create $(dirname "$prefix")"
# fd 9 carries the lock; every child gets 9>&- so a lingering wineserver or
# Xvfb can never keep the lock after this script ends.
exec 9>"$prefix.lock" || die "cannot open $prefix.lock"
flock -w "$((timeoutSeconds + 120))" 9 || die "timed out waiting for $prefix.lock"

StopServer() {
    timeout 30 "$wineServer" -k 9>&- >/dev/null 2>&1
    timeout 30 "$wineServer" -w 9>&- >/dev/null 2>&1
}

EnsurePrefix() {
    local marker=$prefix/.tavorin-ready
    # Rebuilt when Wine is upgraded or this script sets a prefix up differently.
    local version
    version="$("$wineLoader" --version 2>/dev/null 9>&-) layout 3"
    if [[ -f $marker && $(<"$marker") == "$version" ]]; then
        return 0
    fi
    StopServer
    rm -rf "$prefix"
    mkdir -p "$prefix" || die "cannot create $prefix"
    # No DISPLAY while booting: the prefix is the same with or without one,
    # and nothing can pop up.
    local started=$SECONDS
    if ! env -u DISPLAY timeout -k 10 300 "$wineLoader" wineboot --init </dev/null >"$prefix.init.log" 2>&1 9>&-; then
        StopServer
        cat "$prefix.init.log" >&2
        rm -rf "$prefix"
        die "wineboot --init failed"
    fi
    # Debian's wine looks for its own fonts (Tahoma, Marlett for the caption
    # buttons) in a folder it never installs them to; without them dialogs get
    # Liberation Sans and the caption buttons read "0 1 r".
    local fontDir=/usr/share/wine/fonts
    if [[ -d $fontDir ]]; then
        cp "$fontDir"/*.ttf "$prefix/drive_c/windows/Fonts/" 2>/dev/null
    else
        echo "wine_test_runner: $fontDir missing (apt-get install fonts-wine); screenshots will use substitute fonts" >&2
    fi
    # Xvfb has no window manager: let Wine draw title bars and frames itself,
    # so screenshots show windows as Windows would.
    timeout 60 "$wineLoader" reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /d N /f \
        </dev/null >>"$prefix.init.log" 2>&1 9>&-
    # Nor hand windows to a window manager: a managed window that is hidden
    # waits two seconds for the manager's answer, and every closed dialog
    # of a window test would.
    timeout 60 "$wineLoader" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f \
        </dev/null >>"$prefix.init.log" 2>&1 9>&-
    # The registry reaches disk only when the server shuts down.
    timeout 60 "$wineServer" -w 9>&- >/dev/null 2>&1 || StopServer
    echo "$version" >"$marker"
    echo "wine_test_runner: new Wine prefix $prefix ready in $((SECONDS - started)) s" >&2
}

case $mode in
    --init)
        EnsurePrefix
        exit 0
        ;;
    --shutdown)
        StopServer
        exit 0
        ;;
esac

EnsurePrefix

# Wine reads the scaling when its server starts, from both of these keys.
SetDpi() {
    local key
    for key in 'HKCU\Control Panel\Desktop' \
        'HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts'; do
        env -u DISPLAY timeout 60 "$wineLoader" reg add "$key" /v LogPixels /t REG_DWORD /d "$1" /f \
            </dev/null >/dev/null 2>&1 9>&- || die "cannot set LogPixels to $1"
    done
    timeout 60 "$wineServer" -w 9>&- >/dev/null 2>&1 || StopServer
}
if [[ -n ${TAVORIN_WINE_DPI:-} ]]; then
    [[ $TAVORIN_WINE_DPI =~ ^[0-9]+$ ]] || die "TAVORIN_WINE_DPI must be a number, not $TAVORIN_WINE_DPI"
    SetDpi "$TAVORIN_WINE_DPI"
fi

xvfbPid=""
shotPid=""
runPid=""
# shellcheck disable=SC2317  # called from the EXIT trap
Cleanup() {
    if [[ -n $runPid ]]; then
        # ctest gave up on us (its own TIMEOUT) or the user pressed Ctrl-C.
        kill "$runPid" 2>/dev/null
        StopServer
    fi
    [[ -n $shotPid ]] && kill "$shotPid" 2>/dev/null
    if [[ -n $xvfbPid ]]; then
        # Wine's helpers (explorer.exe) hold the display; end them before it goes.
        StopServer
        kill "$xvfbPid" 2>/dev/null
        wait "$xvfbPid" 2>/dev/null
    fi
    [[ -n ${displayFile:-} ]] && rm -f "$displayFile"
}
trap Cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

if [[ -z ${DISPLAY:-} ]]; then
    command -v Xvfb >/dev/null || die "DISPLAY is unset and Xvfb is missing (apt-get install xvfb)"
    displayFile=$(mktemp) || die "mktemp failed"
    # -displayfd lets Xvfb pick a free display itself: no racing on numbers.
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$displayFile" 9>&- </dev/null >/dev/null 2>&1 &
    xvfbPid=$!
    for _ in $(seq 100); do
        [[ -s $displayFile ]] && break
        kill -0 "$xvfbPid" 2>/dev/null || die "Xvfb did not start"
        sleep 0.1
    done
    [[ -s $displayFile ]] || die "Xvfb gave no display number"
    displayNumber=$(tr -d '[:space:]' <"$displayFile")
    export DISPLAY=:$displayNumber
fi

if [[ -n ${TAVORIN_WINE_SCREENSHOT:-} ]]; then
    (
        sleep "${TAVORIN_WINE_SCREENSHOT_DELAY:-3}"
        import -display "$DISPLAY" -window root "$TAVORIN_WINE_SCREENSHOT" 2>/dev/null ||
            xwd -display "$DISPLAY" -root -silent | convert xwd:- "$TAVORIN_WINE_SCREENSHOT"
    ) 9>&- &
    shotPid=$!
fi

# In the background so that a TERM from ctest reaches the trap at once; a
# background job reads an empty stdin, which suits unattended tests.
timeout -k 10 "$timeoutSeconds" "$wineLoader" "$program" "$@" 9>&- &
runPid=$!
wait "$runPid"
status=$?
runPid=""

if [[ -n $shotPid ]]; then
    if kill -0 "$shotPid" 2>/dev/null; then
        echo "wine_test_runner: $program ended before the screenshot was due" >&2
        kill "$shotPid" 2>/dev/null
    fi
    wait "$shotPid" 2>/dev/null
    shotPid=""
fi
if ((status == 124 || status == 137)); then
    echo "wine_test_runner: $program did not finish within $timeoutSeconds s" >&2
    StopServer
fi
# Windows exit codes are 32 bits; the Unix side sees the low 8 of them.
exit "$status"
