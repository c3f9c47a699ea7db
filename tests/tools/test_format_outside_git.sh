#!/usr/bin/env bash
# tools/format.sh takes its files from git: in a tree that is no checkout (an unpacked
# archive), --check must fail and say why, not pass having checked nothing.
# Usage: test_format_outside_git.sh <source tree>
set -u
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir "$tree/tools"
cp "$1/tools/format.sh" "$tree/tools/"
printf 'int  main( ){return 0;}\n' >"$tree/a.cpp"
# git looks no higher than the scratch folder, wherever the temporary folder lies.
out=$(GIT_CEILING_DIRECTORIES=$(dirname "$tree") bash "$tree/tools/format.sh" --check 2>&1)
status=$?
if [ $status -eq 0 ]; then
  echo "FAIL: format.sh --check passed outside a git checkout: $out"
  exit 1
fi
if ! grep -q "not a git checkout" <<<"$out"; then
  echo "FAIL: format.sh --check failed without saying why: $out"
  exit 1
fi
