// A stage model drawn frame after frame through the game's stage path, the ordering table, the
// DMA walk and VIF1 onto a real OpenGL device (Mesa's llvmpipe through SDL's offscreen driver):
// each frame's stage chains name their own micro programs, whichever program the frame before
// ended with.
#include <gtest/gtest.h>

#include <memory>

#include "../../emu/gs_doubles.h"
#include "../../emu/render/render_doubles.h"
#include "../../emu/render/render_gl_pixels.h"
#include "class/c_system.h"
#include "emu/gif/gif.h"
#include "emu/render/gs_renderer.h"
#include "emu/vif/vif1.h"
#include "game/stage/stage_frame.h"
#include "leak_check.h"
#include "platform/gpu/device.h"
#include "stage_slot_fixture.h"

// Drawing with the render effect on llvmpipe leaves blocks that Mesa (loaded through dlopen)
// never frees; leak checking is off for this file only.
VDR3_SKIP_LEAK_CHECK_FOR_THIS_FILE();

namespace {

using namespace stage_slot_test;

constexpr uint32_t kWidth = 512, kHeight = 224;
constexpr uint32_t kClear = 0xff0000ffu;  // blue
constexpr uint32_t kProgramChainAt = 0x00500000;
constexpr uint32_t kObjectProgram = 12, kWaterProgram = 29;
constexpr uint32_t kObjectLayer = 8, kWaterLayer = 10;
// Strip flags in the colours' alpha: two starting vertices, then one triangle of each order.
constexpr uint32_t kFlagStart = 0x80u << 24, kFlagOrder1 = 1u << 24;
constexpr uint32_t kGrey = 0x606060;
constexpr uint32_t kRecordProgramBit = 0x8;  // the part draws two-sided

// A quad of one strip at pixels x0..x0 + 100, y 50..150. Counter-clockwise on the screen, it
// survives clockwise culling; turned, only a two-sided draw shows it.
fixture::ModelPartSpec quad_part(float x0, bool turned, uint32_t record_flags) {
  fixture::ModelPartSpec p;
  fixture::ModelStripSpec s;
  s.vertices = 4;
  const float a = turned ? x0 + 100 : x0, b = turned ? x0 : x0 + 100;
  s.positions = {a, 50, 1000, b, 50, 1000, a, 150, 1000, b, 150, 1000};
  s.colours = {kFlagStart | kGrey, kFlagStart | kGrey, kGrey, kFlagOrder1 | kGrey};
  p.strips = {s};
  p.flags = record_flags;
  return p;
}

class StagePicture : public StageSlotTest {
 protected:
  void SetUp() override {
    StageSlotTest::SetUp();
    if (HasFatalFailure()) return;
    EmuGsReset();
    EmuVu1Reset();
    ASSERT_NO_FATAL_FAILURE(gl_.open(kWidth, kHeight));
    device_ = gl_.device.get();
    rm_ = gl_.rm.get();
    g_texture_manager = &textures_;
    view_lists_init();
    ViewObject* view = view_object();
    ASSERT_NE(view, nullptr);
    scr_view_init(view);
    // Positions are pixels already: the view maps the world one to one onto the screen.
    Vu0IdentityMatrix(view->matrices.world_to_screen);
    Vu0IdentityMatrix(view->matrices.clip);
  }
  void TearDown() override {
    g_texture_manager = nullptr;
    gl_.close();
    StageSlotTest::TearDown();
  }

  // One game frame on buffer b: the view packet, the stage slot if asked, and a last chain that
  // selects `last_program` at `last_layer` as an object model or the water does; then the
  // ordering table drawn and the picture read back.
  test::GlPixels frame(uint32_t b, bool stage, uint32_t last_program, uint32_t last_layer) {
    g_System.buffer_index = uint8_t(b);
    sys_arena_select();
    ot_begin_frame(b);
    scr_view_send(view_object());
    if (stage) {
      sys_dma_chain_init(reinterpret_cast<DmaTag*>(stage_slot(0)->tags[b]), kStageSlotTags);
      scr_slot_draw(0);
    }
    auto* chain = reinterpret_cast<DmaTag*>(emu::to_ptr<uint8_t>(kProgramChainAt + 32 * b));
    uint32_t* words = w(addr(chain));
    words[0] = 0x10000000;  // cnt, no quadwords: VIF MPG, NOP
    words[1] = 0;
    words[2] = VifCode::make(VifCmd::Mpg, last_program).raw;
    words[3] = 0;
    words[4] = 0x70000000;  // end
    words[5] = words[6] = words[7] = 0;
    ot_link_chain(chain, chain + 1, last_layer);

    EXPECT_EQ(device_->begin_scene(), gpu::kOk);
    EXPECT_EQ(
        device_->clear(0, nullptr, gpu::clear::kTarget | gpu::clear::kZBuffer, kClear, 0.0f, 0),
        gpu::kOk);
    EXPECT_EQ(rm_->RenderBeginFrame(), 0);
    draw_environment();
    sys_ot_send(b);
    EXPECT_EQ(rm_->RenderEndFrame(), 0);
    EXPECT_EQ(device_->end_scene(), gpu::kOk);
    return test::GlReadBack(*device_, device_->get_back_buffer(0));
  }

  // The frame's drawing environment: the whole 512 x 224 picture, no offset, the device depth.
  void draw_environment() {
    test::Writer gs(kProgramChainAt + 0x1000);
    gs.gif_tag(4, 0, 1, 0xe)
        .ad(gsreg::kFrame_1, uint64_t(8) << 16)
        .ad(gsreg::kZbuf_1, 88)
        .ad(gsreg::kXyoffset_1, 0)
        .ad(gsreg::kScissor_1, (kWidth - 1) << 16 | uint64_t(kHeight - 1) << 48);
    EmuGifProcess(kProgramChainAt + 0x1000, (gs.here() - (kProgramChainAt + 0x1000)) / 16);
  }

  test::GlFrameRig gl_;
  gpu::Device* device_ = nullptr;
  GsRenderer* rm_ = nullptr;
  test::RecordingTextureManager textures_;
};

TEST_F(StagePicture, StageQuadsShowInEveryFrameWhateverProgramTheFrameBeforeEndedWith) {
  fixture::ModelChunkSpec spec;
  spec.parts = {quad_part(100, false, 0), quad_part(300, true, kRecordProgramBit)};
  StageModel* m = build(spec);
  ASSERT_NE(m, nullptr);
  // The frame before the first ends with an object model's program.
  frame(1, false, kObjectProgram, kObjectLayer);
  struct Step {
    uint32_t last_program, last_layer;
  };
  const Step steps[] = {{kWaterProgram, kWaterLayer}, {kObjectProgram, kObjectLayer}, {0, 8}};
  for (uint32_t f = 0; f < 3; ++f) {
    const test::GlPixels px = frame(f & 1, true, steps[f].last_program, steps[f].last_layer);
    ASSERT_EQ(px.width, kWidth);
    SCOPED_TRACE(testing::Message() << "frame " << f + 1);
    // Both quads, the one-sided one and the turned two-sided one.
    EXPECT_NE(px.at(150, 100), kClear);
    EXPECT_NE(px.at(350, 100), kClear);
    // Around them the clear colour stays.
    EXPECT_EQ(px.at(250, 100), kClear);
    EXPECT_EQ(px.at(150, 180), kClear);
  }
}

}  // namespace
