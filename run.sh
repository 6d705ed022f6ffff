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
exec "$binary" "$@"
