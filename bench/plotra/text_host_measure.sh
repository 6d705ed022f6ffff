#!/usr/bin/env bash
# Measures every kind of input of plotra_text_host from outside: each input
# is written, then loaded and drawn twice at 1920 x 1080 in a process of its
# own under /usr/bin/time -v, which gives the wall-clock time and the peak
# resident memory; the host prints the glyphs each paint laid. Each kind is
# drawn as it loads (a DXF file at its extents) and with letters 2, 6, 12 and 40
# pixels high.
#
#   bench/plotra/text_host_measure.sh BUILD_DIR [KIND...]
#
# A case runs under a limit of address space and time (HS_MEASURE_LIMIT_MB,
# 4096 by default; HS_MEASURE_SECONDS, 120), so that a case that has no
# bound ends there instead of taking the machine's memory.
set -u
build=${1:?usage: text_host_measure.sh BUILD_DIR [KIND...]}
shift
host="$build/bin/plotra_text_host"
limit_mb=${HS_MEASURE_LIMIT_MB:-4096}
seconds=${HS_MEASURE_SECONDS:-120}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
kinds=("$@")
[ ${#kinds[@]} -eq 0 ] && mapfile -t kinds < <("$host" kinds)

for kind in "${kinds[@]}"; do
  case "$kind" in
  no-width | joiners | private-use) file="$work/$kind.txt" ;;
  *) file="$work/$kind.dxf" ;;
  esac
  if ! "$host" make "$kind" "$file" 2>/dev/null; then
    echo "$kind: the input could not be written"
    continue
  fi
  size=$(stat -c %s "$file")
  for pixels in 0 2 6 12 40; do
    log="$work/time.log"
    out=$(
      ulimit -v $((limit_mb * 1024))
      QT_QPA_PLATFORM=offscreen /usr/bin/time -v -o "$log" timeout "$seconds" \
        "$host" show "$file" "$pixels" 2>/dev/null
    )
    status=$?
    wall=$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$log")
    peak=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$log")
    printf '%-20s %9s B  letters %4s px  wall %8s  peak %5s MB  exit %s | %s\n' "$kind" "$size" \
      "$([ "$pixels" = 0 ] && echo load || echo "$pixels")" "${wall:-?}" "$(( ${peak:-0} / 1024 ))" \
      "$status" "$(echo "$out" | tr '\n' ' ')"
  done
  rm -f "$file"
done
