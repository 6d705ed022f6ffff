#!/usr/bin/env bash
# Starts Sovrana several times in a row under a real window manager (openbox
# on a virtual display) with a fresh home folder, closes it normally each
# time, and checks what the offscreen tests can only model:
#
# - every window's frame, title bar included, lies on the screen and off the
#   main window's title, menu and tool bars, and comes back at each start
#   exactly where the first start put it, whether the windows were left open
#   at the close (odd starts) or closed before the program (even starts:
#   Navigation Settings and Offsets closed; Realtime Data and Echogram, which
#   offer no close, asked to close by the window manager all the same and
#   still open);
# - the About box and the file dialog of File > Open..., opened over the
#   start layout, lie whole on the screen with no window of the program over
#   them; compact mode turned on and off leaves the main window's frame
#   where it was;
# - a main window closed while maximised comes back whole on the screen, and
#   in the same place at the start after;
# - the settings of the largest screen given, used on each smaller one:
#   every frame on the screen and off the bars, and in the same place at the
#   start after.
#
# Not part of ./test.sh: it needs Xvfb, openbox, xdotool, wmctrl and the
# X11 utilities and imagemagick (Debian: xvfb openbox xdotool wmctrl
# x11-utils imagemagick).
#
#   tools/check_window_places.sh [build folder] [screen WxH]... [-n starts] [-o picture folder]
#
# Defaults: build/release, the screens 1366x768 and 1920x1080, 4 starts, no
# pictures. Exits 1 when a check fails, 2 when it cannot run.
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
for tool in Xvfb openbox xdotool wmctrl xwininfo xprop import; do
  command -v "$tool" >/dev/null || missing+=("$tool")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "check_window_places: missing ${missing[*]}" >&2
  exit 2
fi
for file in "$build/bin/sovrana" "$build/bin/hs-regsvr" "$build/lib/libplotra.so"; do
  [ -e "$file" ] || { echo "check_window_places: $file is not built" >&2; exit 2; }
done
[ -z "$pictures" ] || mkdir -p "$pictures"

# The windows' titles, in either language.
navset_title='^(Navigation Setings|Navigasyon Ayarları)$'
offsets_title='^(Offsets Essential for Post Processing / Recovery|Veri İşleme İçin Gerekli Ölçümler)$'
realtime_title='^(Realtime Data|Gerçek Zamanlı Veri)$'
echogram_title='^Echogram$'
about_title='^(About Sovrana|Program Hakkında)$'
open_title='^(Dialog Open|Dosya Aç)$'

work="$(mktemp -d)"
xvfb=""
wm=""
sovrana=""
cleanup() {
  for pid in $sovrana $wm $xvfb; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

failed=0
fail() {
  echo "  FAIL: $*" >&2
  failed=1
}

# A virtual screen of the given size with openbox on it.
start_screen() {
  local fd display
  exec {fd}<> <(:)
  Xvfb -displayfd "$fd" -screen 0 "${1}x24" -nolisten tcp >"$work/xvfb.log" 2>&1 &
  xvfb=$!
  read -r -t 20 display <&"$fd" || { echo "check_window_places: Xvfb did not start" >&2; exit 2; }
  exec {fd}<&-
  export DISPLAY=":$display"
  openbox >"$work/openbox.log" 2>&1 &
  wm=$!
  for _ in $(seq 50); do wmctrl -m >/dev/null 2>&1 && break; sleep 0.2; done
  width="${1%x*}"
  height="${1#*x}"
}

stop_screen() {
  kill "$wm" "$xvfb" 2>/dev/null || true
  wait "$wm" "$xvfb" 2>/dev/null || true
  wm=""
  xvfb=""
}

# A home folder of its own, with the map control registered.
use_home() {
  home="$1"
  mkdir -p "$home"
  export HOME="$home" SOVRANA_INI="$home/sovrana.INI"
  export HYDROSUITE_COM_REGISTRY="$home/com-registry.reg"
  "$build/bin/hs-regsvr" "$(realpath "$build/lib/libplotra.so")" >/dev/null
}

start_sovrana() {
  "$build/bin/sovrana" >"$home/sovrana-$1.log" 2>&1 &
  sovrana=$!
  for _ in $(seq 100); do
    [ "$(program_windows | wc -l)" -ge 5 ] && break
    sleep 0.2
  done
  sleep 2 # the window manager frames the windows
  main="$(window_named '^Sovrana')"
  if [ -z "$main" ]; then
    echo "check_window_places: Sovrana's main window did not show" >&2
    exit 2
  fi
}

close_sovrana() {
  wmctrl -i -c "$main" || true
  for _ in $(seq 100); do kill -0 "$sovrana" 2>/dev/null || break; sleep 0.2; done
  if kill -0 "$sovrana" 2>/dev/null; then
    fail "Sovrana did not close"
    kill "$sovrana"
  fi
  wait "$sovrana" || true
  sovrana=""
}

# The program's windows that the window manager shows, one line each:
# "id<tab>title", the id in decimal.
program_windows() {
  local id title list=""
  # wmctrl gives up when a window goes while it reads the list: read again.
  for _ in 1 2 3 4 5; do
    list="$(wmctrl -lp 2>/dev/null)" && break
    sleep 0.2
  done
  echo "$list" | awk -v pid="$sovrana" '$3 == pid {
    id = $1; $1 = $2 = $3 = $4 = ""; sub(/^ +/, ""); print id "\t" $0}' |
    while IFS=$'\t' read -r id title; do printf '%d\t%s\n' "$id" "$title"; done
}

# The program's shown window of that title (a regular expression).
window_named() {
  program_windows | awk -F '\t' -v title="$1" '$2 ~ title {print $1; exit}'
}

# A window's client area, "left top width height".
client_of() {
  { xwininfo -id "$1" 2>/dev/null || true; } | awk '/Absolute upper-left X/ {x = $4}
    /Absolute upper-left Y/ {y = $4} /^ *Width:/ {w = $2} /^ *Height:/ {h = $2}
    END {print x + 0, y + 0, w + 0, h + 0}'
}

# A window's frame, "left top width height", from the window manager's
# extents around its client area.
frame_of() {
  local client extents
  client="$(client_of "$1")"
  extents="$({ xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null || true; } | sed -n 's/.*= //p' |
    tr -d ,)"
  [ -n "$extents" ] || extents="0 0 0 0"
  # _NET_FRAME_EXTENTS: left, right, top, bottom.
  echo "$client $extents" | {
    read -r x y w h l r t b
    echo "$((x - l)) $((y - t)) $((w + l + r)) $((h + t + b))"
  }
}

# The frames of the program's shown windows, one line each:
# "left top width height title".
frames() {
  local id title
  program_windows | while IFS=$'\t' read -r id title; do
    # A window gone since the list was taken is left out.
    xwininfo -id "$id" >/dev/null 2>&1 && echo "$(frame_of "$id") $title"
  done | sort -k5
}

# The lowest row of the main window's title, menu and tool bars, read off the
# screen: in a column of the main window that no other window covers, the
# row where the map begins (the colour most of the column shows, for 20
# rows at least).
bars_bottom() {
  local cl ct cw ch reach x id ol ot ow oh free
  read -r cl ct cw ch <<<"$(client_of "$main")"
  reach=$((ch < 400 ? ch : 400))
  for x in $(seq $((cl + 8)) 16 $((cl + cw - 8))); do
    free=1
    for id in $(program_windows | cut -f1); do
      [ "$id" -ne "$main" ] || continue
      read -r ol ot ow oh <<<"$(frame_of "$id")"
      if [ "$x" -ge "$ol" ] && [ "$x" -lt $((ol + ow)) ] && [ "$ot" -lt $((ct + reach)) ] &&
        [ $((ot + oh)) -gt "$ct" ]; then
        free=0
        break
      fi
    done
    [ "$free" -eq 0 ] || break
  done
  if [ "$free" -eq 0 ]; then
    echo "check_window_places: every column of the main window's bars is covered" >&2
    exit 2
  fi
  import -window root -crop "1x${reach}+${x}+${ct}" txt:- | awk -v top="$ct" '
    NR > 1 {colour[NR - 2] = $3; count[$3]++}
    END {
      for (c in count) if (count[c] > most) {most = count[c]; map = c}
      for (i = 0; i in colour; i++) {
        run = colour[i] == map ? run + 1 : 0
        if (run == 20) {print top + i - 19; exit}
      }
    }'
}

# Every frame whole on the screen; every window but the main one off the
# main window's bars.
check_frames() {
  local left top w h title main_left main_top main_w main_title bottom
  read -r main_left main_top main_w _ <<<"$(frame_of "$main")"
  main_title="$(program_windows | awk -F '\t' -v id="$main" '$1 == id {print $2}')"
  bottom="$(bars_bottom)"
  if [ -z "$bottom" ]; then
    echo "check_window_places: the main window's bars could not be read off the screen" >&2
    exit 2
  fi
  while read -r left top w h title; do
    if [ "$left" -lt 0 ] || [ "$top" -lt 0 ] || [ $((left + w)) -gt "$width" ] ||
      [ $((top + h)) -gt "$height" ]; then
      fail "$title is not whole on the screen"
    fi
    if [ "$title" != "$main_title" ] &&
      [ "$left" -lt $((main_left + main_w)) ] && [ $((left + w)) -gt "$main_left" ] &&
      [ "$top" -lt "$bottom" ] && [ $((top + h)) -gt "$main_top" ]; then
      fail "$title covers the main window's title, menu or tool bars"
    fi
  done <"$1"
}

# Takes the frames of this start, shows and checks them; with a second file,
# they must be the same as there.
take_frames() {
  local label="$1" file="$2" before="${3:-}"
  frames >"$file"
  [ -z "$pictures" ] || import -window root "$pictures/$label.png"
  echo "$label:"
  sed 's/^/  /' "$file"
  check_frames "$file"
  if [ -n "$before" ] && ! diff -u "$before" "$file" >"$work/diff"; then
    fail "the windows did not come back where they were:"
    sed 's/^/    /' "$work/diff" >&2
  fi
}

# Closes Navigation Settings and Offsets before the program, and asks the
# window manager to close Realtime Data and Echogram, which must stay.
close_panels_first() {
  local title id
  for title in "$navset_title" "$offsets_title" "$realtime_title" "$echogram_title"; do
    id="$(window_named "$title")"
    if [ -z "$id" ]; then
      fail "no window named $title"
      continue
    fi
    wmctrl -i -c "$id" || true
  done
  sleep 1
  for title in "$navset_title" "$offsets_title"; do
    [ -z "$(window_named "$title")" ] || fail "the window $title did not close"
  done
  for title in "$realtime_title" "$echogram_title"; do
    [ -n "$(window_named "$title")" ] || fail "the window $title closed, and no command shows it again"
  done
}

# The modal window of that title, opened over the start layout: whole on the
# screen and under no other window of the program; closed with Escape.
check_modal() {
  local label="$1" title="$2" id frame left top w h above other other_title ol ot ow oh seen=""
  for _ in $(seq 50); do
    id="$(window_named "$title")"
    [ -n "$id" ] && break
    sleep 0.2
  done
  if [ -z "$id" ]; then
    fail "$label did not open"
    return
  fi
  sleep 1
  [ -z "$pictures" ] || import -window root "$pictures/$screen_label-$label.png"
  frame="$(frame_of "$id")"
  echo "  $label: $frame"
  read -r left top w h <<<"$frame"
  if [ "$left" -lt 0 ] || [ "$top" -lt 0 ] || [ $((left + w)) -gt "$width" ] ||
    [ $((top + h)) -gt "$height" ]; then
    fail "$label is not whole on the screen"
  fi
  # The windows stacked above it (bottom to top in the window manager's
  # list), shown ones of the program only.
  above=""
  for other in $(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/,//g'); do
    [ -z "$seen" ] || above="$above $((other))"
    [ $((other)) -ne "$id" ] || seen=1
  done
  program_windows >"$work/shown"
  for other in $above; do
    other_title="$(awk -F '\t' -v id="$other" '$1 == id {print $2}' "$work/shown")"
    [ -n "$other_title" ] || continue
    read -r ol ot ow oh <<<"$(frame_of "$other")"
    if [ "$ol" -lt $((left + w)) ] && [ $((ol + ow)) -gt "$left" ] &&
      [ "$ot" -lt $((top + h)) ] && [ $((ot + oh)) -gt "$top" ]; then
      fail "$label lies under $other_title"
    fi
  done
  wmctrl -i -a "$id" || true
  sleep 0.5
  xdotool key Escape || true
  sleep 1
  [ -z "$(window_named "$title")" ] || fail "$label did not close with Escape"
}

check_modals() {
  # Help > About...: the menu bar's first menu opened with a click, then the
  # last menu (Help) reached from it and its last item (About...) chosen.
  wmctrl -i -a "$main" || true
  sleep 0.5
  xdotool mousemove --window "$main" 12 10 click 1
  sleep 0.5
  xdotool key Left Up Return
  check_modal "About box" "$about_title"
  # File > Open...
  wmctrl -i -a "$main" || true
  sleep 0.5
  xdotool key ctrl+o
  check_modal "file dialog" "$open_title"
}

# Whether the main window has a frame now ("framed" or "frameless").
main_frame_state() {
  local extents
  extents="$({ xprop -id "$main" _NET_FRAME_EXTENTS 2>/dev/null || true; } | sed -n 's/.*= //p')"
  if [ -z "$extents" ] || [ "$extents" = "0, 0, 0, 0" ]; then echo frameless; else echo framed; fi
}

# Compact mode turned on and off with the real-time panel's first tool
# button (at the foot of the panel, its left; a click that only activates
# the panel is given again): the main window's frame comes back where it
# was, and no window covers its bars.
check_compact_mode() {
  local panel h before after want
  panel="$(window_named "$realtime_title")"
  before="$(frame_of "$main")"
  h="$(client_of "$panel" | awk '{print $4}')"
  for want in frameless framed; do
    for _ in 1 2 3; do
      xdotool mousemove --window "$panel" 43 $((h - 43)) click 1
      for _ in $(seq 15); do
        [ "$(main_frame_state)" = "$want" ] && break 2
        sleep 0.2
      done
    done
    [ "$(main_frame_state)" = "$want" ] || fail "compact mode did not switch the main window $want"
  done
  sleep 1.5 # the window manager frames the main window
  after="$(frame_of "$main")"
  echo "  main window before and after compact mode: $before, $after"
  [ "$before" = "$after" ] || fail "compact mode moved the main window from $before to $after"
  frames >"$work/frames-compact"
  check_frames "$work/frames-compact"
}

largest=""
for screen in "${screens[@]}"; do
  screen_label="$screen"
  start_screen "$screen"
  use_home "$work/home-$screen"
  for start in $(seq "$starts"); do
    start_sovrana "$start"
    first=""
    [ "$start" -eq 1 ] || first="$home/frames-1"
    take_frames "$screen, start $start" "$home/frames-$start" "$first"
    # Compact mode at a first start, as a new surveyor tries it.
    [ "$start" -ne 1 ] || check_compact_mode
    [ "$start" -ne "$starts" ] || check_modals
    if [ $((start % 2)) -eq 0 ]; then
      echo "  (closing the panels before the program)"
      close_panels_first
    fi
    close_sovrana
  done
  # Kept for the smaller screens.
  cp "$home/sovrana.INI" "$work/settings-$screen.INI"
  if [ -z "$largest" ] || [ $((width * height)) -gt $((${largest%x*} * ${largest#*x})) ]; then
    largest="$screen"
  fi

  # The main window closed while maximised.
  start_sovrana maximised
  wmctrl -i -r "$main" -b add,maximized_vert,maximized_horz || true
  sleep 1
  close_sovrana
  for start in 1 2; do
    start_sovrana "after-maximised-$start"
    before=""
    [ "$start" -eq 1 ] || before="$home/frames-after-maximised-1"
    take_frames "$screen, after a maximised close, start $start" \
      "$home/frames-after-maximised-$start" "$before"
    close_sovrana
  done
  stop_screen
done

# The largest screen's settings on each smaller screen.
for screen in "${screens[@]}"; do
  [ "$screen" != "$largest" ] || continue
  [ $((${screen%x*} * ${screen#*x})) -lt $((${largest%x*} * ${largest#*x})) ] || continue
  screen_label="$screen-from-$largest"
  start_screen "$screen"
  use_home "$work/home-$screen-from-$largest"
  cp "$work/settings-$largest.INI" "$home/sovrana.INI"
  for start in 1 2; do
    start_sovrana "$start"
    before=""
    [ "$start" -eq 1 ] || before="$home/frames-1"
    take_frames "$screen with the settings of $largest, start $start" "$home/frames-$start" \
      "$before"
    close_sovrana
  done
  stop_screen
done

[ "$failed" -eq 0 ] && echo "check_window_places: every window on the screen, off the bars and back in its place; the dialogs on top"
exit "$failed"
