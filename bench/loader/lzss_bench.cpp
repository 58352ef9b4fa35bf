// LZSS decode speed in MB/s of output, beside a plain memcpy of the same output.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "fixtures/fixtures.h"
#include "game/loader/lzss.h"

namespace {

constexpr uint32_t kUnpacked = 4 << 20;

const fixture::Bytes& packed_text() {
  static const fixture::Bytes block =
      fixture::packed_block(fixture::compressible_bytes(kUnpacked, 7));
  return block;
}

const fixture::Bytes& packed_noise() {
  static const fixture::Bytes block = fixture::packed_block(fixture::noise_bytes(kUnpacked, 7));
  return block;
}

void decode(benchmark::State& state, const fixture::Bytes& block) {
  std::vector<uint8_t> out(kUnpacked);
  for (auto _ : state) {
    int32_t n = lzss_unpack_block(block.data(), out.data());
    benchmark::DoNotOptimize(n);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kUnpacked);
}

void BM_LzssDecodeText(benchmark::State& state) { decode(state, packed_text()); }
void BM_LzssDecodeNoise(benchmark::State& state) { decode(state, packed_noise()); }

void BM_MemcpyOfTheOutput(benchmark::State& state) {
  std::vector<uint8_t> src(kUnpacked, 1), dst(kUnpacked);
  for (auto _ : state) {
    std::memcpy(dst.data(), src.data(), kUnpacked);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kUnpacked);
}

BENCHMARK(BM_LzssDecodeText);
BENCHMARK(BM_LzssDecodeNoise);
BENCHMARK(BM_MemcpyOfTheOutput);

}  // namespace
