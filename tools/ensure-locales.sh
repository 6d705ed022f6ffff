#!/usr/bin/env bash
# Number formatting must not follow the process locale; the tests run it under
# locales whose decimal separator is ','. Generates them when missing.
set -euo pipefail
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
for loc in tr_TR de_DE; do
  if ! locale -a 2>/dev/null | grep -qi "^${loc}\.utf-\?8$"; then
    $sudo localedef -i "$loc" -f UTF-8 "$loc.UTF-8" || echo "warning: could not generate $loc.UTF-8"
  fi
done
