#!/usr/bin/env bash
# Formats every tracked C++ file in place with the project's .clang-format.
# With --check, changes nothing and fails when a file is not formatted.
set -euo pipefail
cd "$(dirname "$0")/.."
# The files are git's list: outside a checkout there is none, and a check of nothing would pass.
if ! git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  echo "tools/format.sh: $PWD is not a git checkout, so there is no list of files to format" >&2
  exit 1
fi
mapfile -t files < <(git ls-files '*.cpp' '*.h')
if [ ${#files[@]} -eq 0 ]; then
  echo "tools/format.sh: git lists no C++ file in $PWD" >&2
  exit 1
fi
if [ "${1:-}" = "--check" ]; then
  clang-format --dry-run --Werror "${files[@]}"
else
  clang-format -i "${files[@]}"
fi
