#!/usr/bin/env bash
# Pictures of the scene collection (data/scenes), taken from the real program: `yov /w` on each
# scene on a virtual screen of the show window's size (Xvfb), each scene on a screen of its
# own, several at once.
#
#   bash tools/make_scene_shots.sh                 the README's pictures: one screenshot of each
#                                                  scene, 400 x 300, in doc/scenes/
#   bash tools/make_scene_shots.sh --sheets DIR    a contact sheet of each scene in DIR: a
#                                                  screenshot every 5 s over a minute, combined
#                                                  with ImageMagick's montage
#   bash tools/make_scene_shots.sh ... SCENE...    only these scenes (names without .ttt)
set -euo pipefail
cd "$(dirname "$0")/.."
yov=$PWD/build/release/bin/yov
[ -x "$yov" ] || { echo "build first: cmake --preset release && cmake --build --preset release" >&2; exit 1; }
for tool in xvfb-run import convert montage; do
  command -v "$tool" >/dev/null || { echo "$tool is missing: bash tools/install-deps.sh" >&2; exit 1; }
done

sheets=
if [ "${1:-}" = --sheets ]; then
  sheets=$(realpath -m "${2:?--sheets needs a folder}")
  shift 2
  mkdir -p "$sheets"
fi
scenes=("$@")
if [ ${#scenes[@]} -eq 0 ]; then
  for f in data/scenes/*.ttt; do scenes+=("$(basename "$f" .ttt)"); done
fi
mkdir -p doc/scenes

# The second of the show the README's picture of a scene is taken at: a moment that shows
# what the scene is about (a train at the platform, the snow, the trams at their stop).
shot_second() {
  case $1 in
    main_line) echo 24 ;;
    terminus) echo 30 ;;
    winter) echo 14 ;;
    tramway) echo 16 ;;
    depot) echo 20 ;;
    *) echo 18 ;;
  esac
}

# One scene: its own settings, log and virtual screen; screenshots at the given seconds.
film() {
  local scene=$1 out=$2
  shift 2
  local home
  home=$(mktemp -d)
  export YOV_CONFIG_HOME="$home/config" TMP="$home" XDG_RUNTIME_DIR="$home/run"
  mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
  "$yov" /addcnf "$PWD/data/scenes/$scene.ttt"
  "$yov" /addstk "$PWD/data/scenes/scenes.stk"
  # The first windowed show is 800 x 600: on a screen of that size the window is the screen.
  xvfb-run -a -s "-screen 0 800x600x24" bash -c '
    yov=$1 out=$2; shift 2
    "$yov" /w & pid=$!
    start=$SECONDS
    for s in "$@"; do
      sleep $((s - (SECONDS - start)))
      import -window root "$out-$(printf %03d "$s").png"
    done
    kill "$pid"; wait "$pid" || true' _ "$yov" "$out" "$@"
  if [ -s "$home/Rolvane.err" ]; then
    echo "$scene: the error log of the show:" >&2
    cat "$home/Rolvane.err" >&2
  fi
  rm -rf "$home"
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for scene in "${scenes[@]}"; do
  [ -f "data/scenes/$scene.ttt" ] || { echo "no scene data/scenes/$scene.ttt" >&2; exit 1; }
  if [ -n "$sheets" ]; then
    film "$scene" "$work/$scene" 5 10 15 20 25 30 35 40 45 50 55 60 &
  else
    film "$scene" "$work/$scene" "$(shot_second "$scene")" &
  fi
  # Four shows at a time.
  while [ "$(jobs -rp | wc -l)" -ge 4 ]; do sleep 1; done
done
wait

for scene in "${scenes[@]}"; do
  if [ -n "$sheets" ]; then
    montage "$work/$scene"-*.png -tile 4x3 -geometry 400x300+2+2 -title "$scene.ttt, every 5 s" \
      "$sheets/$scene.png"
    echo "wrote $sheets/$scene.png"
  else
    convert "$work/$scene-$(printf %03d "$(shot_second "$scene")").png" -resize 400x300 "doc/scenes/$scene.png"
    echo "wrote doc/scenes/$scene.png"
  fi
done
