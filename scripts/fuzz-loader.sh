#!/usr/bin/env bash
# Fuzzes the packed-block decoder and the LINK container parse with libFuzzer (clang, outside
# the normal build). Usage: scripts/fuzz-loader.sh [seconds=60] [work-dir=build/fuzz-loader]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
work=${2:-$here/build/fuzz-loader}
mkdir -p "$work/corpus"
cxx=${CXX_FUZZ:-clang++}
src=$here/src
$cxx -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -DVDR3_CHECKED_MEMORY=1 -I"$src" -I"$here/tests" $(pkg-config --cflags sdl2) \
  "$here/tests/fuzz/link_fuzz.cpp" "$src/game/loader/lzss.cpp" "$src/game/loader/link_parse.cpp" \
  "$src/emu/memory/console_memory.cpp" "$src/diag/dbg_output.cpp" \
  "$src/platform/os/message_box.cpp" $(pkg-config --libs sdl2) -o "$work/link_fuzz"
export VDR3_HEADLESS=1
"$work/link_fuzz" -max_total_time="$seconds" -max_len=65536 -print_final_stats=1 \
  "$work/corpus" 2>"$work/fuzz.log" || { tail -40 "$work/fuzz.log"; exit 1; }
grep -E "^(stat::number_of_executed_units|stat::peak_rss_mb|Done)" "$work/fuzz.log" || true
tail -3 "$work/fuzz.log"
