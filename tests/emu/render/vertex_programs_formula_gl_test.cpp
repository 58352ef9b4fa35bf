// The vertex programs' own arithmetic on a real OpenGL context (Mesa's llvmpipe through SDL's
// offscreen driver in CI): one quad per case through one program, read back where it must land,
// where it must not, and the colour or texture coordinate it hands the pixel program.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "emu/gif/gif.h"
#include "emu/render/gs_renderer.h"
#include "emu/render/render_effect.h"
#include "leak_check.h"
#include "platform/gpu/device.h"
#include "platform/gpu/effect.h"
#include "render_doubles.h"

// Drawing with the render effect on llvmpipe leaves two 56-byte blocks that Mesa (loaded through
// dlopen) never frees; the unwinder stops at the sanitizer runtime, so no library suppression
// matches them. Leak checking is off for this file only.
VDR3_SKIP_LEAK_CHECK_FOR_THIS_FILE();

namespace {

using gpu::DeclType;
using gpu::DeclUsage;
using gpu::kOk;

struct Vertex {
  float pos[4];
  float weight;
  uint8_t bones[4];
  float normal[3];
  uint32_t color;  // GS order: R in the low byte
  float tex0[4];
};
static_assert(sizeof(Vertex) == 56);

using Rgba = std::array<float, 4>;

uint32_t argb(const Rgba& c) {
  auto b = [](float v) { return uint32_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  return b(c[3]) << 24 | b(c[0]) << 16 | b(c[1]) << 8 | b(c[2]);
}
uint32_t gs_rgba(const Rgba& c) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= uint32_t(std::lround(c[i] * 255.0f)) << (8 * i);
  return v;
}
// What a colour becomes on its way through an 8-bit vertex colour.
float q8(float v) { return std::lround(v * 255.0f) / 255.0f; }
// The ramp texture's texel, filtered, at texture coordinates (u, v): red u, green v.
Rgba ramp_at(float u, float v) { return {(u * 256 - 0.5f) / 255, (v * 256 - 0.5f) / 255, 0, 1}; }

constexpr uint32_t kSize = 16;
constexpr uint32_t kClear = 0xff000080u;
const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Pixel (x, y) whose centre lies at clip (cx, cy) on the 16 x 16 target: Direct3D's pixel
// centres sit on integer screen coordinates.
struct Pixel {
  int x = -1, y = -1;
};

constexpr std::array<std::array<float, 2>, 4> kWhole = {{{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}};

struct VertexCase {
  const char* what;
  int vertex_program, pixel_program;
  std::function<void(gpu::Effect&)> params;
  Vertex base;                                           // every corner's inputs but x and y
  std::array<std::array<float, 2>, 4> corners = kWhole;  // x and y of the quad, drawn as a fan
  std::array<float, 4> corner_w = {1, 1, 1, 1};          // position w (the GS Q) per corner
  std::array<float, 4> corner_s = {0, 0, 0, 0};          // texture coordinate 0 x per corner
  Pixel inside, outside = {};
  Rgba want;  // at the inside pixel
  int tolerance = 2;
};

Vertex base_vertex(const Rgba& gs_colour, const std::array<float, 3>& normal) {
  Vertex v{};
  v.pos[2] = 0.5f;
  v.pos[3] = 1;
  v.weight = 1;
  v.color = gs_rgba(gs_colour);
  for (int i = 0; i < 3; ++i) v.normal[i] = normal[size_t(i)];
  return v;
}

// Light colour rows 0-2 (three lights) and the ambient row 3, shared by the lit cases.
const float kLightColor[16] = {0.2f, 0, 0, 0, 0, 0.4f, 0, 0, 0, 0, 0.3f, 0, 0.05f, 0.05f, 0.05f, 0};

std::vector<VertexCase> cases() {
  std::vector<VertexCase> out;

  // Stage program: matWorld scales by 0.5 and moves by (0.25, 0.25): the quad covers clip x and
  // y from -0.25 to 0.75. Colour: the vertex RGB, alpha p_ID; pixel program 11 doubles both.
  out.push_back({.what = "stage world and part id",
                 .vertex_program = 4,
                 .pixel_program = 11,
                 .params =
                     [](gpu::Effect& fx) {
                       const float world[16] = {0.5f, 0, 0, 0, 0,     0.5f,  0, 0,
                                                0,    0, 1, 0, 0.25f, 0.25f, 0, 1};
                       fx.set_matrix("matWorld", world);
                       fx.set_float("p_ID", 0.3f);
                     },
                 .base = base_vertex({0.2f, 0.3f, 0.1f, 0.9f}, {0, 0, 1}),
                 .inside = {12, 4},
                 .outside = {2, 13},
                 .want = {2 * q8(0.2f), 2 * q8(0.3f), 2 * q8(0.1f), 0.6f}});

  // Three point lights on the z axis, so every corner of the quad (z 0.5) has the same
  // distances: d^2 = 3, 6, 3; i_j = max(d^2 k - b_j, 0) with k = 0.2, b = (0.7, 1.0, 0.2) gives
  // (0, 0.2, 0.4); light = i x the upper 3 x 3 of LightColorMatrix = (0.05, 0.1, 0.15).
  out.push_back(
      {.what = "stage point lights",
       .vertex_program = 5,
       .pixel_program = 11,
       .params =
           [](gpu::Effect& fx) {
             fx.set_matrix("matWorld", kIdentity);
             const float vectors[16] = {0, 0, 1.5f,  0, 0,    0,    2.5f, 0,
                                        0, 0, -0.5f, 0, 0.7f, 1.0f, 0.2f, 0.2f};
             const float colours[16] = {0.5f, 0.5f,  0.5f,   0, 0.25f, 0, 0.5f, 0,
                                        0,    0.25f, 0.125f, 0, 9,     9, 9,    9};
             fx.set_matrix("LightVectorMatrix", vectors);
             fx.set_matrix("LightColorMatrix", colours);
             fx.set_float("p_ID", 0.25f);
           },
       .base = base_vertex({0.1f, 0.1f, 0.1f, 0}, {0, 0, 1}),
       .inside = {8, 8},
       .want = {2 * (q8(0.1f) + 0.05f), 2 * (q8(0.1f) + 0.1f), 2 * (q8(0.1f) + 0.15f), 0.5f}});

  // Skinning: weight 0.25 on matrix 2 (a quarter turn taking x to y, moved to x -0.5), 0.75 on
  // matrix 5 (moved to x +0.5): the blended matrix moves the quad's centre to x 0.25; with the
  // weights the other way round it would land at x -0.25. The normal (1, 0, 0) becomes
  // (0.75, 0.25, 0); LightVectorMatrix flips y, so the lights see (0.75, 0, 0).
  Vertex skinned = base_vertex({0, 0, 0, 0}, {1, 0, 0});
  skinned.weight = 0.25f;
  skinned.bones[0] = 2;
  skinned.bones[1] = 5;
  out.push_back({.what = "object skinning and directional lights",
                 .vertex_program = 6,
                 .pixel_program = 11,
                 .params =
                     [](gpu::Effect& fx) {
                       std::vector<float> m(6 * 16, 0.0f);
                       const float turn[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, -0.5f, 0, 0, 1};
                       const float moved[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.5f, 0, 0, 1};
                       std::copy(turn, turn + 16, m.begin() + 2 * 16);
                       std::copy(moved, moved + 16, m.begin() + 5 * 16);
                       fx.set_matrix_array("g_LocalMatrixArray", m.data(), 6);
                       fx.set_matrix("matWorld", kIdentity);
                       const float vectors[16] = {1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
                       fx.set_matrix("LightVectorMatrix", vectors);
                       fx.set_matrix("LightColorMatrix", kLightColor);
                       fx.set_float("p_ID", 0.4f);
                     },
                 .base = skinned,
                 .corners = {{{-0.2f, -0.2f}, {0.2f, -0.2f}, {0.2f, 0.2f}, {-0.2f, 0.2f}}},
                 .inside = {10, 8},
                 .outside = {6, 8},
                 .want = {2 * (0.75f * 0.2f + 0.05f), 0.1f, 0.1f, 0.8f}});

  // Unskinned lights with row 3 of LightVectorMatrix as a bias: [n, 1] x LightVectorMatrix for
  // n = (0, 0, 1) is row 2 + row 3 = (0.3, -0.5, 0.3), clamped to (0.3, 0, 0.3).
  out.push_back({.what = "object lights with bias",
                 .vertex_program = 10,
                 .pixel_program = 11,
                 .params =
                     [](gpu::Effect& fx) {
                       fx.set_matrix("matWorld", kIdentity);
                       const float vectors[16] = {5,    5,     5,    0, 5,    5,    5,     0,
                                                  0.2f, -0.6f, 0.4f, 0, 0.1f, 0.1f, -0.1f, 0};
                       fx.set_matrix("LightVectorMatrix", vectors);
                       fx.set_matrix("LightColorMatrix", kLightColor);
                       fx.set_float("p_ID", 0.1f);
                     },
                 .base = base_vertex({0, 0, 0, 0}, {0, 0, 1}),
                 .inside = {8, 8},
                 .want = {2 * (0.3f * 0.2f + 0.05f), 0.1f, 2 * (0.3f * 0.3f + 0.05f), 0.2f}});

  // Grid: y clamped to 0 .. 0.5 (vecWaterScale.z, vecWaterTrans.z), then matWaterWorldView
  // (halves) and matWaterAdjust (moves by 0.25): clip y 0.25 .. 0.5, so row 8 (y 0) stays clear.
  // Colour: (R + 0.5 e.x, G + 0.75 e.x, B + e.x, A) with e = (0.2, 0) from the normal element.
  out.push_back(
      {.what = "grid clamp, view, adjust and colour",
       .vertex_program = 14,
       .pixel_program = 11,
       .params =
           [](gpu::Effect& fx) {
             const float half[16] = {0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
             const float moved[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.25f, 0.25f, 0, 1};
             fx.set_matrix("matWaterWorldView", half);
             fx.set_matrix("matWaterAdjust", moved);
             const float scale[4] = {0, 0, 0, 0}, trans[4] = {0, 0, 0.5f, 0};
             fx.set_vector("vecWaterScale", scale);
             fx.set_vector("vecWaterTrans", trans);
           },
       .base = base_vertex({0.15f, 0.05f, 0, 0.25f}, {0.2f, 0, 0}),
       .inside = {10, 5},
       .outside = {10, 8},
       .want = {2 * (q8(0.15f) + 0.1f), 2 * (q8(0.05f) + 0.15f), 2 * 0.2f, 2 * q8(0.25f)}});

  // GS program 0: S/Q handed over per vertex with clip w 1/Q interpolates as the GS does. Left
  // corners S 0 and Q 1, right corners S 3 and Q 3: half way across, (0 + 3) / 2 over
  // (1 + 3) / 2 gives 0.75 (straight interpolation of S/Q would give 0.5). The pixel program
  // returns the texel of the ramp, whose red and green are its coordinates.
  out.push_back({.what = "GS texture coordinates over Q",
                 .vertex_program = 0,
                 .pixel_program = 17,
                 .params = [](gpu::Effect& fx) { fx.set_matrix("matSpriteProjection", kIdentity); },
                 .base = base_vertex({0.5f, 0.5f, 0.5f, 0.5f}, {0, 0, 1}),
                 .corner_w = {1, 3, 3, 1},
                 .corner_s = {0, 1, 1, 0},
                 .inside = {8, 8},
                 .want = ramp_at(0.75f, 0.5f),
                 .tolerance = 3});

  // Refraction (skinned by matrix 0, the identity): coordinate 0 = clip xy / w x
  // p_vRefractionParam.xy + n'.xy x p_vRefractionParam.z. matWorld doubles w, so the quad at
  // +-2 fills the target; at pixel (12, 4) clip xy / w is (0.5, 0.5).
  out.push_back({.what = "object refraction coordinates",
                 .vertex_program = 8,
                 .pixel_program = 17,
                 .params =
                     [](gpu::Effect& fx) {
                       fx.set_matrix_array("g_LocalMatrixArray", kIdentity, 1);
                       const float world[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0.5f, 2};
                       fx.set_matrix("matWorld", world);
                       const float refraction[4] = {0.5f, 0.25f, 0.5f, 0};
                       fx.set_vector("p_vRefractionParam", refraction);
                     },
                 .base = base_vertex({0, 0, 0, 0}, {0.4f, 0.2f, 0}),
                 .corners = {{{-2, -2}, {2, -2}, {2, 2}, {-2, 2}}},
                 .inside = {12, 4},
                 .want = ramp_at(0.5f * 0.5f + 0.4f * 0.5f, 0.5f * 0.25f + 0.2f * 0.5f),
                 .tolerance = 3});

  // Shadow: s = position x ShadowProjectionMatrix = (0.25 x + 0.5, 0.25 y + 0.25, z, 2), and
  // coordinate 0 = (s.x / s.w, 2 s.y / s.w); at pixel (12, 4), x = y = 0.5.
  out.push_back({.what = "shadow projection coordinates",
                 .vertex_program = 11,
                 .pixel_program = 17,
                 .params =
                     [](gpu::Effect& fx) {
                       fx.set_matrix("matWorld", kIdentity);
                       const float shadow[16] = {0.25f, 0, 0, 0, 0,    0.25f, 0, 0,
                                                 0,     0, 1, 0, 0.5f, 0.25f, 0, 2};
                       fx.set_matrix("ShadowProjectionMatrix", shadow);
                     },
                 .base = base_vertex({0, 0, 0, 0}, {0, 0, 1}),
                 .inside = {12, 4},
                 .want = ramp_at(0.625f / 2, 2 * 0.375f / 2),
                 .tolerance = 3});
  return out;
}

class VertexProgramsGl : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(frame.start(64, 64)) << "no OpenGL context (SDL_VIDEODRIVER=offscreen on Mesa)";
  }
  gpu::Device& dev() { return *frame.device; }

  test::GlFrame frame;
};

TEST_F(VertexProgramsGl, EachProgramPlacesAndColoursItsQuadByItsFormula) {
  std::string errors;
  auto fx = dev().create_effect(RenderEffectDesc(), &errors);
  ASSERT_NE(fx, nullptr) << errors;
  const gpu::VertexElement elements[] = {
      {0, 0, DeclType::Float4, DeclUsage::Position, 0},
      {0, 16, DeclType::Float1, DeclUsage::BlendWeight, 0},
      {0, 20, DeclType::UByte4, DeclUsage::BlendIndices, 0},
      {0, 24, DeclType::Float3, DeclUsage::Normal, 0},
      {0, 36, DeclType::D3DColor, DeclUsage::Color, 0},
      {0, 40, DeclType::Float4, DeclUsage::TexCoord, 0},
  };
  auto decl = dev().create_vertex_declaration(elements);
  auto rt = dev().create_render_target(kSize, kSize, gpu::Format::A8R8G8B8, 0, 0);
  ASSERT_NE(rt, nullptr);
  ASSERT_EQ(dev().set_render_target(0, rt.get()), kOk);
  ASSERT_EQ(dev().set_depth_stencil_surface(nullptr), kOk);
  dev().set_vertex_declaration(decl.get());
  dev().set_render_state(gpu::RenderState::CullMode, gpu::Cull::None);
  dev().set_render_state(gpu::RenderState::ZEnable, 0u);
  dev().set_render_state(gpu::RenderState::ShadeMode, gpu::Shade::Gouraud);

  // Red and green are the texture coordinates: texel (x, y) of 256 x 256 holds x / 255, y / 255.
  auto ramp = dev().create_texture(256, 256, 1, 0, gpu::Format::A8R8G8B8, gpu::Pool::Managed);
  gpu::LockedRect lr;
  ASSERT_EQ(ramp->lock_rect(0, &lr, nullptr, 0), kOk);
  for (uint32_t y = 0; y < 256; ++y)
    for (uint32_t x = 0; x < 256; ++x) {
      const uint32_t v = 0xff000000u | x << 16 | y << 8;
      std::memcpy(static_cast<uint8_t*>(lr.bits) + y * lr.pitch + 4 * x, &v, 4);
    }
  ramp->unlock_rect(0);
  fx->set_texture("Tex0", ramp.get());
  fx->set_int("g_AddressU", int32_t(gpu::TexAddress::Clamp));
  fx->set_int("g_AddressV", int32_t(gpu::TexAddress::Clamp));

  ASSERT_EQ(dev().begin_scene(), kOk);
  for (const VertexCase& c : cases()) {
    c.params(*fx);
    fx->set_int("g_iVertexShader", c.vertex_program);
    fx->set_int("g_iPixelShader", c.pixel_program);
    ASSERT_EQ(dev().clear(0, nullptr, gpu::clear::kTarget, kClear, 1.0f, 0), kOk);
    uint32_t passes = 0;
    ASSERT_EQ(fx->begin(&passes, false), kOk);
    ASSERT_EQ(fx->begin_pass(0), kOk);
    Vertex v[4];
    for (size_t i = 0; i < 4; ++i) {
      v[i] = c.base;
      v[i].pos[0] = c.corners[i][0];
      v[i].pos[1] = c.corners[i][1];
      v[i].pos[3] = c.corner_w[i];
      v[i].tex0[0] = c.corner_s[i];
      v[i].tex0[1] = 0.5f;
    }
    ASSERT_EQ(dev().draw_primitive_up(gpu::PrimitiveType::TriangleFan, 2, v, sizeof(Vertex)), kOk)
        << c.what;
    fx->end_pass();
    fx->end();

    const std::vector<uint32_t> px = test::read_pixels(dev(), rt.get());
    ASSERT_EQ(px.size(), size_t(kSize * kSize));
    const uint32_t got = px[size_t(c.inside.y) * kSize + size_t(c.inside.x)];
    EXPECT_TRUE(test::near_argb(got, argb(c.want), c.tolerance))
        << c.what << ": got " << std::hex << got << ", want " << argb(c.want);
    if (c.outside.x >= 0) {
      EXPECT_EQ(px[size_t(c.outside.y) * kSize + size_t(c.outside.x)], kClear) << c.what;
    }
  }
  dev().end_scene();
}

// A GS sprite through the render manager: the projection and the pixel-centre shift together
// cover exactly the pixels the GS would, the untextured right edge taking one pixel more.
TEST(GsProjectionGl, UntexturedSpriteCoversItsColumnsThroughX1AndRowsBeforeY1) {
  test::GlFrame f;
  ASSERT_TRUE(f.start()) << "no OpenGL context (SDL_VIDEODRIVER=offscreen on Mesa)";
  EmuGsReset();
  GsRegisterFile& r = EmuGsRegisters();
  r.frame[0].raw = uint64_t(8) << 16;
  r.zbuf[0].raw = 88 | uint64_t(1) << 32;
  r.xyoffset[0] = uint64_t(1000 * 16) | uint64_t(2000 * 16) << 32;
  r.prim.raw = uint64_t(GsPrimType::Sprite);
  r.current_rgba = 0x80008000u;  // green
  ASSERT_TRUE(f.begin(0xff000000u));
  const GsVertex v[2] = {{(1000 + 10) * 16, (2000 + 4) * 16, 0, 0, 0, 0, 1, 0},
                         {(1000 + 19) * 16, (2000 + 9) * 16, 0, 0, 0, 0, 1, 0}};
  ASSERT_EQ(f.rm->RenderKickPrimitive(v, 2, 0), 0);
  const std::vector<uint32_t> px = f.end();
  ASSERT_EQ(px.size(), size_t(512 * 224));
  for (int y = 2; y <= 11; ++y)
    for (int x = 8; x <= 22; ++x) {
      const bool inside = x >= 10 && x <= 19 && y >= 4 && y <= 8;
      EXPECT_EQ(px[size_t(y) * 512 + size_t(x)] & 0xffffff, inside ? 0x00ff00u : 0u)
          << "pixel " << x << ", " << y;
    }
}

}  // namespace
