#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Yov need, and only
# those that are missing. Safe to run again; used by the README commands and by CI.
set -euo pipefail

packages=(build-essential cmake ninja-build zlib1g-dev qt6-base-dev libqscintilla2-qt6-dev
          libgtest-dev libgmock-dev libbenchmark-dev fonts-dejavu-core xvfb xauth clang
          libclang-rt-14-dev libxcb1-dev libxcb-shm0-dev libpng-dev libgif-dev imagemagick clang-format
          desktop-file-utils libxml2-utils python3 git man-db lintian openbox)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then
  # A user without sudo cannot install: say what to do, and stop before anything runs.
  if ! command -v sudo >/dev/null; then
    echo "Installing them needs root, and this system has no sudo. Either install them as root:" >&2
    echo "  su -c 'apt-get install -y ${missing[*]}'" >&2
    echo "or install sudo (as root: apt-get install sudo) and let this user use it (adduser $(id -un) sudo," >&2
    echo "then log in again); then run this command again." >&2
    exit 1
  fi
  sudo="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
