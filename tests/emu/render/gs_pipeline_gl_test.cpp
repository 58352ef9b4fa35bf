// A GIF packet through the GIF interpreter and the render manager onto a real OpenGL device
// (Mesa's llvmpipe through SDL's offscreen driver in CI).
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "../gs_doubles.h"
#include "emu/gif/gif.h"
#include "emu/render/gs_renderer.h"
#include "leak_check.h"
#include "platform/gpu/device.h"
#include "render_doubles.h"

// Drawing with the render effect on llvmpipe leaves two 56-byte blocks that Mesa (loaded through
// dlopen) never frees; the unwinder stops at the sanitizer runtime, so no library suppression
// matches them. Leak checking is off for this file only.
VDR3_SKIP_LEAK_CHECK_FOR_THIS_FILE();

namespace {

constexpr uint64_t kAd = 0xe;
// The frame target is the GS picture, pixel for pixel.
constexpr uint32_t kWidth = 512, kHeight = 224;

uint64_t xyz(uint32_t x, uint32_t y, uint32_t z) {
  return x | uint64_t(y) << 16 | uint64_t(z) << 32;
}

class GsPipelineGl : public test::GsFixture {
 protected:
  void SetUp() override {
    test::GsFixture::SetUp();
    ASSERT_NO_FATAL_FAILURE(gl_.open(kWidth, kHeight));
    device_ = gl_.device.get();
    rm_ = gl_.rm.get();
  }
  void TearDown() override {
    test::GsFixture::TearDown();
    gl_.close();
  }

  uint32_t pixel(gpu::Surface* s, uint32_t x, uint32_t y) {
    const gpu::SurfaceDesc d = s->desc();
    auto mem =
        device_->create_offscreen_plain_surface(d.width, d.height, d.format, gpu::Pool::SystemMem);
    EXPECT_EQ(device_->get_render_target_data(s, mem.get()), gpu::kOk);
    gpu::LockedRect lr;
    EXPECT_EQ(mem->lock_rect(&lr, nullptr, 0), gpu::kOk);
    uint32_t v;
    std::memcpy(&v, static_cast<uint8_t*>(lr.bits) + y * lr.pitch + 4 * x, 4);
    mem->unlock_rect();
    return v;
  }

  test::GlFrameRig gl_;
  gpu::Device* device_ = nullptr;
  GsRenderer* rm_ = nullptr;
};

TEST_F(GsPipelineGl, FlatRedTriangleFromAGifPacketIsRedAtItsCentroid) {
  gpu::Surface* frame = device_->get_back_buffer(0);
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(device_->begin_scene(), gpu::kOk);
  ASSERT_EQ(device_->clear(0, nullptr, gpu::clear::kTarget, 0xff0000ffu, 1.0f, 0), gpu::kOk);
  ASSERT_EQ(rm_->RenderBeginFrame(), 0);

  // Pixels (100, 40), (300, 40), (200, 160): X and Y are 12.4 fixed point.
  test::Writer w(kBuf);
  w.gif_tag(10, 0, 1, kAd)
      .ad(gsreg::kFrame_1, uint64_t(8) << 16)      // FBP 0, FBW 8 (512 pixels), all channels
      .ad(gsreg::kZbuf_1, 88 | uint64_t(1) << 32)  // depth writes masked
      .ad(gsreg::kXyoffset_1, 0)
      .ad(gsreg::kScissor_1, (kWidth - 1) << 16 | uint64_t(kHeight - 1) << 48)
      .ad(gsreg::kTest_1, 0)
      .ad(gsreg::kPrim, uint64_t(GsPrimType::Triangle))  // flat, untextured, not blended
      .ad(gsreg::kRgbaq, 0x3f800000'80000080ull)         // R 0x80 (full), A 0x80
      .ad(gsreg::kXyz2, xyz(100 * 16, 40 * 16, 0))
      .ad(gsreg::kXyz2, xyz(300 * 16, 40 * 16, 0))
      .ad(gsreg::kXyz2, xyz(200 * 16, 160 * 16, 0));
  EmuGifProcess(kBuf, (w.here() - kBuf) / 16);
  ASSERT_EQ(rm_->RenderEndFrame(), 0);
  ASSERT_EQ(device_->end_scene(), gpu::kOk);
  EXPECT_EQ(rm_->stats().draws, 1u);
  EXPECT_EQ(rm_->stats().dropped, 0u);

  EXPECT_EQ(pixel(frame, 200, 80) & 0xffffff, 0xff0000u);
  // Outside the triangle the clear colour stays.
  EXPECT_EQ(pixel(frame, 100, 150) & 0xffffff, 0x0000ffu);
  EXPECT_EQ(pixel(frame, 200, 30) & 0xffffff, 0x0000ffu);
}

}  // namespace
