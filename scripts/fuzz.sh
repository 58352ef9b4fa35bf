#!/usr/bin/env bash
# Builds every fuzz target with clang and libFuzzer (AddressSanitizer; UndefinedBehaviorSanitizer,
# stopping at its first finding as the tests' build does; checked console memory), replays the
# seed corpora and runs each target for a bounded time. The build directory is an optimised one of
# its own unless it names a tree already configured with -DVDR3_FUZZ=ON (a clang Debug tree of the
# tests with -DVDR3_SANITIZE=ON, say), whose build type is then left as it is.
# Usage: scripts/fuzz.sh [seconds-per-target=3] [build-dir=build/fuzz]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-3}
dir=${2:-$here/build/fuzz}
if grep -qs '^VDR3_FUZZ:BOOL=ON$' "$dir/CMakeCache.txt"; then
  cmake -S "$here" -B "$dir" -DVDR3_FUZZ_SECONDS="$seconds" >/dev/null
else
  cmake -S "$here" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DVDR3_SANITIZE=ON -DVDR3_FUZZ=ON \
    -DVDR3_FUZZ_SECONDS="$seconds" -DVDR3_BUILD_BENCH=OFF >/dev/null
fi
cmake --build "$dir" --target fuzz_all -j "${VDR3_BUILD_JOBS:-$(nproc)}"
export VDR3_HEADLESS=1 SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# Each bounded run is one process on one core, so they run side by side.
ctest --test-dir "$dir" -R '^Fuzz\.' --output-on-failure -j "${VDR3_BUILD_JOBS:-$(nproc)}"
# Inputs per second of each bounded run.
for log in "$dir"/Testing/Temporary/LastTest.log; do
  grep -E "^(stat::number_of_executed_units|stat::average_exec_per_sec)|Fuzz\..*\.Run" "$log" || true
done
