// Render commands 1 (blur of the screen-filter target) and 14 (capture of the frame into row 0)
// from a GIF packet, on the recording device with the whole target table.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "../gs_doubles.h"
#include "emu/gif/gif.h"
#include "emu/render/gs_renderer.h"
#include "render_doubles.h"

namespace {

// Sends render commands through the GIF as A+D register writes and checks what reaches the device.
// The fixture publishes its render manager and texture cache through the global pointers, since
// EmuGifProcess is given only an address and a size. Tests then compare the recorded calls, copy
// and fill rectangles, target flags and current levels with the expected ones.
constexpr uint64_t kAd = 0xe;
constexpr uint8_t kRenderCommandReg = 100, kArgumentsReg = 127;
constexpr uint32_t kBuf = 0x00100000;
constexpr uint32_t kWidth = 640, kHeight = 480;

class RenderCommands : public testing::Test {
 protected:
  // start() comes first: it creates the manager published here and resets the GS registers, so a
  // register set before it would be lost.
  void SetUp() override {
    ASSERT_TRUE(frame.start(kWidth, kHeight));
    g_render_manager = frame.rm.get();
    g_texture_cache = &cache;
    EmuGsRegisters().frame[0].raw = 0;
  }
  // The globals point into members of this fixture, so they are cleared before those are
  // destroyed.
  void TearDown() override {
    g_render_manager = nullptr;
    g_texture_cache = nullptr;
  }
  // A triangle left pending in the batch, then the command as the packet builder writes it.
  void pending_triangle_then_command(uint32_t command) {
    GsRegisterFile& r = EmuGsRegisters();
    r.prim.raw = uint64_t(GsPrimType::Triangle);
    const GsVertex v[3] = {
        {0, 0, 0, 0, 0, 0, 1, 0}, {160, 0, 0, 0, 0, 0, 1, 0}, {0, 160, 0, 0, 0, 0, 1, 0}};
    ASSERT_EQ(frame.rm->RenderKickPrimitive(v, 3, 0), 0);
    test::Writer w(kBuf);
    // The command number sits in the top byte of the register's data: 14 is written as
    // 0x0E00000000000000.
    w.gif_tag(2, 0, 1, kAd).ad(kRenderCommandReg, uint64_t(command) << 56).ad(kArgumentsReg, 0);
    EmuGifProcess(kBuf, (w.here() - kBuf) / 16);
  }
  // The device calls from the first draw on, without state settings.
  std::vector<std::string> draws_and_copies() {
    std::vector<std::string> out;
    // rfind at position 0 is a prefix test. Only the call's name is kept, so its arguments do not
    // affect the comparison.
    for (const std::string& c : frame.device->calls())
      if (c.rfind("Draw", 0) == 0 || c.rfind("StretchRect", 0) == 0 || c.rfind("ColorFill", 0) == 0)
        out.push_back(c.substr(0, c.find(' ')));
    return out;
  }
  gpu::Surface* row(uint32_t r, uint32_t level) { return frame.targets->row_surface(r, level); }

  test::RecordedFrame frame;
  test::FakeTextureCache cache;
};

void expect_rect(const std::optional<gpu::Rect>& got, gpu::Rect want, const char* what) {
  // A missing rectangle returns here, before got is dereferenced.
  ASSERT_TRUE(got.has_value()) << what;
  EXPECT_EQ(got->left, want.left) << what;
  EXPECT_EQ(got->top, want.top) << what;
  EXPECT_EQ(got->right, want.right) << what;
  EXPECT_EQ(got->bottom, want.bottom) << what;
}

TEST_F(RenderCommands, BlurGoesHalfToQuarterAndBackThenWhitensTheHalfTargetsBorder) {
  pending_triangle_then_command(1);
  // The pending batch is drawn before the target is read.
  EXPECT_EQ(draws_and_copies(),
            (std::vector<std::string>{"DrawIndexedPrimitiveUP", "StretchRect", "StretchRect",
                                      "ColorFill", "ColorFill", "ColorFill", "ColorFill"}));
  const auto& copies = frame.device->copies;
  ASSERT_EQ(copies.size(), 2u);
  gpu::Surface* half = row(1, 1);
  gpu::Surface* quarter = row(1, 2);
  EXPECT_EQ(copies[0].src, half);
  EXPECT_EQ(copies[0].dst, quarter);
  EXPECT_EQ(copies[1].src, quarter);
  EXPECT_EQ(copies[1].dst, half);
  for (const auto& c : copies) {
    EXPECT_FALSE(c.src_rect.has_value());  // whole surfaces
    EXPECT_FALSE(c.dst_rect.has_value());
    EXPECT_EQ(c.filter, gpu::TexFilter::Linear);
  }
  const int32_t w = kWidth / 2, h = kHeight / 2;
  // Right and bottom are exclusive. With w = 320 and h = 240 the strips are row 0, row 239, column
  // 0 and column 319, each one pixel thick, and the corners are filled twice.
  const gpu::Rect border[4] = {{0, 0, w, 1}, {0, h - 1, w, h}, {0, 0, 1, h}, {w - 1, 0, w, h}};
  const auto& fills = frame.device->fills;
  ASSERT_EQ(fills.size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(fills[i].surface, half) << i;
    EXPECT_EQ(fills[i].color, 0xffffffffu) << i;
    expect_rect(fills[i].rect, border[i], "border");
  }
}

TEST_F(RenderCommands, CaptureShrinksTheFrameIntoRowZerosHalfTargetAndMakesItBlock512) {
  pending_triangle_then_command(14);
  EXPECT_EQ(draws_and_copies(),
            (std::vector<std::string>{"DrawIndexedPrimitiveUP", "StretchRect"}));
  const auto& copies = frame.device->copies;
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(copies[0].src, frame.device->get_back_buffer(0));
  EXPECT_EQ(copies[0].dst, row(0, 1));
  // For 640 x 480 the source is {2, 2, 636, 476} and the destination {0, 0, 164, 124}, which is
  // only part of the 320 x 240 half target.
  expect_rect(copies[0].src_rect, {2, 2, int32_t(kWidth) - 4, int32_t(kHeight) - 4}, "from");
  expect_rect(copies[0].dst_rect, {0, 0, int32_t(kWidth / 2 / 2 + 4), int32_t(kHeight / 2 / 2 + 4)},
              "to");
  EXPECT_EQ(copies[0].filter, gpu::TexFilter::Linear);
  EXPECT_TRUE(cache.flags[0]);
  EXPECT_EQ(frame.targets->current[0], 1);

  // Block 512 now reads with the half target's scale: UV 2048, 896 is its middle.
  GsRegisterFile& r = EmuGsRegisters();
  r.prim.raw = uint64_t(GsPrimType::Triangle) | 1u << 4 | 1u << 8;
  r.tex0[0].raw = 512 | 1ull << 34;
  // UV has four fraction bits, so 2048, 896 is texel 128, 56. That is the middle of 256 x 112,
  // half of the 512 x 224 GS frame.
  const GsVertex v[3] = {
      {0, 0, 0, 0, 2048, 896, 1, 0}, {16, 0, 0, 0, 0, 0, 1, 0}, {0, 16, 0, 0, 0, 0, 1, 0}};
  ASSERT_EQ(frame.rm->RenderKickPrimitive(v, 3, 0), 0);
  frame.rm->RenderEndFrame();
  const auto& d = frame.device->draws();
  // Draw 0 is the triangle flushed by the command; draw 1 is the textured one, sent by
  // RenderEndFrame.
  ASSERT_EQ(d.size(), 2u);
  float uv[2];
  std::memcpy(uv, d[1].vertices.data() + 20, 8);
  EXPECT_FLOAT_EQ(uv[0], 0.5f);
  EXPECT_FLOAT_EQ(uv[1], 0.5f);
}

TEST_F(RenderCommands, SkippedFrameNeitherBlursNorCaptures) {
  for (uint32_t command : {1u, 14u}) {
    // Runs again for each command to get a fresh device, targets and manager, so the copy and fill
    // lists start empty and the current levels at -1. The skip flag must be set afterwards, on the
    // new manager. The cache is not rebuilt, so a flag set by the first command would still show
    // in the second pass.
    SetUp();
    frame.rm->set_frame_skipped(true);
    test::Writer w(kBuf);
    w.gif_tag(2, 0, 1, kAd).ad(kRenderCommandReg, uint64_t(command) << 56).ad(kArgumentsReg, 0);
    EmuGifProcess(kBuf, (w.here() - kBuf) / 16);
    EXPECT_TRUE(frame.device->copies.empty()) << command;
    EXPECT_TRUE(frame.device->fills.empty()) << command;
    EXPECT_FALSE(cache.flags[0]) << command;
    EXPECT_EQ(frame.targets->current[0], -1) << command;
  }
}

}  // namespace
