#!/usr/bin/env bash
# Installs what is missing, builds the optimised program and engine (nothing else: the
# tests and benchmarks wait for tools/test.sh) and runs a windowed show of the bundled demo
# scene. The demo keeps its own settings (build/demo-config), so the user's settings and
# recent-file lists are left alone. Without a display it runs on a virtual one (Xvfb).
# Usage: tools/demo.sh [SCENE SCRIPT [STOCK]]
#   another scene script (data/demo/snow.ttt), with the demo's stock unless a stock is named
set -euo pipefail
# Names as the caller wrote them, from the caller's folder.
script=$(realpath -m "${1:-$(dirname "$0")/../data/demo/demo.ttt}")
stock=$(realpath -m "${2:-$(dirname "$0")/../data/demo/demo.stk}")
for file in "$script" "$stock"; do
  [ -f "$file" ] || { echo "tools/demo.sh: there is no file $file" >&2; exit 1; }
done
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release --target yov lumvatek
export YOV_CONFIG_HOME="$PWD/build/demo-config"
yov=build/release/bin/yov
# The show plays the script and stock at the top of the recent-file lists.
"$yov" /addcnf "$script"
"$yov" /addstk "$stock"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  # Nothing of it shows, so say where it is and how to see it (the display and its key are
  # xvfb-run's, known only inside it).
  say='echo "No display: the show runs on the invisible virtual screen $DISPLAY (Xvfb); Ctrl+C ends it;'
  say+=' a screenshot from another shell: DISPLAY=$DISPLAY XAUTHORITY=$XAUTHORITY import -window root shot.png"'
  # Ctrl+C goes to the terminal's whole foreground group: the virtual screen would die with
  # the show still on it. So the screen and the show run in a session of their own; Ctrl+C
  # (or the terminal closing) reaches this script alone, which ends the show; the show ends
  # with status 0, and then xvfb-run takes the screen away.
  own=$(mktemp -d)
  setsid xvfb-run -a -s "-screen 0 1280x800x24" bash -c "$say"'; echo $$ >"$1"; exec "$0" /w' "$yov" "$own/pid" &
  run=$!
  end_show() {
    if [ -s "$own/pid" ]; then kill -TERM "$(cat "$own/pid")" 2>/dev/null || true
    else kill -TERM -- "-$run" 2>/dev/null || true; fi
  }
  trap end_show INT TERM HUP
  status=0
  wait "$run" || status=$?
  # A signal taken above cuts the wait short: wait again for the show's own status.
  while kill -0 "$run" 2>/dev/null; do
    status=0
    wait "$run" || status=$?
  done
  rm -rf "$own"
  exit "$status"
fi
exec "$yov" /w
