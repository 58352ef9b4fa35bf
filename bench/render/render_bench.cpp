// One synthetic frame of GIF packets (5,000 textured sprites, 200 Gouraud strips, drawing
// states changing between groups) through the GIF interpreter into the render manager on the
// recording device, against the same packets into a render manager that only counts.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "../../tests/emu/render/render_doubles.h"
#include "emu/gif/gif.h"
#include "emu/gs/gs_registers.h"
#include "emu/gs/render_manager.h"
#include "emu/memory/console_memory.h"
#include "emu/render/gs_renderer.h"
#include "emu/render/renderer_target_view.h"
#include "platform/gpu/recording_device.h"

namespace {

constexpr uint32_t kFrame = 0x00200000;
constexpr int kSprites = 5000;
constexpr int kStrips = 200;
constexpr int kStripVertices = 32;
constexpr int kSpriteGroups = 8;  // one drawing state each

class CountingRender : public RenderManager {
 public:
  uint64_t handovers = 0;
  int RenderKickPrimitive(const GsVertex*, int, int) override {
    ++handovers;
    return 0;
  }
  void RenderBreakBatch() override {}
  void RenderTextureFlush() override {}
  int RenderRunMicroProgram(int) override { return 0; }
  bool RenderFrameSkipped() const override { return false; }
  void RenderSetAntialias(bool) override {}
  void RenderDeviceCommand(uint32_t, uint32_t, uint32_t, uint32_t) override {}
};

struct Packet {
  uint32_t at, quadwords;
};

class FrameBuilder {
 public:
  std::vector<Packet> packets;

  // A+D writes as one PACKED packet.
  void ad(std::initializer_list<std::pair<uint8_t, uint64_t>> writes) {
    begin();
    w64(uint64_t(writes.size()) | 1ull << 15 | 1ull << 60);  // EOP, PACKED, NREG 1
    w64(0xe);                                                // A+D
    for (auto [reg, value] : writes) {
      w64(value);
      w64(reg);
    }
    end();
  }
  // A sprite as games send them: PRIM, TEX0_1, RGBAQ, UV, XYZF2, UV, XYZF2 as a REGLIST.
  void sprite(int i, uint64_t tex0) {
    begin();
    w64(1 | 1ull << 15 | 1ull << 58 | 7ull << 60);
    w64(0x4343160);
    const uint64_t x = 0x8000 + uint64_t(i % 600) * 16, y = 0x8000 + uint64_t(i / 600 % 440) * 16;
    w64(6 | 1u << 4 | 1u << 8);  // sprite, textured, UV
    w64(tex0);
    w64(0x80808080);
    w64(0);
    w64(x | y << 16 | uint64_t(i) << 32);
    w64(16 << 4 | uint64_t(16 << 4) << 16);
    w64((x + 256) | (y + 256) << 16 | uint64_t(i) << 32);
    w64(0);  // to the quadword
    end();
  }
  // A Gouraud triangle strip as PACKED RGBAQ, XYZ2 pairs with PRIM in the tag.
  void strip(int s) {
    begin();
    const uint64_t prim = 4 | 1u << 3;  // triangle strip, Gouraud
    w64(uint64_t(kStripVertices) | 1ull << 15 | 1ull << 46 | prim << 47 | 2ull << 60);
    w64(0x51);  // RGBAQ, XYZ2
    for (int v = 0; v < kStripVertices; ++v) {
      w32(uint32_t(v * 8));
      w32(uint32_t(s));
      w32(0x80);
      w32(0x80);
      w32(0x8000 + uint32_t(v / 2) * 320 + uint32_t(s % 20) * 16);
      w32(0x8000 + uint32_t(v % 2) * 256 + uint32_t(s / 20) * 640);
      w32(uint32_t(1000 + s));
      w32(0);
    }
    end();
  }

 private:
  uint32_t at_ = kFrame, start_ = kFrame;
  void begin() { start_ = at_; }
  void end() { packets.push_back({start_, (at_ - start_) / 16}); }
  void w32(uint32_t v) {
    std::memcpy(emu::to_ptr<uint8_t>(at_), &v, 4);
    at_ += 4;
  }
  void w64(uint64_t v) {
    w32(uint32_t(v));
    w32(uint32_t(v >> 32));
  }
};

uint64_t tex0_for(int group) {
  // 256x256 PSMCT32 at a different base per group pair.
  const uint64_t tbp = 0x1000 + uint64_t(group % 4) * 0x400;
  return tbp | 4ull << 14 | 8ull << 26 | 8ull << 30 | 1ull << 34;  // TBW 4, TW/TH 8, TCC
}

std::vector<Packet> build_frame() {
  FrameBuilder f;
  f.ad({{gsreg::kFrame_1, 10ull << 16},        // FBW 10 (640), PSMCT32, all channels
        {gsreg::kZbuf_1, 88ull | 1ull << 24},  // the frame's depth, PSMZ24
        {gsreg::kXyoffset_1, 0x8000ull | 0x8000ull << 32},
        {gsreg::kScissor_1, 639ull << 16 | 479ull << 48},
        {gsreg::kTest_1, 0}});
  const uint64_t alphas[2] = {0x44, 0x80ull << 32 | 0x68};  // (Cs-Cd)*As+Cd; fixed
  // Alpha GREATER 0x20 with Z GEQUAL; Z GEQUAL alone.
  const uint64_t tests[2] = {1 | 6u << 1 | 0x20u << 4 | 0x50000, 0x50000};
  for (int g = 0; g < kSpriteGroups; ++g) {
    // Several state changes, but batches share what they can: ALPHA every other group, TEST
    // once in the middle, TEX0 inside the sprites every group.
    f.ad({{gsreg::kAlpha_1, alphas[(g / 2) % 2]}, {gsreg::kTest_1, tests[g / 4]}});
    for (int i = g * kSprites / kSpriteGroups; i < (g + 1) * kSprites / kSpriteGroups; ++i)
      f.sprite(i, tex0_for(g));
  }
  for (int s = 0; s < kStrips; ++s) {
    if (s == kStrips / 2) f.ad({{gsreg::kAlpha_1, alphas[0]}});
    f.strip(s);
  }
  return f.packets;
}

void walk(const std::vector<Packet>& frame) {
  for (const Packet& p : frame) EmuGifProcess(p.at, p.quadwords);
}

void BM_FrameThroughRenderer(benchmark::State& state) {
  EmuGsReset();
  const std::vector<Packet> frame = build_frame();
  gpu::PresentParams params;
  params.back_buffer_width = 640;
  params.back_buffer_height = 480;
  auto device = gpu::create_recording_device(params);
  // The frame draws into no offscreen row.
  test::FrameOnlyTargets targets(device.get());
  std::unique_ptr<GsRenderer> rm = CreateRenderManager(&targets);
  if (!rm || rm->OnDeviceCreated(device.get()) != 0) {
    state.SkipWithError("render manager not created");
    return;
  }
  g_render_manager = rm.get();
  uint64_t recorded = 0;
  for (auto _ : state) {
    device->begin_scene();
    rm->RenderBeginFrame();
    walk(frame);
    rm->RenderEndFrame();
    device->end_scene();
    state.PauseTiming();
    // The log grows without end otherwise; its clearing is no part of a frame's cost.
    recorded += device->draws().size();
    device->clear_log();
    state.ResumeTiming();
  }
  g_render_manager = nullptr;
  const RenderStats& st = rm->stats();
  const double frames = double(state.iterations());
  state.counters["draws_per_frame"] = double(st.draws) / frames;
  state.counters["recorded_draws_per_frame"] = double(recorded) / frames;
  state.counters["batches_per_frame"] = double(st.batches()) / frames;
  state.counters["dropped_per_frame"] = double(st.dropped) / frames;
  for (uint32_t r = 0; r < kFlushReasonCount; ++r)
    if (st.flushes[r])
      state.counters[std::string("flush_") + FlushReasonName(FlushReason(r))] =
          double(st.flushes[r]) / frames;
}
BENCHMARK(BM_FrameThroughRenderer)->Unit(benchmark::kMicrosecond);

// The GIF interpretation alone, so the renderer's share can be read off.
void BM_FrameGifOnly(benchmark::State& state) {
  EmuGsReset();
  const std::vector<Packet> frame = build_frame();
  CountingRender render;
  g_render_manager = &render;
  for (auto _ : state) walk(frame);
  g_render_manager = nullptr;
  state.counters["handovers_per_frame"] = double(render.handovers) / double(state.iterations());
}
BENCHMARK(BM_FrameGifOnly)->Unit(benchmark::kMicrosecond);

}  // namespace
