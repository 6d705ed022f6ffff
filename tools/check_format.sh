#!/usr/bin/env bash
# Checks that every C++ source of the suite is formatted by the repository's
# .clang-format (clang-format 14). Names each file that is not; exits 1.
set -euo pipefail
cd "$(dirname "$0")/.."
format=$(command -v clang-format-14 || command -v clang-format || true)
if [ -z "$format" ]; then
  echo "check_format: clang-format is not installed (tools/install-deps.sh test)" >&2
  exit 1
fi
find . \( -path ./build -o -path ./.git -o -name '*corpus' \) -prune -o \
  \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z |
  xargs -0 "$format" --dry-run -Werror
echo "every source is formatted"
