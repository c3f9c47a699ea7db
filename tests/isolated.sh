#!/bin/sh
# Runs one test (its command and arguments follow) in a folder of its own, made fresh and
# taken away after: its home, settings, caches, temporary folder (the error log Rolvane.err
# among what it holds) and runtime folder (the instance locks). So no test reads or writes
# the user's files, and no two tests running side by side meet in a folder.
# Every test CTest runs starts through this (tests/CMakeLists.txt); test_isolation.py checks it.
set -eu
own=$(mktemp -d "${TMPDIR:-/tmp}/yov-test.XXXXXXXX")
trap 'rm -rf "$own"' EXIT
trap 'exit 143' TERM
trap 'exit 130' INT
mkdir "$own/home" "$own/tmp" "$own/run" "$own/config"
chmod 700 "$own/run"
export HOME="$own/home" XDG_CONFIG_HOME="$own/home/.config" XDG_CACHE_HOME="$own/home/.cache" \
       XDG_DATA_HOME="$own/home/.local/share" XDG_STATE_HOME="$own/home/.local/state" \
       XDG_RUNTIME_DIR="$own/run" YOV_CONFIG_HOME="$own/config" \
       TMPDIR="$own/tmp" TMP="$own/tmp" TEMP="$own/tmp"
status=0
"$@" || status=$?
exit $status
