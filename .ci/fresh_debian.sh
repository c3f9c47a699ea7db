#!/usr/bin/env bash
# The README's set-up commands on a fresh Debian 12 machine, as a new user meets them. A bare
# Debian root (debootstrap's minbase: nothing else installed) gets two copies of this clone:
# root runs the README's test command in one (`bash tools/test.sh`, nothing else first), then
# tools/shuffled_tests.sh on that build, and a normal user runs the README's demo command in
# the other, headless, through tools/check_demo.py (the show draws, Ctrl+C ends it cleanly).
#
# The bare root is made once and kept outside the clone, in $YOV_FRESH_CACHE (default
# /var/cache/yov-ci), for 30 days; every run works on a new copy of it and removes that after.
# The root reaches Debian's packages as this machine's apt does: the same Debian sources and
# the same proxy and validity settings. Runs as root (chroot, mounts).
# Usage: .ci/fresh_debian.sh [folder for the demo's screenshots]
set -euo pipefail
cd "$(dirname "$0")/.."
clone=$PWD
shots=${1:-}
cache=${YOV_FRESH_CACHE:-/var/cache/yov-ci}
bare=$cache/bookworm-minbase
step() { echo "-- $* (at ${SECONDS} s)"; }

if [ "$(id -u)" -ne 0 ]; then
  echo "$0: needs root (it makes a Debian root and runs commands in it with chroot)" >&2
  exit 1
fi

# This machine's Debian sources for Debian 12 and its updates, one "URI SUITE" a line, from
# both of apt's formats. Other sources (another project's repository) are not a fresh Debian's.
host_sources() {
  cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null |
    sed -E 's/\[[^]]*\]//' | awk '$1 == "deb" { print $2, $3 }'
  local f
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    awk '
      function flush(  i, j) {
        if (types ~ /(^| )deb( |$)/ && enabled != "no")
          for (i = 1; i <= nu; i++) for (j = 1; j <= ns; j++) print u[i], s[j]
        nu = ns = 0; types = ""; enabled = ""
      }
      /^#/ { next }
      /^[ \t]*$/ { flush(); next }
      { key = tolower($1) }
      key == "types:" { types = ""; for (i = 2; i <= NF; i++) types = types " " $i; types = types " " }
      key == "uris:" { for (i = 2; i <= NF; i++) u[++nu] = $i }
      key == "suites:" { for (i = 2; i <= NF; i++) s[++ns] = $i }
      key == "enabled:" { enabled = tolower($2) }
      END { flush() }' "$f"
  done
}
sources=$(host_sources | awk '$2 ~ /^bookworm(-updates|-security)?$/' | sort -u)
if [ -z "$sources" ]; then
  sources=$'http://deb.debian.org/debian bookworm\nhttp://deb.debian.org/debian bookworm-updates
http://deb.debian.org/debian-security bookworm-security'
fi
mirror=$(awk '$2 == "bookworm" { print $1; exit }' <<<"$sources")
mirror=${mirror:-http://deb.debian.org/debian}
# Proxies and the archive's validity checks (a mirror that serves a snapshot needs them off).
apt_settings=$(apt-config dump | grep -E '^Acquire::((https?|ftp)::Proxy|Check-Valid-Until|Check-Date) ' || true)

# The bare root, made once (into a scratch folder first, so a run cut short leaves no half).
mkdir -p "$cache"
exec 9>"$cache/lock"
flock 9
if [ -d "$bare" ] && [ -n "$(find "$bare" -maxdepth 0 -mtime +30)" ]; then
  step "The bare Debian root is older than 30 days: made again"
  rm -rf "$bare"
fi
if [ ! -d "$bare" ]; then
  step "Making the bare Debian 12 root (debootstrap minbase, from $mirror)"
  if ! command -v debootstrap >/dev/null; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends debootstrap >/dev/null
  fi
  rm -rf "$bare.new"
  debootstrap --variant=minbase bookworm "$bare.new" "$mirror" >"$cache/debootstrap.log" 2>&1 ||
    { tail -20 "$cache/debootstrap.log"; exit 1; }
  mv "$bare.new" "$bare"
fi
flock -u 9

root=$(mktemp -d "${TMPDIR:-/tmp}/yov-fresh-debian.XXXXXX")
mounts=()
cleanup() {
  # What still runs in the root is this run's own: it goes before the root's mounts.
  local p
  for p in /proc/[0-9]*; do
    [ "$(readlink "$p/root" 2>/dev/null)" = "$root" ] && kill -KILL "${p#/proc/}" 2>/dev/null
  done
  local i
  for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do
    umount "${mounts[$i]}" 2>/dev/null || umount -l "${mounts[$i]}" || true
  done
  rm -rf --one-file-system "$root"
}
trap cleanup EXIT
step "A new copy of the bare root in $root"
cp -a "$bare/." "$root/"
chmod 755 "$root"

# The root's own kernel file systems; its own terminals and shared memory, not this machine's.
mount -t proc proc "$root/proc" && mounts+=("$root/proc")
mount -t sysfs sysfs "$root/sys" && mounts+=("$root/sys")
mount -t devpts -o newinstance,ptmxmode=0666,mode=0620 devpts "$root/dev/pts" && mounts+=("$root/dev/pts")
ln -sf pts/ptmx "$root/dev/ptmx"
mount -t tmpfs -o mode=1777 tmpfs "$root/dev/shm" && mounts+=("$root/dev/shm")
cp /etc/resolv.conf "$root/etc/resolv.conf"
printf '127.0.0.1 localhost\n::1 localhost\n' >"$root/etc/hosts"
awk '{ print "deb", $1, $2, "main" }' <<<"$sources" >"$root/etc/apt/sources.list"
[ -z "$apt_settings" ] || echo "$apt_settings" >"$root/etc/apt/apt.conf.d/99this-machine"
echo "Debian sources of the root:"
sed 's/^/  /' "$root/etc/apt/sources.list"

# The clone twice, as each would have it: its files and its history, without what earlier
# builds left in it.
copy_clone() {
  mkdir -p "$root$1"
  tar -C "$clone" --exclude=./build -cf - . | tar -C "$root$1" -xf -
}
copy_clone /root/yov
chroot "$root" useradd --create-home --shell /bin/bash tester
copy_clone /home/tester/yov
chroot "$root" chown -R tester:tester /home/tester/yov

in_root() {
  local user=$1
  shift
  local home=/root
  [ "$user" = root ] || home=/home/$user
  chroot --userspec="$user:$user" "$root" env -i HOME="$home" USER="$user" LOGNAME="$user" \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 TERM=dumb CI=true \
    ${http_proxy:+http_proxy=$http_proxy} ${https_proxy:+https_proxy=$https_proxy} \
    bash -c "cd $home/yov && $*"
}

step "As root, in a fresh Debian 12 root: bash tools/test.sh"
in_root root "bash tools/test.sh"

# What the tests left in root's own folders: nothing (each test has folders of its own).
left=$(cd "$root" && ls -d tmp/Rolvane.err root/.config/yov root/.config/QtProject.conf root/.cache/yov 2>/dev/null || true)
if [ -n "$left" ]; then
  echo "FAIL: the tests wrote into the user's folders: $left"
  exit 1
fi
echo "The tests left root's error log, settings and caches alone."
# Nor anything in the temporary folder: each test writes under a temporary folder of its own
# (tests/isolated.sh). The X servers' sockets and locks are the servers' own, not a test's.
left=$(cd "$root" && find tmp -mindepth 1 \( -name '.*-unix' -prune \) -o ! -name '.X*-lock' -print | head -20)
if [ -n "$left" ]; then
  echo "FAIL: the tests left files in the temporary folder:"
  echo "$left"
  exit 1
fi
echo "The tests left nothing in the temporary folder."

# The release tests in one process each, shuffled (two processes), beside the demo below.
step "As root: bash tools/shuffled_tests.sh build/release, beside the demo"
in_root root "YOV_SHUFFLE_REPEAT=1 bash tools/shuffled_tests.sh build/release" >"$root/root/shuffled.log" 2>&1 &
shuffled=$!

step "As a normal user, in the same root: bash tools/demo.sh, headless, then Ctrl+C"
in_root tester "python3 tools/check_demo.py --shots /home/tester/shots"
status=0
wait "$shuffled" || status=$?
cat "$root/root/shuffled.log"
[ "$status" -eq 0 ] || exit "$status"
if [ -n "$shots" ]; then
  mkdir -p "$shots"
  cp "$root"/home/tester/shots/*.png "$shots/"
  echo "The demo's screenshots: $shots"
fi
step "The README's commands work on a fresh Debian 12 machine"
