// Batching on the recording device: which hand-overs share a draw call and why batches end.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "box_recorder.h"
#include "emu/gif/gif.h"
#include "emu/render/gs_renderer.h"
#include "platform/gpu/recording_device.h"
#include "render_doubles.h"

namespace {

// Checks when the GS renderer joins primitive hand-overs into one draw call and when it ends a
// batch, using the draws a recording device logs and the renderer's flush counts per reason. Tests
// set GS registers, hand over vertices through kick and compare. A waiting batch reaches the log
// only once it ends, so RenderEndFrame comes before draws are counted. The GS registers are global
// state, so SetUp resets them, then begins a frame and clears the log, leaving only the test's own
// draws. The table tests call SetUp again per case for fresh registers and counters.
class Batching : public testing::Test {
 protected:
  void SetUp() override {
    EmuGsReset();
    gpu::PresentParams p;
    p.back_buffer_width = 640;
    p.back_buffer_height = 480;
    device = gpu::create_recording_device(p);
    targets = std::make_unique<test::FrameOnlyTargets>(device.get());
    rm = CreateRenderManager(targets.get());
    ASSERT_EQ(rm->OnDeviceCreated(device.get()), 0);
    device->begin_scene();
    ASSERT_EQ(rm->RenderBeginFrame(), 0);
    device->clear_log();
    GsRegisterFile& r = EmuGsRegisters();
    r.frame[0].raw = 0;  // FBP 0, all channels written
    r.test[0].raw = 0;
    set_prim(GsPrimType::Triangle);
  }
  // Replaces the whole register, so flags from an earlier call do not carry over; bits must lie
  // above the primitive type.
  void set_prim(GsPrimType t, uint64_t bits = 0) { EmuGsRegisters().prim.raw = uint64_t(t) | bits; }
  // Positions are in sixteenths of a pixel and zigzag: vertices 0, 1 and 2 lie at (0,0), (1,2) and
  // (2,0) pixels from 0x8000. No three neighbours are in line, so lists and strips alike give
  // triangles with an area.
  std::vector<GsVertex> tri(int n) {
    std::vector<GsVertex> v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
      v[size_t(i)] = {0x8000 + 16 * i, 0x8000 + 32 * (i % 2), 1, 0x800000ffu, 0, 0, 1, 0};
    return v;
  }
  // Returns the renderer's own result, which is negative when the hand-over is refused.
  int kick(int n) {
    auto v = tri(n);
    return rm->RenderKickPrimitive(v.data(), n, 0);
  }
  size_t draws() { return device->draws().size(); }

  std::unique_ptr<gpu::RecordingDevice> device;
  std::unique_ptr<test::FrameOnlyTargets> targets;
  std::unique_ptr<GsRenderer> rm;
};

TEST_F(Batching, TriangleListAndStripShareADrawLineListStartsAnother) {
  kick(3);
  set_prim(GsPrimType::TriangleStrip);
  kick(4);
  set_prim(GsPrimType::Line);
  kick(4);
  rm->RenderEndFrame();
  ASSERT_EQ(draws(), 2u);
  EXPECT_EQ(device->draws()[0].type, gpu::PrimitiveType::TriangleList);
  EXPECT_EQ(device->draws()[0].primitive_count, 3u);  // 1 + 2
  // 3 list vertices and 4 strip vertices: the strip is turned into list triangles by its indices,
  // without repeating vertices.
  EXPECT_EQ(device->draws()[0].num_vertices, 7u);
  EXPECT_EQ(device->draws()[1].type, gpu::PrimitiveType::LineList);
  EXPECT_EQ(device->draws()[1].primitive_count, 2u);
  // Indices count from the start of their own batch, so the lines begin at 0 and not at 7.
  EXPECT_EQ(device->draws()[1].indices, (std::vector<uint16_t>{0, 1, 2, 3}));
  EXPECT_EQ(rm->stats().flushes[uint32_t(FlushReason::Primitive)], 1u);
  EXPECT_EQ(rm->stats().flushes[uint32_t(FlushReason::EndFrame)], 1u);
}

TEST_F(Batching, TexflushAndNormalMapSelectorDoNotSplit) {
  kick(3);
  rm->RenderTextureFlush();
  EmuGsRegisters().normal_map[0] = 0x10002;
  kick(3);
  rm->RenderEndFrame();
  EXPECT_EQ(draws(), 1u);
}

TEST_F(Batching, StateChangesSplitWithTheirReason) {
  struct Case {
    const char* what;
    void (*change)(GsRegisterFile&);
    FlushReason reason;
  } cases[] = {
      {"blend", [](GsRegisterFile& r) { r.alpha[0].raw = 0x44; }, FlushReason::Blend},
      {"test", [](GsRegisterFile& r) { r.test[0].raw = 1u << 16 | 1u << 17; }, FlushReason::Test},
      {"scissor", [](GsRegisterFile& r) { r.scissor[0] = 0x100; }, FlushReason::Target},
      {"mode", [](GsRegisterFile& r) { r.drawing_mode = 23; }, FlushReason::Program},
  };
  for (const Case& c : cases) {
    SetUp();
    kick(3);
    c.change(EmuGsRegisters());
    kick(3);
    // The changed state ended the first batch, and the second hand-over now waits in a new one.
    EXPECT_EQ(rm->stats().flushes[uint32_t(c.reason)], 1u) << c.what;
    // Bits without effect on drawing do not split.
    EmuGsRegisters().alpha[0].raw |= 0xff00;
    // Bits 8 to 15 of ALPHA lie between its selector fields and FIX, so this hand-over must join
    // the waiting batch even though the raw register value differs.
    kick(3);
    // Still 1, because only ended batches count and the second one is open.
    EXPECT_EQ(rm->stats().batches(), 1u) << c.what;
  }
}

// A run of hand-overs under unchanged registers skips building the state: each register the
// state is built from, changed alone after such a run, must still end the batch.
TEST_F(Batching, EachStateRegisterChangedAloneAfterARunEndsTheBatch) {
  constexpr uint64_t kCtxt = 1u << 9;
  struct Case {
    const char* what;
    uint64_t prim_bits;  // CTXT selects the second context's registers
    void (*change)(GsRegisterFile&);
    FlushReason reason;
    int mode = 0;  // of the last hand-over
  } cases[] = {
      {"PRIM", 0, [](GsRegisterFile& r) { r.prim.raw |= 1u << 6; }, FlushReason::Primitive},
      {"TEX0", 0, [](GsRegisterFile& r) { r.tex0[0].raw = 0x1000; }, FlushReason::Texture},
      {"CLAMP", 0, [](GsRegisterFile& r) { r.clamp[0] = 1; }, FlushReason::Texture},
      {"TEXA", 0, [](GsRegisterFile& r) { r.texa.raw = 0x80; }, FlushReason::Texture},
      {"ALPHA", 0, [](GsRegisterFile& r) { r.alpha[0].raw = 0x44; }, FlushReason::Blend},
      {"TEST", 0, [](GsRegisterFile& r) { r.test[0].raw = 1u << 16; }, FlushReason::Test},
      {"FRAME", 0, [](GsRegisterFile& r) { r.frame[0].raw = 1ull << 32; }, FlushReason::Target},
      {"ZBUF", 0, [](GsRegisterFile& r) { r.zbuf[0].raw = 1ull << 32; }, FlushReason::Target},
      {"XYOFFSET", 0, [](GsRegisterFile& r) { r.xyoffset[0] = 16; }, FlushReason::Target},
      {"SCISSOR", 0, [](GsRegisterFile& r) { r.scissor[0] = 0x100; }, FlushReason::Target},
      {"FBA", 0, [](GsRegisterFile& r) { r.fba[0] = 1; }, FlushReason::Target},
      {"drawing mode", 0, [](GsRegisterFile& r) { r.drawing_mode = 23; }, FlushReason::Program},
      {"vertex program", 0, [](GsRegisterFile&) {}, FlushReason::Program, 1},
      {"second context's TEX0", kCtxt, [](GsRegisterFile& r) { r.tex0[1].raw = 0x1000; },
       FlushReason::Texture},
      {"second context's ALPHA", kCtxt, [](GsRegisterFile& r) { r.alpha[1].raw = 0x44; },
       FlushReason::Blend},
  };
  for (const Case& c : cases) {
    SetUp();
    // The context is chosen before the first hand-over, so in the second context's cases the later
    // register write is the only change.
    set_prim(GsPrimType::Triangle, c.prim_bits);
    kick(3);
    kick(3);
    c.change(EmuGsRegisters());
    auto v = tri(3);
    // Calls the renderer directly because kick fixes the mode at 0, and the vertex program case
    // differs in nothing but this argument.
    rm->RenderKickPrimitive(v.data(), 3, c.mode);
    EXPECT_EQ(rm->stats().flushes[uint32_t(c.reason)], 1u) << c.what;
    rm->RenderEndFrame();
    // One batch ended by the change and one by the end of the frame; a missed change would leave
    // 1.
    EXPECT_EQ(rm->stats().batches(), 2u) << c.what;
  }
}

TEST_F(Batching, AfterABreakTwoHandOversMakeTwoBatchesAndTheThirdJoins) {
  kick(3);
  rm->RenderBreakBatch();
  kick(3);
  kick(3);
  kick(3);
  rm->RenderEndFrame();
  ASSERT_EQ(draws(), 3u);
  EXPECT_EQ(device->draws()[0].primitive_count, 1u);
  EXPECT_EQ(device->draws()[1].primitive_count, 1u);
  EXPECT_EQ(device->draws()[2].primitive_count, 2u);
  // One break is the explicit call. The other ends the batch of the first hand-over after it,
  // which therefore draws alone, while the third and fourth hand-overs share the last draw.
  EXPECT_EQ(rm->stats().flushes[uint32_t(FlushReason::Break)], 2u);
}

TEST_F(Batching, SkippedFrameFailsAndLeavesTheBatchEmpty) {
  rm->set_frame_skipped(true);
  EXPECT_LT(kick(3), 0);
  EXPECT_TRUE(rm->batch_empty());
}

TEST_F(Batching, PointsAreReportedAndDropped) {
  test::BoxRecorder boxes;
  set_prim(GsPrimType::Point);
  // A refused hand-over adds nothing to the batch, so the end of the frame has nothing to draw.
  EXPECT_LT(kick(3), 0);
  rm->RenderEndFrame();
  EXPECT_EQ(draws(), 0u);
  EXPECT_EQ(boxes.reports("render", 3534), 1u);
}

TEST_F(Batching, HundredThousandSpritesStayWithinTheBatchLimits) {
  set_prim(GsPrimType::Sprite, 1u << 4 | 1u << 8);  // textured, UV: the widest GS vertex
  EmuGsRegisters().drawing_mode = 22;               // 36-byte vertices
  // 4096 vertices make 2048 sprites per hand-over. The loop stops after 49 hand-overs, at 100352
  // sprites.
  std::vector<GsVertex> v(4096);
  for (size_t i = 0; i < v.size(); ++i)
    v[i] = {int32_t(0x8000 + i % 64), 0x8000, 1, 0x80808080u, 0, 0, 1, 0};
  int sprites = 0;
  while (sprites < 100000) {
    ASSERT_EQ(rm->RenderKickPrimitive(v.data(), int(v.size()), 0), 0);
    sprites += int(v.size() / 2);
  }
  rm->RenderEndFrame();
  ASSERT_GT(draws(), 1u);
  uint64_t primitives = 0;
  for (const gpu::RecordedDraw& d : device->draws()) {
    EXPECT_LE(d.num_vertices, kBatchVertexLimit);
    EXPECT_LE(d.primitive_count * 3, kBatchIndexCount);
    EXPECT_LE(d.num_vertices * d.stride, kBatchVertexBytes);
    EXPECT_EQ(d.stride, 36u);
    // Indices are 16 bits wide and relative to the batch, so one that wrapped or kept an earlier
    // batch's base could show up here as out of range.
    for (uint16_t i : d.indices) ASSERT_LT(i, d.num_vertices);
    primitives += d.primitive_count;
  }
  // Each sprite becomes two triangles, 200704 in all. These sprites have no height, as every y is
  // 0x8000, and must still be counted.
  EXPECT_EQ(primitives, uint64_t(2 * sprites));
  EXPECT_EQ(rm->stats().dropped, 0u);
  EXPECT_GT(rm->stats().flushes[uint32_t(FlushReason::Full)], 0u);
}

TEST_F(Batching, FlatUntexturedTriangleTakesTheCurrentColour) {
  // Differs from the 0x800000ff that tri gives each vertex, so the check below tells which of the
  // two colours was used.
  EmuGsRegisters().current_rgba = 0x112233ff;
  kick(3);
  rm->RenderEndFrame();
  ASSERT_EQ(draws(), 1u);
  const gpu::RecordedDraw& d = device->draws()[0];
  ASSERT_EQ(d.stride, 20u);
  for (int i = 0; i < 3; ++i) {
    uint32_t c;
    // The colour is the last 4 of the 20 bytes, at offsets 16, 36 and 56.
    std::memcpy(&c, d.vertices.data() + 20 * i + 16, 4);
    EXPECT_EQ(c, 0x112233ffu);
  }
  EXPECT_EQ(d.vertex_program, 3);
  EXPECT_EQ(d.pixel_program, 11);
}

TEST_F(Batching, AlphaTestFbOnlyGreater7fOnGsBatchDrawsOnceWithoutTest) {
  // Alpha test on, pass when greater than 0x7f, and on failure write the frame buffer only.
  // Failing pixels keep their colour and lose just the depth write, which is why one draw without
  // the test is expected.
  EmuGsRegisters().test[0].raw = 1 | 6u << 1 | 0x7fu << 4 | 1u << 12;
  kick(3);
  rm->RenderEndFrame();
  ASSERT_EQ(draws(), 1u);
  EXPECT_EQ(device->draws()[0].render_state(gpu::RenderState::AlphaTestEnable), 0u);
}

TEST_F(Batching, UnknownFrameMaskDropsTheBatch) {
  test::BoxRecorder boxes;
  // The channel mask is the upper half of FRAME. This value masks parts of channels, not whole
  // ones.
  EmuGsRegisters().frame[0].raw = uint64_t(0x12345678) << 32;
  kick(3);
  rm->RenderEndFrame();
  EXPECT_EQ(draws(), 0u);
  EXPECT_EQ(boxes.reports("render", 2400), 1u);
}

}  // namespace
