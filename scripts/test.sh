#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and UndefinedBehaviorSanitizer,
# and runs every test headless (no display, no sound card). The benchmarks are built too, so
# they keep up with the code, but not run.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/install-deps.sh"
build=${VDR3_TEST_BUILD:-$here/build/test}
"$here/scripts/build.sh" "$build" -DCMAKE_BUILD_TYPE=Debug -DVDR3_SANITIZE=ON
export VDR3_HEADLESS=1 SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=0}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$here/scripts/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" "$@"
# With clang and libFuzzer at hand, every fuzz target also runs for a few seconds.
if [ $# -eq 0 ] && command -v clang++ >/dev/null &&
  echo 'extern "C" int LLVMFuzzerTestOneInput(const char*, unsigned long) { return 0; }' |
  clang++ -x c++ -fsanitize=fuzzer - -o /dev/null 2>/dev/null; then
  "$here/scripts/fuzz.sh" 3 "${VDR3_FUZZ_BUILD:-$here/build/fuzz}"
fi
