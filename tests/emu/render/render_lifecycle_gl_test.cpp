// The render manager through the device's life on a real OpenGL device (Mesa's llvmpipe through
// SDL's offscreen driver in CI): kept textures across a change of device, and the quad state.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <vector>

#include "emu/gif/gif.h"
#include "emu/render/gs_renderer.h"
#include "leak_check.h"
#include "platform/gpu/device.h"
#include "render_doubles.h"
#include "render_gl_pixels.h"
#include "texture_bytes.h"

// Drawing with the render effect on llvmpipe leaves two 56-byte blocks that Mesa (loaded through
// dlopen) never frees; the unwinder stops at the sanitizer runtime, so no library suppression
// matches them. Leak checking is off for this file only.
VDR3_SKIP_LEAK_CHECK_FOR_THIS_FILE();

namespace {

using gpu::RenderState;
using test::ColorNear;
using test::GlPixels;

constexpr uint32_t kWidth = 64, kHeight = 48;
constexpr uint32_t kBackground = 0xff204060;

class LifecycleGl : public testing::Test {
 protected:
  void SetUp() override {
    EmuGsReset();
    gpu_ = gpu::create_gpu();
    ASSERT_NE(gpu_, nullptr) << "no OpenGL context (SDL_VIDEODRIVER=offscreen on Mesa)";
  }

  std::unique_ptr<gpu::Device> make_device() {
    gpu::PresentParams p;
    p.back_buffer_width = kWidth;
    p.back_buffer_height = kHeight;
    auto d = gpu_->create_device(0, gpu::DeviceType::Hal, p);
    EXPECT_NE(d, nullptr);
    return d;
  }

  std::unique_ptr<gpu::Gpu> gpu_;
};

// What the device samples from the texture: drawn texel for texel (point filter, each pixel
// centre on a texel centre) into a target of its size.
GlPixels Drawn(gpu::Device& d, gpu::Texture& t) {
  gpu::SurfaceDesc desc;
  EXPECT_EQ(t.level_desc(0, &desc), gpu::kOk);
  auto target = d.create_render_target(desc.width, desc.height, gpu::Format::A8R8G8B8, 0, 0);
  EXPECT_NE(target, nullptr);
  if (!target) return {};
  gpu::Surface* old_target = d.get_render_target(0);
  gpu::Surface* old_depth = d.get_depth_stencil_surface();
  EXPECT_EQ(d.set_render_target(0, target.get()), gpu::kOk);
  d.set_depth_stencil_surface(nullptr);
  d.set_vertex_shader(nullptr);
  d.set_pixel_shader(nullptr);
  d.set_render_state(RenderState::ZEnable, 0u);
  d.set_render_state(RenderState::AlphaBlendEnable, 0u);
  d.set_render_state(RenderState::AlphaTestEnable, 0u);
  d.set_render_state(RenderState::CullMode, gpu::Cull::None);
  d.set_render_state(RenderState::ColorWriteEnable, gpu::color_write::kAll);
  using TS = gpu::TextureStageState;
  d.set_texture_stage_state(0, TS::ColorOp, uint32_t(gpu::TextureOp::SelectArg1));
  d.set_texture_stage_state(0, TS::ColorArg1, uint32_t(gpu::TextureArg::Texture));
  d.set_texture_stage_state(0, TS::AlphaOp, uint32_t(gpu::TextureOp::SelectArg1));
  d.set_texture_stage_state(0, TS::AlphaArg1, uint32_t(gpu::TextureArg::Texture));
  for (gpu::SamplerState s : {gpu::SamplerState::MinFilter, gpu::SamplerState::MagFilter})
    d.set_sampler_state(0, s, uint32_t(gpu::TexFilter::Point));
  d.set_sampler_state(0, gpu::SamplerState::MipFilter, uint32_t(gpu::TexFilter::None));
  d.set_texture(0, &t);
  d.set_fvf(gpu::fvf::kScreenQuad);
  const float r = float(desc.width) - 0.5f, b = float(desc.height) - 0.5f;
  const RenderQuadVertex v[4] = {{-0.5f, -0.5f, 0, 1, 0xffffffff, 0, 0},
                                 {r, -0.5f, 0, 1, 0xffffffff, 1, 0},
                                 {r, b, 0, 1, 0xffffffff, 1, 1},
                                 {-0.5f, b, 0, 1, 0xffffffff, 0, 1}};
  EXPECT_EQ(d.begin_scene(), gpu::kOk);
  EXPECT_EQ(d.draw_primitive_up(gpu::PrimitiveType::TriangleFan, 2, v, sizeof v[0]), gpu::kOk);
  d.end_scene();
  GlPixels out = test::GlReadBack(d, target.get());
  d.set_render_target(0, old_target);
  d.set_depth_stencil_surface(old_depth);
  return out;
}

TEST_F(LifecycleGl, KeptTextureComesBackOnTheNextDeviceWithTheSameTexels) {
  std::vector<gpu::Format> formats = {gpu::Format::A8R8G8B8};
  // A compressed picture keeps its own row size; it is tried where the driver has the format.
  if (gpu_->check_device_format(0, gpu::DeviceType::Hal, gpu::Format::X8R8G8B8, 0,
                                gpu::ResourceType::Texture, gpu::Format::DXT1) == gpu::kOk)
    formats.push_back(gpu::Format::DXT1);
  for (gpu::Format format : formats) {
    SCOPED_TRACE(gpu::format_name(format));
    std::unique_ptr<gpu::Device> first = make_device();
    ASSERT_NE(first, nullptr);
    test::FrameOnlyTargets targets(first.get());
    auto rm = CreateRenderManager(&targets);
    ASSERT_EQ(rm->OnDeviceCreated(first.get()), 0);
    ASSERT_EQ(rm->OnDeviceReset(), 0);
    std::unique_ptr<gpu::Texture> picture =
        first->create_texture(256, 256, 1, 0, format, gpu::Pool::Managed);
    ASSERT_NE(picture, nullptr);
    test::FillTextureBytes(*picture);
    const std::vector<uint8_t> bytes = test::TextureBytes(*picture);
    const GlPixels shown = Drawn(*first, *picture);
    if (format == gpu::Format::A8R8G8B8) {
      std::vector<uint8_t> drawn_bytes(shown.words.size() * 4);
      std::memcpy(drawn_bytes.data(), shown.words.data(), drawn_bytes.size());
      ASSERT_EQ(drawn_bytes, bytes);  // the drawing shows texels one for one
    } else {
      ASSERT_GT(std::set<uint32_t>(shown.words.begin(), shown.words.end()).size(), 16u);
    }
    rm->RenderKeepTexture(&picture);

    ASSERT_EQ(rm->OnDeviceLost(), 0);
    ASSERT_EQ(rm->OnDeviceDestroyed(), 0);
    EXPECT_EQ(picture, nullptr);
    first.reset();

    std::unique_ptr<gpu::Device> second = make_device();
    ASSERT_NE(second, nullptr);
    targets.device = second.get();
    ASSERT_EQ(rm->OnDeviceCreated(second.get()), 0);
    ASSERT_NE(picture, nullptr);
    gpu::SurfaceDesc d;
    ASSERT_EQ(picture->level_desc(0, &d), gpu::kOk);
    EXPECT_EQ(d.format, format);
    EXPECT_EQ(d.pool, gpu::Pool::Managed);
    EXPECT_EQ(picture->level_count(), 1u);
    EXPECT_EQ(test::TextureBytes(*picture), bytes);
    EXPECT_EQ(Drawn(*second, *picture).words, shown.words);
    rm->OnDeviceDestroyed();
  }
}

TEST_F(LifecycleGl, QuadStateRecordedAtResetOverridesWhatTheDeviceWasLeftWith) {
  std::unique_ptr<gpu::Device> device = make_device();
  ASSERT_NE(device, nullptr);
  test::FrameOnlyTargets targets(device.get());
  auto rm = CreateRenderManager(&targets);
  ASSERT_EQ(rm->OnDeviceCreated(device.get()), 0);
  ASSERT_EQ(rm->OnDeviceReset(), 0);
  ASSERT_EQ(device->begin_scene(), gpu::kOk);
  ASSERT_EQ(rm->RenderBeginFrame(), 0);  // the effect's programs are on the device
  ASSERT_EQ(
      device->clear(0, nullptr, gpu::clear::kTarget | gpu::clear::kZBuffer, kBackground, 1.0f, 0),
      gpu::kOk);
  // Alpha below the quad state's reference: shown only while the alpha test is off.
  constexpr uint32_t kTexel = 0x04a0b0c0;
  auto picture = test::GlPicture(*device, 4, 4, [](uint32_t, uint32_t) { return kTexel; });

  // Every one of these would change or hide the quad; a draw makes OpenGL take them.
  struct Setting {
    RenderState state;
    uint32_t value;
  };
  const Setting hostile[] = {
      {RenderState::AlphaBlendEnable, 1},
      {RenderState::SrcBlend, uint32_t(gpu::Blend::One)},
      {RenderState::DestBlend, uint32_t(gpu::Blend::One)},
      {RenderState::AlphaTestEnable, 1},
      {RenderState::AlphaFunc, uint32_t(gpu::Cmp::Never)},
      {RenderState::ZEnable, 1},
      {RenderState::ZFunc, uint32_t(gpu::Cmp::Never)},
      {RenderState::ColorWriteEnable, gpu::color_write::kRed},
      {RenderState::CullMode, uint32_t(gpu::Cull::CW)},  // the quad's own winding
      {RenderState::FillMode, uint32_t(gpu::Fill::Wireframe)},
  };
  for (const Setting& s : hostile) device->set_render_state(s.state, s.value);
  device->set_texture_stage_state(0, gpu::TextureStageState::ColorOp,
                                  uint32_t(gpu::TextureOp::SelectArg2));
  rm->RenderDrawTexturedQuad(0, 0, float(kWidth), float(kHeight), picture.get());
  ASSERT_TRUE(
      ColorNear(test::GlReadBack(*device, device->get_back_buffer(0)).at(10, 10), kBackground, 0));

  rm->RenderApplyQuadState();
  rm->RenderDrawTexturedQuad(0, 0, float(kWidth), float(kHeight), picture.get());
  const GlPixels shown = test::GlReadBack(*device, device->get_back_buffer(0));
  for (uint32_t y = 0; y < kHeight; ++y)
    for (uint32_t x = 0; x < kWidth; ++x)
      ASSERT_TRUE(ColorNear(shown.at(x, y), kTexel, 0)) << x << ", " << y;
  rm->RenderEndFrame();
  device->end_scene();
  rm->OnDeviceLost();
  rm->OnDeviceDestroyed();
}

}  // namespace
