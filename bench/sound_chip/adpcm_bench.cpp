// ADPCM decoding of a 1 MB bank: MB of sound memory per second.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "sdk/sound_chip.h"

namespace {

void BM_DecodeBank(benchmark::State& state) {
  constexpr uint32_t kBank = 0x100000;
  SoundChipReset();
  uint8_t* memory = SoundMemory();
  // One sample over the whole megabyte: varied filters and shifts, end flag on the last block.
  for (uint32_t b = 16; b < kBank; b += 16) {
    memory[b] = uint8_t(((b / 16) % 5) << 4 | ((b / 16) % 13));
    memory[b + 1] = b + 16 >= kBank ? 0x01 : 0x00;
    for (uint32_t i = 2; i < 16; ++i) memory[b + i] = uint8_t(b * 31 + i * 7);
  }
  std::vector<int16_t> pcm;
  for (auto _ : state) {
    SoundDecodeResult r = SoundDecodeAdpcm(0, pcm);
    benchmark::DoNotOptimize(r);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kBank);
}
BENCHMARK(BM_DecodeBank)->Unit(benchmark::kMillisecond);

}  // namespace
