#!/usr/bin/env python3
"""Every test of the build starts through the isolating launcher, and the launcher gives a
test fresh folders of its own: its home, settings, caches, temporary and runtime folder.

A test started otherwise would write the error log, settings and caches in the user's
folders, and meet the tests running beside it there.

Usage: test_isolation.py <ctest> <build folder> <launcher>
"""
import json
import os
import subprocess
import sys

FOLDERS = ("HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME",
           "XDG_RUNTIME_DIR", "YOV_CONFIG_HOME", "TMPDIR", "TMP", "TEMP")


def main():
    ctest, build, launcher = sys.argv[1:4]
    faults = []

    # This test runs through the launcher too: its folders lie in one fresh folder.
    own = os.path.dirname(os.environ.get("HOME", "/"))
    for name in FOLDERS:
        path = os.environ.get(name, "")
        if not path.startswith(own + "/"):
            faults.append(f"{name}={path!r} lies outside the test's own folder {own}")
        elif os.path.isdir(path) and os.listdir(path):
            faults.append(f"{name}={path} is not fresh: {sorted(os.listdir(path))}")

    listing = subprocess.run([ctest, "--test-dir", build, "--show-only=json-v1"], check=True,
                             capture_output=True, text=True).stdout
    tests = json.loads(listing)["tests"]
    if len(tests) < 2:
        faults.append(f"ctest lists {len(tests)} tests")
    wanted = os.path.realpath(launcher)
    bare = [t["name"] for t in tests
            if not t.get("command") or os.path.realpath(t["command"][0]) != wanted]
    if bare:
        faults.append(f"{len(bare)} tests start without {launcher}: {', '.join(bare[:10])}")

    for fault in faults:
        print("FAIL:", fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
