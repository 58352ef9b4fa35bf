// Steady-state cost of the game's habit of uploading the same textures every frame, against a
// plain memcmp of the same bytes, and first-time conversion throughput per storage mode.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "emu/memory/console_memory.h"
#include "emu/texture/gs_layout.h"
#include "emu/texture/tex_convert.h"
#include "emu/texture/texture_cache.h"
#include "emu/texture/texture_record.h"

namespace {

// 64 uploads of 256 x 256 8-bit pixels (64 KB, 256 blocks each): 4 MB a frame.
constexpr uint32_t kUploads = 64, kSide = 256, kBytes = kSide * kSide;
constexpr uint32_t kData = 0x00100000;

void fill_uploads() {
  emu::mem_clear_all();
  uint8_t* p = emu::to_ptr<uint8_t>(kData);
  for (uint32_t i = 0; i < kUploads * kBytes; ++i) p[i] = uint8_t(i * 2654435761u >> 13);
}

void BM_RepeatedUploadsPerFrame(benchmark::State& state) {
  fill_uploads();
  auto cache = CreateTextureManager(nullptr, "/nonexistent");
  const GsBitbltbuf bb = GsBitbltbuf{}.with_dbw(kSide / 64).with_dpsm(gs::kPsmT8);
  auto frame = [&] {
    for (uint32_t i = 0; i < kUploads; ++i)
      cache->TexCacheAdd(bb.with_dbp(i * 256), kSide, kSide, kData + i * kBytes, kBytes, kBytes, 0,
                         0, 0);
  };
  frame();  // the first frame makes the records
  for (auto _ : state) frame();
  state.SetBytesProcessed(int64_t(state.iterations()) * kUploads * kBytes);
  cache->Destroy();
}
// Time per iteration is the time of one frame of uploads.
BENCHMARK(BM_RepeatedUploadsPerFrame)->Unit(benchmark::kMicrosecond);

// A steady frame of `range(0)` small textures (64 x 16 8-bit pixels, 4 blocks each, side by
// side in GS memory), each uploaded once a frame, beside a memcmp of the same bytes measured in
// the same run: the cost per upload should not grow with the number of records.
void BM_SteadyFramePerUpload(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  const uint32_t count = uint32_t(state.range(0));
  constexpr uint32_t kSmall = 64 * 16;
  fill_uploads();
  auto cache = CreateTextureManager(nullptr, "/nonexistent");
  const GsBitbltbuf bb = GsBitbltbuf{}.with_dbw(1).with_dpsm(gs::kPsmT8);
  auto frame = [&] {
    for (uint32_t i = 0; i < count; ++i)
      cache->TexCacheAdd(bb.with_dbp(i * 4), 64, 16, kData + i * kSmall, kSmall, kSmall, 0, 0, 0);
  };
  frame();  // the first frame makes the records
  std::vector<uint8_t> copy(emu::to_ptr<uint8_t>(kData),
                            emu::to_ptr<uint8_t>(kData) + count * kSmall);
  const uint8_t* live = emu::to_ptr<uint8_t>(kData);
  double ours = 0, theirs = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    frame();
    const auto t1 = Clock::now();
    int sum = 0;
    for (uint32_t i = 0; i < count; ++i)
      sum += std::memcmp(copy.data() + i * kSmall, live + i * kSmall, kSmall);
    benchmark::DoNotOptimize(sum);
    const auto t2 = Clock::now();
    ours += std::chrono::duration<double>(t1 - t0).count();
    theirs += std::chrono::duration<double>(t2 - t1).count();
  }
  const double uploads = double(state.iterations()) * count;
  state.counters["records"] = double(cache->TexRecordCount());
  state.counters["us_per_upload"] = ours / uploads * 1e6;
  state.counters["memcmp_us_per_upload"] = theirs / uploads * 1e6;
  state.counters["ratio"] = ours / theirs;
  cache->Destroy();
}
BENCHMARK(BM_SteadyFramePerUpload)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_MemcmpOfTheSameBytes(benchmark::State& state) {
  fill_uploads();
  std::vector<uint8_t> copy(emu::to_ptr<uint8_t>(kData),
                            emu::to_ptr<uint8_t>(kData) + kUploads * kBytes);
  const uint8_t* live = emu::to_ptr<uint8_t>(kData);
  for (auto _ : state) {
    int sum = 0;
    for (uint32_t i = 0; i < kUploads; ++i)
      sum += std::memcmp(copy.data() + i * kBytes, live + i * kBytes, kBytes);
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kUploads * kBytes);
}
BENCHMARK(BM_MemcmpOfTheSameBytes)->Unit(benchmark::kMicrosecond);

// First-time conversion of a 256 x 256 texture, by conversion routine.
enum Kind { k32, k8, k8Swizzled, k4, k4Swizzled };

void BM_Convert(benchmark::State& state) {
  const Kind kind = Kind(state.range(0));
  TexCacheRecord record, clut;
  const uint32_t psm = kind == k32  ? gs::kPsmCt32
                       : kind == k8 ? gs::kPsmT8
                       : kind == k4 ? gs::kPsmT4
                                    : gs::kPsmCt32;  // swizzled: uploaded as 32-bit pixels
  record.start = 0x1000;
  record.psm = uint16_t(psm);
  record.buffer_width = kSide / 64;
  record.stored.resize(kSide * kSide * 4);
  for (size_t i = 0; i < record.stored.size(); ++i) record.stored[i] = uint8_t(i * 131 >> 3);
  record.end = record.start + uint32_t(record.stored.size() / 256);
  clut.start = 0x3000;
  clut.end = 0x3004;
  clut.psm = gs::kPsmCt32;
  clut.stored.assign(1024, 0x80);
  const uint32_t tex_psm = kind == k32                          ? gs::kPsmCt32
                           : (kind == k8 || kind == k8Swizzled) ? gs::kPsmT8
                                                                : gs::kPsmT4;
  const uint64_t tex0 = uint64_t(0x1000) | uint64_t(kSide / 64) << 14 | uint64_t(tex_psm) << 20 |
                        uint64_t(8) << 26 | uint64_t(8) << 30 | uint64_t(0x3000) << 37;
  std::vector<uint32_t> out(kSide * kSide);
  const TexRows rows{reinterpret_cast<uint8_t*>(out.data()), int32_t(kSide * 4)};
  TexConversion conv;
  using Fn = void (*)(uint64_t, uint32_t, uint32_t, TexRows, const TexCacheRecord&,
                      const TexCacheRecord*, TexConversion&);
  constexpr Fn kFns[] = {TexConvert32, TexConvert8, TexConvert8Swizzled, TexConvert4,
                         TexConvert4Swizzled};
  for (auto _ : state) {
    kFns[kind](tex0, kSide, kSide, rows, record, &clut, conv);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kSide * kSide);
}
BENCHMARK(BM_Convert)
    ->ArgName("kind")
    ->Arg(k32)
    ->Arg(k8)
    ->Arg(k8Swizzled)
    ->Arg(k4)
    ->Arg(k4Swizzled)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
