// The OpenGL device on a real context (Mesa's llvmpipe through SDL's offscreen driver in CI).
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "leak_check.h"
#include "platform/gpu/device.h"
#include "platform/gpu/effect.h"
#include "platform/gpu/gl_internal.h"

// Mesa's driver library is unloaded before the leak check runs, so the few blocks it keeps show
// up with no module to tell them from ours. The recording-device tests run this layer's own
// allocations under the leak check.
VDR3_SKIP_LEAK_CHECK_FOR_THIS_FILE();

namespace gpu {
namespace {

struct QuadVertex {  // the screen-quad format: x, y, z, rhw, colour, u, v
  float x, y, z, rhw;
  uint32_t color;
  float u, v;
};
// Four floats, the colour word and two floats: 16 + 4 + 8 = 28 bytes. The device reads vertices by
// the fvf layout, so padding between members would put fields at the wrong offsets.
static_assert(sizeof(QuadVertex) == 28);

// Gives each test its own Gpu and Device with a 640 by 480 back buffer, plus helpers to draw a
// quad and read pixels back. States set by a test go away with its device, so tests need not
// restore them.
class GlDeviceTest : public testing::Test {
 protected:
  // A fatal failure here makes gtest skip the test body, so tests can use gpu_ and device_ without
  // checking them.
  void SetUp() override {
    gpu_ = create_gpu();
    ASSERT_NE(gpu_, nullptr) << "no OpenGL 3.3 core context (SDL_VIDEODRIVER=offscreen on Mesa)";
    PresentParams p;
    p.back_buffer_width = 640;
    p.back_buffer_height = 480;
    device_ = gpu_->create_device(0, DeviceType::Hal, p);
    ASSERT_NE(device_, nullptr);
    dev().set_fvf(fvf::kScreenQuad);
    dev().set_render_state(RenderState::CullMode, Cull::None);
    dev().set_render_state(RenderState::ZEnable, 0u);
    // Alpha from the vertex colour (an empty stage reads white).
    dev().set_texture_stage_state(0, TextureStageState::AlphaOp, uint32_t(TextureOp::Modulate));
  }

  Device& dev() { return *device_; }

  // Copies a surface into a system-memory one of the same size, locks that and packs its rows
  // without padding, so pixel() can index by width alone. It works for formats of 4 bytes a pixel.
  // Errors use EXPECT because gtest's ASSERT macros need a function returning void.
  std::vector<uint32_t> read(Surface* s) {
    const SurfaceDesc d = s->desc();
    auto mem = dev().create_offscreen_plain_surface(d.width, d.height, d.format, Pool::SystemMem);
    EXPECT_EQ(dev().get_render_target_data(s, mem.get()), kOk);
    LockedRect lr;
    EXPECT_EQ(mem->lock_rect(&lr, nullptr, 0), kOk);
    std::vector<uint32_t> out(size_t(d.width) * d.height);
    for (uint32_t y = 0; y < d.height; ++y)
      std::memcpy(&out[size_t(y) * d.width], static_cast<uint8_t*>(lr.bits) + y * lr.pitch,
                  d.width * 4);
    mem->unlock_rect();
    return out;
  }

  // Writes one mip level through a lock; px must hold at least width times height texels of that
  // level, rows from the top. px is packed while the texture's rows follow its pitch. A failed
  // ASSERT leaves only this helper, and the calling test goes on.
  void fill_texture(Texture& t, uint32_t level, const std::vector<uint32_t>& px) {
    SurfaceDesc d;
    ASSERT_EQ(t.level_desc(level, &d), kOk);
    LockedRect lr;
    ASSERT_EQ(t.lock_rect(level, &lr, nullptr, 0), kOk);
    for (uint32_t y = 0; y < d.height; ++y)
      std::memcpy(static_cast<uint8_t*>(lr.bits) + y * lr.pitch, &px[size_t(y) * d.width],
                  d.width * 4);
    ASSERT_EQ(t.unlock_rect(level), kOk);
  }

  // A quad as a fan from (x0, y0) to (x1, y1) in screen pixels.
  HResult quad(float x0, float y0, float x1, float y1, uint32_t color, float z = 0.5f) {
    // The fan makes the triangles 0-1-2 and 0-2-3. An rhw of 1 means no perspective correction,
    // and u and v run from 0 to 1, so a texture is stretched across the quad once.
    const QuadVertex v[4] = {{x0, y0, z, 1, color, 0, 0},
                             {x1, y0, z, 1, color, 1, 0},
                             {x1, y1, z, 1, color, 1, 1},
                             {x0, y1, z, 1, color, 0, 1}};
    return dev().draw_primitive_up(PrimitiveType::TriangleFan, 2, v, sizeof(QuadVertex));
  }

  uint32_t pixel(const std::vector<uint32_t>& px, uint32_t x, uint32_t y, uint32_t width = 640) {
    return px[size_t(y) * width + x];
  }

  // Members are destroyed in reverse order, so the device goes before the Gpu that made it.
  std::unique_ptr<Gpu> gpu_;
  std::unique_ptr<Device> device_;
};

TEST_F(GlDeviceTest, AdapterOffersWhatTheDeviceSettingsAskFor) {
  Caps caps;
  ASSERT_EQ(gpu_->device_caps(0, DeviceType::Hal, &caps), kOk);
  EXPECT_GE(caps.pixel_shader_version, shader_version(2, 0));
  EXPECT_GE(caps.vertex_shader_version, shader_version(3, 0));
  EXPECT_GE(caps.max_texture_width, 1600u);
  const Format ad = Format::X8R8G8B8;
  EXPECT_EQ(gpu_->check_device_format(0, DeviceType::Hal, ad, usage::kQueryPostPixelShaderBlending,
                                      ResourceType::Texture, Format::A8R8G8B8),
            kOk);
  for (Format f : {Format::DXT1, Format::DXT3, Format::DXT5, Format::X8R8G8B8})
    EXPECT_EQ(gpu_->check_device_format(0, DeviceType::Hal, ad, 0, ResourceType::Texture, f), kOk)
        << format_name(f);
  for (Format f : {Format::D16, Format::D24S8, Format::D32})
    EXPECT_EQ(gpu_->check_device_format(0, DeviceType::Hal, ad, usage::kDepthStencil,
                                        ResourceType::Surface, f),
              kOk)
        << format_name(f);
  uint32_t quality = 0;
  EXPECT_EQ(
      gpu_->check_device_multisample_type(0, DeviceType::Hal, Format::A8R8G8B8, true, 2, &quality),
      kOk);
  EXPECT_GE(quality, 1u);
  DisplayMode mode;
  EXPECT_EQ(gpu_->adapter_display_mode(0, &mode), kOk);
  EXPECT_GT(gpu_->adapter_mode_count(0, Format::X8R8G8B8), 0u);
  EXPECT_GT(dev().available_texture_mem(), 0u);
}

// Mesa's drivers give no NVX or ATI figure; the options menu offers its largest mode only from
// 0x12800000 bytes on, which every machine these tests run on has.
TEST_F(GlDeviceTest, TextureMemoryWithoutADriverFigureHidesNoMode) {
  EXPECT_GE(uint64_t(dev().available_texture_mem()), 0x12800000u);
  EXPECT_EQ(gpu_->available_texture_mem(), dev().available_texture_mem());
}

TEST(TextureMemoryFigure, TheDriversOwnFigureFirstThenWhatASoftwareRasteriserDrawsFrom) {
  constexpr uint64_t kGiB = 1ull << 30;
  struct Case {
    const char* name;
    gl::DriverMemory memory;
    uint32_t bytes;
  };
  // The first two figures count KiB: 1048576 is 1 GiB and 524288 is 512 MiB. The third counts MiB:
  // 2048 is 2 GiB, and 8192 is 8 GiB, which does not fit in 32 bits and must give 0xFFFFFFFF
  // instead of wrapping to 0. The last field counts for llvmpipe but not for the Intel name, which
  // yields kUnknownTextureMemory despite its 8 GiB.
  const Case cases[] = {
      {"NVX", {1048576, std::nullopt, std::nullopt, "GeForce", 8 * kGiB}, uint32_t(kGiB)},
      {"ATI", {std::nullopt, 524288, std::nullopt, "Radeon", 8 * kGiB}, uint32_t(kGiB / 2)},
      {"Mesa query", {std::nullopt, std::nullopt, 2048, "AMD", 8 * kGiB}, uint32_t(2 * kGiB)},
      {"Mesa query past 4 GiB", {std::nullopt, std::nullopt, 8192, "AMD", 0}, 0xFFFFFFFFu},
      {"llvmpipe",
       {std::nullopt, std::nullopt, std::nullopt, "llvmpipe (LLVM 15)", kGiB / 2},
       uint32_t(kGiB / 2)},
      {"llvmpipe on a big machine",
       {std::nullopt, std::nullopt, std::nullopt, "llvmpipe (LLVM 15)", 64 * kGiB},
       0xFFFFFFFFu},
      {"nothing told",
       {std::nullopt, std::nullopt, std::nullopt, "Mesa Intel(R) UHD", 8 * kGiB},
       kUnknownTextureMemory},
  };
  for (const Case& c : cases) EXPECT_EQ(gl::texture_memory_figure(c.memory), c.bytes) << c.name;
  // The figure for a driver that tells nothing offers every mode of the options menu.
  EXPECT_GE(kUnknownTextureMemory, 0x12800000u);
}

TEST_F(GlDeviceTest, LockedTexelsReadBackByteIdentical) {
  auto tex = dev().create_texture(8, 4, 1, 0, Format::A8R8G8B8, Pool::Managed);
  ASSERT_NE(tex, nullptr);
  std::vector<uint32_t> px(32);
  // Multiplication binds before the xor: texel 0 is 0x01020304 and texel 1 is 0x02040608 ^
  // 0x01000000 = 0x03040608. Swapped channels or rows would therefore show in the comparison.
  for (uint32_t i = 0; i < px.size(); ++i) px[i] = 0x01020304u * (i + 1) ^ (i << 24);
  fill_texture(*tex, 0, px);
  // Through the GPU: copy the managed texture into a render target and read that.
  auto rt = dev().create_render_target(8, 4, Format::A8R8G8B8, 0, 0);
  ASSERT_EQ(dev().stretch_rect(tex->surface_level(0), nullptr, rt.get(), nullptr, TexFilter::None),
            kOk);
  EXPECT_EQ(read(rt.get()), px);
  // A locked sub-rectangle addresses the same rows with the level's pitch.
  LockedRect lr;
  const Rect r{2, 1, 4, 3};
  ASSERT_EQ(tex->lock_rect(0, &lr, &r, 0), kOk);
  // The pitch stays that of the full level, 8 texels of 4 bytes, although the rectangle is 2
  // texels wide.
  EXPECT_EQ(lr.pitch, 32);
  uint32_t first;
  std::memcpy(&first, lr.bits, 4);
  // The pointer starts at the rectangle's left 2 and top 1, which is texel 1 * 8 + 2 = 10.
  EXPECT_EQ(first, px[1 * 8 + 2]);
  EXPECT_EQ(tex->lock_rect(0, &lr, nullptr, 0), kInvalidCall);  // already locked
  tex->unlock_rect(0);
}

TEST_F(GlDeviceTest, StretchRectPointFilterDoublesACheckerExactly) {
  auto tex = dev().create_texture(2, 2, 1, 0, Format::A8R8G8B8, Pool::Managed);
  const std::vector<uint32_t> checker = {0xFFFFFFFF, 0xFF000000, 0xFF000000, 0xFFFFFFFF};
  fill_texture(*tex, 0, checker);
  auto rt = dev().create_texture(4, 4, 1, usage::kRenderTarget, Format::A8R8G8B8, Pool::Default);
  ASSERT_NE(rt, nullptr);
  ASSERT_EQ(dev().stretch_rect(tex->surface_level(0), nullptr, rt->surface_level(0), nullptr,
                               TexFilter::Point),
            kOk);
  const auto px = read(rt->surface_level(0));
  // Each source texel covers a 2 by 2 block: destination (3, 1) gives index (1 / 2) * 2 + 3 / 2 =
  // 1, the black texel at the top right.
  for (uint32_t y = 0; y < 4; ++y)
    for (uint32_t x = 0; x < 4; ++x)
      EXPECT_EQ(pixel(px, x, y, 4), checker[(y / 2) * 2 + x / 2]) << x << "," << y;
  // A source sub-rectangle into a destination sub-rectangle touches only that rectangle.
  ASSERT_EQ(dev().color_fill(rt->surface_level(0), nullptr, 0xFF0000FF), kOk);
  // Rect holds left, top, right and bottom with the last two exclusive, so src is the single black
  // texel 1 and dst is columns 0 and 1 of rows 2 and 3.
  const Rect src{1, 0, 2, 1}, dst{0, 2, 2, 4};
  ASSERT_EQ(
      dev().stretch_rect(tex->surface_level(0), &src, rt->surface_level(0), &dst, TexFilter::Point),
      kOk);
  const auto sub = read(rt->surface_level(0));
  EXPECT_EQ(pixel(sub, 0, 2, 4), 0xFF000000u);
  EXPECT_EQ(pixel(sub, 1, 3, 4), 0xFF000000u);
  EXPECT_EQ(pixel(sub, 2, 2, 4), 0xFF0000FFu);
  EXPECT_EQ(pixel(sub, 0, 1, 4), 0xFF0000FFu);
}

TEST_F(GlDeviceTest, StretchRectRefusesManagedDestinationsAndBadRects) {
  auto managed = dev().create_texture(4, 4, 1, 0, Format::A8R8G8B8, Pool::Managed);
  auto rt = dev().create_render_target(4, 4, Format::A8R8G8B8, 0, 0);
  EXPECT_EQ(
      dev().stretch_rect(rt.get(), nullptr, managed->surface_level(0), nullptr, TexFilter::None),
      kInvalidCall);
  // The right edge 5 lies past the 4-texel width; the call is refused instead of the rectangle
  // being clipped to fit.
  const Rect outside{0, 0, 5, 4};
  EXPECT_EQ(
      dev().stretch_rect(managed->surface_level(0), &outside, rt.get(), nullptr, TexFilter::None),
      kInvalidCall);
  EXPECT_EQ(dev().stretch_rect(nullptr, nullptr, rt.get(), nullptr, TexFilter::None), kInvalidCall);
}

TEST_F(GlDeviceTest, ColorFillOfASubRectangleLeavesTheBorder) {
  auto rt = dev().create_render_target(8, 8, Format::A8R8G8B8, 0, 0);
  ASSERT_EQ(dev().color_fill(rt.get(), nullptr, 0xFFFF0000), kOk);
  const Rect inner{2, 3, 6, 7};
  ASSERT_EQ(dev().color_fill(rt.get(), &inner, 0x8000FF00), kOk);
  const auto px = read(rt.get());
  for (uint32_t y = 0; y < 8; ++y)
    for (uint32_t x = 0; x < 8; ++x) {
      // Right and bottom are exclusive, so {2, 3, 6, 7} covers columns 2 to 5 and rows 3 to 6. The
      // inner alpha 0x80 must come back as it is, since a fill does not blend.
      const bool in = x >= 2 && x < 6 && y >= 3 && y < 7;
      EXPECT_EQ(pixel(px, x, y, 8), in ? 0x8000FF00u : 0xFFFF0000u) << x << "," << y;
    }
}

// Direct3D 9 puts a pixel's centre at its whole-number coordinate and OpenGL half a pixel further,
// so the device has to allow for the difference in pre-transformed positions.
TEST_F(GlDeviceTest, PreTransformedQuadsCoverDirect3DPixels) {
  struct Case {
    float x0, y0, x1, y1;
    uint32_t left, top, right, bottom;  // covered pixels, right and bottom exclusive
  };
  // Edges at 9.5 and 19.5 hold the centres 10 to 19, ten pixels. With 0.0 and 4.0 the centres 0
  // and 4 lie on the edges: the top-left rule draws 0 and leaves out 4, giving 0 to 3.
  const Case cases[] = {
      {-0.5f, -0.5f, 639.5f, 479.5f, 0, 0, 640, 480},
      {9.5f, 19.5f, 19.5f, 29.5f, 10, 20, 20, 30},
      {0.0f, 0.0f, 4.0f, 4.0f, 0, 0, 4, 4},  // edges through pixel centres: top-left rule
  };
  for (const Case& c : cases) {
    ASSERT_EQ(dev().clear(0, nullptr, clear::kTarget, 0xFF000000, 0, 0), kOk);
    ASSERT_EQ(dev().begin_scene(), kOk);
    ASSERT_EQ(quad(c.x0, c.y0, c.x1, c.y1, 0xFFFFFFFF), kOk);
    ASSERT_EQ(dev().end_scene(), kOk);
    const auto px = read(dev().get_back_buffer(0));
    uint32_t wrong = 0;
    for (uint32_t y = 0; y < 480; ++y)
      for (uint32_t x = 0; x < 640; ++x) {
        const bool in = x >= c.left && x < c.right && y >= c.top && y < c.bottom;
        wrong += pixel(px, x, y) != (in ? 0xFFFFFFFFu : 0xFF000000u);
      }
    EXPECT_EQ(wrong, 0u) << c.x0 << "," << c.y0 << " - " << c.x1 << "," << c.y1;
  }
}

TEST_F(GlDeviceTest, DepthClearedToZeroWithGreaterEqualKeepsTheNearerTriangle) {
  // Depth runs 0..1 as in Direct3D: with GREATEREQUAL the larger z is the nearer one.
  dev().set_render_state(RenderState::ZEnable, 1u);
  // Without depth writes the buffer would stay at the cleared 0, and the far quad drawn second at
  // 0.25 would pass the test and cover the near one.
  dev().set_render_state(RenderState::ZWriteEnable, 1u);
  dev().set_render_state(RenderState::ZFunc, Cmp::GreaterEqual);
  // Both orders must leave green: drawn second it passes with 0.75 >= 0.25, and drawn first it
  // stays because the red quad fails 0.25 >= 0.75.
  for (bool near_first : {false, true}) {
    ASSERT_EQ(dev().clear(0, nullptr, clear::kTarget | clear::kZBuffer, 0xFF000000, 0.0f, 0), kOk);
    ASSERT_EQ(dev().begin_scene(), kOk);
    const float first = near_first ? 0.75f : 0.25f, second = near_first ? 0.25f : 0.75f;
    ASSERT_EQ(quad(0, 0, 64, 64, near_first ? 0xFF00FF00 : 0xFFFF0000, first), kOk);
    ASSERT_EQ(quad(0, 0, 64, 64, near_first ? 0xFFFF0000 : 0xFF00FF00, second), kOk);
    // z 0 still passes against the cleared 0: the whole range is usable.
    ASSERT_EQ(quad(100, 0, 164, 64, 0xFF0000FF, 0.0f), kOk);
    ASSERT_EQ(dev().end_scene(), kOk);
    const auto px = read(dev().get_back_buffer(0));
    EXPECT_EQ(pixel(px, 32, 32), 0xFF00FF00u) << near_first;
    EXPECT_EQ(pixel(px, 132, 32), 0xFF0000FFu);
  }
}

// Direct3D takes a flat triangle's colour from its first vertex, while OpenGL by default takes it
// from the last; with that default this triangle would come out blue.
TEST_F(GlDeviceTest, FlatShadingTakesTheFirstVertexColour) {
  const QuadVertex tri[3] = {{10, 10, 0.5f, 1, 0xFFFF0000, 0, 0},
                             {200, 10, 0.5f, 1, 0xFF00FF00, 0, 0},
                             {10, 200, 0.5f, 1, 0xFF0000FF, 0, 0}};
  for (Shade mode : {Shade::Flat, Shade::Gouraud}) {
    dev().set_render_state(RenderState::ShadeMode, mode);
    ASSERT_EQ(dev().clear(0, nullptr, clear::kTarget, 0, 0, 0), kOk);
    ASSERT_EQ(dev().begin_scene(), kOk);
    ASSERT_EQ(dev().draw_primitive_up(PrimitiveType::TriangleList, 1, tri, sizeof(QuadVertex)),
              kOk);
    ASSERT_EQ(dev().end_scene(), kOk);
    const auto px = read(dev().get_back_buffer(0));
    if (mode == Shade::Flat) {
      EXPECT_EQ(pixel(px, 60, 60), 0xFFFF0000u);
      EXPECT_EQ(pixel(px, 150, 20), 0xFFFF0000u);
    } else {
      // Interpolated, (60, 60) weighs green and blue by 50 / 190 each and red by the remaining
      // 0.47, so it can't be pure red.
      EXPECT_NE(pixel(px, 60, 60), 0xFFFF0000u);
      EXPECT_GT(pixel(px, 150, 20) & 0x0000FF00u, pixel(px, 150, 20) & 0x000000FFu);
    }
  }
}

// 0xC0102030 is alpha C0, red 10, green 20 and blue 30, so exchanging red and blue would give
// 0xC0302010. Alpha arrives unchanged since blending is off and the empty stage multiplies it by
// white.
TEST_F(GlDeviceTest, VertexColoursAreBgraWordsReadAsRgb) {
  ASSERT_EQ(dev().begin_scene(), kOk);
  ASSERT_EQ(quad(-0.5f, -0.5f, 15.5f, 15.5f, 0xC0102030), kOk);
  ASSERT_EQ(dev().end_scene(), kOk);
  EXPECT_EQ(pixel(read(dev().get_back_buffer(0)), 8, 8), 0xC0102030u);
}

TEST_F(GlDeviceTest, CullModesFollowScreenWinding) {
  // (0,0) (100,0) (0,100) runs clockwise on a screen whose rows go down.
  const QuadVertex cw[3] = {{0, 0, 0.5f, 1, 0xFFFFFFFF, 0, 0},
                            {100, 0, 0.5f, 1, 0xFFFFFFFF, 0, 0},
                            {0, 100, 0.5f, 1, 0xFFFFFFFF, 0, 0}};
  // The mode names the winding that is thrown away, so this clockwise triangle vanishes under CW
  // and stays under CCW.
  const struct {
    Cull mode;
    bool drawn;
  } cases[] = {{Cull::None, true}, {Cull::CW, false}, {Cull::CCW, true}};
  for (const auto& c : cases) {
    dev().set_render_state(RenderState::CullMode, c.mode);
    ASSERT_EQ(dev().clear(0, nullptr, clear::kTarget, 0, 0, 0), kOk);
    ASSERT_EQ(dev().begin_scene(), kOk);
    ASSERT_EQ(dev().draw_primitive_up(PrimitiveType::TriangleList, 1, cw, sizeof(QuadVertex)), kOk);
    ASSERT_EQ(dev().end_scene(), kOk);
    EXPECT_EQ(pixel(read(dev().get_back_buffer(0)), 20, 20) != 0, c.drawn) << uint32_t(c.mode);
  }
}

TEST_F(GlDeviceTest, AlphaTestComparesTheEightBitAlpha) {
  dev().set_render_state(RenderState::AlphaTestEnable, 1u);
  dev().set_render_state(RenderState::AlphaRef, 0x80u);
  // The incoming alpha is the left side of the comparison: Less with 0x7F draws because 0x7F <
  // 0x80. Values on and next to the reference catch a rounding error of one step.
  const struct {
    Cmp func;
    uint32_t alpha;
    bool drawn;
  } cases[] = {{Cmp::Greater, 0x80, false},     {Cmp::Greater, 0x81, true},
               {Cmp::GreaterEqual, 0x80, true}, {Cmp::Less, 0x7F, true},
               {Cmp::Less, 0x80, false},        {Cmp::Never, 0xFF, false},
               {Cmp::NotEqual, 0x80, false}};
  for (const auto& c : cases) {
    dev().set_render_state(RenderState::AlphaFunc, c.func);
    ASSERT_EQ(dev().clear(0, nullptr, clear::kTarget, 0, 0, 0), kOk);
    ASSERT_EQ(dev().begin_scene(), kOk);
    // The shift comes before the or, so alpha 0x81 gives 0x81FFFFFF. White colour bits keep a
    // drawn pixel non-zero against the cleared 0.
    ASSERT_EQ(quad(0, 0, 8, 8, c.alpha << 24 | 0xFFFFFF), kOk);
    ASSERT_EQ(dev().end_scene(), kOk);
    EXPECT_EQ(pixel(read(dev().get_back_buffer(0)), 4, 4) != 0, c.drawn)
        << uint32_t(c.func) << " " << c.alpha;
  }
}

TEST_F(GlDeviceTest, BlendingWithReverseSubtractAndColourMask) {
  // Add gives 0x80 + 0x40 = 0xC0 a channel, with alpha held at 0xFF. Zero and One keep the
  // destination. In the last case the mask lets red and alpha through as 0x40 while green and blue
  // stay 0x80, hence 0x40408080.
  const struct {
    Blend src, dst;
    BlendOp op;
    uint32_t mask;
    uint32_t expected;
  } cases[] = {
      // dest 0x80 grey minus source 0x40 x alpha 1; alpha 0xFF - 0xFF
      {Blend::SrcAlpha, Blend::One, BlendOp::RevSubtract, color_write::kAll, 0x00404040},
      {Blend::SrcAlpha, Blend::One, BlendOp::Add, color_write::kAll, 0xFFC0C0C0},
      {Blend::Zero, Blend::One, BlendOp::Add, color_write::kAll, 0xFF808080},
      {Blend::One, Blend::Zero, BlendOp::Add, color_write::kRed | color_write::kAlpha, 0x40408080},
  };
  for (const auto& c : cases) {
    dev().set_render_state(RenderState::AlphaBlendEnable, 1u);
    dev().set_render_state(RenderState::SrcBlend, c.src);
    dev().set_render_state(RenderState::DestBlend, c.dst);
    dev().set_render_state(RenderState::BlendOp, c.op);
    dev().set_render_state(RenderState::ColorWriteEnable, c.mask);
    ASSERT_EQ(dev().clear(0, nullptr, clear::kTarget, 0xFF808080, 0, 0), kOk);
    ASSERT_EQ(dev().begin_scene(), kOk);
    // Only the mask case uses alpha 0x40, so that its write to alpha can be told from the cleared
    // 0xFF; the SrcAlpha cases need 0xFF for a factor of one.
    ASSERT_EQ(quad(0, 0, 8, 8, c.src == Blend::One ? 0x40404040 : 0xFF404040), kOk);
    ASSERT_EQ(dev().end_scene(), kOk);
    const uint32_t got = pixel(read(dev().get_back_buffer(0)), 4, 4);
    EXPECT_EQ(got, c.expected) << std::hex << got;
  }
}

TEST_F(GlDeviceTest, StageZeroModulatesTextureAndDiffuse) {
  auto tex = dev().create_texture(1, 1, 1, 0, Format::A8R8G8B8, Pool::Managed);
  fill_texture(*tex, 0, {0xFF808080});
  dev().set_texture(0, tex.get());
  // Modulate gives 128 * 128 / 255 = 64, about 0x40, and Modulate2X doubles that to about 0x80.
  // SelectArg1 takes the texture's 0x80 and leaves the vertex colour out.
  const struct {
    TextureOp op;
    uint32_t expected;
  } cases[] = {{TextureOp::Modulate, 0xFF404040},
               {TextureOp::Modulate2X, 0xFF808080},
               {TextureOp::SelectArg1, 0xFF808080}};
  for (const auto& c : cases) {
    dev().set_texture_stage_state(0, TextureStageState::ColorOp, uint32_t(c.op));
    ASSERT_EQ(dev().begin_scene(), kOk);
    ASSERT_EQ(quad(0, 0, 8, 8, 0xFF808080), kOk);
    ASSERT_EQ(dev().end_scene(), kOk);
    const uint32_t got = pixel(read(dev().get_back_buffer(0)), 4, 4);
    for (int shift : {0, 8, 16})  // 0x80 x 0x80 rounds to 0x40 or 0x41
      EXPECT_NEAR(int((got >> shift) & 0xFF), int((c.expected >> shift) & 0xFF), 1)
          << uint32_t(c.op);
  }
}

// Draws bind a stage's texture and sampler only when they change, so whatever else binds
// textures (making one, uploading into one) must not leave a stage holding something else.
TEST_F(GlDeviceTest, StagesFollowTextureAndSamplerChangesBetweenDraws) {
  // SelectArg1 shows the texture alone, so the drawn colour tells which texture stage 0 holds and
  // what is in it.
  dev().set_texture_stage_state(0, TextureStageState::ColorOp, uint32_t(TextureOp::SelectArg1));
  // Draws one quad with the current stage 0 and returns its pixel (4, 4) without alpha. On the
  // 8-pixel quad that is u = 4 / 8 = 0.5, the border between the two texels of first, where point
  // filtering takes the right one.
  auto drawn = [&] {
    EXPECT_EQ(dev().begin_scene(), kOk);
    EXPECT_EQ(quad(0, 0, 8, 8, 0xFFFFFFFF), kOk);
    EXPECT_EQ(dev().end_scene(), kOk);
    return pixel(read(dev().get_back_buffer(0)), 4, 4) & 0xFFFFFF;
  };
  auto first = dev().create_texture(2, 1, 1, 0, Format::A8R8G8B8, Pool::Managed);
  fill_texture(*first, 0, {0xFF000000, 0xFFFF0000});
  dev().set_sampler_state(0, SamplerState::MinFilter, uint32_t(TexFilter::Point));
  dev().set_sampler_state(0, SamplerState::MagFilter, uint32_t(TexFilter::Point));
  dev().set_texture(0, first.get());
  EXPECT_EQ(drawn(), 0xFF0000u);

  // Making a texture binds it on the active unit.
  auto second = dev().create_texture(1, 1, 1, 0, Format::A8R8G8B8, Pool::Managed);
  // set_texture() isn't called again, so first must still be drawn even though second was made
  // after it.
  EXPECT_EQ(drawn(), 0xFF0000u);
  fill_texture(*second, 0, {0xFF00FF00});

  // So does an upload into the bound texture.
  fill_texture(*first, 0, {0xFF000000, 0xFF0000FF});
  EXPECT_EQ(drawn(), 0x0000FFu);

  dev().set_texture(0, second.get());
  EXPECT_EQ(drawn(), 0x00FF00u);
  dev().set_texture(0, first.get());
  EXPECT_EQ(drawn(), 0x0000FFu);

  // Linear filtering between the black and the blue texel, then point again.
  dev().set_sampler_state(0, SamplerState::MagFilter, uint32_t(TexFilter::Linear));
  // At u = 0.5 linear filtering mixes the texels about half and half, so blue should be near 0x80;
  // the wide range leaves room for differences in rounding.
  const uint32_t blend = drawn();
  EXPECT_GT(blend & 0xFF, 0x20u);
  EXPECT_LT(blend & 0xFF, 0xE0u);
  dev().set_sampler_state(0, SamplerState::MagFilter, uint32_t(TexFilter::Point));
  EXPECT_EQ(drawn(), 0x0000FFu);
}

TEST_F(GlDeviceTest, StateBlockBringsBackEveryState) {
  struct Case {
    RenderState state;
    uint32_t other;
  };
  const Case cases[] = {
      {RenderState::ZEnable, 1},
      {RenderState::ZWriteEnable, 0},
      {RenderState::ZFunc, uint32_t(Cmp::GreaterEqual)},
      {RenderState::AlphaBlendEnable, 1},
      {RenderState::SrcBlend, uint32_t(Blend::SrcAlpha)},
      {RenderState::DestBlend, uint32_t(Blend::InvSrcAlpha)},
      {RenderState::BlendOp, uint32_t(BlendOp::RevSubtract)},
      {RenderState::SeparateAlphaBlendEnable, 1},
      {RenderState::SrcBlendAlpha, uint32_t(Blend::Zero)},
      {RenderState::DestBlendAlpha, uint32_t(Blend::One)},
      {RenderState::BlendOpAlpha, uint32_t(BlendOp::Subtract)},
      {RenderState::AlphaTestEnable, 1},
      {RenderState::AlphaRef, 254},
      {RenderState::AlphaFunc, uint32_t(Cmp::Less)},
      {RenderState::CullMode, uint32_t(Cull::CW)},
      {RenderState::ColorWriteEnable, color_write::kAlpha},
      {RenderState::ShadeMode, uint32_t(Shade::Flat)},
      {RenderState::MultisampleAntialias, 0},
      {RenderState::FillMode, uint32_t(Fill::Wireframe)},
      {RenderState::StencilEnable, 1},
      {RenderState::FogEnable, 1},
      {RenderState::Clipping, 0},
      {RenderState::ClipPlaneEnable, 3},
      {RenderState::VertexBlend, 1},
      {RenderState::IndexedVertexBlendEnable, 1},
  };
  // Stops the build when a render state is added without a case here. Each state must be listed
  // once, since only the number of entries is compared.
  static_assert(std::size(cases) == kRenderStateCount, "a case for every render state");
  auto tex = dev().create_texture(4, 4, 1, 0, Format::A8R8G8B8, Pool::Managed);
  auto vb = dev().create_vertex_buffer(280, usage::kWriteOnly, 0, Pool::Managed);
  auto ib = dev().create_index_buffer(60, usage::kWriteOnly, Format::Index16, Pool::Managed);
  dev().set_texture(1, tex.get());
  dev().set_stream_source(0, vb.get(), 28, 28);
  dev().set_indices(ib.get());
  dev().set_sampler_state(0, SamplerState::MinFilter, uint32_t(TexFilter::Linear));
  dev().set_texture_stage_state(0, TextureStageState::ColorOp, uint32_t(TextureOp::Modulate2X));

  std::array<uint32_t, kRenderStateCount> before;
  for (const Case& c : cases) before[uint32_t(c.state)] = dev().get_render_state(c.state);
  auto block = dev().create_state_block();
  ASSERT_EQ(block->capture(), kOk);
  for (const Case& c : cases) {
    // If other equalled the present value, the check after apply() would pass without proving
    // anything, so such a case stops the test.
    ASSERT_NE(before[uint32_t(c.state)], c.other) << render_state_name(c.state);
    dev().set_render_state(c.state, c.other);
  }
  dev().set_texture(1, nullptr);
  dev().set_stream_source(0, nullptr, 0, 0);
  dev().set_indices(nullptr);
  dev().set_vertex_declaration(nullptr);
  dev().set_sampler_state(0, SamplerState::MinFilter, uint32_t(TexFilter::Point));
  dev().set_texture_stage_state(0, TextureStageState::ColorOp, uint32_t(TextureOp::Disable));
  dev().set_viewport({1, 1, 10, 10, 0.25f, 0.5f});

  ASSERT_EQ(block->apply(), kOk);
  for (const Case& c : cases)
    EXPECT_EQ(dev().get_render_state(c.state), before[uint32_t(c.state)])
        << render_state_name(c.state);
  EXPECT_EQ(dev().get_texture(1), tex.get());
  EXPECT_EQ(dev().get_sampler_state(0, SamplerState::MinFilter), uint32_t(TexFilter::Linear));
  EXPECT_EQ(dev().get_texture_stage_state(0, TextureStageState::ColorOp),
            uint32_t(TextureOp::Modulate2X));
  // The test set no viewport before the capture, so the one brought back is the device's own: the
  // whole back buffer with depth 0 to 1.
  EXPECT_EQ(dev().get_viewport(), (Viewport{0, 0, 640, 480, 0.0f, 1.0f}));
  // A resource destroyed after capture is gone from the block too.
  tex.reset();
  dev().set_texture(1, nullptr);
  // The second apply() must set null on stage 1 instead of the pointer it captured, which now
  // refers to a destroyed texture.
  ASSERT_EQ(block->apply(), kOk);
  EXPECT_EQ(dev().get_texture(1), nullptr);
}

TEST_F(GlDeviceTest, MultisampledTargetIsResolvedThenScaled) {
  auto ms = dev().create_render_target(16, 16, Format::A8R8G8B8, 2, 0);
  ASSERT_NE(ms, nullptr);
  EXPECT_EQ(ms->desc().multisample, 2u);
  // A single colour stays the same when samples are averaged and when texels are filtered, so the
  // 8 by 8 result can be compared exactly.
  ASSERT_EQ(dev().color_fill(ms.get(), nullptr, 0xFF336699), kOk);
  auto half = dev().create_render_target(8, 8, Format::A8R8G8B8, 0, 0);
  ASSERT_EQ(dev().stretch_rect(ms.get(), nullptr, half.get(), nullptr, TexFilter::Linear), kOk);
  for (uint32_t v : read(half.get())) ASSERT_EQ(v, 0xFF336699u);
}

TEST_F(GlDeviceTest, PresentKeepsThePreviousFrame) {
  ASSERT_EQ(dev().clear(0, nullptr, clear::kTarget, 0xFFFF0000, 0, 0), kOk);
  ASSERT_EQ(dev().present(), kOk);
  ASSERT_EQ(dev().clear(0, nullptr, clear::kTarget, 0xFF0000FF, 0, 0), kOk);
  // Buffer 1 is the frame last presented and buffer 0 the one being drawn, so the blue clear after
  // present() must not reach the red in buffer 1.
  EXPECT_EQ(read(dev().get_back_buffer(1))[0], 0xFFFF0000u);
  EXPECT_EQ(read(dev().get_back_buffer(0))[0], 0xFF0000FFu);
}

// Without a window a present only keeps the frame as the previous one: a single-sample back
// buffer becomes it without a copy, a multisampled one is resolved into it (one back buffer's
// pixels). Frame after frame the previous frame is the last one presented, and a frame drawn but
// not presented leaves it alone.
TEST_F(GlDeviceTest, PresentKeepsEachFrameAsThePreviousOneAndCopiesOnlyToResolve) {
  // The resolve counts pixels and not samples: 640 * 480 = 307200, though the source has 2 samples
  // a pixel.
  struct Case {
    uint32_t multisample;
    uint64_t copied_per_present;
  } cases[] = {{0, 0}, {2, 640 * 480}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.multisample);
    PresentParams p = dev().present_params();
    p.multisample = c.multisample;
    ASSERT_EQ(dev().reset(p), kOk);
    const uint32_t colours[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
    for (uint32_t colour : colours) {
      ASSERT_EQ(dev().clear(0, nullptr, clear::kTarget, colour, 0, 0), kOk);
      // Read right before present() so that copies made by read() stay out of the difference.
      const uint64_t before = dev().copied_pixels();
      ASSERT_EQ(dev().present(), kOk);
      EXPECT_EQ(dev().copied_pixels() - before, c.copied_per_present);
      EXPECT_EQ(read(dev().get_back_buffer(1))[0], colour);
      // Back buffer 0 can be another surface after present(), so render target 0 must follow it;
      // drawing into the old one would change the previous frame.
      EXPECT_EQ(dev().get_render_target(0), dev().get_back_buffer(0));
    }
    ASSERT_EQ(dev().clear(0, nullptr, clear::kTarget, 0xFF123456, 0, 0), kOk);
    EXPECT_EQ(read(dev().get_back_buffer(0))[0], 0xFF123456u);
    EXPECT_EQ(read(dev().get_back_buffer(1))[0], 0xFF0000FFu);
  }
}

TEST_F(GlDeviceTest, RenderTargetTexturesAreDrawnIntoAndSampled) {
  auto rt = dev().create_texture(32, 32, 1, usage::kRenderTarget, Format::A8R8G8B8, Pool::Default);
  ASSERT_NE(rt, nullptr);
  ASSERT_EQ(dev().set_render_target(0, rt->surface_level(0)), kOk);
  // Setting a render target also sets the viewport to its size; one left at 640 by 480 would not
  // match the 32-pixel texture.
  EXPECT_EQ(dev().get_viewport().width, 32u);
  dev().set_depth_stencil_surface(nullptr);
  ASSERT_EQ(dev().clear(0, nullptr, clear::kTarget, 0xFF00FF00, 0, 0), kOk);
  // The texture has to stop being the render target before it is sampled, as OpenGL leaves reading
  // a texture while drawing into it undefined.
  ASSERT_EQ(dev().set_render_target(0, dev().get_back_buffer(0)), kOk);
  dev().set_texture(0, rt.get());
  dev().set_texture_stage_state(0, TextureStageState::ColorOp, uint32_t(TextureOp::SelectArg1));
  ASSERT_EQ(dev().begin_scene(), kOk);
  ASSERT_EQ(quad(-0.5f, -0.5f, 63.5f, 63.5f, 0xFFFFFFFF), kOk);
  ASSERT_EQ(dev().end_scene(), kOk);
  EXPECT_EQ(pixel(read(dev().get_back_buffer(0)), 30, 30), 0xFF00FF00u);
  EXPECT_EQ(rt->lock_rect(0, nullptr, nullptr, 0), kInvalidCall);  // default pool: no memory
}

TEST_F(GlDeviceTest, IndexedDrawsFromBuffersAndUserMemory) {
  const QuadVertex v[4] = {{-0.5f, -0.5f, 0.5f, 1, 0xFFFF00FF, 0, 0},
                           {31.5f, -0.5f, 0.5f, 1, 0xFFFF00FF, 0, 0},
                           {31.5f, 31.5f, 0.5f, 1, 0xFFFF00FF, 0, 0},
                           {-0.5f, 31.5f, 0.5f, 1, 0xFFFF00FF, 0, 0}};
  const uint16_t idx[6] = {0, 1, 2, 0, 2, 3};
  auto vb = dev().create_vertex_buffer(sizeof v, usage::kWriteOnly, 0, Pool::Managed);
  auto ib =
      dev().create_index_buffer(sizeof idx, usage::kWriteOnly, Format::Index16, Pool::Managed);
  void* p;
  ASSERT_EQ(vb->lock(0, 0, &p, 0), kOk);
  std::memcpy(p, v, sizeof v);
  ASSERT_EQ(vb->unlock(), kOk);
  ASSERT_EQ(ib->lock(0, 0, &p, 0), kOk);
  std::memcpy(p, idx, sizeof idx);
  ASSERT_EQ(ib->unlock(), kOk);

  dev().set_stream_source(0, vb.get(), 0, sizeof(QuadVertex));
  dev().set_indices(ib.get());
  ASSERT_EQ(dev().begin_scene(), kOk);
  // After the type come base vertex, lowest index, vertex count, first index and triangle count;
  // this call uses the 4 vertices and 6 indices exactly.
  ASSERT_EQ(dev().draw_indexed_primitive(PrimitiveType::TriangleList, 0, 0, 4, 0, 2), kOk);
  // Indices past the buffer or past the vertices are refused, not drawn.
  EXPECT_EQ(dev().draw_indexed_primitive(PrimitiveType::TriangleList, 0, 0, 4, 3, 2), kInvalidCall);
  // The call above would read indices 3 to 8 of a buffer that ends at 5. Here the base vertex 1
  // turns index 3 into vertex 4, one past the last.
  EXPECT_EQ(dev().draw_indexed_primitive(PrimitiveType::TriangleList, 1, 0, 4, 0, 2), kInvalidCall);
  const uint16_t bad[3] = {0, 1, 9};
  EXPECT_EQ(dev().draw_indexed_primitive_up(PrimitiveType::TriangleList, 0, 4, 1, bad,
                                            Format::Index16, v, sizeof(QuadVertex)),
            kInvalidCall);
  ASSERT_EQ(dev().draw_indexed_primitive_up(PrimitiveType::TriangleList, 0, 4, 2, idx,
                                            Format::Index16, v, sizeof(QuadVertex)),
            kOk);
  ASSERT_EQ(dev().end_scene(), kOk);
  EXPECT_EQ(pixel(read(dev().get_back_buffer(0)), 16, 16), 0xFFFF00FFu);
  // The user-memory draw left stream 0 and the indices unset.
  ASSERT_EQ(dev().begin_scene(), kOk);
  // This runs inside a scene so that the refusal comes from the missing buffers and not from
  // drawing outside begin_scene() and end_scene().
  EXPECT_EQ(dev().draw_indexed_primitive(PrimitiveType::TriangleList, 0, 0, 4, 0, 2), kInvalidCall);
  ASSERT_EQ(dev().end_scene(), kOk);
}

TEST_F(GlDeviceTest, BadCallsGetClearResults) {
  EXPECT_EQ(dev().create_texture(0, 4, 1, 0, Format::A8R8G8B8, Pool::Managed), nullptr);
  // A 4 by 4 texture has levels of 4, 2 and 1 texels a side, so a fourth can't exist.
  EXPECT_EQ(dev().create_texture(4, 4, 4, 0, Format::A8R8G8B8, Pool::Managed), nullptr);
  // Render targets live in the default pool, so the managed pool is refused.
  EXPECT_EQ(dev().create_texture(4, 4, 1, usage::kRenderTarget, Format::A8R8G8B8, Pool::Managed),
            nullptr);
  EXPECT_EQ(dev().create_texture(4, 4, 1, 0, Format::D24S8, Pool::Default), nullptr);
  EXPECT_EQ(quad(0, 0, 4, 4, 0), kInvalidCall);  // outside a scene
  EXPECT_EQ(dev().set_render_target(0, nullptr), kInvalidCall);
  EXPECT_EQ(dev().set_render_state(RenderState::Count, 0u), kInvalidCall);
  EXPECT_EQ(dev().end_scene(), kInvalidCall);
  // A level count of 0 asks for the full chain: 8 x 2, 4 x 1, 2 x 1, 1 x 1, where a side stops
  // shrinking at 1. That makes 4 levels, the last being number 3.
  auto full = dev().create_texture(8, 2, 0, 0, Format::A8R8G8B8, Pool::Managed);
  ASSERT_NE(full, nullptr);
  EXPECT_EQ(full->level_count(), 4u);
  EXPECT_EQ(full->surface_level(4), nullptr);
  SurfaceDesc d;
  ASSERT_EQ(full->level_desc(3, &d), kOk);
  EXPECT_EQ(d.width, 1u);
  EXPECT_EQ(d.height, 1u);
  // Untransformed vertices need programs.
  const VertexElement e[] = {{0, 0, DeclType::Float3, DeclUsage::Position, 0}};
  auto decl = dev().create_vertex_declaration(e);
  dev().set_vertex_declaration(decl.get());
  const float v[9] = {};
  // With the scene open, the refusal comes from the missing programs and not from drawing outside
  // a scene.
  ASSERT_EQ(dev().begin_scene(), kOk);
  EXPECT_EQ(dev().draw_primitive_up(PrimitiveType::TriangleList, 1, v, 12), kInvalidCall);
  ASSERT_EQ(dev().end_scene(), kOk);
}

TEST_F(GlDeviceTest, ResetRebuildsTheBackBuffers) {
  PresentParams p = dev().present_params();
  p.back_buffer_width = 320;
  p.back_buffer_height = 200;
  p.multisample = 2;
  ASSERT_EQ(dev().reset(p), kOk);
  EXPECT_EQ(dev().get_back_buffer(0)->desc().width, 320u);
  EXPECT_EQ(dev().get_back_buffer(0)->desc().multisample, 2u);
  EXPECT_EQ(dev().get_depth_stencil_surface()->desc().height, 200u);
  // The new back buffer is the render target without a call from the test, which the clear below
  // relies on.
  EXPECT_EQ(dev().get_render_target(0), dev().get_back_buffer(0));
  // OpenGL needs colour and depth attachments with the same sample count, so this clear also shows
  // that the depth surface followed the change to 2 samples.
  ASSERT_EQ(dev().clear(0, nullptr, clear::kTarget | clear::kZBuffer, 0xFF112233, 1.0f, 0), kOk);
  EXPECT_EQ(read(dev().get_back_buffer(0))[0], 0xFF112233u);
  p.back_buffer_width = 0;
  EXPECT_EQ(dev().reset(p), kInvalidCall);  // no window to take the size from
}

// ---------------------------------------------------------------------------------------------

ParamDesc param(const char* name, ParamType type, uint32_t count = 1,
                std::vector<float> defaults = {}) {
  ParamDesc p;
  p.name = name;
  p.type = type;
  p.count = count;
  p.defaults = std::move(defaults);
  return p;
}

// Describes one vertex program and three pixel programs, picked by index through g_iVertexShader
// and g_iPixelShader. The GLSL bodies use the parameters and Samp0 without declaring them, so the
// effect has to supply the declarations. Each pixel program covers another way of feeding data:
// the vertex colour, an array element times a default, and a texture or vector chosen by a bool.
EffectDesc test_effect() {
  EffectDesc d;
  d.params = {
      param("Tex0", ParamType::Texture),       param("g_iVertexShader", ParamType::Int),
      param("g_iPixelShader", ParamType::Int), param("p_FIX", ParamType::Float, 1, {1.0f}),
      param("p_bBump", ParamType::Bool),       param("ShadowAlpha", ParamType::Vector),
      param("matWorld", ParamType::Matrix),    param("g_LocalMatrixArray", ParamType::Matrix, 50)};
  SamplerDesc s;
  s.name = "Samp0";
  s.texture = "Tex0";
  s.min_filter = s.mag_filter = TexFilter::Point;
  d.samplers = {s};
  // Positions arrive as clip coordinates.
  d.vertex_programs = {R"(
in vec4 a_position;
in vec4 a_color0;
VDR3_COLOR_INTERP out vec4 v_color;
vec4 vs_main() { v_color = a_color0; return matWorld * a_position; })"};
  // The order matters: the position here is the number set in g_iPixelShader, and the
  // broken-program test counts on there being three.
  d.pixel_programs = {
      "VDR3_COLOR_INTERP in vec4 v_color;\nvec4 ps_main() { return v_color; }",
      "vec4 ps_main() { return g_LocalMatrixArray[49][2] * p_FIX; }",
      "vec4 ps_main() { return p_bBump ? texture(Samp0, vec2(0.5)) : ShadowAlpha; }",
  };
  return d;
}

// Sixteen bytes of position and the colour at offset 16, 20 bytes in all; the vertex elements in
// the test below use these offsets.
struct ClipVertex {
  float x, y, z, w;
  uint32_t color;
};

TEST_F(GlDeviceTest, EffectSelectsProgramsAndFeedsParameters) {
  std::string errors;
  auto fx = dev().create_effect(test_effect(), &errors);
  ASSERT_NE(fx, nullptr) << errors;
  const VertexElement elems[] = {{0, 0, DeclType::Float4, DeclUsage::Position, 0},
                                 {0, 16, DeclType::D3DColor, DeclUsage::Color, 0}};
  auto decl = dev().create_vertex_declaration(elems);
  dev().set_vertex_declaration(decl.get());
  // In strip order, bottom left, bottom right, top left, top right, the two triangles fill clip
  // space from -1 to 1, so the centre pixel read below is covered.
  const ClipVertex strip[4] = {{-1, -1, 0.5f, 1, 0xFF204060},
                               {1, -1, 0.5f, 1, 0xFF204060},
                               {-1, 1, 0.5f, 1, 0xFF204060},
                               {1, 1, 0.5f, 1, 0xFF204060}};
  const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  // One row is filled and the rest stays zero, so a wrong matrix index or a transposed matrix
  // would give another colour. The row starts at float 49 * 16 + 2 * 4 = 792 of 800, and the
  // shader reads it as [49][2].
  std::vector<float> matrices(50 * 16, 0.0f);
  const float row[4] = {0.25f, 0.5f, 0.75f, 1.0f};
  std::memcpy(&matrices[49 * 16 + 2 * 4], row, sizeof row);  // row 2 of the last matrix
  auto tex = dev().create_texture(1, 1, 1, 0, Format::A8R8G8B8, Pool::Managed);
  fill_texture(*tex, 0, {0xFF0A0B0C});
  const float alpha[4] = {1.0f, 0.0f, 1.0f, 1.0f};

  ASSERT_EQ(fx->set_technique("WithTex"), kOk);
  // An unknown technique gives kFail, whereas an unknown parameter or one of another type gives
  // kInvalidCall.
  EXPECT_EQ(fx->set_technique("Other"), kFail);
  ASSERT_EQ(fx->set_matrix("matWorld", identity), kOk);
  ASSERT_EQ(fx->set_matrix_array("g_LocalMatrixArray", matrices.data(), 50), kOk);
  ASSERT_EQ(fx->set_texture("Tex0", tex.get()), kOk);
  ASSERT_EQ(fx->set_vector("ShadowAlpha", alpha), kOk);
  EXPECT_EQ(fx->set_float("g_iPixelShader", 1.0f), kInvalidCall);  // wrong type
  EXPECT_EQ(fx->set_float("NoSuchParameter", 1.0f), kInvalidCall);

  // Program 1 yields the row 0.25, 0.5, 0.75, 1 times p_FIX, which keeps its default of 1: 0.25 *
  // 255 = 63.75 is 0x3F or 0x40, hence the tolerance of 1. Program 2 gives the texel when p_bBump
  // is set and otherwise ShadowAlpha, whose 1, 0, 1, 1 is 0xFFFF00FF.
  const struct {
    int pixel_program;
    bool bump;
    uint32_t expected;
  } cases[] = {{0, false, 0xFF204060},
               {1, false, 0xFF3F7FBF},
               {2, true, 0xFF0A0B0C},
               {2, false, 0xFFFF00FF}};
  uint32_t passes = 0;
  ASSERT_EQ(fx->begin(&passes, false), kOk);
  EXPECT_EQ(passes, 1u);
  ASSERT_EQ(fx->begin_pass(0), kOk);
  for (const auto& c : cases) {
    fx->set_int("g_iPixelShader", c.pixel_program);
    fx->set_bool("p_bBump", c.bump);
    // As in Direct3D's effect framework, values set inside an open pass reach the draw through
    // commit_changes(); without it the draw would keep the previous program and parameters.
    ASSERT_EQ(fx->commit_changes(), kOk);
    ASSERT_EQ(dev().begin_scene(), kOk);
    ASSERT_EQ(dev().draw_primitive_up(PrimitiveType::TriangleStrip, 2, strip, sizeof(ClipVertex)),
              kOk);
    ASSERT_EQ(dev().end_scene(), kOk);
    const uint32_t got = pixel(read(dev().get_back_buffer(0)), 320, 240);
    for (int shift : {0, 8, 16, 24})
      EXPECT_NEAR(int((got >> shift) & 0xFF), int((c.expected >> shift) & 0xFF), 1)
          << "program " << c.pixel_program << std::hex << " got " << got;
  }
  // A selection outside the arrays draws nothing.
  fx->set_int("g_iPixelShader", 32);
  // Only 0 to 2 name a pixel program. The pass can still be closed normally after the refusal.
  EXPECT_EQ(fx->commit_changes(), kInvalidCall);
  ASSERT_EQ(fx->end_pass(), kOk);
  ASSERT_EQ(fx->end(), kOk);
}

TEST_F(GlDeviceTest, EffectWithABrokenProgramIsNotMade) {
  EffectDesc d = test_effect();
  // Added after programs 0 to 2 it becomes number 3, the number the error text must name.
  d.pixel_programs.push_back("vec4 ps_main() { return undefined_name; }");
  std::string errors;
  // Programs are compiled when the effect is made, so a broken one prevents it even if it is never
  // selected.
  EXPECT_EQ(dev().create_effect(d, &errors), nullptr);
  EXPECT_NE(errors.find("pixel program 3"), std::string::npos) << errors;
  d = test_effect();
  // p_FIX exists but is a Float, and a sampler needs a Texture parameter.
  d.samplers[0].texture = "p_FIX";
  EXPECT_EQ(dev().create_effect(d, &errors), nullptr);
}

}  // namespace
}  // namespace gpu
