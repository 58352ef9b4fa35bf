// One synthetic frame through the channel-1 chain walk: 5,000 sprites as REGLIST packets behind
// DIRECT codes and 200 model strips as captured UNPACKs and micro-program starts, against a
// plain memcpy of the same bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "emu/dma/dma_channel.h"
#include "emu/gif/gif.h"
#include "emu/gs/render_manager.h"
#include "emu/memory/console_memory.h"
#include "emu/vif/vif1.h"

namespace {

constexpr uint32_t kFrame = 0x00200000;
constexpr uint32_t kModelData = 0x01000000;

class CountingRender : public RenderManager {
 public:
  uint64_t vertices = 0, draws = 0;
  int RenderKickPrimitive(const GsVertex*, int count, int) override {
    vertices += uint64_t(count);
    return 0;
  }
  void RenderBreakBatch() override {}
  void RenderTextureFlush() override {}
  int RenderRunMicroProgram(int) override {
    ++draws;
    return 0;
  }
  bool RenderFrameSkipped() const override { return false; }
  void RenderSetAntialias(bool) override {}
  void RenderDeviceCommand(uint32_t, uint32_t, uint32_t, uint32_t) override {}
};

struct Out {
  uint32_t at;
  void w32(uint32_t v) {
    std::memcpy(emu::to_ptr<uint8_t>(at), &v, 4);
    at += 4;
  }
  void w64(uint64_t v) {
    w32(uint32_t(v));
    w32(uint32_t(v >> 32));
  }
};

// Builds the frame chain; returns its size in bytes.
uint32_t build_frame() {
  Out o{kFrame};
  // 5,000 sprites: cnt tag with DIRECT, a REGLIST (PRIM, TEX0_1, RGBAQ, UV, XYZF2, UV, XYZF2).
  for (int i = 0; i < 5000; ++i) {
    const uint32_t qwc = 1 + 4;  // GIF tag + 7 items (4 quadwords)
    o.w32(qwc | 1u << 28);
    o.w32(0);
    o.w32(0);
    o.w32(0x50000000 | qwc);  // DIRECT
    o.w64(1 | uint64_t(1) << 58 | uint64_t(7) << 60);
    o.w64(0x4343160ull);  // PRIM, TEX0_1, RGBAQ, UV, XYZF2, UV, XYZF2
    o.w64(6 | 1 << 4);
    o.w64(0x0000000300000000ull);
    o.w64(0x80808080);
    o.w64(0);
    o.w64(uint64_t(i) | uint64_t(16) << 16);
    o.w64(0x00100010);
    o.w64(uint64_t(i + 16) | uint64_t(32) << 16);
    o.w64(0);  // pad to the quadword
  }
  // 200 strips: ref tags whose UNPACKs are captured (positions, normals, UVs, colours), then a
  // cnt tag with MPG and MSCNT.
  for (int s = 0; s < 200; ++s) {
    const uint32_t data = kModelData + uint32_t(s) * 0x1000;
    struct Stream {
      uint32_t unpack, qwc;
    };
    const Stream streams[] = {
        {0x68000001, 48}, {0x68000002, 48}, {0x65000003, 8}, {0x6e000004, 16}};
    uint32_t offset = 0;
    for (int k = 0; k < 4; ++k) {
      o.w32(streams[k].qwc | 3u << 28);  // ref
      o.w32(data + offset);
      o.w32(0x01000104);  // STCYCL CL 4, WL 1
      o.w32(streams[k].unpack | 64u << 16);
      offset += streams[k].qwc * 16;
    }
    o.w32(1u << 28);  // cnt, QWC 0
    o.w32(0);
    o.w32(0x4a000000 | 27);  // MPG 27
    o.w32(0x17000000);       // MSCNT
  }
  o.w32(7u << 28);  // end
  o.w32(0);
  o.w32(0);
  o.w32(0);
  return o.at - kFrame;
}

void BM_FrameChainWalk(benchmark::State& state) {
  CountingRender render;
  g_render_manager = &render;
  const uint32_t bytes = build_frame();
  EmuDmaChannel* c = EmuGetDmaChannel(kEmuDmaVif1);
  for (auto _ : state) {
    c->tadr.value = kFrame;
    c->qwc.value = 0;
    EmuDmaWriteChcr(c, 0x1c5);
  }
  g_render_manager = nullptr;
  state.SetBytesProcessed(int64_t(state.iterations()) * bytes);
  state.counters["vertices_per_frame"] = double(render.vertices) / double(state.iterations());
  state.counters["draws_per_frame"] = double(render.draws) / double(state.iterations());
}
BENCHMARK(BM_FrameChainWalk);

void BM_MemcpySameBytes(benchmark::State& state) {
  const uint32_t bytes = build_frame();
  std::vector<uint8_t> dst(bytes);
  const uint8_t* src = emu::to_ptr<uint8_t>(kFrame);
  for (auto _ : state) {
    std::memcpy(dst.data(), src, bytes);
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * bytes);
}
BENCHMARK(BM_MemcpySameBytes);

}  // namespace
