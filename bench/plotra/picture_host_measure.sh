#!/usr/bin/env bash
# Measures every kind of input of plotra_picture_host from outside: each
# input is written, then opened and drawn twice at 1920 x 1080 in a process
# of its own under /usr/bin/time -v, which gives the wall-clock time and the
# peak resident memory. Picture files are shown as the background picture
# and as a picture shape's picture.
#
#   bench/plotra/picture_host_measure.sh BUILD_DIR [KIND...]
#
# A case runs under a limit of address space and time (HS_MEASURE_LIMIT_MB,
# 4096 by default; HS_MEASURE_SECONDS, 120), so that a case that has no
# bound ends there instead of taking the machine's memory.
set -u
build=${1:?usage: picture_host_measure.sh BUILD_DIR [KIND...]}
shift
host="$build/bin/plotra_picture_host"
limit_mb=${HS_MEASURE_LIMIT_MB:-4096}
seconds=${HS_MEASURE_SECONDS:-120}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
kinds=("$@")
[ ${#kinds[@]} -eq 0 ] && mapfile -t kinds < <("$host" kinds)

measure() { # label, show arguments...
  local label=$1
  shift
  local log="$work/time.log"
  (
    ulimit -v $((limit_mb * 1024))
    QT_QPA_PLATFORM=offscreen /usr/bin/time -v -o "$log" timeout "$seconds" "$host" show "$@"
  ) >"$work/out.log" 2>&1
  local status=$?
  local wall user system peak
  wall=$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$log" 2>/dev/null)
  user=$(sed -n 's/.*User time (seconds): //p' "$log" 2>/dev/null)
  system=$(sed -n 's/.*System time (seconds): //p' "$log" 2>/dev/null)
  peak=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$log" 2>/dev/null)
  printf '%-44s wall %8s  cpu %6s s  peak %5s MB  exit %s | %s\n' "$label" "${wall:-?}" \
    "$(echo "${user:-0} + ${system:-0}" | bc)" "$(( ${peak:-0} / 1024 ))" "$status" \
    "$(grep -v XDG_RUNTIME_DIR "$work/out.log" | tr '\n' ' ' | cut -c1-200)"
}

for kind in "${kinds[@]}"; do
  file="$work/$kind"
  if ! QT_QPA_PLATFORM=offscreen "$host" make "$kind" "$file" 2>/dev/null; then
    echo "$kind: the input could not be written"
    continue
  fi
  size=$(stat -c %s "$file")
  case "$kind" in
  png-* | gif-* | jpeg-* | bmp-*)
    measure "$kind ($size B) background" "$file"
    measure "$kind ($size B) shape" "$file" --shape
    ;;
  *) measure "$kind ($size B)" "$file" ;;
  esac
  rm -f "$file"
done
