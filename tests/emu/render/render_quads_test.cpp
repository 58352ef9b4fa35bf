// Screen quads and the copies between the surfaces that stand for GS memory, over the
// application's own render targets on the recording device.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "box_recorder.h"
#include "emu/gif/gif.h"
#include "emu/render/gs_renderer.h"
#include "emu/texture/texture_cache.h"
#include "platform/gpu/recording_device.h"
#include "shell/app_target_views.h"

namespace {

// Runs quad draws, numbered device commands, target selection and triangle kicks against a device
// that logs its calls, then checks the logged draws, copies and state. The fixture joins one
// device, the application's render targets and a render manager that reaches those targets through
// a pointer, while the last test works on a bare state cache. Tests that depend on GS registers
// write them before the command or kick, which reads its source, destination and context from
// there. Kicked triangles are looked for in the log only after the frame has been ended.
constexpr uint32_t kWidth = 640, kHeight = 480;

// Puts FBP in the low bits and FBW from bit 16, leaving the other FRAME fields zero. FBP counts
// pages of 32 blocks whereas TBP0 counts single blocks, so FBP 16 is the same address as block
// 512. FBW counts units of 64 pixels: 8 is 512 pixels wide, 4 is 256.
uint64_t Frame(uint32_t fbp, uint32_t fbw) { return uint64_t(fbp) | uint64_t(fbw) << 16; }

class Quads : public testing::Test {
 protected:
  void SetUp() override {
    EmuGsReset();
    gpu::PresentParams p;
    p.back_buffer_width = kWidth;
    p.back_buffer_height = kHeight;
    device = gpu::create_recording_device(p);
    gpu::SurfaceDesc bb = device->get_back_buffer(0)->desc();
    state.targets.Remake(device.get(), bb);
    rm = CreateRenderManager(&targets);
    ASSERT_EQ(rm->OnDeviceCreated(device.get()), 0);
    ASSERT_EQ(rm->OnDeviceReset(), 0);
    begin_frame(0);  // the system object's buffer 0: the frame draws buffer 1
  }
  // Some tests point this global at a cache they own as a local, so it must not carry over into
  // the next test.
  void TearDown() override { g_texture_cache = nullptr; }
  // Clears the log last, so that the first draw or copy a test finds is its own and not part of
  // opening the frame. A second call within a test needs RenderEndFrame and end_scene before it,
  // because a scene is already open.
  void begin_frame(uint32_t buffer_index) {
    targets.BeginFrame(device.get(), buffer_index);
    device->begin_scene();
    ASSERT_EQ(rm->RenderBeginFrame(), 0);
    device->clear_log();
  }
  // Matches by prefix, so a logged call is found whatever follows its name. A call that is not
  // there gives the log's size, which callers must rule out with a check against calls().size().
  size_t index_of(const std::string& call, size_t from = 0) const {
    const auto& c = device->calls();
    for (size_t i = from; i < c.size(); ++i)
      if (c[i].rfind(call, 0) == 0) return i;
    return c.size();
  }

  // Members are destroyed in reverse order: the manager first, then the target set it points to,
  // then the state that set was built from, and the device last.
  std::unique_ptr<gpu::RecordingDevice> device;
  AppDeviceState state;
  AppTargetSet targets{state};
  std::unique_ptr<GsRenderer> rm;
};

TEST_F(Quads, QuadMovesInByHalfAPixelOnTheRightAndBottomEdgesOnly) {
  auto tex = device->create_texture(16, 16, 1, 0, gpu::Format::A8R8G8B8, gpu::Pool::Managed);
  device->clear_log();
  rm->RenderDrawTexturedQuad(0, 0, 640, 480, tex.get());
  ASSERT_EQ(device->draws().size(), 1u);
  const gpu::RecordedDraw& d = device->draws()[0];
  EXPECT_EQ(d.call, "DrawPrimitiveUP");
  EXPECT_EQ(d.type, gpu::PrimitiveType::TriangleFan);
  EXPECT_EQ(d.primitive_count, 2u);
  EXPECT_EQ(d.stride, 28u);
  EXPECT_EQ(d.state.fvf, gpu::fvf::kScreenQuad);
  EXPECT_EQ(d.state.textures[0], tex.get());
  // Four corners of 28 bytes: position and rhw take 16, the colour 4, the coordinates 8. It is an
  // ASSERT because the loop below copies out of this buffer.
  ASSERT_EQ(d.vertices.size(), 4u * 28);
  struct Corner {
    float x, y, u, v;
  };
  const Corner corners[4] = {
      {0, 0, 0, 0}, {639.5f, 0, 1, 0}, {639.5f, 479.5f, 1, 1}, {0, 479.5f, 0, 1}};
  for (int i = 0; i < 4; ++i) {
    RenderQuadVertex v;
    std::memcpy(&v, d.vertices.data() + 28 * i, 28);
    EXPECT_EQ(v.x, corners[i].x) << i;
    EXPECT_EQ(v.y, corners[i].y) << i;
    EXPECT_EQ(v.z, 0.9f) << i;
    EXPECT_EQ(v.rhw, 1.0f) << i;
    EXPECT_EQ(v.color, 0xffffffffu) << i;
    EXPECT_EQ(v.u, corners[i].u) << i;
    EXPECT_EQ(v.v, corners[i].v) << i;
  }
  // Only the texture and the vertex format: the caller's state stays.
  EXPECT_EQ(device->calls().size(), 3u);
}

TEST_F(Quads, MemoryPictureQuadDrawsInTheQuadStateAndRestoresTheDeviceState) {
  rm->RenderDeviceCommand(2, 0, 0, 0);  // the counting picture
  device->clear_log();
  // Taken after command 2 has made its picture, so the comparison at the end covers command 3
  // alone.
  const gpu::DeviceStateValues before = device->state();
  rm->RenderDeviceCommand(3, 0, 0, 0);

  ASSERT_EQ(device->draws().size(), 1u);
  const gpu::RecordedDraw& d = device->draws()[0];
  EXPECT_EQ(d.state.textures[0], rm->memory_picture());
  EXPECT_EQ(d.vertex_program, -1);  // the quad state has no programs
  EXPECT_EQ(d.pixel_program, -1);
  EXPECT_EQ(d.render_state(gpu::RenderState::ZEnable), 0u);
  EXPECT_EQ(d.render_state(gpu::RenderState::AlphaRef), 8u);
  EXPECT_EQ(d.state.stage[0][uint32_t(gpu::TextureStageState::ColorOp)],
            uint32_t(gpu::TextureOp::Modulate));
  EXPECT_EQ(d.state.sampler[0][uint32_t(gpu::SamplerState::MinFilter)],
            uint32_t(gpu::TexFilter::Linear));
  EXPECT_EQ(d.state.sampler[0][uint32_t(gpu::SamplerState::MagFilter)],
            uint32_t(gpu::TexFilter::Linear));
  // The quad state is applied before the draw and the saved state after it.
  const size_t quad = index_of("ApplyStateBlock");
  const size_t draw = index_of("DrawPrimitiveUP");
  // The search starts past the first match, otherwise it would find the same state block again. If
  // either is missing, restore equals the log's size and the last of the three order checks fails.
  const size_t restore = index_of("ApplyStateBlock", quad + 1);
  EXPECT_LT(quad, draw);
  EXPECT_LT(draw, restore);
  EXPECT_LT(restore, device->calls().size());
  EXPECT_EQ(device->state(), before);
}

TEST_F(Quads, CopiesTheSurfaceTheTextureBlockNamesToTheFrameTarget) {
  AppRenderTargets& t = state.targets;
  gpu::Surface* back0 = device->get_back_buffer(0);
  gpu::Surface* back1 = device->get_back_buffer(1);
  struct Case {
    uint32_t tbp0;
    uint32_t buffer_index;  // the system object's; the frame draws the other one
    gpu::Surface* source;
  };
  // Block 512 has no fixed surface: it resolves to whichever level of row 0 is current. Choosing
  // level 1 here is what makes cell(0, 1) the expected source in the 512 case, and the choice
  // lasts through the frames begun in the loop.
  targets.set_row_current_level(0, 1);
  const Case cases[] = {
      {256, 0, back0},  // block 256 while buffer 1 is drawn: the frame's own target
      {0, 0, back1},    // the other buffer: the previous frame
      {0, 1, back0},
      {256, 1, back1},
      {32, 0, t.block32()->surface},
      {512, 0, t.cell(0, 1)->surface},  // row 0's current target
      {544, 0, t.scene_capture()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tbp0);
    // SetUp or the round before left a scene open. Closing it and beginning a new frame empties
    // the log, so each case expects exactly one copy instead of a growing count.
    rm->RenderEndFrame();
    device->end_scene();
    begin_frame(c.buffer_index);
    GsRegisterFile& r = EmuGsRegisters();
    r.tex0[0].raw = c.tbp0;
    r.frame[0].raw = Frame(32, 4);  // row 1, half size
    rm->RenderDeviceCommand(13, 0, 0, 0);
    ASSERT_EQ(device->copies().size(), 1u);
    EXPECT_EQ(device->copies()[0].src, c.source);
    EXPECT_EQ(device->copies()[0].dst, t.cell(1, 1)->surface);
    EXPECT_EQ(device->copies()[0].filter, gpu::TexFilter::None);
  }
}

// The two contexts name different surfaces on purpose. Were PRIM's bit 9 ignored, the source would
// be block 32's surface and the destination cell(3, 3), so both checks would fail. Command 15
// differs from command 13 in its linear filter.
TEST_F(Quads, FilteredCopyReadsTheContextThatPrimSelects) {
  GsRegisterFile& r = EmuGsRegisters();
  r.tex0[0].raw = 32;
  r.frame[0].raw = Frame(64, 1);
  r.tex0[1].raw = 544;
  r.frame[1].raw = Frame(44, 8);
  r.prim.raw = 1u << 9;  // context 2
  rm->RenderDeviceCommand(15, 0, 0, 0);
  ASSERT_EQ(device->copies().size(), 1u);
  EXPECT_EQ(device->copies()[0].src, state.targets.scene_capture());
  EXPECT_EQ(device->copies()[0].dst, state.targets.cell(4, 0)->surface);
  EXPECT_EQ(device->copies()[0].filter, gpu::TexFilter::Linear);
}

TEST_F(Quads, UnknownTextureBlockIsReportedAndCopiesNothing) {
  // Must exist before the command runs, so that the report is counted here.
  test::BoxRecorder boxes;
  GsRegisterFile& r = EmuGsRegisters();
  r.tex0[0].raw = 1000;
  r.frame[0].raw = Frame(16, 8);
  rm->RenderDeviceCommand(13, 0, 0, 0);
  EXPECT_TRUE(device->copies().empty());
  EXPECT_EQ(boxes.reports("render", 1959), 1u);
}

TEST_F(Quads, CaptureAndRedrawDrawsTheFrameCopyIntoBlock32ThroughTheEffect) {
  AppRenderTargets& t = state.targets;
  rm->RenderDeviceCommand(16, 0, 0, 0);
  ASSERT_EQ(device->copies().size(), 1u);
  EXPECT_EQ(device->copies()[0].src, device->get_back_buffer(0));
  EXPECT_EQ(device->copies()[0].dst, t.full_size()->surface);
  ASSERT_EQ(device->draws().size(), 1u);
  const gpu::RecordedDraw& q = device->draws()[0];
  EXPECT_EQ(q.call, "DrawPrimitiveUP");
  EXPECT_EQ(q.render_target, t.block32()->surface);
  EXPECT_EQ(q.depth, nullptr);
  EXPECT_EQ(q.vertex_program, 19);
  EXPECT_EQ(q.pixel_program, 31);
  EXPECT_EQ(q.state.fvf, gpu::fvf::kScreenQuad);
  EXPECT_EQ(rm->effect()->get_texture(rm->effect()->parameter_by_name("Tex0")),
            t.full_size()->texture.get());
  // The effect's pass has to overwrite every pixel of its target, so blending and the tests that
  // could reject pixels must be off for this draw.
  for (gpu::RenderState s : {gpu::RenderState::AlphaBlendEnable, gpu::RenderState::AlphaTestEnable,
                             gpu::RenderState::ZEnable, gpu::RenderState::ZWriteEnable})
    EXPECT_EQ(q.render_state(s), 0u) << gpu::render_state_name(s);

  // The next batch sets back its target, declaration and programs.
  GsRegisterFile& r = EmuGsRegisters();
  // As a draw target, FBP 0 is the frame's own back buffer, although block 0 read as a texture in
  // this same frame means the previous frame's.
  r.frame[0].raw = 0;
  r.test[0].raw = 0;
  r.prim.raw = uint64_t(GsPrimType::Triangle);
  // Positions are in sixteenths of a pixel: 0x8000 to 0x8100 is 256 / 16 = 16 pixels along each
  // side.
  const GsVertex v[3] = {{0x8000, 0x8000, 1, 0x800000ffu, 0, 0, 1, 0},
                         {0x8100, 0x8000, 1, 0x800000ffu, 0, 0, 1, 0},
                         {0x8000, 0x8100, 1, 0x800000ffu, 0, 0, 1, 0}};
  ASSERT_EQ(rm->RenderKickPrimitive(v, 3, 0), 0);
  // Ending the frame sends out the batch the kick filled, so the second draw is in the log before
  // it is counted.
  rm->RenderEndFrame();
  ASSERT_EQ(device->draws().size(), 2u);
  const gpu::RecordedDraw& b = device->draws()[1];
  EXPECT_EQ(b.render_target, device->get_back_buffer(0));
  // The quad was set up by a vertex format, which replaces the vertex declaration, so the batch
  // has to set its own again.
  EXPECT_NE(b.state.decl, nullptr);
  EXPECT_EQ(b.vertex_program, 3);
}

TEST_F(Quads, FullSizeLevelOfARowWithoutOneFailsLikeAnFbwOutsideTheTable) {
  test::BoxRecorder boxes;
  // Target selection marks rows in the global cache, so one has to be installed for the flags
  // below to be read.
  auto cache = CreateTextureManager(&targets, "/nonexistent-image-folder");
  g_texture_cache = cache.get();
  struct Case {
    uint32_t fbp, fbw;
    int row;    // whose flag and current target the selection sets, -1 for none
    int level;  // the current target chosen
  };
  // The first case alone reports 2244: each report site reports once.
  const Case cases[] = {{32, 8, -1, 0}, {48, 8, -1, 0}, {64, 8, -1, 0},
                        {32, 3, -1, 0}, {44, 8, 4, 0},  {64, 1, 3, 3}};
  // The failing cases must come before the successful ones. The last case leaves row 3 flagged
  // with level 3 current, and a failing case after it would no longer find rows 1 to 3 untouched.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "FBP " << c.fbp << " FBW " << c.fbw);
    gpu::Surface* s = nullptr;
    const int r = rm->RenderSelectTarget(GsFrame{Frame(c.fbp, c.fbw)}, &s);
    EXPECT_EQ(boxes.reports("render", 2244), 1u);
    if (c.row < 0) {
      EXPECT_LT(r, 0);
      EXPECT_EQ(s, nullptr);
      for (uint32_t row = 1; row <= 3; ++row) {
        EXPECT_EQ(cache->TexTestTargetFlag(row), 0);
        EXPECT_EQ(targets.row_current_level(row), -1);
      }
    } else {
      EXPECT_EQ(r, 0);
      EXPECT_EQ(s, state.targets.cell(uint32_t(c.row), uint32_t(c.level))->surface);
      EXPECT_EQ(cache->TexTestTargetFlag(uint32_t(c.row)), 1);
      EXPECT_EQ(targets.row_current_level(uint32_t(c.row)), c.level);
    }
  }
}

TEST_F(Quads, FrameCopyStandingForBlock512IsReadAsAFullSizeTarget) {
  auto cache = CreateTextureManager(&targets, "/nonexistent-image-folder");
  ASSERT_EQ(cache->OnDeviceCreated(device.get()), 0);
  g_texture_cache = cache.get();
  cache->TexCopyFrame();  // the frame into FullSizeTarget, which now stands for block 512

  GsRegisterFile& r = EmuGsRegisters();
  r.frame[0].raw = 0;
  r.test[0].raw = 0;
  // Bit 34 is TCC, which takes alpha from the texture. The copy above decides what block 512 means
  // here: without it the block would name row 0's current target, as in the copy test.
  r.tex0[0].raw = 512 | uint64_t(1) << 34;
  r.prim.raw = uint64_t(GsPrimType::Triangle) | 1u << 4 | 1u << 8;  // textured, UV
  const GsVertex v[3] = {{0x8000, 0x8000, 1, 0x80808080u, 4096, 1792, 1, 0},
                         {0x8100, 0x8000, 1, 0x80808080u, 0, 0, 1, 0},
                         {0x8000, 0x8100, 1, 0x80808080u, 0, 0, 1, 0}};
  ASSERT_EQ(rm->RenderKickPrimitive(v, 3, 0), 0);
  rm->RenderEndFrame();
  EXPECT_EQ(rm->stats().dropped, 0u);
  ASSERT_EQ(device->draws().size(), 1u);
  const gpu::RecordedDraw& d = device->draws()[0];
  // The first texture coordinates start at byte 20 of the batch's first vertex. Its UV of 4096 and
  // 1792 is 256 and 112 texels after dividing by 16, and 256 / 512 and 112 / 224 are both 0.5.
  // Another size would show: over 256 x 112 both would be 1.
  float uv[2];
  std::memcpy(uv, d.vertices.data() + 20, 8);
  EXPECT_EQ(uv[0], 0.5f);  // texel units x 16 over the full-size frame's 512 x 224
  EXPECT_EQ(uv[1], 0.5f);
  EXPECT_EQ(rm->effect()->get_texture(rm->effect()->parameter_by_name("Tex0")),
            state.targets.full_size()->texture.get());
}

// A draw from user memory unbinds the device's vertex stream behind the cache's back. The cache
// still remembers the old buffer, and setting the same one again would look redundant and be
// skipped.
TEST(RenderStateCacheStreams, AfterAUserMemoryDrawTheSameBuffersReachTheDeviceAgain) {
  gpu::PresentParams p;
  p.back_buffer_width = 64;
  p.back_buffer_height = 64;
  auto device = gpu::create_recording_device(p);
  auto vb = device->create_vertex_buffer(28 * 4, 0, 0, gpu::Pool::Managed);
  auto ib = device->create_index_buffer(12, 0, gpu::Format::Index16, gpu::Pool::Managed);
  RenderStateCache cache;
  cache.attach(device.get(), nullptr);
  cache.stream(vb.get(), 28);
  cache.indices(ib.get());
  device->begin_scene();
  device->set_fvf(gpu::fvf::kScreenQuad);
  const std::array<RenderQuadVertex, 4> quad = RenderQuadVertices(0, 0, 8, 8);
  ASSERT_EQ(device->draw_primitive_up(gpu::PrimitiveType::TriangleFan, 2, quad.data(), 28), 0);
  // Drops what the cache remembers of the stream, so the next two calls go through to the device
  // although their arguments are the same as before the quad.
  cache.forget_stream();
  cache.stream(vb.get(), 28);
  cache.indices(ib.get());
  EXPECT_EQ(device->state().stream, vb.get());
  EXPECT_EQ(device->state().indices, ib.get());
}

}  // namespace
