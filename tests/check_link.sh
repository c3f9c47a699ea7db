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
# a picture pool and a priority class of its own, hidden or not. So neither defines a function
# or object of the platform's namespace that the platform library defines, nor any object of that
# namespace (an inline function's static would be a copy too). Left to the compiler: what it
# emits wherever it is used (weak: inline functions, vtables, type information), which holds no
# state.
platform_name=$(basename "$platform")
owned=$(nm -D --defined-only "$platform" | awk '$2 ~ /^[TDBRu]$/ && $3 ~ /^_Z(GV|T[HW])?Z?N4plat/ {print $3}' | sort -u)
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
  objects=$(nm --defined-only "$binary" | awk '$2 ~ /^[BbDdRru]$/ && $3 ~ /^_Z(GV)?Z?N4plat/ {print $3}')
  if [ -n "$copies$objects" ]; then
    echo "FAIL: $binary holds its own copy of the platform:"
    printf '%s\n' "$copies" "$objects" | grep -v '^$' | sort -u | c++filt | sed 's/^/  /'
    fail=1
  fi
done

exit $fail
