// The projection every batch is drawn with, as the programs see it at the draw: GS coordinates
// (12.4 fixed point, offset by XYOFFSET) onto the target the FRAME names, micro-program and grid
// matrices from VU1 memory onto the same screen; and the sprite corners and texel edges.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "emu/gif/gif.h"
#include "emu/render/gs_renderer.h"
#include "emu/vif/vif1.h"
#include "render_doubles.h"

namespace {

using Vec4 = std::array<float, 4>;

// Row vector times a 4 x 4 matrix in Direct3D's row order.
Vec4 times(const Vec4& v, const std::vector<float>& m) {
  Vec4 out{};
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) out[c] += v[r] * m[size_t(r * 4 + c)];
  return out;
}
Vec4 times(const Vec4& v, const float m[16]) { return times(v, std::vector<float>(m, m + 16)); }

void expect_near(const Vec4& got, const Vec4& want, const char* what) {
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], want[i], 1e-4f) << what << " component " << i;
}

using test::float_bits;
using test::put_vu_matrix;

class Projection : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(frame.start());
    device = frame.device.get();
    rm = frame.rm.get();
  }
  void kick(const std::vector<GsVertex>& v) {
    ASSERT_EQ(rm->RenderKickPrimitive(v.data(), int(v.size()), 0), 0);
  }
  void TearDown() override { g_texture_cache = nullptr; }
  std::vector<float> param(const char* name) { return frame.param(name); }

  test::RecordedFrame frame;
  test::EffectRecordingDevice* device = nullptr;
  GsRenderer* rm = nullptr;
};

// Where a GS pixel position (in pixels, after the offset) lies in clip space on a w x h target.
Vec4 clip_of_pixel(float x, float y, float z, float w, float h) {
  return {x / (w / 2) - 1, 1 - y / (h / 2), z / 65536, 1};
}

TEST_F(Projection, GsBatchMapsTheOffsetFrameOntoTheWholeTargetOfItsSize) {
  constexpr int kFrame = -1, kScene = -2;
  struct Case {
    uint32_t fbp, fbw;
    uint32_t ofx, ofy;
    float w, h;      // the GS size of the target
    int row, level;  // the target drawn into: a table cell, the frame or the scene capture
  } cases[] = {
      {0, 10, 0, 0, 512, 224, kFrame, 0},            // the frame: any FBW
      {8, 8, 0x6c00, 0x7900, 512, 224, kFrame, 0},   // the other frame buffer, 2D offsets
      {16, 4, 0x7800, 0x7c80, 256, 112, 0, 1},       // row 0, half size
      {32, 2, 0x100, 0x80, 128, 56, 1, 2},           // row 1, quarter
      {44, 1, 0, 0x10, 64, 28, 4, 3},                // row 4, the 64 x 28 target
      {17, 8, 0x8000, 0x8000, 512, 224, kScene, 0},  // the scene capture target
  };
  test::FakeTextureCache cache;
  g_texture_cache = &cache;
  for (const Case& c : cases) {
    SetUp();
    cache.flags = {};
    GsRegisterFile& r = EmuGsRegisters();
    r.frame[0].raw = c.fbp | uint64_t(c.fbw) << 16;
    r.xyoffset[0] = c.ofx | uint64_t(c.ofy) << 32;
    r.prim.raw = uint64_t(GsPrimType::Triangle);
    kick({{0, 0, 0, 0x80808080u, 0, 0, 1, 0},
          {16, 0, 0, 0x80808080u, 0, 0, 1, 0},
          {0, 16, 0, 0x80808080u, 0, 0, 1, 0}});
    rm->RenderEndFrame();
    ASSERT_EQ(device->draws().size(), 1u) << c.fbp;
    const gpu::RecordedDraw& d = device->draws()[0];
    EXPECT_EQ(d.vertex_program, 3) << c.fbp;  // untextured
    gpu::Surface* target = c.row == kFrame   ? device->get_back_buffer(0)
                           : c.row == kScene ? frame.targets->scene.get()
                                             : frame.targets->row_surface(c.row, c.level);
    EXPECT_EQ(d.render_target, target) << c.fbp;
    if (c.row >= 0) {
      // The row becomes readable as a texture, at the level drawn into.
      EXPECT_TRUE(cache.flags[size_t(c.row)]) << c.fbp;
      EXPECT_EQ(frame.targets->current[c.row], c.level) << c.fbp;
    }
    const std::vector<float> m = param("matSpriteProjection");
    ASSERT_EQ(m.size(), 16u);
    const float ox = float(c.ofx), oy = float(c.ofy);
    expect_near(times(Vec4{ox, oy, 0, 1}, m), {-1, 1, 0, 1}, "top left");
    expect_near(times(Vec4{ox + 16 * c.w, oy + 16 * c.h, 65536, 1}, m), {1, -1, 1, 1},
                "bottom right");
    expect_near(times(Vec4{ox + 16 * 10, oy + 16 * 3, 16384, 1}, m),
                clip_of_pixel(10, 3, 16384, c.w, c.h), "pixel (10, 3)");
  }
  g_texture_cache = nullptr;
}

TEST_F(Projection, MicroProgramWorldIsTheVuMatrixOntoTheOffsetScreen) {
  // A model matrix that scales by 2 and moves to (1800, 1900, 300); the offsets of a 512 x 224
  // frame centred at (2048, 2048).
  const float model[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 1800, 1900, 300, 1};
  EmuVu1Memory& vu = EmuVu1();
  vu.itop = 40;
  vu.tops = 200;
  put_vu_matrix(vu.itop + 6, model);
  vu.data[vu.tops][0] = 3;  // vertices
  GsRegisterFile& r = EmuGsRegisters();
  r.frame[0].raw = 0;
  r.xyoffset[0] = uint64_t(2048 - 256) * 16 | uint64_t(2048 - 112) * 16 << 32;
  r.prim.raw = uint64_t(GsPrimType::TriangleStrip) | 1u << 4;
  ASSERT_EQ(rm->RenderRunMicroProgram(0), 0);
  rm->RenderEndFrame();
  ASSERT_EQ(device->draws().size(), 1u);
  const std::vector<float> world = param("matWorld");
  ASSERT_EQ(world.size(), 16u);
  for (const Vec4& p : {Vec4{0, 0, 0, 1}, Vec4{10, -20, 5, 1}, Vec4{-3, 7, 100, 1}}) {
    const Vec4 gs = times(p, model);  // GS pixels of the model point
    expect_near(times(p, world),
                clip_of_pixel(gs[0] - (2048 - 256), gs[1] - (2048 - 112), gs[2], 512, 224),
                "model point");
  }
}

TEST_F(Projection, GridBatchTakesItsViewProductAndConstantsFromTops) {
  EmuVu1Memory& vu = EmuVu1();
  vu.tops = 8;
  vu.itop = 0;
  vu.data[vu.tops][0] = 2;         // vertices per row
  vu.data[vu.tops + 1022][0] = 0;  // grid program 12
  // Two matrices whose product depends on the order.
  const float a[16] = {0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};    // swaps x and y
  const float b[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 100, 0, 0, 1};  // moves x by 100
  const float tex[16] = {0.5f, 0, 0, 0, 0, 0.25f, 0, 0, 0, 0, 1, 0, 3, 4, 0, 1};
  put_vu_matrix(vu.tops + 1012, a);
  put_vu_matrix(vu.tops + 1016, b);
  put_vu_matrix(vu.tops + 964, tex);
  const float scale[4] = {1.5f, 2.5f, -10, 0.75f}, trans[4] = {7, 8, 50, 0.125f};
  for (int i = 0; i < 4; ++i) {
    vu.data[vu.tops + 1020][i] = float_bits(scale[i]);
    vu.data[vu.tops + 1021][i] = float_bits(trans[i]);
  }
  vu.capture.list_count = 2;
  GsRegisterFile& r = EmuGsRegisters();
  r.frame[0].raw = 16 | uint64_t(4) << 16;  // row 0, half size: 256 x 112
  r.xyoffset[0] = uint64_t(0x400) | uint64_t(0x200) << 32;
  r.prim.raw = uint64_t(GsPrimType::TriangleStrip) | 1u << 4;
  ASSERT_EQ(rm->RenderRunMicroProgram(29), 0);
  rm->RenderEndFrame();
  ASSERT_EQ(device->draws().size(), 1u);
  EXPECT_EQ(device->draws()[0].vertex_program, 12);

  const std::vector<float> view = param("matWaterWorldView");
  ASSERT_EQ(view.size(), 16u);
  // (1, 2, 3) x a = (2, 1, 3); then x b = (102, 1, 3).
  expect_near(times(Vec4{1, 2, 3, 1}, view), {102, 1, 3, 1}, "view");
  const std::vector<float> adjust = param("matWaterAdjust");
  ASSERT_EQ(adjust.size(), 16u);
  expect_near(times(Vec4{0x400 / 16.0f + 20, 0x200 / 16.0f + 30, 32768, 1}, adjust),
              clip_of_pixel(20, 30, 32768, 256, 112), "adjust");
  EXPECT_EQ(param("matWaterTexture"), std::vector<float>(tex, tex + 16));
  EXPECT_EQ(param("vecWaterScale"), std::vector<float>(scale, scale + 4));
  EXPECT_EQ(param("vecWaterTrans"), std::vector<float>(trans, trans + 4));
}

// The four corners of a sprite as drawn: position and the texture coordinates of each.
struct Corner {
  float x, y;
  uint32_t rgba;
  float t0[2], t1[2];
};
std::vector<Corner> corners(const gpu::RecordedDraw& d) {
  std::vector<Corner> out;
  for (size_t i = 0; i + d.stride <= d.vertices.size(); i += d.stride) {
    Corner c{};
    const uint8_t* v = d.vertices.data() + i;
    std::memcpy(&c.x, v, 4);
    std::memcpy(&c.y, v + 4, 4);
    std::memcpy(&c.rgba, v + 16, 4);
    if (d.stride >= 28) std::memcpy(c.t0, v + 20, 8);
    if (d.stride >= 36) std::memcpy(c.t1, v + 28, 8);
    out.push_back(c);
  }
  return out;
}

TEST_F(Projection, SpriteCornersAndTexelEdgesByKind) {
  // V0 at pixel (10, 20), V1 at pixel (30, 40); a 16 x 16 texture (TW = TH = 4).
  struct Case {
    const char* kind;
    uint64_t prim_bits;
    uint64_t drawing_mode;
    float right;  // the right edge as drawn
    bool current_colour;
    Corner a, c;  // top left and bottom right as expected (position and coordinates)
  } cases[] = {
      {"untextured flat", 0, 0, 31 * 16, true, {160, 320, 0, {}, {}}, {31 * 16, 640, 0, {}, {}}},
      {"untextured gouraud",
       1u << 3,
       0,
       31 * 16,
       false,
       {160, 320, 0, {}, {}},
       {31 * 16, 640, 0, {}, {}}},
      // UV 0 and 256: half a texel in from each edge.
      {"UV",
       1u << 4 | 1u << 8,
       0,
       30 * 16,
       false,
       {160, 320, 0, {8.0f / 256, 8.0f / 256}, {}},
       {30 * 16, 640, 0, {248.0f / 256, 248.0f / 256}, {}}},
      // STQ: S and T as given, not divided by Q.
      {"STQ",
       1u << 4,
       0,
       31 * 16,
       false,
       {160, 320, 0, {0.25f, 0.5f}, {}},
       {31 * 16, 640, 0, {0.75f, 1.0f}, {}}},
      // Drawing mode 22: the UV edges, and coordinate 1 from the vertex extras.
      {"mode 22",
       1u << 4 | 1u << 8,
       22,
       30 * 16,
       true,
       {160, 320, 0, {8.0f / 256, 8.0f / 256}, {1024.0f / 4096, 448.0f / 1792}},
       {30 * 16,
        640,
        0,
        {248.0f / 256, 248.0f / 256},
        {(2048.0f - 24) / 4096, (896.0f - 24) / 1792}}},
  };
  for (const Case& c : cases) {
    SetUp();
    GsRegisterFile& r = EmuGsRegisters();
    r.frame[0].raw = 0;
    r.prim.raw = uint64_t(GsPrimType::Sprite) | c.prim_bits;
    r.tex0[0].raw = 1000 | 4ull << 26 | 4ull << 30 | 1ull << 34;  // TW 4, TH 4, TCC
    r.drawing_mode = c.drawing_mode;
    r.current_rgba = 0x11223344;
    const bool stq = (c.prim_bits & (1u << 4)) && !(c.prim_bits & (1u << 8));
    GsVertex v0{160,  320, 7, 0x80402010u, stq ? float_bits(0.25f) : 0, stq ? float_bits(0.5f) : 0,
                1024, 448};
    GsVertex v1{
        480,  640, 9, 0x01020304u, stq ? float_bits(0.75f) : 256, stq ? float_bits(1.0f) : 256,
        2048, 896};
    if (stq) v0.q = v1.q = 2;  // must not divide
    kick({v0, v1});
    rm->RenderEndFrame();
    ASSERT_EQ(device->draws().size(), 1u) << c.kind;
    const gpu::RecordedDraw& d = device->draws()[0];
    EXPECT_EQ(d.indices, (std::vector<uint16_t>{1, 0, 2, 0, 3, 2})) << c.kind;
    const std::vector<Corner> k = corners(d);
    ASSERT_EQ(k.size(), 4u) << c.kind;
    const float left[4] = {160, c.right, c.right, 160}, top[4] = {320, 320, 640, 640};
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(k[size_t(i)].x, left[i]) << c.kind << " corner " << i;
      EXPECT_EQ(k[size_t(i)].y, top[i]) << c.kind << " corner " << i;
      EXPECT_EQ(k[size_t(i)].rgba, c.current_colour ? 0x11223344u : 0x80402010u) << c.kind;
      float z, w;
      std::memcpy(&z, d.vertices.data() + size_t(i) * d.stride + 8, 4);
      std::memcpy(&w, d.vertices.data() + size_t(i) * d.stride + 12, 4);
      EXPECT_EQ(z, 7.0f) << c.kind;  // V0's Z for all four
      EXPECT_EQ(w, 1.0f) << c.kind;
    }
    for (int j = 0; j < 2; ++j) {
      EXPECT_FLOAT_EQ(k[0].t0[j], c.a.t0[j]) << c.kind;
      EXPECT_FLOAT_EQ(k[2].t0[j], c.c.t0[j]) << c.kind;
      EXPECT_FLOAT_EQ(k[0].t1[j], c.a.t1[j]) << c.kind;
      EXPECT_FLOAT_EQ(k[2].t1[j], c.c.t1[j]) << c.kind;
    }
    // B takes the right coordinates with the top ones, D the left with the bottom.
    EXPECT_FLOAT_EQ(k[1].t0[0], c.c.t0[0]) << c.kind;
    EXPECT_FLOAT_EQ(k[1].t0[1], c.a.t0[1]) << c.kind;
    EXPECT_FLOAT_EQ(k[3].t0[0], c.a.t0[0]) << c.kind;
    EXPECT_FLOAT_EQ(k[3].t0[1], c.c.t0[1]) << c.kind;
  }
}

}  // namespace
