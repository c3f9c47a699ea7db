#!/usr/bin/env bash
# tools/install-deps.sh run by a user who is not root on a system without sudo: it says what to
# do (install as root, or get sudo) and stops with a failure, running nothing; before, bash
# ran "sudo" and reported "sudo: command not found".
# Usage: test_install_deps_without_sudo.sh <source tree>
set -u
stubs=$(mktemp -d)
trap 'rm -rf "$stubs"' EXIT
# A user (uid 1000) for whom every package is missing, and an apt-get that says it was run.
printf '#!/bin/sh\n[ "$1" = -u ] && echo 1000 || echo someone\n' >"$stubs/id"
printf '#!/bin/sh\nexit 1\n' >"$stubs/dpkg-query"
printf '#!/bin/sh\necho "apt-get ran" >>"%s/ran"\n' "$stubs" >"$stubs/apt-get"
chmod +x "$stubs/id" "$stubs/dpkg-query" "$stubs/apt-get"
# Only the stubs and what bash itself needs: no sudo anywhere on the path.
for tool in bash grep; do ln -s "$(command -v "$tool")" "$stubs/$tool"; done
out=$(PATH="$stubs" bash "$1/tools/install-deps.sh" 2>&1)
status=$?
fail=0
[ $status -ne 0 ] || { echo "FAIL: it ended with status 0: $out"; fail=1; }
[ ! -e "$stubs/ran" ] || { echo "FAIL: it ran apt-get without root"; fail=1; }
grep -q "command not found" <<<"$out" && { echo "FAIL: the shell's error reached the user: $out"; fail=1; }
grep -q "as root" <<<"$out" || { echo "FAIL: it does not say to install as root: $out"; fail=1; }
grep -q "install sudo" <<<"$out" || { echo "FAIL: it does not say to get sudo: $out"; fail=1; }
[ $fail -eq 0 ] && echo "ok: $out"
exit $fail
