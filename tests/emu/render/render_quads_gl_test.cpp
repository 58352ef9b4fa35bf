// Screen quads and the copies between the surfaces that stand for GS memory, on a real OpenGL
// device (Mesa's llvmpipe through SDL's offscreen driver in CI) over the application's own
// render targets.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "emu/gif/gif.h"
#include "emu/render/gs_renderer.h"
#include "leak_check.h"
#include "platform/gpu/basic_device.h"
#include "platform/gpu/device.h"
#include "render_gl_pixels.h"
#include "shell/app_target_views.h"

// Drawing with the render effect on llvmpipe leaves two 56-byte blocks that Mesa (loaded through
// dlopen) never frees; the unwinder stops at the sanitizer runtime, so no library suppression
// matches them. Leak checking is off for this file only.
VDR3_SKIP_LEAK_CHECK_FOR_THIS_FILE();

namespace {

using test::ColorNear;
using test::GlPixels;

// Small enough that one texel of offset moves a sampled colour a long way.
constexpr uint32_t kWidth = 64, kHeight = 48;
constexpr uint32_t kBackground = 0xff204060;

uint64_t Frame(uint32_t fbp, uint32_t fbw) { return uint64_t(fbp) | uint64_t(fbw) << 16; }

class QuadsGl : public testing::Test {
 protected:
  void SetUp() override { start(0); }
  void TearDown() override { stop(); }

  void start(uint32_t multisample) {
    stop();
    EmuGsReset();
    if (!gpu_) gpu_ = gpu::create_gpu();
    ASSERT_NE(gpu_, nullptr) << "no OpenGL context (SDL_VIDEODRIVER=offscreen on Mesa)";
    gpu::PresentParams p;
    p.back_buffer_width = kWidth;
    p.back_buffer_height = kHeight;
    p.multisample = multisample;
    device = gpu_->create_device(0, gpu::DeviceType::Hal, p);
    ASSERT_NE(device, nullptr);
    state.targets.Remake(device.get(), device->get_back_buffer(0)->desc());
    rm = CreateRenderManager(&targets);
    ASSERT_NE(rm, nullptr);
    ASSERT_EQ(rm->OnDeviceCreated(device.get()), 0);
    ASSERT_EQ(rm->OnDeviceReset(), 0);
    targets.BeginFrame(device.get(), 0);  // the system object's buffer 0: the frame draws 1
    ASSERT_EQ(device->begin_scene(), gpu::kOk);
    ASSERT_EQ(rm->RenderBeginFrame(), 0);
    ASSERT_EQ(
        device->clear(0, nullptr, gpu::clear::kTarget | gpu::clear::kZBuffer, kBackground, 1.0f, 0),
        gpu::kOk);
  }
  void stop() {
    if (rm) {
      rm->RenderEndFrame();
      device->end_scene();
      rm->OnDeviceLost();
      rm->OnDeviceDestroyed();
      rm.reset();
    }
    state.targets.Release();
    device.reset();
  }

  // As the render-command dispatcher runs a command: the pending batch goes first.
  void command(uint32_t number) {
    rm->RenderBreakBatch();
    rm->RenderDeviceCommand(number, 0, 0, 0);
  }

  // A flat, untextured GS triangle over the whole 512 x 224 picture of the frame buffer at FBP;
  // RGBA in the GS order (R in the low byte, 0x80 full).
  void gs_cover(uint32_t fbp, uint32_t rgba) {
    GsRegisterFile& r = EmuGsRegisters();
    r.frame[0].raw = Frame(fbp, 8);
    r.zbuf[0].raw = 88 | uint64_t(1) << 32;  // depth writes masked
    r.xyoffset[0] = 0;
    r.scissor[0] = uint64_t(511) << 16 | uint64_t(223) << 48;
    r.test[0].raw = 0;
    r.prim.raw = uint64_t(GsPrimType::Triangle);
    r.current_rgba = rgba;  // a flat primitive's colour
    const GsVertex v[3] = {{0, 0, 0, rgba, 0, 0, 1, 0},
                           {2 * 512 * 16, 0, 0, rgba, 0, 0, 1, 0},
                           {0, 2 * 224 * 16, 0, rgba, 0, 0, 1, 0}};
    ASSERT_EQ(rm->RenderKickPrimitive(v, 3, 0), 0);
    rm->RenderBreakBatch();
  }

  const gpu::DeviceStateValues& device_state() const {
    return dynamic_cast<const gpu::BasicDevice&>(*device).state();
  }
  GlPixels read(gpu::Surface* s) { return test::GlReadBack(*device, s); }
  gpu::Surface* frame() { return device->get_back_buffer(0); }

  std::unique_ptr<gpu::Gpu> gpu_;
  std::unique_ptr<gpu::Device> device;
  AppDeviceState state;
  AppTargetSet targets{state};
  std::unique_ptr<GsRenderer> rm;
};

// The memory picture: four quadrants, channels below and above one half, so that a doubling
// would show on every one of them. The coverage tests use one colour.
constexpr uint32_t kQuadrants[4] = {0x40306080, 0xc0a01020, 0x10ff7f01, 0x80204060};
constexpr uint32_t kOneColour = 0x90283848;

uint32_t QuadrantTexel(uint32_t x, uint32_t y) {
  return kQuadrants[(y >= kHeight / 2) * 2 + (x >= kWidth / 2)];
}

// The picture is the texels times the white vertex colour: at its own brightness. A gradient
// centred on (127, 112, 128) stays there (doubled it showed as (254, 224, 255)).
TEST_F(QuadsGl, MemoryPictureIsDrawnAtItsOwnBrightnessAndTheDeviceStateComesBack) {
  gs_cover(0, 0x80008000);  // green: the device now holds a GS batch's state
  *rm->memory_picture_variable() = test::GlPicture(*device, kWidth, kHeight, QuadrantTexel);
  const gpu::DeviceStateValues before = device_state();
  command(3);
  EXPECT_EQ(device_state(), before);

  const GlPixels shown = read(frame());
  for (uint32_t q = 0; q < 4; ++q) {
    const uint32_t x = kWidth / 4 + (q & 1) * kWidth / 2, y = kHeight / 4 + (q >> 1) * kHeight / 2;
    EXPECT_TRUE(ColorNear(shown.at(x, y), kQuadrants[q], 2)) << "quadrant " << q;
  }
  *rm->memory_picture_variable() =
      test::GlPicture(*device, kWidth, kHeight, [](uint32_t, uint32_t) { return 0xff7f7080u; });
  command(3);
  EXPECT_TRUE(ColorNear(read(frame()).at(kWidth / 2, kHeight / 2), 0xff7f7080u, 2));

  // The cache set nothing again, so the next batch draws only if the state really came back.
  gs_cover(0, 0x80000080);
  EXPECT_TRUE(ColorNear(read(frame()).at(kWidth / 2, kHeight / 2), 0xffff0000, 1));
}

TEST_F(QuadsGl, ScreenQuadCoversFromItsCornerToHalfAPixelShortOfItsFarEdges) {
  auto picture = test::GlPicture(*device, 4, 4, [](uint32_t, uint32_t) { return kOneColour; });
  struct Case {
    int32_t x, y, w, h;
  };
  const Case cases[] = {{0, 0, int32_t(kWidth), int32_t(kHeight)}, {8, 4, 20, 12}, {40, 30, 3, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y << " size " << c.w << " x " << c.h);
    ASSERT_EQ(device->clear(0, nullptr, gpu::clear::kTarget, kBackground, 1.0f, 0), gpu::kOk);
    rm->RenderDrawTexturedQuadSaved(float(c.x), float(c.y), float(c.w), float(c.h), picture.get());
    const GlPixels shown = read(frame());
    // Pixels x .. x + w - 1 and y .. y + h - 1: the edges at x and x + w - 0.5 take the pixels
    // whose centres they cross or pass.
    for (int32_t y = std::max(c.y - 1, 0); y <= std::min(c.y + c.h, int32_t(kHeight) - 1); ++y) {
      for (int32_t x = std::max(c.x - 1, 0); x <= std::min(c.x + c.w, int32_t(kWidth) - 1); ++x) {
        const bool inside = x >= c.x && x < c.x + c.w && y >= c.y && y < c.y + c.h;
        const uint32_t want = inside ? kOneColour : kBackground;
        EXPECT_TRUE(ColorNear(shown.at(uint32_t(x), uint32_t(y)), want, 1)) << x << ", " << y;
      }
    }
  }
}

// Texels in blocks of 4 x 4, each block its own colour.
uint32_t BlockTexel(uint32_t x, uint32_t y) {
  const uint32_t bx = x / 4, by = y / 4;
  return 0xff000000 | (bx * 16 + 8) << 16 | (by * 20 + 10) << 8 | (((bx + by) & 1) * 0x80 + 0x20);
}

TEST_F(QuadsGl, MovieFrameInTheQuadStateShowsItsTexelsOneToOneAtBackBufferSize) {
  auto movie = test::GlPicture(*device, kWidth, kHeight, BlockTexel);
  rm->RenderSaveDeviceState();
  rm->RenderApplyQuadState();
  rm->RenderDrawTexturedQuad(0, 0, float(kWidth), float(kHeight), movie.get());
  rm->RenderRestoreDeviceState();

  const GlPixels shown = read(frame());
  // Pixels 1 to 3 of each block sample between texels of their own block only; pixel 0 of a
  // block reaches back into the one before.
  for (uint32_t y = 0; y < kHeight; ++y) {
    for (uint32_t x = 0; x < kWidth; ++x) {
      if (x % 4 == 0 || y % 4 == 0) continue;
      ASSERT_TRUE(ColorNear(shown.at(x, y), BlockTexel(x, y), 1)) << x << ", " << y;
    }
  }
}

// The frame: blocks of 8 x 8 pixels whose alpha differs from block to block.
uint32_t FrameBlock(uint32_t bx, uint32_t by) {
  const uint32_t alpha = (bx * 29 + by * 71 + 13) & 0xff;
  return alpha << 24 | (bx * 30) << 16 | (by * 40) << 8 | 0x55;
}

TEST_F(QuadsGl, CaptureAndRedrawPutsTheFramesAlphaIntoBlock32AndTheNextBatchDrawsItsOwnTarget) {
  for (uint32_t by = 0; by < kHeight / 8; ++by)
    for (uint32_t bx = 0; bx < kWidth / 8; ++bx) {
      const gpu::Rect r{int32_t(bx * 8), int32_t(by * 8), int32_t(bx * 8 + 8), int32_t(by * 8 + 8)};
      ASSERT_EQ(device->clear(1, &r, gpu::clear::kTarget, FrameBlock(bx, by), 1.0f, 0), gpu::kOk);
    }
  command(16);

  gpu::Surface* block32 = state.targets.block32()->surface;
  const GlPixels redrawn = read(block32);
  for (uint32_t y = 0; y < kHeight; ++y) {
    for (uint32_t x = 0; x < kWidth; ++x) {
      if (x % 8 == 0 || y % 8 == 0) continue;  // samples reaching into the block before
      // Alpha follows the colour-write mask the frame's state left (red, green and blue at the
      // frame's start); the readers of the block look at the colour.
      const uint32_t a = FrameBlock(x / 8, y / 8) >> 24;
      ASSERT_TRUE(ColorNear(redrawn.at(x, y) & 0xffffff, a << 16 | a << 8 | a, 1))
          << x << ", " << y;
    }
  }

  gs_cover(0, 0x80000080);
  EXPECT_TRUE(ColorNear(read(frame()).at(kWidth / 2, kHeight / 2), 0xffff0000, 1));
  EXPECT_EQ(read(block32).words, redrawn.words);
}

// Four colours, one a quadrant, filled into a surface of any size.
constexpr uint32_t kCopyColours[4] = {0xff3060c0, 0x80c03060, 0xff10e010, 0x40f0f0a0};

void FillQuadrants(gpu::Device& device, gpu::Surface* s) {
  const int32_t w = int32_t(s->desc().width), h = int32_t(s->desc().height);
  for (uint32_t q = 0; q < 4; ++q) {
    const int32_t x = (q & 1) * w / 2, y = (q >> 1) * h / 2;
    const gpu::Rect r{x, y, x + w / 2, y + h / 2};
    ASSERT_EQ(device.color_fill(s, &r, kCopyColours[q]), gpu::kOk);
  }
}

TEST_F(QuadsGl, TextureToFrameCopiesTheNamedSourceIntoTheFramesTarget) {
  struct Case {
    const char* name;
    uint32_t command, multisample, tbp0, fbp, fbw;
    std::function<gpu::Surface*()> source, destination;
  };
  const Case cases[] = {
      // Row 1's half-size target, point-sampled up to the whole frame.
      {"row target", 13, 0, 1024, 0, 8,
       [this] {
         targets.set_row_current_level(1, 1);
         return state.targets.cell(1, 1)->surface;
       },
       [this] { return frame(); }},
      // The multisampled scene capture, resolved and filtered down into row 0's half size.
      {"scene capture", 15, 4, 544, 16, 4, [this] { return state.targets.scene_capture(); },
       [this] { return state.targets.cell(0, 1)->surface; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    start(c.multisample);
    gpu::Surface* src = c.source();
    gpu::Surface* dst = c.destination();
    ASSERT_NE(src, nullptr);
    ASSERT_NE(dst, nullptr);
    EXPECT_EQ(src->desc().multisample, c.multisample);
    FillQuadrants(*device, src);
    ASSERT_EQ(device->color_fill(dst, nullptr, kBackground), gpu::kOk);
    GsRegisterFile& r = EmuGsRegisters();
    r.tex0[0].raw = c.tbp0;
    r.frame[0].raw = Frame(c.fbp, c.fbw);
    command(c.command);

    const GlPixels copied = read(dst);
    for (uint32_t q = 0; q < 4; ++q) {
      const uint32_t x = copied.width / 4 + (q & 1) * copied.width / 2;
      const uint32_t y = copied.height / 4 + (q >> 1) * copied.height / 2;
      EXPECT_TRUE(ColorNear(copied.at(x, y), kCopyColours[q], 1)) << "quadrant " << q;
    }
  }
}

}  // namespace
