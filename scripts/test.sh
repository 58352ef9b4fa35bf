#!/usr/bin/env bash
# Installs what is missing, builds ONE tree with clang (Debug, AddressSanitizer,
# UndefinedBehaviorSanitizer and libFuzzer's coverage instrumentation) and runs from it every test
# headless (no display, no sound card), then every fuzz target's bounded run: the tests and the
# fuzz programs share the tree's objects, so nothing is compiled twice. The program's libraries
# are compiled at -O1 (the tests' own code stays at -O0): the long demo runs spend nearly all their
# time in them, and -O1 keeps every assertion and sanitizer check. The benchmarks are built
# too, so they keep up with the code, but not run. Arguments go to ctest and leave the fuzz runs
# out (scripts/test.sh -R emu_dma, say). Each stage's time is printed at its end.
# GCC builds and tests as well (scripts/build.sh <dir> -DVDR3_SANITIZE=ON, then ctest), without the
# fuzz runs, which need libFuzzer.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
stage_start=$SECONDS
stage() {
  echo "test.sh: $1 took $((SECONDS - stage_start)) s"
  stage_start=$SECONDS
}
"$here/scripts/install-deps.sh"
stage install
build=${VDR3_TEST_BUILD:-$here/build/test}
jobs=$(nproc)
# Line tables are all the sanitizers' reports need (file, line, function); full debug
# information made the objects twice as large and their compiles and links slower.
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_FLAGS_DEBUG=-gline-tables-only -DCMAKE_CXX_FLAGS_DEBUG=-gline-tables-only \
  -DVDR3_SANITIZE=ON -DVDR3_FUZZ=ON -DVDR3_FUZZ_SECONDS=3 -DVDR3_LIBRARY_OPTIMISATION=1 >/dev/null
stage configure
cmake --build "$build"
stage build
export VDR3_HEADLESS=1 SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=0}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$here/scripts/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
ctest --test-dir "$build" --output-on-failure -j "$jobs" -LE fuzzrun "$@"
stage tests
if [ $# -eq 0 ]; then
  # Each bounded run is one process on one core, so they run side by side.
  ctest --test-dir "$build" --output-on-failure -j "$jobs" -L fuzzrun
  stage "fuzz runs"
fi
