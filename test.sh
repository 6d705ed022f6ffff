#!/usr/bin/env bash
# Installs what is missing, builds every module with the sanitizers, runs every
# test, then runs each fuzz target over its seed corpus. Exits non-zero on any
# failure. Debug information is kept to line tables (-g1, -gline-tables-only):
# enough for the sanitizers' reports, at a fraction of the build's size on disk.
set -euo pipefail
cd "$(dirname "$0")"

tools/install-deps.sh test
tools/ensure-locales.sh

jobs=$(nproc)

# What the build has to work with, printed first: a compiler that runs out of
# disk under ccache can fail without a message of its own.
echo "test.sh: $(nproc) cores; free disk in $(pwd):"
df -h . | tail -n 1

cmake -S . -B build/test -G Ninja \
  -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" -DHS_SANITIZE=ON
cmake --build build/test -j "$jobs"

# The programs' allocator (mimalloc on large pages) takes no allocation
# where a sanitizer's allocator stands in for every allocator: the memory a
# closed drawing gives back, and the allocator's own giving back, are
# measured in a build of those two test programs without the sanitizers.
# Unoptimised and without debug information, it compiles in a fraction of
# the time and its runs still take seconds.
cmake -S . -B build/shipped -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O0"
cmake --build build/shipped -j "$jobs" --target plotra_closing_memory_tests platform_allocator_tests

cmake -S . -B build/fuzz -G Ninja \
  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHS_TESTS=OFF -DHS_FUZZ=ON \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -gline-tables-only -DNDEBUG" \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -gline-tables-only -DNDEBUG"
cmake --build build/fuzz -j "$jobs" --target fuzzers

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build/fuzz -j "$jobs" --output-on-failure --timeout 900
ctest --test-dir build/test -j "$jobs" --output-on-failure --timeout 600
ctest --test-dir build/shipped -R '^(ClosingMemory|ProgramAllocator)[.]' --output-on-failure --timeout 600
