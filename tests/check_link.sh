#!/bin/sh
# The program must reach the engine only by name at run time, the engine must export
# exactly the names of include/lumvatek/exports.h (a misspelt export would only show when
# the program first calls it), and it must not end the process. Both reach the platform
# through its one shared library, found beside them, and hold no copy of it of their own.
# Usage: check_link.sh <yov> <liblumvatek.so> <exports.h> <libyov_platform.so>
set -eu
yov=$1 lib=$2 header=$3 platform=$4
fail=0

if ldd "$yov" | grep -q lumvatek; then
  echo "FAIL: $yov is linked against the engine library:"
  ldd "$yov" | grep lumvatek
  fail=1
fi

# Defined functions with C names; C++ names (_Z...) and the runtime's own (_init) are not exports.
exported=$(nm -D --defined-only "$lib" | awk '$2 ~ /^[TW]$/ && $3 !~ /^_/ {print $3}' | sort)
listed=$(grep -o '^  X([^,]*, *[A-Za-z0-9_]*' "$header" | sed 's/.*, *//' | sort)

for name in InitDLL CloseDLL; do
  if ! printf '%s\n' "$exported" | grep -qx "$name"; then
    echo "FAIL: $lib does not export $name"
    fail=1
  fi
done

# A library never ends its host: whatever goes wrong is the caller's to hear about. An exit
# inside it would also end a fuzz run without saving the input that led there.
enders=$(nm -D --undefined-only "$lib" | awk '{print $NF}' | sed 's/@.*//' | grep -xE 'exit|_exit|_Exit|quick_exit' || true)
if [ -n "$enders" ]; then
  echo "FAIL: $lib calls functions that end the process:"
  printf '  %s\n' $enders
  fail=1
fi

unlisted=$(printf '%s\n' "$exported" | grep -vxF "$listed" || true)
if [ -n "$unlisted" ]; then
  echo "FAIL: $lib exports names that are not in $header:"
  printf '  %s\n' $unlisted
  fail=1
fi

# One platform in the process: a copy linked into either binary would hold a raster table,
# a picture pool and a priority class of its own, hidden or not. So neither defines any
# function or object the platform library defines, except the inline functions of its headers
# (weak, code only), and neither defines an object of the platform's namespace.
platform_name=$(basename "$platform")
# Functions and objects of the platform's namespace that its library defines (with their
# static locals, guards, vtables and type information), without weak (inline) functions.
owned=$(nm -D --defined-only "$platform" | awk '$2 ~ /^[TDBRuV]$/ && $3 ~ /^_Z(GV|T[VISHW])?Z?N4plat/ {print $3}' |
  sort -u)
for binary in "$yov" "$lib"; do
  needed=$(readelf -d "$binary" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
  if ! printf '%s\n' "$needed" | grep -qxF "$platform_name"; then
    echo "FAIL: $binary does not link $platform_name"
    fail=1
  fi
  runpath=$(readelf -d "$binary" | sed -n 's/.*(RUNPATH).*\[\(.*\)\]/\1/p')
  if ! printf '%s\n' "$runpath" | tr ':' '\n' | grep -qxF '$ORIGIN'; then
    echo "FAIL: $binary does not look for $platform_name beside itself (RUNPATH: $runpath)"
    fail=1
  fi
  copies=$(nm --defined-only "$binary" | awk '{print $3}' | sort -u | grep -xF "$owned" || true)
  objects=$(nm -C --defined-only "$binary" | awk '$2 ~ /^[BbDdRrVvu]$/' | grep -E '(^| )(guard variable for )?plat::' || true)
  if [ -n "$copies$objects" ]; then
    echo "FAIL: $binary holds its own copy of the platform:"
    printf '%s\n' "$copies" "$objects" | grep -v '^$' | sed 's/^/  /'
    fail=1
  fi
done

exit $fail
