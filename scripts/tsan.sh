#!/usr/bin/env bash
# Builds the thread, event, task and audio-thread tests with ThreadSanitizer and runs their
# cases. Each test program is one ctest test, so the cases are picked inside the programs by
# GoogleTest filters; a filter that matches no case fails the run, as does a run of no case.
# Usage: scripts/tsan.sh [gtest options...]   (e.g. --gtest_repeat=3 --gtest_shuffle)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${VDR3_TSAN_BUILD:-$here/build/tsan}
# program: the suites of its cases that run threads of their own.
programs=(
  "tests/platform/os/platform_os_tests:Event.*:WaitForAny.*:Thread.*:RecursiveLock.*"
  "tests/emu/kernel/emu_kernel_tests:EmuThread.*:EmuSema.*:EmuKernelIds.*:ConsoleLocal.*"
  "tests/class/class_tests:TaskTest.*"
  "tests/platform/audio/platform_audio_tests:AudioThreads.*"
  "tests/shell/shell_tests:SoundDeviceTest.*"
)
targets=()
for p in "${programs[@]}"; do
  exe=${p%%:*}
  targets+=("${exe##*/}")
done
cmake -S "$here" -B "$build" -G Ninja -DVDR3_TSAN=ON -DVDR3_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --target "${targets[@]}" -j "${VDR3_BUILD_JOBS:-$(nproc)}"
export VDR3_HEADLESS=1 SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1:suppressions=$here/scripts/tsan.supp}
total=0
for p in "${programs[@]}"; do
  exe=$build/${p%%:*}
  filter=${p#*:}
  # Every suite of the filter must name cases of its program.
  for suite in ${filter//:/ }; do
    cases=$("$exe" --gtest_list_tests --gtest_filter="$suite")
    if ! grep -q '^  ' <<<"$cases"; then
      echo "tsan: no case of ${exe##*/} matches $suite" >&2
      exit 1
    fi
  done
  log=$(mktemp)
  if ! "$exe" --gtest_filter="$filter" "$@" 2>&1 | tee "$log"; then
    rm -f "$log"
    echo "tsan: ${exe##*/} failed" >&2
    exit 1
  fi
  ran=$(sed -n 's/^\[==========\] \([0-9]*\) tests\? from .* ran\..*/\1/p' "$log" | awk '{s += $1} END {print s + 0}')
  rm -f "$log"
  if [ "$ran" -eq 0 ]; then
    echo "tsan: ${exe##*/} ran no case" >&2
    exit 1
  fi
  total=$((total + ran))
done
echo "tsan: $total cases passed"
