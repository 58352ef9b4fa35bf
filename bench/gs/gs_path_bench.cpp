// The heavy frame from DMA chain to batches: 20,000 textured sprites and 2,000 Gouraud strips
// behind DIRECT codes on channel 1, in 50 groups each opened by a drawing-state change, through
// VIF1, the GIF and the render manager onto a device that only counts what it is handed. Beside
// it a plain memcpy of the chain's bytes; the ratios are the figures to watch.
#include <benchmark/benchmark.h>


#include <cstring>
#include <memory>
#include <vector>

#include "../../tests/emu/render/gs_chain_builder.h"
#include "../support/counting_device.h"
#include "emu/dma/dma_channel.h"
#include "emu/gs/gs_registers.h"
#include "emu/gs/render_manager.h"
#include "emu/memory/console_memory.h"
#include "emu/render/gs_renderer.h"
#include "emu/render/renderer_target_view.h"
#include "platform/gpu/recording_device.h"

namespace {

using bench::thread_cpu_seconds;

constexpr uint32_t kChain = 0x00200000;
constexpr int kSprites = 20000;
constexpr int kStrips = 2000;
constexpr int kStripVertices = 12;
constexpr int kGroups = 50;  // 40 of sprites, 10 of strips
constexpr int kSpriteGroups = 40;

// Builds the chain and returns its size; each group's state differs from the one before, so
// the frame has kGroups state runs.
uint32_t build_chain() {
  test::GsChainBuilder c(kChain);
  c.ad({{gsreg::kFrame_1, 10ull << 16},
        {gsreg::kZbuf_1, 88ull | 1ull << 24},
        {gsreg::kXyoffset_1, 0x8000ull | 0x8000ull << 32},
        {gsreg::kScissor_1, 639ull << 16 | 479ull << 48},
        {gsreg::kTest_1, 0x50000}});
  const uint64_t alphas[2] = {0x44, 0x80ull << 32 | 0x68};
  for (int g = 0; g < kGroups; ++g) {
    c.ad({{gsreg::kAlpha_1, alphas[g % 2]}});
    if (g < kSpriteGroups) {
      const int per = kSprites / kSpriteGroups;
      for (int i = g * per; i < (g + 1) * per; ++i) c.sprite(i, test::chain_tex0(g / 8));
    } else {
      const int per = kStrips / (kGroups - kSpriteGroups);
      for (int s = (g - kSpriteGroups) * per; s < (g - kSpriteGroups + 1) * per; ++s)
        c.strip(s, kStripVertices);
    }
  }
  c.end();
  return c.bytes();
}

double memcpy_seconds_per_byte(uint32_t bytes) {
  std::vector<uint8_t> dst(bytes);
  const uint8_t* src = emu::to_ptr<uint8_t>(kChain);
  const int rounds = 200;
  const double t0 = thread_cpu_seconds();
  for (int i = 0; i < rounds; ++i) {
    std::memcpy(dst.data(), src, bytes);
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  return (thread_cpu_seconds() - t0) / rounds / bytes;
}

void BM_HeavyFrameChainToBatches(benchmark::State& state) {
  EmuGsReset();
  const uint32_t bytes = build_chain();
  bench::CountingRig rig;
  if (const char* failed = rig.open(640, 480)) {
    state.SkipWithError(failed);
    return;
  }
  bench::CountingDevice* device = rig.device.get();
  GsRenderer* rm = rig.rm.get();
  const double t0 = thread_cpu_seconds();
  for (auto _ : state) {
    device->begin_scene();
    rm->RenderBeginFrame();
    test::walk_vif1_chain(kChain);
    rm->RenderEndFrame();
    device->end_scene();
  }
  const double took = thread_cpu_seconds() - t0;
  const double frames = double(state.iterations());
  const double ms_per_frame = took * 1e3 / frames;
  const double frame_bps = bytes / (took / frames);
  const double memcpy_bps = 1.0 / memcpy_seconds_per_byte(bytes);
  const RenderStats& st = rm->stats();
  state.SetBytesProcessed(int64_t(state.iterations()) * bytes);
  state.counters["chain_bytes"] = bytes;
  state.counters["cpu_ms_per_frame"] = ms_per_frame;
  state.counters["frame_GBps"] = frame_bps / 1e9;
  state.counters["memcpy_GBps"] = memcpy_bps / 1e9;
  state.counters["bandwidth_ratio"] = frame_bps / memcpy_bps;
  state.counters["batches_per_frame"] = double(st.batches()) / frames;
  state.counters["state_runs"] = kGroups;
  state.counters["batches_over_runs"] = double(st.batches()) / frames / kGroups;
  state.counters["device_draws_per_frame"] = double(device->draws) / frames;
  state.counters["dropped_per_frame"] = double(st.dropped) / frames;
}
BENCHMARK(BM_HeavyFrameChainToBatches)->Unit(benchmark::kMillisecond);

}  // namespace
