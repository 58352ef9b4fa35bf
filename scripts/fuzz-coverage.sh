#!/usr/bin/env bash
# Coverage of a bounded fuzz run: builds the fuzz targets with clang's source-based coverage
# (and libFuzzer), runs each for a bounded time over its seed corpus, and prints the
# per-function coverage of the parsers' functions, then how often each named place the fuzzing
# must reach was reached (scripts/fuzz-sites.py: the GIF's modes and render commands, UNPACK
# under each cycle setting, micro-program starts, the LZSS decoder and packed LINK entries).
# Usage: scripts/fuzz-coverage.sh [seconds-per-target=10] [build-dir=build/fuzz-coverage]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-10}
dir=${2:-$here/build/fuzz-coverage}
flags="-fsanitize=fuzzer-no-link -fprofile-instr-generate -fcoverage-mapping"
cmake -S "$here" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fprofile-instr-generate" \
  -DVDR3_FUZZ=ON -DVDR3_BUILD_BENCH=OFF >/dev/null
cmake --build "$dir" --target fuzz_all -j "${VDR3_BUILD_JOBS:-$(nproc)}"
export VDR3_HEADLESS=1 SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
seeds=$dir/tests/fuzz/seeds
LLVM_PROFILE_FILE=/dev/null "$dir/tests/fuzz/fuzz_seeds" "$seeds" >/dev/null
llvm=$(ls -d /usr/lib/llvm-*/bin | sort -V | tail -1)
export PATH=$llvm:$PATH
for exe in "$dir"/tests/fuzz/*_fuzz; do
  name=$(basename "$exe" _fuzz)
  work=$dir/work/$name
  mkdir -p "$work"
  LLVM_PROFILE_FILE="$dir/$name.profraw" "$exe" -max_total_time="$seconds" -close_fd_mask=3 \
    -dict="$here/tests/fuzz/dict/$name.dict" "$work" "$seeds/$name" 2>"$dir/$name.log" || true
  "$llvm/llvm-profdata" merge -sparse "$dir/$name.profraw" -o "$dir/$name.profdata"
  echo "== $name: $(grep -o 'exec/s: [0-9]*' "$dir/$name.log" | tail -1)"
  python3 "$here/scripts/fuzz-functions.py" "$exe" "$dir/$name.profdata" \
    'lzss_|link_parse|[Gg]if|[Uu]npack|[Vv]if|[Rr]ender|[Mm]scal|[Mm]icro|[Ss]ettings|decode_png|png|patch_|check_program|sceMc|McMapPath|resolve|[Ff]ile[Nn]ame|Tex[A-Z]|TextureCache|loader_|_cache|ADXF_|Adxf' |
    head -60 || true
  python3 "$here/scripts/fuzz-sites.py" "$exe" "$dir/$name.profdata" || true
done
