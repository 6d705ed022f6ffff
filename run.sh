#!/usr/bin/env bash
# Installs what is missing, builds the suite and starts one of its programs.
#   ./run.sh            starts Sovrana
#   ./run.sh terravix   starts Terravix
set -euo pipefail
cd "$(dirname "$0")"

program="${1:-sovrana}"
case "$program" in
  sovrana|terravix) ;;
  *) echo "run.sh: unknown program '$program' (sovrana or terravix)" >&2; exit 2 ;;
esac
shift || true

tools/install-deps.sh build
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DHS_TESTS=OFF
cmake --build build/release -j "$(nproc)"

binary="build/release/bin/$program"
if [ ! -x "$binary" ]; then
  echo "run.sh: $program is not built yet in this version of the suite." >&2
  exit 1
fi

if [ "$program" = sovrana ]; then
  # Sovrana creates its map control by class: the built libplotra.so must be
  # the one registered for the user (registered when it is not, or when
  # another path is).
  library="$(pwd)/build/release/lib/libplotra.so"
  registry="${HYDROSUITE_COM_REGISTRY:-${XDG_CONFIG_HOME:-$HOME/.config}/hydrosuite/com-registry.reg}"
  registered="$(awk 'BEGIN { IGNORECASE = 1 }
    /^\[/ { inside = (toupper($0) == "[CLSID\\{7C654ADE-493C-4372-8BCD-8370FFAE3E1C}\\INPROCSERVER32]") }
    inside && /^@=/ { sub(/^@="/, ""); sub(/"$/, ""); print; exit }' "$registry" 2>/dev/null || true)"
  if [ "$registered" != "$library" ]; then
    build/release/bin/hs-regsvr "$library"
  fi
fi
exec "$binary" "$@"
