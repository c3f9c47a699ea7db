#!/usr/bin/env bash
# Pictures of the program's windows as a user sees them: the real program on a virtual screen
# (Xvfb) under a window manager, driven with real key and mouse events (xdotool), each window
# grabbed with its frame. One set per look: 100, 125 and 150 % (QT_SCALE_FACTOR) and a dark
# desktop theme (GTK's Adwaita dark through Qt's GTK platform theme):
#   <look>-settings-main.png, -settings-full-screen.png, -settings-window.png,
#   <look>-about.png, <look>-stock-window.png, <look>-set-password.png, <look>-unlock.png
#   bash tools/window_shots.sh [output folder] [looks...]   (default build/shots, all four)
# Needs xdotool and openbox beside Xvfb and ImageMagick; the dark look needs
# qt6-gtk-platformtheme (apt-get install xdotool openbox qt6-gtk-platformtheme).
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${1:-}" = "--session" ]; then
  look=$2 out=$3 yov=$4
  trap 'kill $(jobs -p) 2>/dev/null || true' EXIT
  openbox >/dev/null 2>&1 &
  sleep 1
  # The newest shown window whose title matches, waiting for it to come.
  window() {
    local id=""
    for _ in $(seq 60); do
      id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | tail -1 || true)
      [ -n "$id" ] && { echo "$id"; return 0; }
      sleep 0.25
    done
    echo "no window \"$1\"" >&2
    return 1
  }
  # The screen where the window stands, with its frame: a grab of the window alone would show
  # a tip over it as a black box.
  shot() {
    [ -n "$2" ] || exit 1
    xdotool windowactivate --sync "$2" >/dev/null 2>&1 || true
    sleep 0.8
    local info x y w h left right top bottom
    info=$(xwininfo -id "$2")
    x=$(awk '/Absolute upper-left X/ { print $4 }' <<<"$info")
    y=$(awk '/Absolute upper-left Y/ { print $4 }' <<<"$info")
    w=$(awk '/^ *Width/ { print $2 }' <<<"$info")
    h=$(awk '/^ *Height/ { print $2 }' <<<"$info")
    # The window manager's frame around it: left, right, top, bottom.
    read -r left right top bottom < <(xprop -id "$2" _NET_FRAME_EXTENTS | tr -dc '0-9 ,' | tr ',' ' '; echo)
    left=${left:-0} right=${right:-0} top=${top:-0} bottom=${bottom:-0}
    import -window root -crop "$((w + left + right))x$((h + top + bottom))+$((x - left))+$((y - top))" +repage \
      "$out/$look-$1.png"
    echo "wrote $out/$look-$1.png"
  }
  stop() {
    kill "$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
  }

  # The settings dialog: a click on each tab of its strip (three across its width, below the
  # menu bar and the header), then the About button's key.
  scale=${QT_SCALE_FACTOR:-1}
  "$yov" /c & pid=$!
  cfg=$(window '^Yov$')
  shot settings-main "$cfg"
  eval "$(xdotool getwindowgeometry --shell "$cfg")"
  tabY=$(awk "BEGIN { printf \"%d\", 95 * $scale }")
  xdotool mousemove --window "$cfg" $((WIDTH / 2)) "$tabY" click 1
  shot settings-full-screen "$cfg"
  xdotool mousemove --window "$cfg" $((WIDTH * 5 / 6)) "$tabY" click 1
  shot settings-window "$cfg"
  xdotool mousemove --window "$cfg" $((WIDTH / 6)) "$tabY" click 1
  sleep 0.3
  xdotool key --clearmodifiers alt+a
  sleep 1.5
  shot about "$(xdotool getactivewindow)"
  stop "$pid"

  # A stock window with its status bar, the mouse on a row's picture, the row's tip shown.
  "$yov" /l & pid=$!
  stock=$(window 'demo\.stk')
  xdotool windowactivate --sync "$stock" >/dev/null 2>&1 || true
  xdotool windowsize --sync "$stock" "$(awk "BEGIN { printf \"%d\", 800 * $scale }")" \
    "$(awk "BEGIN { printf \"%d\", 560 * $scale }")" >/dev/null 2>&1 || true
  sleep 0.5
  rowY=$(awk "BEGIN { printf \"%d\", 90 * $scale }")
  xdotool mousemove --window "$stock" 40 "$rowY"
  sleep 0.3
  xdotool mousemove --window "$stock" "$(awk "BEGIN { printf \"%d\", 150 * $scale }")" $((rowY + 5))
  sleep 1
  shot stock-window "$stock"
  stop "$pid"

  # "/a" sets the password; a key in a screen-saver show asks for it.
  "$yov" /a & pid=$!
  shot set-password "$(window 'Password')"
  stop "$pid"
  "$yov" /s & pid=$!
  sleep 3
  xdotool key x
  shot unlock "$(window 'Exit screensaver')"
  stop "$pid"
  exit 0
fi

out=${1:-build/shots}
shift || true
looks=("$@")
[ ${#looks[@]} -gt 0 ] || looks=(100 125 150 dark)
yov=$PWD/build/release/bin/yov
[ -x "$yov" ] || { echo "build first: cmake --preset release && cmake --build --preset release" >&2; exit 1; }
for tool in xvfb-run xdotool xwininfo xprop openbox import; do
  command -v "$tool" >/dev/null || { echo "needs $tool (apt-get install xdotool openbox imagemagick xvfb)" >&2; exit 1; }
done
mkdir -p "$out"
out=$(cd "$out" && pwd)
tmp=${TMPDIR:-/tmp}
for look in "${looks[@]}"; do
  home=$(mktemp -d -p "$tmp")
  export YOV_CONFIG_HOME="$home/config" TMPDIR="$home" XDG_RUNTIME_DIR="$home/run"
  mkdir -p "$XDG_RUNTIME_DIR" "$YOV_CONFIG_HOME/yov" && chmod 700 "$XDG_RUNTIME_DIR"
  "$yov" /addcnf "$PWD/data/demo/demo.ttt"
  "$yov" /addstk "$PWD/data/demo/demo.stk"
  # The status bar's properties, descriptions as tips, a display mode of its own (so the
  # Full Screen page shows its combos filled) and a password for the screen saver, added to
  # the program's key, the file's last.
  {
    echo '"StBar"="4"'
    echo '"DDA"="0"'
    echo '"StockTip"="1"'
    echo '"Pw"="train"'
    echo '"ScreenSaveUsePassword"="1"'
  } >>"$YOV_CONFIG_HOME/registry.reg"
  scale=1 theme=()
  case $look in
    dark) theme=(QT_QPA_PLATFORMTHEME=gtk3 GTK_THEME=Adwaita:dark) ;;
    *) scale=$(awk "BEGIN { print $look / 100 }") ;;
  esac
  env QT_SCALE_FACTOR="$scale" "${theme[@]}" \
    xvfb-run -a -s "-screen 0 1600x1000x24" bash "$0" --session "$look" "$out" "$yov"
  rm -rf "$home"
done
