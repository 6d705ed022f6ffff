#!/usr/bin/env bash
# Installs what is missing, builds every module with the sanitizers, runs every
# test, and each fuzz target once over its seed corpus (replayed in the same
# build: cmake/HydroSuite.cmake, hs_add_fuzzer), then the memory a closed
# drawing gives back with the programs' own allocator, in a small build without
# the sanitizers. Exits non-zero on any failure.
# Debug information is kept to line tables (-g1): enough for the sanitizers'
# reports, at a fraction of the build's size on disk.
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
# closed drawing gives back, the allocator's own giving back, and what a
# process under a limit of address space does when memory runs out (the
# team of threads among it) are tested in a build of those three test
# programs without the sanitizers.
# Unoptimised and without debug information, it compiles in a fraction of
# the time and its runs still take seconds.
cmake -S . -B build/shipped -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O0"
cmake --build build/shipped -j "$jobs" --target plotra_closing_memory_tests platform_allocator_tests \
  plotra_thread_team_tests

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build/test -j "$jobs" --output-on-failure --timeout 600
ctest --test-dir build/shipped -R '^(ClosingMemory|ProgramAllocator|SideBySide)[.]' --output-on-failure \
  --timeout 600
