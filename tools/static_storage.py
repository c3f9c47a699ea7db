#!/usr/bin/env python3
"""Lists the objects with static storage that a built binary holds, sorted by kind.

Reads the symbol table (`objdump -t -C`) of each binary named and keeps the objects in
its writable data (.data, .bss and their thread-local forms): what a program or library
keeps for the whole process. Constant tables (.rodata, .data.rel.ro) are left out, as
are what the compiler and its runtime add for themselves (guard variables, exception
references, the CPU feature words) and Qt's meta-type records.

Kinds:
  installed      a replaceable object's own copy and its current pointer (`Installed<T>`)
  function       a static inside a function: an accessor's object, a once-only flag
  file           an object at file scope seen only by its own file
  global         an object at namespace scope seen by other files
  thread         a thread-local object

Usage: tools/static_storage.py [--list] BINARY...
"""
import argparse
import re
import subprocess
import sys
from collections import Counter

WRITABLE = {".data", ".bss", ".tdata", ".tbss"}
# What the toolchain adds on its own: never the program's state.
TOOLCHAIN = re.compile(
    r"^(__dso_handle|__bss_start|_end|_edata|__data_start|data_start|completed\.\d+|__TMC_END__"
    r"|__cpu_model|__cpu_features2?|DW\.ref\..*|_ZTI.*|__FRAME_END__|_GLOBAL_OFFSET_TABLE_|_DYNAMIC)$"
)
QT_META = re.compile(r"(staticMetaObject|qt_meta_|QMetaTypeInterfaceWrapper|QtPrivate::)")


def objects(binary):
    out = subprocess.run(["objdump", "-t", "-C", binary], check=True, capture_output=True, text=True).stdout
    for line in out.splitlines():
        # address, flags (7 columns of letters or blanks), section, size, name
        m = re.match(r"^[0-9a-f]+ (.{7}) (\S+)\s+[0-9a-f]+\s+(.*)$", line)
        if not m:
            continue
        flags, section, name = m.groups()
        if section not in WRITABLE or ("O" not in flags and not section.startswith(".t")):
            continue
        name = re.sub(r"^\.hidden ", "", name.strip())
        if not name or TOOLCHAIN.match(name) or QT_META.search(name) or name.startswith("guard variable"):
            continue
        yield flags, section, name


def kind(flags, section, name):
    if section in (".tdata", ".tbss"):
        return "thread"
    if re.search(r"\bInstalled<.*>\(\)::(program|current)$", name):
        return "installed"
    if ")::" in name.replace("(anonymous namespace)::", ""):
        return "function"
    if "(anonymous namespace)" in name or flags.startswith("l"):
        return "file"
    return "global"


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--list", action="store_true", help="name every object under its kind")
    ap.add_argument("binaries", nargs="+")
    args = ap.parse_args()
    kinds = ["installed", "function", "file", "global", "thread"]
    print("| Binary | " + " | ".join(kinds) + " | all |")
    print("|---|" + "---|" * (len(kinds) + 1))
    listing = []
    for binary in args.binaries:
        found = sorted({(kind(*o), o[2]) for o in objects(binary)})
        counts = Counter(k for k, _ in found)
        print(f"| {binary} | " + " | ".join(str(counts[k]) for k in kinds) + f" | {len(found)} |")
        listing.append((binary, found))
    if args.list:
        for binary, found in listing:
            print(f"\n{binary}:")
            for k, name in found:
                print(f"  {k:9} {name}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
