// GS ALPHA, TEST and CLAMP states through the render manager onto a real OpenGL device (Mesa's
// llvmpipe through SDL's offscreen driver in CI): the read-back pixels show the blend, the alpha
// test, the two-pass drawing of alpha-tested models and the texture addressing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "emu/gif/gif.h"
#include "emu/render/gs_renderer.h"
#include "emu/vif/vif1.h"
#include "leak_check.h"
#include "render_doubles.h"

// Drawing with the render effect on llvmpipe leaves two 56-byte blocks that Mesa (loaded through
// dlopen) never frees; the unwinder stops at the sanitizer runtime, so no library suppression
// matches them. Leak checking is off for this file only.
VDR3_SKIP_LEAK_CHECK_FOR_THIS_FILE();

namespace {

constexpr uint32_t kWidth = 512, kHeight = 224;
constexpr uint64_t kTcc = 1ull << 34;

// PRIM bits.
constexpr uint64_t kTme = 1u << 4, kAbe = 1u << 6, kFst = 1u << 8;

uint64_t alpha(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t fix = 0) {
  return a | b << 2 | c << 4 | d << 6 | uint64_t(fix) << 32;
}
// TEST: ATE, ATST, AREF, AFAIL, ZTE, ZTST.
uint64_t test_reg(bool ate, GsAlphaTest atst, uint32_t aref, GsAlphaFail afail, bool zte = false,
                  GsZTest ztst = GsZTest::Always) {
  return uint64_t(ate) | uint64_t(atst) << 1 | uint64_t(aref) << 4 | uint64_t(afail) << 12 |
         uint64_t(zte) << 16 | uint64_t(ztst) << 17;
}

uint32_t channel(uint32_t argb, int shift) { return argb >> shift & 0xff; }

class AlphaBlendGl : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(frame.start(kWidth, kHeight))
        << "no OpenGL context (SDL_VIDEODRIVER=offscreen on Mesa)";
    g_texture_cache = &cache;
    reset_registers();
  }
  void TearDown() override { g_texture_cache = nullptr; }
  // Each case starts from the same GS state.
  void reset_registers() {
    EmuGsReset();
    EmuVu1Reset();
    GsRegisterFile& r = EmuGsRegisters();
    r.frame[0].raw = uint64_t(8) << 16;      // FBP 0, all channels written
    r.zbuf[0].raw = 88 | uint64_t(1) << 32;  // the frame's depth, writes masked
    r.test[0].raw = 0;
  }

  // A flat untextured sprite over the whole frame in the current colour, at depth z.
  void cover(uint32_t rgba, uint32_t z = 0) {
    EmuGsRegisters().current_rgba = rgba;
    const GsVertex v[2] = {{0, 0, z, 0, 0, 0, 1, 0},
                           {int32_t(kWidth - 1) * 16, int32_t(kHeight) * 16, z, 0, 0, 0, 1, 0}};
    ASSERT_EQ(frame.rm->RenderKickPrimitive(v, 2, 0), 0);
  }
  uint32_t centre(const std::vector<uint32_t>& px) {
    return px.empty() ? 0 : px[size_t(kHeight / 2) * kWidth + kWidth / 2];
  }

  test::GlFrame frame;
  test::FakeTextureCache cache;
};

TEST_F(AlphaBlendGl, BlendCombinationsMixTheVertexColourWithTheFrameAsMapped) {
  // The frame: Cd = (0.25, 0.5, 0.75). The vertex: RGB (0x60, 0x20, 0x10) of 0x80 = full, so
  // the drawn colour is Cs = (0.75, 0.25, 0.125) (pixel programs 12, 13 and 15 double it).
  const float cd[3] = {64 / 255.0f, 128 / 255.0f, 192 / 255.0f};
  const float cs[3] = {2 * 0x60 / 255.0f, 2 * 0x20 / 255.0f, 2 * 0x10 / 255.0f};
  constexpr uint32_t kCs = 0, kCd = 1, kZero = 2, kAs = 0, kFix = 2;
  struct Case {
    const char* what;
    uint64_t alpha_reg;
    uint32_t vertex_alpha;
    float (*blend)(float s, float d, float a);  // a: the source alpha the device sees
    float a;
  } cases[] = {
      {"(Cs - Cd) As + Cd", alpha(kCs, kCd, kAs, kCd), 0x20,
       [](float s, float d, float a) { return s * a + d * (1 - a); }, 2 * 0x20 / 255.0f},
      {"(Cs - 0) As + Cd", alpha(kCs, kZero, kAs, kCd), 0x20,
       [](float s, float d, float a) { return s * a + d; }, 2 * 0x20 / 255.0f},
      {"(Cd - Cs) As + Cd", alpha(kCd, kCs, kAs, kCd), 0x40,
       [](float s, float d, float a) { return d - s * a; }, 2 * 0x40 / 255.0f},
      {"(0 - Cs) As + Cd", alpha(kZero, kCs, kAs, kCd), 0x40,
       [](float s, float d, float a) { return d - s * a; }, 2 * 0x40 / 255.0f},
      {"(0 - Cd) As + Cd", alpha(kZero, kCd, kAs, kCd), 0x60,
       [](float, float d, float a) { return d * (1 - a); }, 2 * 0x60 / 255.0f},
      // Pixel program 15 leaves the alpha undoubled.
      {"(Cd - 0) As + Cd", alpha(kCd, kZero, kAs, kCd), 0x40,
       [](float s, float d, float a) { return s * a + d; }, 0x40 / 255.0f},
      {"(Cs - Cd) FIX + Cd", alpha(kCs, kCd, kFix, kCd, 0x20), 0x7f,
       [](float s, float d, float a) { return s * a + d * (1 - a); }, 0x20 / 127.0f},
  };
  for (const Case& c : cases) {
    reset_registers();
    GsRegisterFile& r = EmuGsRegisters();
    r.prim.raw = uint64_t(GsPrimType::Sprite) | kAbe;
    r.alpha[0].raw = c.alpha_reg;
    ASSERT_TRUE(frame.begin(0xff4080c0u));
    cover(0x60 | 0x20 << 8 | 0x10 << 16 | c.vertex_alpha << 24);
    const uint32_t got = centre(frame.end());
    for (int i = 0; i < 3; ++i) {
      const float want = std::clamp(c.blend(cs[i], cd[i], c.a), 0.0f, 1.0f) * 255;
      EXPECT_NEAR(float(channel(got, 16 - 8 * i)), want, 2.5f)
          << c.what << " channel " << i << ", got " << std::hex << got;
    }
  }
}

TEST_F(AlphaBlendGl, FrameAlphaBlendsLikeTheColourUnlessSeparateAlphaIsOn) {
  // (Cs - Cd) As + Cd into a frame whose alpha is written (FBMSK 0) and holds Ad = 0x80. The
  // renderer leaves separate alpha blending off, so the alpha blends with the colour's factors;
  // its separate-alpha source factor (ZERO, operation ADD) counts only once a device state turns
  // separate blending on (here with the destination factor ONE: the frame keeps its alpha).
  const float as = 2 * 0x20 / 255.0f, ad = 0x80 / 255.0f;
  struct Case {
    const char* what;
    bool separate;
    float alpha;
  } cases[] = {
      {"separate off", false, as * as + ad * (1 - as)},
      {"separate on", true, 0 * as + 1 * ad},
  };
  for (const Case& c : cases) {
    reset_registers();
    GsRegisterFile& r = EmuGsRegisters();
    r.prim.raw = uint64_t(GsPrimType::Sprite) | kAbe;
    r.alpha[0].raw = alpha(0, 1, 0, 1);
    ASSERT_TRUE(frame.begin(0x804080c0u));
    ASSERT_EQ(frame.device->set_render_state(gpu::RenderState::SeparateAlphaBlendEnable,
                                             c.separate ? 1u : 0u),
              gpu::kOk);
    ASSERT_EQ(
        frame.device->set_render_state(gpu::RenderState::DestBlendAlpha, uint32_t(gpu::Blend::One)),
        gpu::kOk);
    cover(0x60 | 0x20 << 8 | 0x10 << 16 | 0x20u << 24);
    const uint32_t got = centre(frame.end());
    EXPECT_NEAR(float(channel(got, 24)), c.alpha * 255, 2.5f)
        << c.what << ", got " << std::hex << got;
    // The colour blends the same either way.
    EXPECT_NEAR(float(channel(got, 16)), (2 * 0x60 / 255.0f * as + 64 / 255.0f * (1 - as)) * 255,
                2.5f)
        << c.what << ", got " << std::hex << got;
  }
}

TEST_F(AlphaBlendGl, AlphaTestComparesTwiceTheVertexAlphaWithTwiceTheReference) {
  // Untextured and unblended: the drawn alpha is 2 x the vertex alpha (pixel program 11), the
  // reference min(2 x AREF, 254); the test needs TEX0's TCC even without a texture.
  using T = GsAlphaTest;
  using F = GsAlphaFail;
  struct Case {
    T atst;
    uint32_t aref;
    F afail;
    bool tcc;
    uint32_t vertex_alpha;
    bool drawn;
  } cases[] = {
      {T::Greater, 0x40, F::Keep, true, 0x50, true},
      {T::Greater, 0x40, F::Keep, true, 0x30, false},
      {T::Less, 0x40, F::Keep, true, 0x30, true},
      {T::Less, 0x40, F::Keep, true, 0x50, false},
      {T::Equal, 0x40, F::Keep, true, 0x40, true},
      {T::Equal, 0x40, F::Keep, true, 0x41, false},
      {T::GEqual, 0x90, F::Keep, true, 0x7f, true},  // the reference stops at 254
      {T::GEqual, 0x90, F::Keep, true, 0x20, false},
      {T::Never, 0, F::Keep, true, 0x80, false},
      {T::Greater, 0x40, F::Keep, false, 0x30, true},  // TCC clear: no test
      {T::Never, 0, F::FbOnly, true, 0x10, true},      // FB_ONLY with NEVER: drawn untested
  };
  for (const Case& c : cases) {
    reset_registers();
    GsRegisterFile& r = EmuGsRegisters();
    r.prim.raw = uint64_t(GsPrimType::Sprite);
    r.tex0[0].raw = c.tcc ? kTcc : 0;
    r.test[0].raw = test_reg(true, c.atst, c.aref, c.afail);
    ASSERT_TRUE(frame.begin(0xff000000u));
    cover(0x80 | uint32_t(c.vertex_alpha) << 24);  // red
    const uint32_t got = centre(frame.end());
    EXPECT_EQ(got & 0xffffff, c.drawn ? 0xff0000u : 0u)
        << "ATST " << int(c.atst) << " AREF " << c.aref << " alpha " << c.vertex_alpha << " TCC "
        << c.tcc;
  }
}

// A 2 x 1 texture: a red texel of alpha 0x40 on the left, a green opaque one on the right.
std::unique_ptr<gpu::Texture> half_transparent(gpu::Device& d) {
  auto t = d.create_texture(2, 1, 1, 0, gpu::Format::A8R8G8B8, gpu::Pool::Managed);
  gpu::LockedRect lr;
  if (!t || t->lock_rect(0, &lr, nullptr, 0) < 0) return nullptr;
  const uint32_t texels[2] = {0x40ff0000u, 0xff00ff00u};
  std::memcpy(lr.bits, texels, 8);
  t->unlock_rect(0);
  return t;
}

TEST_F(AlphaBlendGl, AlphaTestedModelDrawsTransparentTexelsWithoutDepthAndOpaqueOnesWithIt) {
  // TEST ATE, GREATER, AREF 0x7f, FB_ONLY with TCC: a model batch is drawn twice, texels below
  // the reference without z writes, the others with them; a GS batch once, untested and without
  // z writes. A blue cover behind the model (GEQUAL at a smaller Z) then shows where depth was
  // written: only over the opaque texels of the model.
  struct Case {
    const char* what;
    bool model;
    uint32_t right;  // the right half after the cover
  } cases[] = {
      {"model batch", true, 0x00ff00u},
      {"GS batch", false, 0x0000ffu},
  };
  constexpr uint32_t kPositions = 0x00100000, kUv = 0x00100100, kColours = 0x00100200;
  auto texture = half_transparent(*frame.device);
  ASSERT_NE(texture, nullptr);
  for (const Case& c : cases) {
    reset_registers();
    frame.rm->clear_stats();
    cache.texture = texture.get();
    GsRegisterFile& r = EmuGsRegisters();
    r.zbuf[0].raw = 88;                        // depth writes allowed
    r.tex0[0].raw = 1000 | 1ull << 26 | kTcc;  // TW 1 (2 texels), TH 0
    r.clamp[0] = 1;                            // WMS CLAMP: the edge texels stay pure
    r.test[0].raw =
        test_reg(true, GsAlphaTest::Greater, 0x7f, GsAlphaFail::FbOnly, true, GsZTest::GEqual);
    ASSERT_TRUE(frame.begin(0xff000000u, 0.0f));
    if (c.model) {
      // A stage strip from captured streams over the whole frame at Z 32768, its texture
      // coordinate from 0 to 1 (4096 in 4.12) across; colour 0x40 with p_ID 0x40 / 256 make
      // pixel program 0 give the texel as it is.
      r.prim.raw = uint64_t(GsPrimType::TriangleStrip) | kTme;
      const float pos[4][3] = {{0, 0, 32768}, {512, 0, 32768}, {0, 224, 32768}, {512, 224, 32768}};
      const int16_t uv[4][2] = {{0, 0}, {4096, 0}, {0, 0}, {4096, 0}};
      const uint32_t colour[4] = {0x00404040u, 0x00404040u, 0x00404040u, 0x01404040u};
      std::memcpy(emu::to_ptr<uint8_t>(kPositions), pos, sizeof(pos));
      std::memcpy(emu::to_ptr<uint8_t>(kUv), uv, sizeof(uv));
      std::memcpy(emu::to_ptr<uint8_t>(kColours), colour, sizeof(colour));
      EmuVu1Memory& vu = EmuVu1();
      vu.itop = 10;
      vu.tops = 100;
      vu.data[vu.tops][0] = 4;
      vu.data[vu.itop][0] = 0x40;
      const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
      test::put_vu_matrix(vu.itop + 6, identity);
      vu.capture.at1_v3 = kPositions;
      vu.capture.at3_v2 = kUv;
      vu.capture.at4_v4b = kColours;
      ASSERT_EQ(frame.rm->RenderRunMicroProgram(0), 0);
    } else {
      // The same picture as a GS sprite; its UV edges land on the texel centres.
      r.prim.raw = uint64_t(GsPrimType::Sprite) | kTme | kFst;
      const GsVertex v[2] = {
          {0, 0, 32768, 0x40404040u, 0, 0, 1, 0},
          {int32_t(kWidth) * 16, int32_t(kHeight) * 16, 32768, 0x40404040u, 32, 16, 1, 0}};
      ASSERT_EQ(frame.rm->RenderKickPrimitive(v, 2, 0), 0);
    }
    // The cover: untextured, untested, behind at Z 16384, depth test GEQUAL, no depth writes.
    r.zbuf[0].raw = 88 | uint64_t(1) << 32;
    r.tex0[0].raw = 0;
    r.test[0].raw =
        test_reg(false, GsAlphaTest::Always, 0, GsAlphaFail::Keep, true, GsZTest::GEqual);
    r.prim.raw = uint64_t(GsPrimType::Sprite);
    cover(0x80u << 16, 16384);  // blue
    const std::vector<uint32_t> px = frame.end();
    ASSERT_EQ(px.size(), size_t(kWidth * kHeight));
    const size_t row = size_t(kHeight / 2) * kWidth;
    EXPECT_EQ(px[row + kWidth / 8] & 0xffffff, 0x0000ffu) << c.what << ": left";
    EXPECT_EQ(px[row + kWidth * 7 / 8] & 0xffffff, c.right) << c.what << ": right";
    EXPECT_EQ(frame.rm->stats().draws, c.model ? 3u : 2u) << c.what;
  }
  cache.texture = nullptr;
}

TEST_F(AlphaBlendGl, RepeatModesWrapTheTextureAndClampModesHoldItsEdge) {
  // A UV sprite over the whole frame reading the 2 x 1 texture from u 0.25 to 1.75: at 70 % of
  // the width u is 1.3, the red texel again when wrapped, the green edge when clamped.
  struct Case {
    uint64_t wms;
    const char* name;
    uint32_t want;
  } cases[] = {
      {0, "REPEAT", 0xff0000u},
      {1, "CLAMP", 0x00ff00u},
      {2, "REGION_CLAMP", 0x00ff00u},
      {3, "REGION_REPEAT", 0xff0000u},
  };
  auto texture = half_transparent(*frame.device);
  ASSERT_NE(texture, nullptr);
  for (const Case& c : cases) {
    reset_registers();
    cache.texture = texture.get();
    GsRegisterFile& r = EmuGsRegisters();
    r.prim.raw = uint64_t(GsPrimType::Sprite) | kTme | kFst;
    r.tex0[0].raw = 1000 | 1ull << 26 | kTcc;  // TW 1 (2 texels), TH 0
    r.clamp[0] = c.wms | c.wms << 2;           // the same mode for both axes
    ASSERT_TRUE(frame.begin(0xff000000u));
    const GsVertex v[2] = {
        {0, 0, 0, 0x40404040u, 0, 0, 1, 0},
        {int32_t(kWidth) * 16, int32_t(kHeight) * 16, 0, 0x40404040u, 64, 16, 1, 0}};
    ASSERT_EQ(frame.rm->RenderKickPrimitive(v, 2, 0), 0);
    const std::vector<uint32_t> px = frame.end();
    ASSERT_EQ(px.size(), size_t(kWidth * kHeight));
    const uint32_t got = px[size_t(kHeight / 2) * kWidth + kWidth * 7 / 10];
    // Linear filtering mixes in a little of the other texel; the stronger channel tells.
    const uint32_t red = channel(got, 16), green = channel(got, 8);
    EXPECT_EQ(red > green ? 0xff0000u : 0x00ff00u, c.want) << c.name << ": got " << std::hex << got;
  }
  cache.texture = nullptr;
}

}  // namespace
