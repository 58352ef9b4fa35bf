// Texture coordinates as the renderer writes them: the UV scale of GS primitives over the
// texture size the texture cache makes, and the 16-bit coordinates of stage strips read the
// same way whether a prepared record draws them or the captured streams do.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "emu/render/gs_renderer.h"
#include "emu/vertex/vertex_manager.h"
#include "render_doubles.h"
#include "stage_strip.h"

namespace {

TEST(TextureCoordinates, UvScaleFollowsTheClampedTextureSize) {
  struct Case {
    uint32_t tw_th;
    uint32_t u1;   // the sprite's right edge, texel units x 16
    float texels;  // the side of the texture the cache makes
  };
  // TW and TH above 10 make a 1024-texel texture: the coordinates must be scaled by that size.
  const Case cases[] = {{4, 256, 16}, {10, 4096, 1024}, {11, 4096, 1024}, {15, 4096, 1024}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tw_th);
    test::RecordedFrame f;
    ASSERT_TRUE(f.start());
    GsRegisterFile& r = EmuGsRegisters();
    r.frame[0].raw = 0;
    r.test[0].raw = 0;
    r.tex0[0].raw = uint64_t(4000) | uint64_t(c.tw_th) << 26 | uint64_t(c.tw_th) << 30;
    r.prim.raw = uint64_t(GsPrimType::Sprite) | 1u << 4 | 1u << 8;  // textured, UV
    const GsVertex v[2] = {{0x8000, 0x8000, 1, 0x80808080u, 0, 0, 1, 0},
                           {0x8100, 0x8100, 1, 0x80808080u, c.u1, c.u1, 1, 0}};
    ASSERT_EQ(f.rm->RenderKickPrimitive(v, 2, 0), 0);
    f.rm->RenderEndFrame();
    ASSERT_EQ(f.device->draws().size(), 1u);
    const std::vector<uint8_t>& vertices = f.device->draws()[0].vertices;
    ASSERT_EQ(vertices.size(), 4u * 28);
    float top_right[2], bottom_right[2];
    std::memcpy(top_right, vertices.data() + 28 + 20, 8);
    std::memcpy(bottom_right, vertices.data() + 2 * 28 + 20, 8);
    const float edge = (float(c.u1) - 8) / (16 * c.texels);
    EXPECT_FLOAT_EQ(top_right[0], edge);
    EXPECT_FLOAT_EQ(bottom_right[1], edge);
  }
}

// A frame-buffer texture (TBP0 0) stands for a picture of 8192 x 3584 texel units: 3584 is no
// power of two, so each V is a true quotient, to the bit, however the division is done.
TEST(TextureCoordinates, FrameBufferSpritesDivideByTheFrameSizeExactly) {
  test::RecordedFrame f;
  ASSERT_TRUE(f.start());
  GsRegisterFile& r = EmuGsRegisters();
  r.frame[0].raw = 0;
  r.test[0].raw = 0;
  r.tex0[0].raw = uint64_t(10) << 26 | uint64_t(10) << 30;        // TBP0 0
  r.prim.raw = uint64_t(GsPrimType::Sprite) | 1u << 4 | 1u << 8;  // textured, UV
  constexpr uint32_t kSprites = 200;
  std::vector<GsVertex> v(2 * kSprites);
  for (uint32_t i = 0; i < kSprites; ++i) {
    const uint32_t s = (i * 613) % 0x3ff0, t = (i * 37) % 0x3ff0 + 8;
    v[2 * i] = {0x8000, 0x8000, 1, 0x80808080u, s, t, 1, 0};
    v[2 * i + 1] = {0x8100, 0x8100, 1, 0x80808080u, s + 8, t + 8, 1, 0};
  }
  ASSERT_EQ(f.rm->RenderKickPrimitive(v.data(), int(v.size()), 0), 0);
  f.rm->RenderEndFrame();
  ASSERT_EQ(f.device->draws().size(), 1u);
  const std::vector<uint8_t>& out = f.device->draws()[0].vertices;
  ASSERT_EQ(out.size(), 4u * 28 * kSprites);
  auto bits = [](float x) {
    uint32_t b;
    std::memcpy(&b, &x, 4);
    return b;
  };
  for (uint32_t i = 0; i < kSprites; ++i) {
    const GsVertex& v0 = v[2 * i];
    const GsVertex& v1 = v[2 * i + 1];
    float top_left[2], bottom_right[2];
    std::memcpy(top_left, out.data() + (4 * i) * 28 + 20, 8);
    std::memcpy(bottom_right, out.data() + (4 * i + 2) * 28 + 20, 8);
    EXPECT_EQ(bits(top_left[0]), bits((float(v0.s) + 8) / 8192)) << i;
    EXPECT_EQ(bits(top_left[1]), bits((float(v0.t) + 8) / 3584)) << i;
    EXPECT_EQ(bits(bottom_right[0]), bits((float(v1.s) - 8) / 8192)) << i;
    EXPECT_EQ(bits(bottom_right[1]), bits((float(v1.t) - 8) / 3584)) << i;
  }
}

class StripCoordinates : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(frame.start(640, 480));
    vm = VtxCreateManager();
    ASSERT_EQ(vm->VtxOnCreateDevice(frame.device.get()), 0);
    g_render_manager = frame.rm.get();
    g_vertex_manager = vm.get();
    GsRegisterFile& r = EmuGsRegisters();
    r.frame[0].raw = 0;
    r.test[0].raw = 0;
    r.prim.raw = uint64_t(GsPrimType::TriangleStrip) | 1u << 4;  // textured, STQ
  }
  void TearDown() override {
    g_render_manager = nullptr;
    g_vertex_manager = nullptr;
    vm->VtxOnDestroyDevice();
  }
  test::RecordedFrame frame;
  std::unique_ptr<VertexManager> vm;
  test::StageStrip strip;
};

TEST_F(StripCoordinates, CoordinatesAbove0x7fffReadAsUnsignedOnBothPaths) {
  strip.write(0xfff09000u);  // u 0x9000, v 0xfff0
  const float expected[2] = {float(0x9000), float(0xfff0)};

  // Drawn from the captured streams: no record is prepared.
  strip.draw();
  frame.rm->RenderEndFrame();
  ASSERT_EQ(frame.device->draws().size(), 1u);
  const gpu::RecordedDraw& d = frame.device->draws()[0];
  ASSERT_EQ(d.call, "DrawIndexedPrimitiveUP");
  float fallback[2];
  std::memcpy(fallback, d.vertices.data() + 28, 8);
  EXPECT_EQ(fallback[0], expected[0]);
  EXPECT_EQ(fallback[1], expected[1]);

  // Prepared by the vertex manager: the strip's first vertex in the record's buffer.
  vm->VtxCreateScr(test::kStripDescriptor);
  const VtxDrawInfo* info =
      vm->VtxFindBlock(strip.positions, strip.normals, strip.texcoords, strip.colours, 0, 0);
  ASSERT_NE(info, nullptr);
  ASSERT_TRUE(info->record && info->record->vertex_buffer);
  void* p = nullptr;
  ASSERT_EQ(info->record->vertex_buffer->lock(0, 0, &p, 0), gpu::kOk);
  // Welding may reorder the strip's vertices: vertex 0 is the one at the origin.
  float prepared[2] = {-1, -1};
  for (uint32_t i = 0; i < info->vertex_count; ++i) {
    const uint8_t* v = static_cast<uint8_t*>(p) + 36 * (info->first_vertex + i);
    float pos[2];
    std::memcpy(pos, v, 8);
    if (pos[0] == 0 && pos[1] == 0) std::memcpy(prepared, v + 28, 8);
  }
  info->record->vertex_buffer->unlock();
  EXPECT_EQ(prepared[0], expected[0]);
  EXPECT_EQ(prepared[1], expected[1]);
}

}  // namespace
