#!/usr/bin/env bash
# A 32-bit Wine for running the shipped i686 Tavorin.exe on a machine whose
# kernel executes no 32-bit x86 code at all.
#
# The i386 Wine loader (Debian's wine32:i386, the same 8.0 as the machine's
# wine64) runs under qemu-i386 from bookworm-backports; wineserver and the
# 64-bit helpers run natively, in an ordinary win64 prefix started through
# /usr/lib/wine/wine64. The i386 ELF files reach qemu through binfmt_misc
# registered in a user namespace of our own (Linux 6.7 and later give each
# one its own binfmt_misc), so the machine's registrations stay untouched.
# Installing wine32:i386 upgrades many amd64 packages to matching versions:
# all of it lands in overlay upper layers kept in one folder, mounted over
# /usr, /etc and /var in a private mount namespace only, so the machine's own
# system is never changed and deleting the folder removes everything.
#
#   win32_i686_env.sh check        can this kernel host it? (exit 3 when not)
#   win32_i686_env.sh setup        make it, or reuse the one made before
#   win32_i686_env.sh run CMD...   run CMD inside it, setting it up first
#   win32_i686_env.sh remove       delete it
#
# Needs root (for the mounts, the package manager and the namespaces).
# Environment: TAVORIN_I686_ROOT, the folder (default build/i686-wine).
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
self="$here/scripts/$(basename "${BASH_SOURCE[0]}")"
root=${TAVORIN_I686_ROOT:-$here/build/i686-wine}

# What goes into the layers. The i386 libraries are what 32-bit Wine opens
# at run time (so only recommended, not required, by its packages): X11
# and its extensions for windows, FreeType and Fontconfig for text.
qemuPackage="qemu-user/bookworm-backports"
# Statically linked in qemu 10: it needs nothing from the layers once opened.
qemu=/usr/bin/qemu-i386
i386Packages=(
  wine32:i386
  libfreetype6:i386 libfontconfig1:i386
  libx11-6:i386 libxext6:i386 libxrender1:i386 libxi6:i386 libxrandr2:i386
  libxcursor1:i386 libxfixes3:i386 libxinerama1:i386 libxcomposite1:i386
)
# Changes whenever the layers would be made differently, so that an old set-up
# is made anew rather than half reused.
layout="layout 4: $qemuPackage ${i386Packages[*]}"

die() {
  echo "win32_i686_env: $*" >&2
  exit 1
}

# Whether a user namespace may mount a binfmt_misc of its own (Linux 6.7 on).
# Prints why not when it may not.
KernelCanHost() {
  local why
  if ! why=$(unshare --user --map-root-user --mount -- true 2>&1); then
    echo "this kernel ($(uname -r)) makes no user namespace here: $why"
    return 1
  fi
  if ! why=$(unshare --user --map-root-user --mount -- \
    mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc 2>&1); then
    echo "this kernel ($(uname -r)) gives a user namespace no binfmt_misc of its own" \
      "(Linux 6.7 or later does): $why"
    return 1
  fi
}

# "name:arch version" for each package of a dpkg status file, one a line.
PackageVersions() {
  awk '/^Package: /{p=$2} /^Architecture: /{a=$2} /^Version: /{v=$2}
       /^$/{if (p != "") print p ":" a " " v; p=a=v=""}
       END{if (p != "") print p ":" a " " v}' "$1"
}

# The layers shadow the machine's files of every package they installed or
# upgraded; when the machine's own version of one of those moves on, the
# layers are stale. The marker names those packages with the machine's
# versions of them (or "-") when the layers were made.
Marker() {
  local machine
  machine=$(PackageVersions /var/lib/dpkg/status)
  echo "$layout"
  # Those whose lines differ in the layers: new or upgraded there.
  PackageVersions "$root/state/dpkg/status" | sort | comm -13 <(sort <<<"$machine") - |
    cut -d' ' -f1 | sort -u |
    awk 'NR == FNR {version[$1] = $2; next} {print $1 " " ($1 in version ? version[$1] : "-")}' \
      <(echo "$machine") -
}

IsReady() {
  [[ -f $root/ready ]] || return 1
  local machine
  machine=$(PackageVersions /var/lib/dpkg/status)
  [[ $(head -n 1 "$root/ready") == "$layout" ]] || return 1
  # Every package named must still have the machine's version it had.
  tail -n +2 "$root/ready" | awk 'NR == FNR {version[$1] = $2; next}
      {if ((($1 in version) ? version[$1] : "-") != $2) bad = 1} END {exit bad}' <(echo "$machine") -
}

# The layers start as a copy of the machine's package state; never take one
# that the machine's package manager is halfway through writing.
WaitForMachinePackages() {
  local i lock held
  for i in $(seq 600); do
    held=
    # apt holds the first, dpkg (also run alone) the second.
    for lock in /var/lib/dpkg/lock-frontend /var/lib/dpkg/lock; do
      [[ -e $lock ]] && grep -q ":$(stat -c %i "$lock") " /proc/locks && held=$lock
    done
    [[ -z $held ]] && return 0
    ((i == 1)) && echo "win32_i686_env: waiting for the machine's package manager to finish" >&2
    sleep 1
  done
  die "the machine's package manager held $held for 10 minutes"
}

# --- Inside the private mount namespace, as the machine's root -------------

# The package database is a copy of its own, not a layer over the
# machine's: a file that the machine's package manager replaces under a
# mounted layer leaves a stale handle there.
packageState=(/var/lib/dpkg /var/cache/debconf)

CopyPackageState() {
  local dir
  for dir in "${packageState[@]}"; do
    mkdir -p "$root/state"
    [[ -d $dir ]] && cp -a "$dir" "$root/state/"
  done
  return 0
}

MountLayers() {
  local dir
  for dir in usr etc var; do
    mkdir -p "$root/upper/$dir" "$root/work/$dir"
    mount -t overlay "tavorin-i686-$dir" \
      -o "lowerdir=/$dir,upperdir=$root/upper/$dir,workdir=$root/work/$dir" "/$dir"
  done
  for dir in "${packageState[@]}"; do
    [[ -d $root/state/${dir##*/} ]] && mount --bind "$root/state/${dir##*/}" "$dir"
  done
  # Nothing run in here may reach the machine's services (a package's
  # maintainer script restarting a daemon, udev reloading its rules): a /run
  # of our own hides their sockets. Name resolution may live in /run.
  local resolver resolverText=""
  resolver=$(readlink -f /etc/resolv.conf || true)
  [[ $resolver == /run/* && -f $resolver ]] && resolverText=$(<"$resolver")
  mount -t tmpfs -o mode=755 tavorin-i686-run /run
  mkdir /run/lock && chmod 1777 /run/lock
  if [[ -n $resolverText ]]; then
    mkdir -p "$(dirname "$resolver")"
    printf '%s\n' "$resolverText" >"$resolver"
  fi
  # A kernel package's hooks would write a new initrd.
  [[ -d /boot ]] && mount -t tmpfs tavorin-i686-boot /boot
  return 0
}

Install() {
  export DEBIAN_FRONTEND=noninteractive
  # Services are never started or restarted from in here.
  printf '#!/bin/sh\nexit 101\n' >/usr/sbin/policy-rc.d
  chmod 755 /usr/sbin/policy-rc.d
  # Documentation nobody reads here; no manual page index to rebuild.
  cat >/etc/dpkg/dpkg.cfg.d/tavorin-i686 <<'EOF'
force-unsafe-io
path-exclude=/usr/share/doc/*
path-exclude=/usr/share/man/*
path-exclude=/usr/share/info/*
path-exclude=/usr/share/locale/*
path-exclude=/usr/bin/qemu-*
path-include=/usr/bin/qemu-i386
EOF
  if command -v debconf-set-selections >/dev/null; then
    echo 'man-db man-db/auto-update boolean false' | debconf-set-selections
  fi
  dpkg --add-architecture i386
  # The machine's own Debian mirror, where it names one.
  local mirror
  mirror=$(apt-cache policy 2>/dev/null | awk '$3 == "bookworm/main" {print $2; exit}')
  cat >/etc/apt/sources.list.d/tavorin-i686-backports.sources <<EOF
Types: deb
URIs: ${mirror:-http://deb.debian.org/debian}
Suites: bookworm-backports
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
  # The package lists and downloads live outside the layers and go
  # afterwards; the machine's own may change while these are read.
  local apt=(apt-get -q -o APT::Sandbox::User=root -o Dir::State::Lists="$root/apt/lists"
    -o Dir::Cache="$root/apt/cache")
  mkdir -p "$root/apt/lists/partial" "$root/apt/cache/archives/partial"
  echo "== package lists ($(date +%T))"
  "${apt[@]}" update -qq
  local install=("${apt[@]}" install -y -qq --no-install-recommends "$qemuPackage" "${i386Packages[@]}")
  echo "== download ($(date +%T))"
  "${install[@]}" --download-only </dev/null
  echo "== unpack ($(date +%T))"
  "${install[@]}" </dev/null
  rm -rf "$root/apt"
  echo "== installed ($(date +%T))"
  local needed
  for needed in /usr/lib/wine/wine /usr/lib/wine/wine64 "$qemu"; do
    [[ -x $needed ]] || die "no $needed in the layers"
  done
}

# --- Inside the user namespace -------------------------------------------

# i386 ELF executables and shared objects (the ELF type may be 2 or 3), as
# qemu registers them itself. F: qemu is opened now, from these layers;
# P: the program keeps its own argv[0].
RegisterQemu() {
  local magic mask
  magic='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
  mask='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
  mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc
  printf '%s' ":tavorin-i386:M::$magic:$mask:$qemu:FP" >/proc/sys/fs/binfmt_misc/register
}

case ${1:-} in
  __mounted)
    # $2: setup or run; the rest: the command to run.
    shift
    verb=$1
    shift
    if [[ $verb == setup ]]; then
      echo "== package database ($(date +%T))"
      CopyPackageState
    fi
    MountLayers
    if [[ $verb == setup ]]; then
      Install
      # Proof that the 32-bit loader runs: it prints Wine's version.
      set -- /usr/lib/wine/wine --version
    fi
    exec unshare --user --map-root-user --mount -- "$self" __binfmt "$@"
    ;;
  __binfmt)
    shift
    RegisterQemu
    exec "$@"
    ;;
esac

# --- On the machine --------------------------------------------------------

[[ $(id -u) -eq 0 ]] || die "needs root: sudo $0 $*"

# Enters the namespaces: $1 setup or run, then the command. The private pid
# namespace ends every process left behind (wineserver, Xvfb) with it.
Enter() {
  unshare --mount --propagation private --pid --fork --kill-child --mount-proc -- "$self" __mounted "$@"
}

# Makes the layers when they are missing or stale; says how long it took and
# how much room they take.
Setup() {
  KernelCanHost >&2 || exit 3
  if IsReady; then
    echo "win32_i686_env: reusing the set-up in $root ($(du -sh "$root" | cut -f1))" >&2
    return 0
  fi
  # All but the lock that this run holds.
  find "$root" -mindepth 1 -maxdepth 1 ! -name lock -exec rm -rf {} +
  WaitForMachinePackages
  local started=$SECONDS
  echo "win32_i686_env: setting up 32-bit Wine in $root (a few minutes)" >&2
  if ! Enter setup >"$root/setup.log" 2>&1; then
    tail -n 40 "$root/setup.log" >&2
    die "set-up failed; the whole log is $root/setup.log"
  fi
  Marker >"$root/ready"
  echo "win32_i686_env: set up in $((SECONDS - started)) s, $(du -sh "$root" | cut -f1) in $root" \
    "($(tail -n 1 "$root/setup.log"))" >&2
}

case ${1:-} in
  check)
    KernelCanHost || exit 3
    echo "win32_i686_env: this kernel can run 32-bit Wine through qemu"
    ;;
  setup | run)
    verb=$1
    shift
    [[ $verb == run && $# -eq 0 ]] && die "run what?"
    # One user of the layers at a time: overlay upper layers must not be
    # mounted twice at once.
    mkdir -p "$root"
    exec 8>"$root/lock"
    flock 8
    Setup
    [[ $verb == setup ]] && exit 0
    # Temporary files (a Wine prefix takes more than a gigabyte) stay in
    # the one folder too, fresh for each run.
    rm -rf "$root/tmp"
    mkdir -p "$root/tmp"
    status=0
    TMPDIR=$root/tmp Enter run "$@" || status=$?
    rm -rf "$root/tmp"
    exit "$status"
    ;;
  remove)
    if [[ -d $root ]]; then
      exec 8>"$root/lock"
      flock 8
    fi
    rm -rf "$root"
    echo "win32_i686_env: removed $root"
    ;;
  *)
    sed -n '2,22p' "$0" >&2
    exit 2
    ;;
esac
