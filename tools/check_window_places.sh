#!/usr/bin/env bash
# Starts Sovrana several times in a row under a real window manager (openbox
# on a virtual display) with a fresh home folder, in each language, closes it
# normally each time, and checks what the offscreen tests can only model:
#
# - at a first start, every window's frame, title bar included, lies on the
#   screen, off the main window's title, menu, tool and coordinate bars and
#   apart from the others; on each screen given, and on a 1024 x 768 one;
# - the first press of Realtime on a fresh install: the box that tells no
#   port is chosen lies on top of every window of the program, the device
#   settings window included, and has the focus, also after a click on the
#   navigation settings panel; after OK the device settings window, where
#   the port is chosen, lies on top of every window of the program with the
#   focus;
# - the operator moves windows (Offsets over Navigation Settings) and opens
#   the run-line window: every frame comes back exactly where and as large as
#   it was left, at every start after, whether the windows were left open at
#   the close (odd starts) or closed before the program (even starts:
#   Navigation Settings and Offsets closed; Realtime Data and Echogram,
#   which offer no close, asked to close by the window manager all the same
#   and still open);
# - the About box, the file dialog of File > Open... and the Yes/No box of
#   File > New lie whole on the screen, on top of every window of the
#   program and with the focus, and stay so after a click on each panel and
#   on the main window; compact mode turned on and off leaves the main
#   window's frame where it was;
# - a main window closed while maximised comes back whole on the screen, and
#   in the same place at the start after; one maximised, then compact mode on
#   and off, comes back whole on the screen;
# - the settings of the largest screen given, used on each smaller one:
#   every frame on the screen, off the bars and apart from the others, and
#   in the same place at the start after;
# - an operator's arrangement on a 1920 x 1080 screen other than a first
#   start's (the panels beside one another on the right, on the left with
#   the main window on the right, stacked on the right), used on a
#   1366 x 768 and a 1024 x 768 screen: every frame on the screen, off the
#   bars and apart from the others;
# - Terravix's About box and its Yes/No box, opened with its Units window
#   shown, on top of every window of the program and with the focus, also
#   after a click on the Units window and on the main window.
#
# Not part of ./test.sh: it needs a Release build, Xvfb, openbox, xdotool,
# wmctrl and the X11 utilities and imagemagick (Debian: xvfb openbox xdotool
# wmctrl x11-utils imagemagick; tools/install-deps.sh windows installs them).
# It starts Sovrana some sixty times, each checked start waiting for the
# step ten seconds after it: about forty minutes on a busy machine.
#
#   tools/check_window_places.sh [build folder] [screen WxH]... [en|tr]... [-n starts] [-o picture folder]
#
# Defaults: build/release, the screens 1366x768 and 1920x1080, both
# languages, 5 starts, no pictures. Exits 1 when a check fails, 2 when it
# cannot run.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build/release
screens=()
languages=()
starts=5
pictures=""
while [ $# -gt 0 ]; do
  case "$1" in
    -n) starts="$2"; shift 2 ;;
    -o) pictures="$2"; shift 2 ;;
    en|tr) languages+=("$1"); shift ;;
    *x*) screens+=("$1"); shift ;;
    *) build="$1"; shift ;;
  esac
done
[ ${#screens[@]} -gt 0 ] || screens=(1366x768 1920x1080)
[ ${#languages[@]} -gt 0 ] || languages=(en tr)
[ "$starts" -ge 3 ] || { echo "check_window_places: at least 3 starts" >&2; exit 2; }

missing=()
for tool in Xvfb openbox xdotool wmctrl xwininfo xprop import; do
  command -v "$tool" >/dev/null || missing+=("$tool")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "check_window_places: missing ${missing[*]} (tools/install-deps.sh windows installs them)" >&2
  exit 2
fi
for file in "$build/bin/sovrana" "$build/bin/terravix" "$build/bin/hs-regsvr" "$build/lib/libplotra.so"; do
  [ -e "$file" ] || { echo "check_window_places: $file is not built" >&2; exit 2; }
done
[ -z "$pictures" ] || mkdir -p "$pictures"

# The windows' titles, in either language.
navset_title='^(Navigation Set+ings|Navigasyon Ayarları)$'
offsets_title='^(Offsets Essential for Post Processing / Recovery|Veri İşleme İçin Gerekli Ölçümler)$'
realtime_title='^(Realtime Data|Gerçek Zamanlı Veri)$'
echogram_title='^Echogram$'
about_title='^(About Sovrana|Program Hakkında)$'
open_title='^(Dialog Open|Dosya Aç)$'
settings_title='^(Settings|Ayarlar)$'
runline_title='^(Runline|Hatlar)$'

work="$(mktemp -d)"
xvfb=""
wm=""
program=""
cleanup() {
  for pid in $program $wm $xvfb; do kill "$pid" 2>/dev/null || true; done
  [ -n "${KEEP_WORK:-}" ] || rm -rf "$work"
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
  # The display may take connections a moment after it names itself: the
  # window manager is started again until it runs.
  local _try
  for _try in 1 2 3 4 5; do
    openbox >"$work/openbox.log" 2>&1 &
    wm=$!
    for _ in $(seq 25); do
      wmctrl -m >/dev/null 2>&1 && break 2
      kill -0 "$wm" 2>/dev/null || break
      sleep 0.2
    done
    kill "$wm" 2>/dev/null || true
    wait "$wm" 2>/dev/null || true
    sleep 0.5
  done
  if ! wmctrl -m >/dev/null 2>&1; then
    echo "check_window_places: openbox did not start: $(tail -1 "$work/openbox.log")" >&2
    exit 2
  fi
  width="${1%x*}"
  height="${1#*x}"
}

stop_screen() {
  kill "$wm" "$xvfb" 2>/dev/null || true
  wait "$wm" "$xvfb" 2>/dev/null || true
  wm=""
  xvfb=""
}

# A home folder of its own, with the map control registered; with a
# language ("en" or "tr"), a fresh install where that language was chosen
# (Turkish is a first start's own).
use_home() {
  home="$1"
  mkdir -p "$home"
  export HOME="$home" SOVRANA_INI="$home/sovrana.INI"
  export HYDROSUITE_COM_REGISTRY="$home/com-registry.reg"
  "$build/bin/hs-regsvr" "$(realpath "$build/lib/libplotra.so")" >/dev/null
  case "${2:-}" in
    en) printf '[LANGUAGE]\nlLanguage=1\nTR=0\n' >"$SOVRANA_INI" ;;
    tr) printf '[LANGUAGE]\nlLanguage=1\nTR=1\n' >"$SOVRANA_INI" ;;
  esac
}

# Starts Sovrana; with a second argument "quick", without waiting for the
# step ten seconds after the start (for a start whose frames are not judged).
start_sovrana() {
  local started
  started="$(date +%s)"
  "$build/bin/sovrana" >"$home/sovrana-$1.log" 2>&1 &
  program=$!
  for _ in $(seq 100); do
    [ "$(program_windows | wc -l)" -ge 5 ] && break
    sleep 0.2
  done
  # The window manager frames the windows; ten seconds after the start the
  # device settings' step of the sounder's message type shows or hides a
  # part of Realtime Data, which sizes itself to what it shows.
  sleep 2
  if [ "${2:-}" != quick ]; then
    while [ $(($(date +%s) - started)) -lt 12 ]; do sleep 0.5; done
  fi
  main="$(window_named '^Sovrana')"
  if [ -z "$main" ]; then
    echo "check_window_places: Sovrana's main window did not show" >&2
    exit 2
  fi
}

close_sovrana() {
  wmctrl -i -c "$main" || true
  for _ in $(seq 100); do kill -0 "$program" 2>/dev/null || break; sleep 0.2; done
  if kill -0 "$program" 2>/dev/null; then
    fail "Sovrana did not close"
    kill "$program"
  fi
  wait "$program" || true
  program=""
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
  echo "$list" | awk -v pid="$program" '$3 == pid {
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
# "left top width height title"; the main window's title without the
# project's name, which changes with every start.
frames() {
  local id title
  program_windows | while IFS=$'\t' read -r id title; do
    [ "$id" -ne "$main" ] || title=Sovrana
    # A window gone since the list was taken is left out.
    xwininfo -id "$id" >/dev/null 2>&1 && echo "$(frame_of "$id") $title"
  done | sort -k5
}

# A column of the main window's client area that no other window covers
# between the rows given (screen rows, the second excluded); none when every
# column is covered.
free_column() {
  local from="$1" to="$2" cl cw x id ol ot ow oh free
  read -r cl _ cw _ <<<"$(client_of "$main")"
  for x in $(seq $((cl + 8)) 16 $((cl + cw - 8))); do
    free=1
    for id in $(program_windows | cut -f1); do
      [ "$id" -ne "$main" ] || continue
      read -r ol ot ow oh <<<"$(frame_of "$id")"
      if [ "$x" -ge "$ol" ] && [ "$x" -lt $((ol + ow)) ] && [ "$ot" -lt "$to" ] &&
        [ $((ot + oh)) -gt "$from" ]; then
        free=0
        break
      fi
    done
    if [ "$free" -eq 1 ]; then
      echo "$x"
      return
    fi
  done
}

# A column of the main window's client area, at most `reach` rows of it from
# the top ("top") or from the foot ("foot"), as "x from rows", in a column
# that no other window covers there; none when every column is covered.
client_column() {
  local which="$1" reach="$2" cl ct cw ch from x
  read -r cl ct cw ch <<<"$(client_of "$main")"
  [ "$reach" -le "$ch" ] || reach="$ch"
  if [ "$which" = top ]; then from="$ct"; else from=$((ct + ch - reach)); fi
  x="$(free_column "$from" $((from + reach)))"
  [ -z "$x" ] || echo "$x $from $reach"
}

# A column as client_column gives it, for the first of the reaches that
# has one; none, and a message, when every column is covered.
column_near() {
  local which="$1" reach column
  shift
  for reach in "$@"; do
    column="$(client_column "$which" "$reach")"
    if [ -n "$column" ]; then
      echo "$column"
      return 0
    fi
  done
  echo "check_window_places: every column of the main window's $which is covered" >&2
}

# The colours of a column of the screen, one a line, from a row on.
column_colours() {
  import -window root -crop "1x${3}+${1}+${2}" txt:- | awk 'NR > 1 {print $3}'
}

# Where the map lies in the main window, read off the screen. With "top",
# the row where the map begins below the title, menu and tool bars: in a
# column that no other window covers there, the colour most of the column
# shows (the map's) for 20 rows at least. With "foot", the row below its
# end, where the coordinate bar begins (the foot of the client area in
# compact mode): in a column that no other window covers as near the foot
# as may be, the lowest run of 10 rows of the map's colour.
map_edge() {
  local which="$1" x from reach map
  # The nearer the top, the fewer windows cover a column there; the map
  # still takes most of the column.
  read -r x from reach <<<"$(column_near top 400 250)"
  [ -n "$x" ] || return 0
  map="$(column_colours "$x" "$from" "$reach" | sort | uniq -c | sort -rn | awk 'NR == 1 {print $2}')"
  if [ "$which" = top ]; then
    column_colours "$x" "$from" "$reach" | awk -v from="$from" -v map="$map" '
      {colour[NR - 1] = $1}
      END {
        for (i = 0; i in colour; i++) {
          run = colour[i] == map ? run + 1 : 0
          if (run == 20) {print from + i - 19; exit}
        }
      }'
    return 0
  fi
  read -r x from reach <<<"$(column_near foot 400 200 100 60)"
  [ -n "$x" ] || return 0
  column_colours "$x" "$from" "$reach" | awk -v from="$from" -v map="$map" '
    {colour[NR - 1] = $1; n = NR}
    END {
      for (i = n - 1; i >= 0; i--) {
        run = colour[i] == map ? run + 1 : 0
        if (run == 10) {print from + i + 10; exit}
      }
    }'
}

# The lowest row of the main window's title, menu and tool bars.
bars_bottom() {
  map_edge top
}

# Every frame whole on the screen; unless the operator left them so (a
# second argument), every window but the main one off the main window's
# bars: its title, menu and tool bars, and its coordinate bar.
check_frames() {
  local left top w h title main_left main_top main_w main_h bottom foot main_title=Sovrana
  local left_so="${2:-}"
  read -r main_left main_top main_w main_h <<<"$(frame_of "$main")"
  bottom="$(bars_bottom)"
  foot="$(map_edge foot)"
  if [ -z "$bottom" ] || [ -z "$foot" ]; then
    echo "check_window_places: the main window's bars could not be read off the screen" >&2
    exit 2
  fi
  while read -r left top w h title; do
    if [ "$left" -lt 0 ] || [ "$top" -lt 0 ] || [ $((left + w)) -gt "$width" ] ||
      [ $((top + h)) -gt "$height" ]; then
      fail "$title is not whole on the screen"
    fi
    [ -z "$left_so" ] && [ "$title" != "$main_title" ] || continue
    [ "$left" -lt $((main_left + main_w)) ] && [ $((left + w)) -gt "$main_left" ] || continue
    if [ "$top" -lt "$bottom" ] && [ $((top + h)) -gt "$main_top" ]; then
      fail "$title covers the main window's title, menu or tool bars"
    fi
    if [ "$top" -lt $((main_top + main_h)) ] && [ $((top + h)) -gt "$foot" ]; then
      fail "$title covers the main window's coordinate bar"
    fi
  done <"$1"
}

# Takes the frames of this start, shows and checks them; with a second file,
# they must be the same as there (which was checked). A third argument:
# the frames are as the operator left them.
take_frames() {
  local label="$1" file="$2" before="${3:-}" left_so="${4:-}"
  frames >"$file"
  [ -z "$pictures" ] || import -window root "$pictures/$label.png"
  echo "$label:"
  sed 's/^/  /' "$file"
  check_frames "$file" "$before$left_so"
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

# The program's shown windows stacked above that one, ids one a line.
stacked_above() {
  local other seen=""
  program_windows >"$work/shown"
  for other in $(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/,//g'); do
    if [ -n "$seen" ] && awk -F '\t' -v id="$((other))" '$1 == id {found = 1} END {exit !found}' \
      "$work/shown"; then
      echo "$((other))"
    fi
    [ $((other)) -ne "$1" ] || seen=1
  done
}

window_title() {
  program_windows | awk -F '\t' -v id="$1" '$1 == id {print $2}'
}

# The program's modal window shown now (the window manager's modal state),
# none when there is none.
modal_window() {
  local id title
  program_windows | while IFS=$'\t' read -r id title; do
    if { xprop -id "$id" _NET_WM_STATE 2>/dev/null || true; } | grep -q _NET_WM_STATE_MODAL; then
      echo "$id"
      break
    fi
  done
}

wait_for_modal() {
  local id=""
  for _ in $(seq 50); do
    id="$(modal_window)"
    [ -n "$id" ] && break
    sleep 0.2
  done
  echo "$id"
}

# The modal window that has just been asked for, once it has opened and the
# window manager has placed it, its picture taken under that name; none
# when none opened.
settled_modal() {
  local id
  id="$(wait_for_modal)"
  [ -n "$id" ] || return 0
  sleep 1
  [ -z "$pictures" ] || import -window root "$pictures/$screen_label-$1.png"
  echo "$id"
}

# A modal window on top of every window of the program, whole on the screen
# and with the focus.
check_on_top() {
  local label="$1" id="$2" left top w h other active
  read -r left top w h <<<"$(frame_of "$id")"
  if [ "$left" -lt 0 ] || [ "$top" -lt 0 ] || [ $((left + w)) -gt "$width" ] ||
    [ $((top + h)) -gt "$height" ]; then
    fail "$label is not whole on the screen"
  fi
  for other in $(stacked_above "$id"); do
    fail "$label lies under $(window_title "$other")"
  done
  active="$(xprop -root _NET_ACTIVE_WINDOW | sed 's/.*# //')"
  [ $((active)) -eq "$id" ] || fail "$label has not the focus ($(window_title $((active))) has)"
}

# A click on the window, at a point of it that the modal window does not
# cover; none when the modal window covers it all.
click_beside() {
  local id="$1" modal="$2" cl ct cw ch ml mt mw mh x y
  read -r cl ct cw ch <<<"$(client_of "$id")"
  read -r ml mt mw mh <<<"$(frame_of "$modal")"
  for x in $((cl + 10)) $((cl + cw / 2)) $((cl + cw - 10)); do
    for y in $((ct + 10)) $((ct + ch / 2)) $((ct + ch - 10)); do
      if [ "$x" -lt "$ml" ] || [ "$x" -ge $((ml + mw)) ] || [ "$y" -lt "$mt" ] ||
        [ "$y" -ge $((mt + mh)) ]; then
        xdotool mousemove "$x" "$y" click 1
        return 0
      fi
    done
  done
  return 1
}

# The modal window that the keys open from the main window: whole on the
# screen, on top of every window of the program and with the focus, also
# after a click on each other window of the program and then on the main
# window; closed with Escape.
check_modal() {
  local label="$1" id other title
  id="$(settled_modal "$label")"
  if [ -z "$id" ]; then
    fail "$label did not open"
    return
  fi
  echo "  $label: $(frame_of "$id")"
  check_on_top "$label" "$id"
  program_windows >"$work/clicked"
  while IFS=$'\t' read -r other title; do
    [ "$other" -ne "$id" ] && [ "$other" -ne "$main" ] || continue
    if click_beside "$other" "$id"; then
      sleep 0.7
      check_on_top "$label, after a click on $title," "$id"
    fi
  done <"$work/clicked"
  if click_beside "$main" "$id"; then
    sleep 0.7
    check_on_top "$label, after a click on the main window," "$id"
  fi
  xdotool key Escape || true
  sleep 1
  [ -z "$(modal_window)" ] || fail "$label did not close with Escape"
}

main_keys() {
  wmctrl -i -a "$main" || true
  sleep 0.5
  xdotool key "$@"
}

# The menu bar's first menu opened with a click, then the keys.
main_menu() {
  wmctrl -i -a "$main" || true
  sleep 0.5
  xdotool mousemove --window "$main" 12 10 click 1
  sleep 0.5
  xdotool key "$@"
}

check_modals() {
  # Help > About...: the last menu (Help) reached from the first, its last
  # item (About...) chosen.
  main_menu Left Up Return
  check_modal "About box"
  main_keys ctrl+o
  check_modal "file dialog"
  # File > New asks whether to clear the map: Escape answers No.
  main_keys ctrl+n
  check_modal "Yes-No box"
}

# Runlines > Generate...: the fifth menu, its first item.
open_runline_window() {
  main_menu Right Right Right Right Return
  for _ in $(seq 25); do
    [ -z "$(window_named "$runline_title")" ] || break
    sleep 0.2
  done
  [ -n "$(window_named "$runline_title")" ] || fail "the run-line window did not open"
  sleep 1
}

# The first press of Realtime on a fresh install: the box saying no port is
# chosen on top of every window of the program, with the focus, the device
# settings window shown for the port. The operator clicks the navigation
# settings panel while the box is up, as people do; after OK the device
# settings window, where the port is chosen, is on top of every window of
# the program, whole on the screen and with the focus. The Realtime button
# is the first of the lowest of the main window's bars.
check_first_realtime_press() {
  local cl ct bottom id settings navset
  read -r cl ct _ _ <<<"$(client_of "$main")"
  bottom="$(bars_bottom)"
  wmctrl -i -a "$main" || true
  sleep 0.5
  xdotool mousemove $((cl + 30)) $((bottom - 14)) click 1
  id="$(settled_modal first-realtime)"
  if [ -z "$id" ]; then
    fail "the first press of Realtime showed no box"
    return
  fi
  settings="$(window_named "$settings_title")"
  [ -n "$settings" ] || fail "the first press of Realtime did not show the device settings window"
  echo "  box of the first Realtime press: $(frame_of "$id")"
  check_on_top "the box of the first Realtime press" "$id"
  navset="$(window_named "$navset_title")"
  if [ -n "$navset" ] && click_beside "$navset" "$id"; then
    sleep 0.7
    check_on_top "the box of the first Realtime press, after a click on Navigation Settings," "$id"
  fi
  xdotool key Return || true
  sleep 1
  [ -z "$(modal_window)" ] || fail "the box of the first Realtime press did not close with Return"
  if [ -n "$settings" ]; then
    [ -z "$pictures" ] || import -window root "$pictures/$screen_label-device-settings.png"
    echo "  device settings after the box: $(frame_of "$settings")"
    check_on_top "the device settings window after the box" "$settings"
    wmctrl -i -c "$settings" || true
  fi
  sleep 0.5
}

# Moves a window's frame to that corner, as the operator drags it.
move_frame() {
  local id="$1" x="$2" y="$3" left top
  wmctrl -i -r "$id" -e "0,$x,$y,-1,-1" || true
  sleep 0.5
  read -r left top _ _ <<<"$(frame_of "$id")"
  # The window manager may take the place as that of the client area.
  if [ "$left" -ne "$x" ] || [ "$top" -ne "$y" ]; then
    wmctrl -i -r "$id" -e "0,$((2 * x - left)),$((2 * y - top)),-1,-1" || true
    sleep 0.5
  fi
}

# As a surveyor arranges the windows at a first start: the run-line window
# opened, Offsets put partly over Navigation Settings and a little over the
# main window's lowest bar, just above which Navigation Settings opens.
arrange_windows() {
  local navset offsets nl nt ow oh x y
  open_runline_window
  navset="$(window_named "$navset_title")"
  offsets="$(window_named "$offsets_title")"
  if [ -z "$navset" ] || [ -z "$offsets" ]; then
    fail "Navigation Settings or Offsets is not shown"
    return
  fi
  read -r nl nt _ _ <<<"$(frame_of "$navset")"
  read -r _ _ ow oh <<<"$(frame_of "$offsets")"
  x=$((nl + 40 + ow > width ? width - ow : nl + 40))
  y=$((nt - 11))
  move_frame "$offsets" "$x" "$y"
  echo "  (Offsets moved over Navigation Settings and the bars, the run-line window opened)"
}

# No two windows but the main one overlap.
check_apart() {
  local al at aw ah atitle bl bt bw bh btitle main_title=Sovrana
  while read -r al at aw ah atitle; do
    [ "$atitle" != "$main_title" ] || continue
    while read -r bl bt bw bh btitle; do
      [ "$btitle" != "$main_title" ] && [[ "$atitle" < "$btitle" ]] || continue
      if [ "$al" -lt $((bl + bw)) ] && [ "$bl" -lt $((al + aw)) ] && [ "$at" -lt $((bt + bh)) ] &&
        [ "$bt" -lt $((at + ah)) ]; then
        fail "$atitle and $btitle overlap"
      fi
    done <"$1"
  done <"$1"
}

# Whether the main window has a frame now ("framed" or "frameless").
main_frame_state() {
  local extents
  extents="$({ xprop -id "$main" _NET_FRAME_EXTENTS 2>/dev/null || true; } | sed -n 's/.*= //p')"
  if [ -z "$extents" ] || [ "$extents" = "0, 0, 0, 0" ]; then echo frameless; else echo framed; fi
}

# Compact mode turned on and off with the real-time panel's first tool
# button (at the foot of the panel, its left; a click that only activates
# the panel is given again).
switch_compact_mode() {
  local panel h want
  panel="$(window_named "$realtime_title")"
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
}

# Compact mode on and off: the main window's frame comes back where it was,
# and no window covers its bars.
check_compact_mode() {
  local before after
  before="$(frame_of "$main")"
  switch_compact_mode
  after="$(frame_of "$main")"
  echo "  main window before and after compact mode: $before, $after"
  [ "$before" = "$after" ] || fail "compact mode moved the main window from $before to $after"
  frames >"$work/frames-compact"
  check_frames "$work/frames-compact"
}

# Two starts in a row, named after the second argument: at each the frames
# are taken and checked (with a third argument, also apart), and at the
# second they must be the same as at the first.
start_twice() {
  local label="$1" name="$2" apart="${3:-}" start before
  for start in 1 2; do
    start_sovrana "$name-$start"
    before=""
    [ "$start" -eq 1 ] || before="$home/frames-$name-1"
    take_frames "$label, start $start" "$home/frames-$name-$start" "$before"
    [ -z "$apart" ] || check_apart "$home/frames-$name-$start"
    close_sovrana
  done
}

largest=""
for screen in "${screens[@]}"; do
  for language in "${languages[@]}"; do
    screen_label="$screen-$language"
    start_screen "$screen"
    use_home "$work/home-$screen_label" "$language"
    for start in $(seq "$starts"); do
      start_sovrana "$start"
      if [ "$start" -eq 1 ]; then
        take_frames "$screen_label, first start" "$home/frames-first"
        check_apart "$home/frames-first"
        check_first_realtime_press
        # Compact mode at a first start, as a new surveyor tries it.
        check_compact_mode
        arrange_windows
        take_frames "$screen_label, start 1, as left" "$home/frames-left" "" left
      else
        open_runline_window
        take_frames "$screen_label, start $start" "$home/frames-$start" "$home/frames-left"
      fi
      [ "$start" -ne "$starts" ] || check_modals
      if [ $((start % 2)) -eq 0 ]; then
        echo "  (closing the panels before the program)"
        close_panels_first
      fi
      close_sovrana
    done
    # Kept for the smaller screens.
    cp "$home/sovrana.INI" "$work/settings-$screen_label.INI"

    # The main window closed while maximised.
    start_sovrana maximised
    wmctrl -i -r "$main" -b add,maximized_vert,maximized_horz || true
    sleep 1
    close_sovrana
    start_twice "$screen_label, after a maximised close" after-maximised

    # Maximised, then compact mode on and off.
    start_sovrana maximised-compact
    wmctrl -i -r "$main" -b add,maximized_vert,maximized_horz || true
    sleep 1
    switch_compact_mode
    frames >"$work/frames-maximised-compact"
    echo "  maximised, then compact mode on and off: $(frame_of "$main")"
    check_frames "$work/frames-maximised-compact"
    close_sovrana
    stop_screen
  done
  if [ -z "$largest" ] || [ $((width * height)) -gt $((${largest%x*} * ${largest#*x})) ]; then
    largest="$screen"
  fi
done

# The largest screen's settings on each smaller screen.
for screen in "${screens[@]}"; do
  [ "$screen" != "$largest" ] || continue
  [ $((${screen%x*} * ${screen#*x})) -lt $((${largest%x*} * ${largest#*x})) ] || continue
  for language in "${languages[@]}"; do
    screen_label="$screen-from-$largest-$language"
    start_screen "$screen"
    use_home "$work/home-$screen_label"
    cp "$work/settings-$largest-$language.INI" "$home/sovrana.INI"
    start_twice "$screen with the settings of $largest ($language)" from-larger apart
    stop_screen
  done
done

# A fresh install on a 1024 x 768 screen: every window whole, off the bars
# and apart, and the window the first press of Realtime points to on top
# and focused after its box.
for language in "${languages[@]}"; do
  screen_label="1024x768-fresh-$language"
  start_screen 1024x768
  use_home "$work/home-$screen_label" "$language"
  start_sovrana first
  take_frames "$screen_label, first start" "$home/frames-first"
  check_apart "$home/frames-first"
  check_first_realtime_press
  close_sovrana
  stop_screen
done

# The frame of the program's window of that title, "left top width height".
frame_named() {
  local id
  id="$(window_named "$1")"
  [ -n "$id" ] && frame_of "$id"
}

# Arranges the panels on the screen as an operator does, other than a first
# start puts them: "right", beside one another at the screen's right edge;
# "left", at its left edge with the main window moved to the right;
# "stacked", one above the other at its right edge.
arrange_panels() {
  local how="$1" nw nh ow oh rw rh ew eh mw column
  read -r _ _ nw nh <<<"$(frame_named "$navset_title")"
  read -r _ _ ow oh <<<"$(frame_named "$offsets_title")"
  read -r _ _ rw rh <<<"$(frame_named "$realtime_title")"
  read -r _ _ ew eh <<<"$(frame_named "$echogram_title")"
  read -r _ _ mw _ <<<"$(frame_of "$main")"
  if [ -z "$nw" ] || [ -z "$ow" ] || [ -z "$rw" ] || [ -z "$ew" ]; then
    fail "a panel is not shown to arrange"
    return
  fi
  column=$((nw > ow ? nw : ow))
  case "$how" in
    right)
      move_frame "$(window_named "$realtime_title")" $((width - rw)) 40
      move_frame "$(window_named "$echogram_title")" $((width - ew)) $((40 + rh + 20))
      move_frame "$(window_named "$navset_title")" $((width - rw - 10 - nw)) 40
      move_frame "$(window_named "$offsets_title")" $((width - rw - 10 - ow)) $((40 + nh + 20))
      ;;
    left)
      move_frame "$main" $((width - mw)) 0
      move_frame "$(window_named "$navset_title")" 0 20
      move_frame "$(window_named "$offsets_title")" 0 $((20 + nh + 20))
      move_frame "$(window_named "$realtime_title")" $((column + 10)) 20
      move_frame "$(window_named "$echogram_title")" $((column + 10)) $((20 + rh + 20))
      ;;
    stacked)
      move_frame "$(window_named "$navset_title")" $((width - nw)) 0
      move_frame "$(window_named "$offsets_title")" $((width - ow)) $((nh + 5))
      move_frame "$(window_named "$echogram_title")" $((width - ew)) $((nh + oh + 10))
      move_frame "$(window_named "$realtime_title")" $((width - column - 10 - rw)) 0
      ;;
  esac
  echo "  (panels arranged: $how)"
}

# An operator's arrangement made on a 1920 x 1080 screen, then Sovrana
# started with its settings on each smaller screen: every frame whole, off
# the bars and apart.
for how in right left stacked; do
  for language in "${languages[@]}"; do
    screen_label="1920x1080-$how-$language"
    start_screen 1920x1080
    use_home "$work/home-$screen_label" "$language"
    start_sovrana arranged quick
    arrange_panels "$how"
    frames >"$home/frames-arranged"
    echo "$screen_label, as left:"
    sed 's/^/  /' "$home/frames-arranged"
    close_sovrana
    stop_screen
    arranged="$home/sovrana.INI"
    for screen in 1366x768 1024x768; do
      screen_label="$screen-from-1920x1080-$how-$language"
      start_screen "$screen"
      use_home "$work/home-$screen_label"
      cp "$arranged" "$home/sovrana.INI"
      start_sovrana from-arranged
      take_frames "$screen_label" "$home/frames"
      check_apart "$home/frames"
      close_sovrana
      stop_screen
    done
  done
done

# Terravix, with its Units window shown.
start_screen "${screens[0]}"
screen_label="${screens[0]}-terravix"
home="$work/home-terravix"
mkdir -p "$home"
export HOME="$home" TERRAVIX_INI="$home/terravix.ini"
"$build/bin/terravix" >"$home/terravix.log" 2>&1 &
program=$!
for _ in $(seq 100); do
  main="$(window_named 'Terravix')"
  [ -z "$main" ] || break
  sleep 0.2
done
if [ -z "$main" ]; then
  echo "check_window_places: Terravix's main window did not show" >&2
  exit 2
fi
sleep 2
echo "Terravix, ${screens[0]}:"
# Settings > Output Presicion...: the third menu, the last item but one.
main_menu Right Right Up Up Return
sleep 1
[ -n "$(window_named '^Units$')" ] || fail "Terravix's Units window did not open"
# Help > About Terravix...: the last menu's last item.
main_menu Left Up Return
check_modal "Terravix's About box"
# File > Purge Transformation Cells asks first: Escape answers No.
main_menu Down Return
check_modal "Terravix's Yes-No box"
kill "$program" 2>/dev/null || true
wait "$program" 2>/dev/null || true
program=""
stop_screen

[ "$failed" -eq 0 ] && echo "check_window_places: every window on the screen, off the bars, apart and back in its place; the boxes and dialogs on top"
exit "$failed"
