#!/usr/bin/env bash
# Installs the Debian packages the suite needs that are not there yet.
#   tools/install-deps.sh build   what building and running needs
#   tools/install-deps.sh test    that, plus the compilers and reference tools of the tests
#   tools/install-deps.sh windows what building needs, plus what tools/check_window_places.sh
#                                 runs: a virtual display, a window manager and X11 tools
set -euo pipefail

build_packages=(
  cmake ninja-build g++ ccache pkg-config python3
  qt6-base-dev libgl-dev libpng-dev zlib1g-dev libcurl4-openssl-dev libmimalloc-dev
  fonts-liberation qt6-translations-l10n
)
test_packages=(
  libgtest-dev libbenchmark-dev clang-14 clang-format-14 libfuzzer-14-dev libclang-rt-14-dev locales
  proj-bin geographiclib-tools gpsbabel pngcheck giflib-tools emf2svg poppler-utils
  python3 python3-ezdxf python3-pil python3-numpy python3-nmea2 python3-pyftpdlib
  fonts-wqy-microhei
)

window_check_packages=(xvfb openbox xdotool wmctrl x11-utils imagemagick)

wanted=("${build_packages[@]}")
case "${1:-build}" in
  test) wanted+=("${test_packages[@]}") ;;
  windows) wanted+=("${window_check_packages[@]}") ;;
esac

missing=()
for pkg in "${wanted[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
  [ "$status" = "install ok installed" ] || missing+=("$pkg")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
