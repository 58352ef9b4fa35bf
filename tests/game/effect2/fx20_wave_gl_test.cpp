// The shock wave over a made picture on a real OpenGL device (Mesa's llvmpipe through SDL's
// offscreen driver): stripes drawn first, then the effect list through the ordering table, the
// GIF and the renderer with the texture cache sampling the frame being drawn. Where the bump is,
// the stripes show pushed along; elsewhere the picture stays as it was.
#include <memory>

#include "../../emu/gs_doubles.h"
#include "../../emu/render/render_doubles.h"
#include "../../emu/render/render_gl_pixels.h"
#include "class/c_system.h"
#include "emu/gif/gif.h"
#include "emu/gs/texture_manager.h"
#include "emu/texture/texture_cache.h"
#include "emu/texture/texture_cache_target_view.h"
#include "fx20_wave.h"
#include "fx2_fixture.h"
#include "leak_check.h"

// Drawing with the render effect on llvmpipe leaves blocks that Mesa (loaded through dlopen)
// never frees; leak checking is off for this file only.
VDR3_SKIP_LEAK_CHECK_FOR_THIS_FILE();

namespace fx2test {
namespace {

constexpr uint32_t kWidth = 512, kHeight = 224;
constexpr uint32_t kCentreX = 256, kCentreY = 112;
// As read back; drawn at the GS's full intensity (0x80).
constexpr uint32_t kRed = 0xffff0000u, kBlue = 0xff0000ffu;
constexpr uint32_t kGsRed = 0x80000080u, kGsBlue = 0x80800000u;
constexpr uint32_t kStripe = 4;  // pixels
// Each stripe its own colour: flat sprites of one batch share the colour register.
constexpr uint64_t kPrimGouraud = 0x8;

uint32_t stripe_at(uint32_t x) { return (x / kStripe) % 2 ? kRed : kBlue; }
// Colour channels only: the frame's alpha is the blend's business.
testing::AssertionResult rgb_near(uint32_t got, uint32_t want, int tolerance) {
  return test::ColorNear(got | 0xff000000u, want | 0xff000000u, tolerance);
}

// The texture cache's view of the table's targets: the frame's own target is the device's.
class CacheTargets final : public TexRenderTargets {
 public:
  CacheTargets(test::TableTargets& t, gpu::Device* d) : t_(t), device_(d) {}
  uint32_t drawn = 0;

  gpu::Texture* full_size_texture() override { return t_.full_size_texture(); }
  gpu::Surface* full_size_surface() override { return t_.full_size_surface(); }
  gpu::Texture* block32_texture() override { return t_.block32_texture(); }
  gpu::Texture* row_texture(uint32_t row) override { return t_.row_texture(row, 0); }
  gpu::Surface* row0_full_surface() override { return t_.row_surface(0, 0); }
  void make_full_size_row0_current() override {}
  gpu::Surface* frame_target() override { return device_->get_back_buffer(0); }
  uint32_t draw_buffer() const override { return drawn; }
  bool dxt3_flag() const override { return false; }
  bool dxt5_flag() const override { return false; }

 private:
  test::TableTargets& t_;
  gpu::Device* device_;
};

class Fx20WaveGl : public EffectFamily2 {
 protected:
  void SetUp() override {
    EffectFamily2::SetUp();
    if (HasFatalFailure()) return;
    EmuGsReset();
    saved_ = {g_render_manager, g_texture_cache, g_texture_manager};
    ASSERT_NO_FATAL_FAILURE(gl_.open(kWidth, kHeight, true));
    device_ = gl_.device.get();
    rm_ = gl_.rm.get();
    cache_targets_ = std::make_unique<CacheTargets>(
        *static_cast<test::TableTargets*>(gl_.targets.get()), device_);
    cache_ = CreateTextureManager(cache_targets_.get());
    ASSERT_NE(cache_, nullptr);
    ASSERT_EQ(cache_->OnDeviceCreated(device_), 0);
    depth_ = device_->get_depth_stencil_surface();
    // The program's screen set-up: the draw environments of both frame buffers.
    sys_screen_setup(0, kWidth, kHeight, 0, 0, 0);
    g_texture_cache = cache_.get();
    g_texture_manager = cache_.get();
  }
  void TearDown() override {
    if (cache_) cache_->OnDeviceDestroyed();
    gl_.close();
    g_render_manager = saved_.rm;
    g_texture_cache = saved_.cache;
    g_texture_manager = saved_.manager;
    EffectFamily2::TearDown();
  }

  // One frame: the stripes, then the draw environment and the program's effect draw pass
  // flushed into the effect list's layer, through the ordering table; the picture read back.
  test::GlPixels frame() {
    ot_begin_frame(0);
    prim_list_clear(&g_PrimLists[kPrimListMain]);
    sys_display_env();
    cache_targets_->drawn = GsTex0{g_System.frame_buffer_tex[1]}.tbp0() == 256 ? 1 : 0;
    device_->set_render_target(0, device_->get_back_buffer(0));
    device_->set_depth_stencil_surface(depth_);
    EXPECT_EQ(device_->begin_scene(), gpu::kOk);
    EXPECT_EQ(device_->clear(0, nullptr, gpu::clear::kTarget | gpu::clear::kZBuffer, 0, 0.0f, 0),
              gpu::kOk);
    EXPECT_EQ(rm_->RenderBeginFrame(), 0);
    cache_->TexBeginFrame();
    stripes();
    draw();
    prim_list_flush(&g_PrimLists[kPrimListMain], kPrimListLayer[kPrimListMain]);
    sys_ot_send(0);
    EXPECT_EQ(rm_->RenderEndFrame(), 0);
    EXPECT_EQ(device_->end_scene(), gpu::kOk);
    return test::GlReadBack(*device_, device_->get_back_buffer(0));
  }

  // The drawing environment of the frame buffer being drawn, the 512 x 224 picture at the
  // screen offset the projection centres on, then one sprite per stripe.
  void stripes() {
    const uint32_t at = emu::to_addr(sys_packet_alloc(16 * 256));
    test::Writer gs(at);
    const uint32_t fbp = GsTex0{g_System.frame_buffer_tex[1]}.tbp0() / 32;
    gs.gif_tag(6, 0, 1, 0xe)
        .ad(gsreg::kFrame_1, fbp | uint64_t(kWidth / 64) << 16)
        .ad(gsreg::kZbuf_1, 88 | uint64_t(1) << 32)
        .ad(gsreg::kXyoffset_1, 0x7000 | uint64_t(0x7900) << 32)
        .ad(gsreg::kScissor_1, (kWidth - 1) << 16 | uint64_t(kHeight - 1) << 48)
        .ad(gsreg::kTest_1, 0x30000)
        .ad(gsreg::kPrim, uint64_t(GsPrimType::Sprite) | kPrimGouraud);
    const uint32_t n = kWidth / kStripe;
    gs.gif_tag(3 * n, 0, 1, 0xe);
    for (uint32_t i = 0; i < n; ++i) {
      const uint32_t x0 = 0x7000 + 16 * kStripe * i, x1 = x0 + 16 * kStripe;
      gs.ad(gsreg::kRgbaq, stripe_at(kStripe * i) == kRed ? kGsRed : kGsBlue)
          .ad(gsreg::kXyz2, x0 | uint64_t(0x7900) << 16)
          .ad(gsreg::kXyz2, x1 | uint64_t(0x7900 + 16 * kHeight) << 16);
    }
    if ((gs.here() - at) % 16) gs.w64(0);
    EmuGifProcess(at, (gs.here() - at) / 16);
  }

  struct Saved {
    RenderManager* rm;
    TextureCache* cache;
    TextureManager* manager;
  } saved_{};
  test::GlFrameRig gl_;
  gpu::Device* device_ = nullptr;
  GsRenderer* rm_ = nullptr;
  gpu::Surface* depth_ = nullptr;
  std::unique_ptr<CacheTargets> cache_targets_;
  std::unique_ptr<TextureCache> cache_;
};

TEST_F(Fx20WaveGl, TheWaveBendsThePictureUnderItsBumpAndLeavesTheRestAsItWas) {
  // A disc of 92 pixels' radius round the picture's centre; rings 7-9 lit, 40-52 pixels out.
  EffectInstance* w = fx20_wave(Vec4{0, 0, 3000, 1}, Vec4{0, 0, -1, 0}, 540.0f, 400.0f);
  ASSERT_NE(w, nullptr);
  fx20_bump_at(w, -2);
  const test::GlPixels before = frame();
  ASSERT_EQ(before.width, kWidth);
  for (uint32_t x = 0; x < kWidth; x += 7)
    ASSERT_TRUE(rgb_near(before.at(x, kCentreY), stripe_at(x), 2)) << "x " << x;

  fx20_bump_at(w, 8);
  const test::GlPixels after = frame();
  ASSERT_EQ(after.width, kWidth);
  uint32_t unchanged = 0, moved = 0, compared = 0;
  for (uint32_t y = 0; y < kHeight; ++y)
    for (uint32_t x = 0; x < kWidth; ++x) {
      const int32_t dx = int32_t(x) - int32_t(kCentreX), dy = int32_t(y) - int32_t(kCentreY);
      const int32_t r2 = dx * dx + dy * dy;
      // Beyond the disc, and inside its unlit middle.
      if (r2 > 70 * 70 || r2 < 30 * 30) {
        ++compared;
        unchanged += after.at(x, y) == before.at(x, y);
      }
    }
  EXPECT_EQ(unchanged, compared) << "the picture away from the bump stays as it was";
  // Along the middle row, the lit band shows stripes taken from nearer the centre.
  for (int32_t side : {-1, 1})
    for (int32_t d = 40; d <= 52; ++d) {
      const uint32_t x = uint32_t(int32_t(kCentreX) + side * d);
      const uint32_t got = after.at(x, kCentreY);
      const uint32_t other = stripe_at(x) == kRed ? kBlue : kRed;
      if (rgb_near(got, other, 8)) ++moved;
    }
  EXPECT_GE(moved, 6u) << "pixels of the lit band show the other stripe";
}

}  // namespace
}  // namespace fx2test
