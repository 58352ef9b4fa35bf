// The render effect's programs on a real OpenGL context (Mesa's llvmpipe through SDL's offscreen
// driver in CI): every program compiles and links, and each pixel program computes its formula.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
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

// One layout that feeds every input the programs under test read.
struct Vertex {
  float pos[4];
  float blend_weight;
  uint8_t blend_indices[4];
  float normal[3];
  uint32_t color;  // GS order: R in the low byte
  float tex0[4];
  float tex1[4];
};
static_assert(sizeof(Vertex) == 72);

using Rgba = std::array<float, 4>;

uint32_t argb(const Rgba& c) {
  auto b = [](float v) { return uint32_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  return b(c[3]) << 24 | b(c[0]) << 16 | b(c[1]) << 8 | b(c[2]);
}
// The colour a byte-exact texel or vertex colour really holds.
Rgba quantized(const Rgba& c) {
  Rgba q;
  for (int i = 0; i < 4; ++i) q[i] = std::lround(std::clamp(c[i], 0.0f, 1.0f) * 255.0f) / 255.0f;
  return q;
}

constexpr uint32_t kTarget = 8;

class RenderEffectGl : public testing::Test {
 protected:
  void SetUp() override {
    gpu_ = gpu::create_gpu();
    ASSERT_NE(gpu_, nullptr) << "no OpenGL context (SDL_VIDEODRIVER=offscreen on Mesa)";
    gpu::PresentParams p;
    p.back_buffer_width = 640;
    p.back_buffer_height = 480;
    device_ = gpu_->create_device(0, gpu::DeviceType::Hal, p);
    ASSERT_NE(device_, nullptr);
  }

  gpu::Device& dev() { return *device_; }

  std::unique_ptr<gpu::Texture> texture(uint32_t width, uint32_t height,
                                        const std::function<Rgba(uint32_t, uint32_t)>& f) {
    auto t = dev().create_texture(width, height, 1, 0, gpu::Format::A8R8G8B8, gpu::Pool::Managed);
    EXPECT_NE(t, nullptr);
    gpu::LockedRect lr;
    EXPECT_EQ(t->lock_rect(0, &lr, nullptr, 0), kOk);
    for (uint32_t y = 0; y < height; ++y) {
      for (uint32_t x = 0; x < width; ++x) {
        const uint32_t v = argb(f(x, y));
        std::memcpy(static_cast<uint8_t*>(lr.bits) + y * lr.pitch + 4 * x, &v, 4);
      }
    }
    t->unlock_rect(0);
    return t;
  }
  std::unique_ptr<gpu::Texture> texture(uint32_t width, const std::function<Rgba(uint32_t)>& f) {
    return texture(width, 1, [&](uint32_t x, uint32_t) { return f(x); });
  }

  uint32_t read_centre(gpu::Surface* rt) {
    auto mem = dev().create_offscreen_plain_surface(kTarget, kTarget, gpu::Format::A8R8G8B8,
                                                    gpu::Pool::SystemMem);
    EXPECT_EQ(dev().get_render_target_data(rt, mem.get()), kOk);
    gpu::LockedRect lr;
    EXPECT_EQ(mem->lock_rect(&lr, nullptr, 0), kOk);
    uint32_t v;
    std::memcpy(&v, static_cast<uint8_t*>(lr.bits) + (kTarget / 2) * lr.pitch + 4 * (kTarget / 2),
                4);
    mem->unlock_rect();
    return v;
  }

  std::unique_ptr<gpu::VertexDeclaration> declaration() {
    const gpu::VertexElement e[] = {
        {0, 0, DeclType::Float4, DeclUsage::Position, 0},
        {0, 16, DeclType::Float1, DeclUsage::BlendWeight, 0},
        {0, 20, DeclType::UByte4, DeclUsage::BlendIndices, 0},
        {0, 24, DeclType::Float3, DeclUsage::Normal, 0},
        {0, 36, DeclType::D3DColor, DeclUsage::Color, 0},
        {0, 40, DeclType::Float4, DeclUsage::TexCoord, 0},
        {0, 56, DeclType::Float4, DeclUsage::TexCoord, 1},
    };
    return dev().create_vertex_declaration(e);
  }

  // A quad over the whole target, in clip coordinates when the matrices are identities.
  gpu::HResult draw_quad(gpu::Effect& fx, int vs, int ps, const Vertex& base) {
    EXPECT_EQ(fx.set_int("g_iVertexShader", vs), kOk);
    EXPECT_EQ(fx.set_int("g_iPixelShader", ps), kOk);
    uint32_t passes = 0;
    EXPECT_EQ(fx.begin(&passes, false), kOk);
    EXPECT_EQ(fx.begin_pass(0), kOk);
    Vertex v[4] = {base, base, base, base};
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (int i = 0; i < 4; ++i) {
      v[i].pos[0] = corners[i][0];
      v[i].pos[1] = corners[i][1];
    }
    const gpu::HResult r =
        dev().draw_primitive_up(gpu::PrimitiveType::TriangleFan, 2, v, sizeof(Vertex));
    fx.end_pass();
    fx.end();
    return r;
  }

  std::unique_ptr<gpu::Gpu> gpu_;
  std::unique_ptr<gpu::Device> device_;
};

const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

Vertex plain_vertex(const Rgba& color) {
  Vertex v{};
  v.pos[2] = 0.5f;
  v.pos[3] = 1.0f;
  v.blend_weight = 1.0f;
  v.normal[2] = 1.0f;
  const Rgba q = quantized(color);
  for (int i = 0; i < 4; ++i) v.color |= uint32_t(std::lround(q[i] * 255.0f)) << (8 * i);
  v.tex0[0] = v.tex0[1] = 0.5f;
  v.tex1[0] = 1.0f;  // the tangent of vertex program 7
  return v;
}

TEST_F(RenderEffectGl, RenderManagerCreatesTheEffectAndEveryProgramLinks) {
  std::string errors;
  auto fx = dev().create_effect(RenderEffectDesc(), &errors);
  ASSERT_NE(fx, nullptr) << errors;

  test::FrameOnlyTargets targets(device_.get());
  auto rm = CreateRenderManager(&targets);
  ASSERT_NE(rm, nullptr);
  EXPECT_EQ(rm->OnDeviceCreated(device_.get()), 0);
  EXPECT_NE(rm->effect(), nullptr);
  EXPECT_EQ(rm->OnDeviceDestroyed(), 0);

  // Pairs are linked when first drawn; a failed link makes the draw fail.
  auto decl = declaration();
  ASSERT_NE(decl, nullptr);
  ASSERT_EQ(dev().set_vertex_declaration(decl.get()), kOk);
  ASSERT_EQ(dev().begin_scene(), kOk);
  const Vertex v = plain_vertex({0.5f, 0.5f, 0.5f, 0.5f});
  for (gpu::Shade shade : {gpu::Shade::Flat, gpu::Shade::Gouraud}) {
    dev().set_render_state(gpu::RenderState::ShadeMode, shade);
    for (int vs = 0; vs < kVertexProgramCount; ++vs)
      EXPECT_EQ(draw_quad(*fx, vs, 0, v), kOk) << "vertex program " << vs;
    for (int ps = 0; ps < kPixelProgramCount; ++ps)
      EXPECT_EQ(draw_quad(*fx, 0, ps, v), kOk) << "pixel program " << ps;
  }
  dev().end_scene();
}

// The inputs of one pixel-program case: texel colours (Tex1 may be a 256-texel ramp whose texel
// i is ramp(i), or tex1_row(i), to check where a program looks it up; Tex0 may be a square of
// t_size texels, texel (x, y) t_grid(x, y), for the same), the vertex colour and the parameters.
struct Inputs {
  Rgba t{}, c{}, tex1{}, tex2{}, multi{}, normal{};
  bool tex1_ramp = false;
  std::function<Rgba(uint32_t)> tex1_row;
  uint32_t t_size = 0;
  std::function<Rgba(uint32_t, uint32_t)> t_grid;
  std::array<float, 16> shadow_projection{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  float fix = 0, id = 0;
};

// Neighbouring texels differ widely, and every channel stays below 0.5 so that the doubled
// lookups do not saturate.
Rgba ramp(uint32_t i) {
  auto ch = [&](uint32_t k, uint32_t add) { return float((i * k + add) & 127) / 255.0f; };
  return {ch(37, 0), ch(101, 50), ch(59, 7), ch(83, 11)};
}

// Point sampling of the ramp at x, as CLAMP addressing does.
Rgba tex1_at(const Inputs& in, float x) {
  const uint32_t i = uint32_t(std::clamp(int(std::floor(x * 256.0f)), 0, 255));
  if (in.tex1_row) return quantized(in.tex1_row(i));
  if (!in.tex1_ramp) return in.tex1;
  return quantized(ramp(i));
}

// A 4 x 4 Tex0 for pixel programs 22 and 23: every texel differs from its neighbours in every
// channel, and every channel stays below 0.5 so that 4 s c stays below 1.
Rgba shadow_texel(uint32_t x, uint32_t y) {
  const float i = float(4 * y + x);
  return {0.02f + 0.03f * i, 0.45f - 0.025f * i, 0.1f + 0.02f * float((7 * (4 * y + x)) % 16),
          0.2f + 0.015f * i};
}
// Vertex program 11 with this projection puts s = (0.625, 0.4375, 0, 2) at every vertex: texture
// coordinate 2 is (0.625, 0.875), the centre of texel (2, 3); coordinate 0 (s.x / s.w, 2 s.y /
// s.w) falls between texels, and so would an undoubled y.
constexpr std::array<float, 16> kShadowProjection{0, 0, 0, 0, 0,      0,       0, 0,
                                                  0, 0, 0, 0, 0.625f, 0.4375f, 0, 2};

// The Tex0 of pixel program 27: 256 x 256 texels whose alpha is constant over blocks of 4 x 4 and
// differs from block to block, so that the linear filter's neighbour texel, inside the block the
// lookup lands in, gives the same alpha.
Rgba alpha_table_texel(uint32_t x, uint32_t y) {
  const float a = float(((x / 4 * 23 + y / 4 * 41) & 63) + 30) / 255.0f;
  return {0.1f, 0.2f, 0.3f, a};
}
// Its Tex1: the blue k looked up at the centre (texel 128) is 100/255, so the alpha lookup at
// (k + 1/512, k + 1/512) lands at texel 100.4 of both axes, inside block (25, 25); its neighbours
// (texels 127 and 129) hold other blues.
Rgba alpha_index_texel(uint32_t i) {
  return {0.25f, 0.5f, float((i * 3 + 100 - 384) & 255) / 255.0f, 1.0f};
}

Rgba times(float k, const Rgba& a, const Rgba& b) {
  return {k * a[0] * b[0], k * a[1] * b[1], k * a[2] * b[2], k * a[3] * b[3]};
}

// The light L of pixel programs 5 and 6 for the fixed geometry of the cases: coordinate 1 the
// normal (0, 0, 1), coordinate 4 the tangent (1, 0, 0), coordinate 5 their cross product
// (0, 1, 0); light matrices as set in the test (LightVectorMatrix the identity).
Rgba normal_light(const Inputs& in, const float light_color[16]) {
  const Rgba& N = in.normal;
  float m[3] = {2 * N[0] - 1, 2 * N[1] - 1, 2 * N[2] - 1};
  // n = m.x t + m.y (n x t) + m.z n = (m.x, m.y, m.z) for these axes.
  const float len = std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]);
  const float coord1[3] = {0, 0, 1};
  float h[4] = {0, 0, 0, 1};
  for (int j = 0; j < 3; ++j)
    h[j] = 2 * std::clamp(0.5f * m[j] / len, 0.0f, 1.0f) * std::clamp(4 * coord1[j], 0.0f, 1.0f);
  Rgba L{};
  for (int k = 0; k < 4; ++k) {
    float s = 0;
    for (int j = 0; j < 4; ++j) s += h[j] * light_color[4 * j + k];
    L[k] = N[3] * s;
  }
  return L;
}

const float kLightColor[16] = {0.2f, 0.1f,  0.05f, 0, 0.05f, 0.15f, 0.1f,  0,
                               0.1f, 0.05f, 0.2f,  0, 0.05f, 0.05f, 0.05f, 0};

struct PixelCase {
  int program;
  int vertex_program;
  Inputs in;
  std::function<Rgba(const Inputs&)> expected;
};

std::vector<PixelCase> pixel_cases() {
  // Values chosen so that every formula stays inside 0..1.
  Inputs base;
  base.t = quantized({0.4f, 0.6f, 0.2f, 0.45f});
  base.c = quantized({0.3f, 0.2f, 0.5f, 0.4f});
  base.tex1 = quantized({0.3f, 0.7f, 0.6f, 0.35f});
  base.tex2 = quantized({0.25f, 0.35f, 0.15f, 0.9f});
  base.multi = quantized({0.8f, 0.5f, 0.3f, 0.6f});
  base.normal = quantized({0.75f, 0.35f, 0.9f, 0.8f});
  base.fix = 0.3f;
  base.id = 0.7f;
  Inputs ramped = base;
  ramped.tex1_ramp = true;
  Inputs shadowed = base;
  shadowed.t_size = 4;
  shadowed.t_grid = shadow_texel;
  shadowed.shadow_projection = kShadowProjection;
  Inputs indexed = base;
  indexed.t_size = 256;
  indexed.t_grid = alpha_table_texel;
  indexed.tex1_row = alpha_index_texel;
  Inputs dark = base;  // keeps 2 t c + 2 c.alpha below 1
  dark.c = quantized({0.2f, 0.1f, 0.3f, 0.15f});
  dark.t = quantized({0.4f, 0.6f, 0.2f, 0.3f});

  using I = const Inputs&;
  auto rgb_a = [](const Rgba& rgb, float a) { return Rgba{rgb[0], rgb[1], rgb[2], a}; };
  auto scale = [](float k, const Rgba& a) { return Rgba{k * a[0], k * a[1], k * a[2], k * a[3]}; };
  return {
      {0, 1, base, [=](I i) { return times(4, i.t, i.c); }},
      {1, 1, base, [=](I i) { return rgb_a(times(4, i.t, i.c), i.id); }},
      {2, 1, base, [=](I i) { return rgb_a(times(4, i.t, i.c), 2 * i.c[3]); }},
      {3, 1, base, [=](I i) { return rgb_a(times(4, i.t, i.c), i.id); }},
      {4, 1, base, [=](I i) { return rgb_a(times(4, i.t, i.c), 2 * i.t[3] * i.c[3]); }},
      // Vertex program 7 makes the colour (0, 0, 0, 0.5).
      {5, 7, base,
       [=](I i) { return rgb_a(scale(4, times(1, i.t, normal_light(i, kLightColor))), 1.0f); }},
      {6, 7, base,
       [=](I i) { return rgb_a(scale(4, times(1, i.t, normal_light(i, kLightColor))), i.id); }},
      {7, 1, base, [=](I i) { return rgb_a(times(4, i.t, i.c), 2 * i.t[3] * i.fix); }},
      {8, 1, base, [=](I i) { return rgb_a(times(4, i.t, i.c), i.fix); }},
      {9, 1, base, [=](I i) { return rgb_a(times(2, i.t, i.c), i.fix); }},
      {10, 1, base, [=](I i) { return rgb_a(i.t, i.fix); }},
      {11, 1, base, [=](I i) { return scale(2, i.c); }},
      {12, 1, base, [=](I i) { return scale(2, i.c); }},
      {13, 1, base, [=](I i) { return rgb_a(scale(2, i.c), i.fix); }},
      {14, 1, base, [=](I i) { return rgb_a(times(4, i.t, i.c), 1.33333f * i.t[3] * i.c[3]); }},
      {15, 1, base, [=](I i) { return rgb_a(scale(2, i.c), i.c[3]); }},
      {16, 1, base, [=](I i) { return times(2, i.t, i.c); }},
      {17, 1, base, [=](I i) { return i.t; }},
      {18, 1, dark,
       [=](I i) {
         Rgba r = times(2, i.t, i.c);
         for (int k = 0; k < 3; ++k) r[k] += 2 * i.c[3];
         r[3] = i.t[3] + 2 * i.c[3];
         return r;
       }},
      {19, 1, base, [=](I i) { return rgb_a(times(2, i.t, i.c), 2 * i.c[3]); }},
      {20, 1, base, [=](I i) { return rgb_a(i.t, 1.0f); }},
      {21, 1, dark,
       [=](I i) {
         Rgba r = times(2, i.t, i.c);
         for (int k = 0; k < 3; ++k) r[k] += 2 * i.c[3];
         r[3] = i.t[3];
         return r;
       }},
      // Vertex program 11: alpha 3 x ShadowAlpha.w, set to give c.a; s is Tex0 texel (2, 3).
      {22, 11, shadowed,
       [=](I i) {
         const Rgba s = quantized(i.t_grid(2, 3));
         return Rgba{2 * (1 - s[0]) * i.c[0], 2 * (1 - s[1]) * i.c[1], 2 * (1 - s[2]) * i.c[2],
                     i.c[3]};
       }},
      {23, 11, shadowed, [=](I i) { return times(4, quantized(i.t_grid(2, 3)), i.c); }},
      {24, 1, base,
       [=](I i) {
         return Rgba{i.t[1], i.t[1], i.t[1], i.t[1]};
       }},
      {25, 1, ramped,
       [=](I i) {
         const float r = tex1_at(i, i.t[1] / 2 + 1.0f / 512)[0];
         return scale(2 * r, i.t);
       }},
      {26, 1, ramped,
       [=](I i) {
         const Rgba P = tex1_at(i, i.t[1] / 2);
         return Rgba{i.tex2[0] * (2 * P[0] + 1), i.tex2[1] * (2 * P[1] + 1),
                     i.tex2[2] * (2 * P[2] + 1), 1.0f};
       }},
      // k is the blue of the Tex1 texel at coordinate 0 (the centre), the alpha that of the
      // Tex0 texel at (k + 1/512, k + 1/512).
      {27, 1, indexed,
       [=](I i) {
         const float k = tex1_at(i, 0.5f)[2];
         const uint32_t at = uint32_t(std::floor((k + 1.0f / 512) * 256));
         return scale(2 * quantized(i.t_grid(at, at))[3], Rgba{1, 1, 1, 1});
       }},
      {28, 1, ramped,
       [=](I i) {
         const float a = tex1_at(i, i.t[1] + 1.0f / 512)[3];
         return Rgba{2 * a, 2 * a, 2 * a, 2 * a};
       }},
      {29, 1, base, [=](I i) { return rgb_a(times(2, i.multi, i.c), 2 * i.t[3]); }},
      {30, 1, ramped, [=](I i) { return tex1_at(i, i.t[1] / 2 + 1.0f / 512); }},
      {31, 1, base,
       [=](I i) {
         return Rgba{i.t[3], i.t[3], i.t[3], i.t[3]};
       }},
  };
}

TEST_F(RenderEffectGl, EachPixelProgramComputesItsFormula) {
  std::string errors;
  auto fx = dev().create_effect(RenderEffectDesc(), &errors);
  ASSERT_NE(fx, nullptr) << errors;
  auto decl = declaration();
  auto rt = dev().create_render_target(kTarget, kTarget, gpu::Format::A8R8G8B8, 0, 0);
  ASSERT_NE(rt, nullptr);
  ASSERT_EQ(dev().set_render_target(0, rt.get()), kOk);
  dev().set_vertex_declaration(decl.get());
  dev().set_render_state(gpu::RenderState::CullMode, gpu::Cull::None);
  dev().set_render_state(gpu::RenderState::ZEnable, 0u);
  dev().set_render_state(gpu::RenderState::ShadeMode, gpu::Shade::Gouraud);

  for (const char* m : {"matSpriteProjection", "matWorld", "LightVectorMatrix"})
    ASSERT_EQ(fx->set_matrix(m, kIdentity), kOk) << m;
  ASSERT_EQ(fx->set_matrix("LightColorMatrix", kLightColor), kOk);
  ASSERT_EQ(fx->set_matrix_array("g_LocalMatrixArray", kIdentity, 1), kOk);

  std::vector<PixelCase> cases = pixel_cases();
  ASSERT_EQ(cases.size(), size_t(kPixelProgramCount));
  ASSERT_EQ(dev().begin_scene(), kOk);
  for (const PixelCase& pc : cases) {
    const Inputs& in = pc.in;
    auto one = [&](const Rgba& c) { return texture(1, [&](uint32_t) { return c; }); };
    auto tex0 = in.t_size ? texture(in.t_size, in.t_size, in.t_grid) : one(in.t);
    auto tex1 = in.tex1_row    ? texture(256, in.tex1_row)
                : in.tex1_ramp ? texture(256, ramp)
                               : one(in.tex1);
    auto tex2 = one(in.tex2);
    auto multi = one(in.multi);
    auto normal = one(in.normal);
    fx->set_texture("Tex0", tex0.get());
    fx->set_texture("Tex1", tex1.get());
    fx->set_texture("Tex2", tex2.get());
    fx->set_texture("TexMulti", multi.get());
    fx->set_texture("NormalMap", normal.get());
    fx->set_float("p_FIX", in.fix);
    fx->set_float("p_ID", in.id);
    const float shadow[4] = {0, 0, 0, in.c[3] / 3.0f};
    fx->set_vector("ShadowAlpha", shadow);
    ASSERT_EQ(fx->set_matrix("ShadowProjectionMatrix", in.shadow_projection.data()), kOk);
    dev().clear(0, nullptr, gpu::clear::kTarget, 0xff00ff00u, 1.0f, 0);

    ASSERT_EQ(draw_quad(*fx, pc.vertex_program, pc.program, plain_vertex(in.c)), kOk)
        << "pixel program " << pc.program;
    const uint32_t got = read_centre(rt.get());
    const uint32_t want = argb(pc.expected(in));
    for (int shift = 0; shift < 32; shift += 8) {
      const int g = int(got >> shift & 0xff), w = int(want >> shift & 0xff);
      EXPECT_LE(std::abs(g - w), 1)
          << "pixel program " << pc.program << ": got " << std::hex << got << ", want " << want;
    }
  }
  dev().end_scene();
}

}  // namespace
