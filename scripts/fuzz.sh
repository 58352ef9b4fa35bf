#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer, checked console memory) in their own
# build directory and runs the DMA/VIF/GIF fuzzer for a bounded time.
# Usage: scripts/fuzz.sh [seconds=60] [build-dir=build/fuzz]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
dir=${2:-$here/build/fuzz}
flags="-fsanitize=fuzzer-no-link,address -fno-omit-frame-pointer -DVDR3_CHECKED_MEMORY=1"
cmake -S "$here" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DVDR3_FUZZ=ON -DVDR3_BUILD_BENCH=OFF >/dev/null
cmake --build "$dir" --target emu_dma_fuzz
corpus="$dir/corpus/emu_dma"
mkdir -p "$corpus"
VDR3_HEADLESS=1 "$dir/tests/fuzz/emu_dma_fuzz" -close_fd_mask=2 -max_total_time="$seconds" -max_len=4096 \
  -rss_limit_mb=4096 "$corpus"
