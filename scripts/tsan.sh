#!/usr/bin/env bash
# Builds the thread, event, task and audio-thread tests with ThreadSanitizer and runs them.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${VDR3_TSAN_BUILD:-$here/build/tsan}
cmake -S "$here" -B "$build" -G Ninja -DVDR3_TSAN=ON -DVDR3_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --target platform_os_tests platform_audio_tests emu_kernel_tests class_tests shell_tests
export VDR3_HEADLESS=1 SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" \
  -R '^(Event|WaitForAny|Thread|RecursiveLock|EmuThread|EmuSema|EmuKernelIds|ConsoleLocal|TaskTest|AudioThreads|SoundDeviceTest)\.' "$@"
