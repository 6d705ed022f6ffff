#!/usr/bin/env bash
# Starts Sovrana several times in a row under a real window manager (openbox
# on a virtual display) with a fresh home folder, closes it normally each
# time, and checks that every window's frame, title bar included, lies on the
# screen and comes back at each start exactly where the first start put it.
# The offscreen tests model the window frame; this checks it against one.
# Not part of ./test.sh: it needs Xvfb, openbox, xdotool, wmctrl and the
# X11 utilities (Debian: xvfb openbox xdotool wmctrl x11-utils, and
# imagemagick for the pictures).
#
#   tools/check_window_places.sh [build folder] [screen WxH]... [-n starts] [-o picture folder]
#
# Defaults: build/release, the screens 1366x768 and 1920x1080, 4 starts, no
# pictures. Exits 1 when a window is off the screen or moved between starts.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build/release
screens=()
starts=4
pictures=""
while [ $# -gt 0 ]; do
  case "$1" in
    -n) starts="$2"; shift 2 ;;
    -o) pictures="$2"; shift 2 ;;
    *x*) screens+=("$1"); shift ;;
    *) build="$1"; shift ;;
  esac
done
[ ${#screens[@]} -gt 0 ] || screens=(1366x768 1920x1080)

missing=()
for tool in Xvfb openbox xdotool wmctrl xwininfo xprop; do
  command -v "$tool" >/dev/null || missing+=("$tool")
done
[ -z "$pictures" ] || command -v import >/dev/null || missing+=(import)
if [ ${#missing[@]} -gt 0 ]; then
  echo "check_window_places: missing ${missing[*]}" >&2
  exit 2
fi
for file in "$build/bin/sovrana" "$build/bin/hs-regsvr" "$build/lib/libplotra.so"; do
  [ -e "$file" ] || { echo "check_window_places: $file is not built" >&2; exit 2; }
done
[ -z "$pictures" ] || mkdir -p "$pictures"

work="$(mktemp -d)"
xvfb=""
wm=""
sovrana=""
cleanup() {
  for pid in $sovrana $wm $xvfb; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# The frames of the program's shown windows, one line each:
# "left top width height title", the frame from the window manager's extents.
frames() {
  local id client extents
  for id in $(xdotool search --onlyvisible --pid "$sovrana" 2>/dev/null); do
    client="$(xwininfo -id "$id" | awk '/Absolute upper-left X/ {x = $4}
      /Absolute upper-left Y/ {y = $4} /^ *Width:/ {w = $2} /^ *Height:/ {h = $2}
      END {print x, y, w, h}')"
    extents="$(xprop -id "$id" _NET_FRAME_EXTENTS | sed -n 's/.*= //p' | tr -d ,)"
    [ -n "$extents" ] || extents="0 0 0 0"
    # _NET_FRAME_EXTENTS: left, right, top, bottom.
    echo "$client $extents" | {
      read -r x y w h l r t b
      echo "$((x - l)) $((y - t)) $((w + l + r)) $((h + t + b)) $(xdotool getwindowname "$id")"
    }
  done | sort -k5
}

failed=0
for screen in "${screens[@]}"; do
  width="${screen%x*}"
  height="${screen#*x}"
  exec {fd}<> <(:)
  Xvfb -displayfd "$fd" -screen 0 "${screen}x24" -nolisten tcp >"$work/xvfb.log" 2>&1 &
  xvfb=$!
  read -r -t 20 display <&"$fd" || { echo "check_window_places: Xvfb did not start" >&2; exit 2; }
  exec {fd}<&-
  export DISPLAY=":$display"
  openbox >"$work/openbox.log" 2>&1 &
  wm=$!
  for _ in $(seq 50); do wmctrl -m >/dev/null 2>&1 && break; sleep 0.2; done

  home="$work/home-$screen"
  mkdir -p "$home"
  export HOME="$home" SOVRANA_INI="$home/sovrana.INI"
  export HYDROSUITE_COM_REGISTRY="$home/com-registry.reg"
  "$build/bin/hs-regsvr" "$(realpath "$build/lib/libplotra.so")" >/dev/null

  for start in $(seq "$starts"); do
    "$build/bin/sovrana" >"$home/sovrana-$start.log" 2>&1 &
    sovrana=$!
    for _ in $(seq 100); do
      [ "$(xdotool search --onlyvisible --pid "$sovrana" 2>/dev/null | wc -l)" -ge 5 ] && break
      sleep 0.2
    done
    sleep 2 # the window manager frames the windows
    frames >"$home/frames-$start"
    [ -z "$pictures" ] || import -window root "$pictures/$screen-start$start.png"
    echo "$screen, start $start:"
    sed 's/^/  /' "$home/frames-$start"
    while read -r left top w h title; do
      if [ "$left" -lt 0 ] || [ "$top" -lt 0 ] || [ $((left + w)) -gt "$width" ] ||
        [ $((top + h)) -gt "$height" ]; then
        echo "  FAIL: $title is not whole on the screen" >&2
        failed=1
      fi
    done <"$home/frames-$start"
    if [ "$start" -gt 1 ] && ! diff -u "$home/frames-1" "$home/frames-$start" >"$work/diff"; then
      echo "  FAIL: the windows did not come back where the first start put them:" >&2
      sed 's/^/    /' "$work/diff" >&2
      failed=1
    fi
    main="$(xdotool search --onlyvisible --pid "$sovrana" --name '^Sovrana' | head -1)"
    wmctrl -i -c "$main"
    for _ in $(seq 100); do kill -0 "$sovrana" 2>/dev/null || break; sleep 0.2; done
    if kill -0 "$sovrana" 2>/dev/null; then
      echo "  FAIL: Sovrana did not close" >&2
      kill "$sovrana"
      failed=1
    fi
    wait "$sovrana" || true
    sovrana=""
  done
  kill "$wm" "$xvfb" 2>/dev/null || true
  wait "$wm" "$xvfb" 2>/dev/null || true
  wm=""
  xvfb=""
done
[ "$failed" -eq 0 ] && echo "check_window_places: every window on the screen and back in its place"
exit "$failed"
