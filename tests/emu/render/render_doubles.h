#pragma once
// A stand-in for the framework's render targets: the device's own target and depth for the
// frame, nothing else, and a real OpenGL device with a render manager over them. Also: the
// whole target table, a recording device that keeps effect values
// and copy rectangles, a texture cache stand-in, and frames on the recording and the OpenGL
// device.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "emu/gif/gif.h"
#include "emu/memory/console_memory.h"
#include "emu/render/gs_renderer.h"
#include "emu/render/renderer_target_view.h"
#include "emu/texture/texture_cache.h"
#include "emu/vif/vif1.h"
#include "platform/gpu/basic_device.h"
#include "platform/gpu/device.h"
#include "platform/gpu/recording_device.h"

namespace test {

class FrameOnlyTargets : public RenderTargetSet {
 public:
  explicit FrameOnlyTargets(gpu::Device* d) : device(d) {}
  gpu::Device* device;
  int current[kTargetRows] = {-1, -1, -1, -1, -1};

  gpu::Surface* frame_target() override { return device->get_back_buffer(0); }
  gpu::Surface* frame_depth() override { return device->get_depth_stencil_surface(); }
  uint32_t draw_buffer() const override { return 0; }
  gpu::Surface* scene_capture_target() override { return nullptr; }
  gpu::Surface* offscreen_depth() override { return nullptr; }
  gpu::Texture* full_size_texture() override { return nullptr; }
  gpu::Surface* full_size_surface() override { return nullptr; }
  gpu::Texture* block32_texture() override { return nullptr; }
  gpu::Surface* block32_surface() override { return nullptr; }
  gpu::Texture* row_texture(uint32_t, uint32_t) override { return nullptr; }
  gpu::Surface* row_surface(uint32_t, uint32_t) override { return nullptr; }
  int row_current_level(uint32_t row) const override { return current[row]; }
  void set_row_current_level(uint32_t row, uint32_t level) override { current[row] = int(level); }
  gpu::Surface* row_current_surface(uint32_t) override { return nullptr; }
};

// The whole target table of a back buffer of width x height: column c of a row is
// (width >> c) x (height >> c), column 3 is 64 x 28, rows 1-3 have no column 0; beside it the
// scene capture, full-size and block-32 targets and the half-size depth surface.
class TableTargets : public FrameOnlyTargets {
 public:
  TableTargets(gpu::Device* d, uint32_t width, uint32_t height) : FrameOnlyTargets(d) {
    auto target = [&](uint32_t w, uint32_t h) {
      return d->create_texture(w, h, 1, gpu::usage::kRenderTarget, gpu::Format::A8R8G8B8,
                               gpu::Pool::Default);
    };
    for (uint32_t r = 0; r < kTargetRows; ++r)
      for (uint32_t c = 0; c < kTargetLevels; ++c) {
        if (c == 0 && r >= 1 && r <= 3) continue;
        table[r][c] = c == 3 ? target(64, 28) : target(width >> c, height >> c);
      }
    full_size = target(width, height);
    block32 = target(width, height);
    scene = d->create_render_target(width, height, gpu::Format::A8R8G8B8, 0, 0);
    depth = d->create_depth_stencil_surface(width / 2, height / 2, gpu::Format::D24S8, 0, 0, true);
  }
  std::unique_ptr<gpu::Texture> table[kTargetRows][kTargetLevels];
  std::unique_ptr<gpu::Texture> full_size, block32;
  std::unique_ptr<gpu::Surface> scene, depth;

  gpu::Surface* scene_capture_target() override { return scene.get(); }
  gpu::Surface* offscreen_depth() override { return depth.get(); }
  gpu::Texture* full_size_texture() override { return full_size.get(); }
  gpu::Surface* full_size_surface() override { return full_size->surface_level(0); }
  gpu::Texture* block32_texture() override { return block32.get(); }
  gpu::Surface* block32_surface() override { return block32->surface_level(0); }
  gpu::Texture* row_texture(uint32_t row, uint32_t level) override {
    return table[row][level].get();
  }
  gpu::Surface* row_surface(uint32_t row, uint32_t level) override {
    return table[row][level] ? table[row][level]->surface_level(0) : nullptr;
  }
};

// A real OpenGL device (Mesa's llvmpipe through SDL's offscreen driver in CI) of width x height
// and a render manager drawing into its frame target, made the current render manager; with
// whole_table, over the whole target table.
struct GlFrameRig {
  std::unique_ptr<gpu::Gpu> gpu;
  std::unique_ptr<gpu::Device> device;
  std::unique_ptr<FrameOnlyTargets> targets;
  std::unique_ptr<GsRenderer> rm;

  // Call with ASSERT_NO_FATAL_FAILURE.
  void open(uint32_t width, uint32_t height, bool whole_table = false) {
    gpu = gpu::create_gpu();
    ASSERT_NE(gpu, nullptr) << "no OpenGL context (SDL_VIDEODRIVER=offscreen on Mesa)";
    gpu::PresentParams p;
    p.back_buffer_width = width;
    p.back_buffer_height = height;
    device = gpu->create_device(0, gpu::DeviceType::Hal, p);
    ASSERT_NE(device, nullptr);
    if (whole_table)
      targets = std::make_unique<TableTargets>(device.get(), width, height);
    else
      targets = std::make_unique<FrameOnlyTargets>(device.get());
    rm = CreateRenderManager(targets.get());
    ASSERT_NE(rm, nullptr);
    ASSERT_EQ(rm->OnDeviceCreated(device.get()), 0);
    g_render_manager = rm.get();
  }
  void close() {
    if (g_render_manager == rm.get()) g_render_manager = nullptr;
    if (rm) rm->OnDeviceDestroyed();
  }
};

// A recording device that also keeps what the log leaves out: the effect's values as the
// programs saw them at each draw (by parameter name), and the surfaces and rectangles of every
// StretchRect and ColorFill.
class EffectRecordingDevice : public gpu::RecordingDevice {
 public:
  struct Copy {
    gpu::Surface *src, *dst;
    std::optional<gpu::Rect> src_rect, dst_rect;
    gpu::TexFilter filter;
  };
  struct Fill {
    gpu::Surface* surface;
    std::optional<gpu::Rect> rect;
    uint32_t color;
  };
  static std::unique_ptr<EffectRecordingDevice> create(uint32_t width, uint32_t height) {
    gpu::PresentParams p;
    p.back_buffer_width = width;
    p.back_buffer_height = height;
    auto d = std::make_unique<EffectRecordingDevice>(p);
    if (d->reset(p) < 0) return nullptr;
    d->clear_log();
    return d;
  }
  explicit EffectRecordingDevice(const gpu::PresentParams& p)
      : gpu::RecordingDevice(p, gpu::recording_caps()) {}

  gpu::Effect* effect = nullptr;                           // whose committed values each draw keeps
  std::vector<std::vector<std::vector<float>>> committed;  // per draw, by parameter handle
  std::vector<Copy> copies;
  std::vector<Fill> fills;

  // A parameter's values at draw i; empty when it was never set.
  std::vector<float> param(size_t draw, const char* name) const {
    const gpu::ParamHandle h = effect ? effect->parameter_by_name(name) : gpu::kNoParam;
    if (draw >= committed.size() || h < 0 || size_t(h) >= committed[draw].size()) return {};
    return committed[draw][size_t(h)];
  }

  gpu::HResult stretch_rect(gpu::Surface* src, const gpu::Rect* sr, gpu::Surface* dst,
                            const gpu::Rect* dr, gpu::TexFilter filter) override {
    copies.push_back({src, dst, opt(sr), opt(dr), filter});
    return gpu::RecordingDevice::stretch_rect(src, sr, dst, dr, filter);
  }
  gpu::HResult color_fill(gpu::Surface* s, const gpu::Rect* r, uint32_t color) override {
    fills.push_back({s, opt(r), color});
    return gpu::RecordingDevice::color_fill(s, r, color);
  }
  gpu::HResult draw_indexed_primitive(gpu::PrimitiveType t, int32_t base, uint32_t min, uint32_t n,
                                      uint32_t start, uint32_t prims) override {
    return keep(gpu::RecordingDevice::draw_indexed_primitive(t, base, min, n, start, prims));
  }
  gpu::HResult draw_indexed_primitive_up(gpu::PrimitiveType t, uint32_t min, uint32_t n,
                                         uint32_t prims, const void* idx, gpu::Format f,
                                         const void* v, uint32_t stride) override {
    return keep(
        gpu::RecordingDevice::draw_indexed_primitive_up(t, min, n, prims, idx, f, v, stride));
  }

 private:
  static std::optional<gpu::Rect> opt(const gpu::Rect* r) {
    return r ? std::optional<gpu::Rect>(*r) : std::nullopt;
  }
  gpu::HResult keep(gpu::HResult r) {
    if (r >= 0) {
      auto* core = dynamic_cast<gpu::EffectCore*>(effect);
      committed.push_back(core ? core->committed() : std::vector<std::vector<float>>{});
    }
    return r;
  }
};

// The texture cache as the renderer sees it: target flags, and the textures it hands out for
// TEX0 uploads, palettes and normal maps, chosen by the test.
class FakeTextureCache : public TextureCache {
 public:
  std::array<bool, kTargetRows> flags{};
  gpu::Texture* texture = nullptr;
  gpu::Texture* palette = nullptr;
  gpu::Texture* normal_map = nullptr;
  bool no_opaque_pair = false, is_target = false;
  std::vector<uint64_t> uploads;  // TEX0 of each upload

  void TexBeginFrame() override {}
  void TexSetTargetFlag(uint32_t i) override { flags[i] = true; }
  void TexClearTargetFlag(uint32_t i) override { flags[i] = false; }
  int TexTestTargetFlag(uint32_t i) override { return flags[i]; }
  int TexUpload(GsTex0 tex0, uint32_t, uint8_t* no_opaque, uint8_t* target) override {
    uploads.push_back(tex0.raw);
    *no_opaque = no_opaque_pair;
    *target = is_target;
    return 0;
  }
  int TexBindPalette(GsTex0) override { return 0; }
  void TexQueuePrepare(const uint32_t*) override {}
  void TexEnumTexture(uint32_t, gpu::Texture**) override {}
  gpu::Texture* current_texture() const override { return texture; }
  gpu::Texture* current_palette() const override { return palette; }
  gpu::Texture* TexNormalMap(uint32_t) const override { return normal_map; }
  const TexCacheRecord* TexFindBlock(uint32_t) const override { return nullptr; }
  size_t TexRecordCount() const override { return 0; }
  int TexCacheAdd(GsBitbltbuf, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                  uint32_t) override {
    return 0;
  }
  void TexVramCopy() override {}
  void TexVramScroll() override {}
  void TexCopyFrame() override {}
  void TexClear2(uint32_t, uint32_t, uint32_t) override {}
  void TexClear1(uint32_t, uint32_t) override {}
  void TexReleaseRange(uint32_t, uint32_t) override {}
  gpu::HResult OnDeviceCreated(gpu::Device*) override { return 0; }
  gpu::HResult OnDeviceReset() override { return 0; }
  gpu::HResult OnDeviceLost() override { return 0; }
  gpu::HResult OnDeviceDestroyed() override { return 0; }
};

// A render manager on an EffectRecordingDevice with the whole target table, inside a frame,
// with the GS emulation and VU1 memory reset.
struct RecordedFrame {
  std::unique_ptr<EffectRecordingDevice> device;
  std::unique_ptr<TableTargets> targets;
  std::unique_ptr<GsRenderer> rm;

  bool start(uint32_t width = 640, uint32_t height = 480) {
    emu::mem_clear_all();
    EmuGsReset();
    EmuVu1Reset();
    rm.reset();
    targets.reset();
    device = EffectRecordingDevice::create(width, height);
    if (!device) return false;
    targets = std::make_unique<TableTargets>(device.get(), width, height);
    rm = CreateRenderManager(targets.get());
    if (!rm || rm->OnDeviceCreated(device.get()) < 0) return false;
    device->effect = rm->effect();
    if (device->begin_scene() < 0 || rm->RenderBeginFrame() < 0) return false;
    device->clear_log();
    return true;
  }
  std::vector<float> param(const char* name, size_t draw = 0) const {
    return device->param(draw, name);
  }
};

inline uint32_t float_bits(float f) {
  uint32_t w;
  std::memcpy(&w, &f, 4);
  return w;
}
// A 4 x 4 matrix (Direct3D row order) into VU1 memory as four quadwords of floats.
inline void put_vu_matrix(uint32_t qw, const float m[16]) {
  for (uint32_t r = 0; r < 4; ++r)
    for (uint32_t c = 0; c < 4; ++c) EmuVu1().data[qw + r][c] = float_bits(m[r * 4 + c]);
}

// Every pixel of a render target in row order (A8R8G8B8 words), read back through system memory.
inline std::vector<uint32_t> read_pixels(gpu::Device& device, gpu::Surface* target) {
  const gpu::SurfaceDesc d = target->desc();
  std::vector<uint32_t> out(size_t(d.width) * d.height);
  auto mem =
      device.create_offscreen_plain_surface(d.width, d.height, d.format, gpu::Pool::SystemMem);
  gpu::LockedRect lr;
  if (!mem || device.get_render_target_data(target, mem.get()) < 0 ||
      mem->lock_rect(&lr, nullptr, 0) < 0)
    return {};
  for (uint32_t y = 0; y < d.height; ++y)
    std::memcpy(&out[size_t(y) * d.width], static_cast<uint8_t*>(lr.bits) + y * lr.pitch,
                4 * d.width);
  mem->unlock_rect();
  return out;
}

// Channels of two A8R8G8B8 words differ by at most tolerance.
inline bool near_argb(uint32_t a, uint32_t b, int tolerance) {
  for (int shift = 0; shift < 32; shift += 8)
    if (std::abs(int(a >> shift & 0xff) - int(b >> shift & 0xff)) > tolerance) return false;
  return true;
}

// A render manager on a real OpenGL device (Mesa's llvmpipe headless) whose back buffer is the
// frame target: with a 512 x 224 back buffer, one GS pixel is one pixel.
struct GlFrame {
  // The frame's depth is the device's own, as it was created.
  struct Targets : FrameOnlyTargets {
    using FrameOnlyTargets::FrameOnlyTargets;
    gpu::Surface* depth = nullptr;
    gpu::Surface* frame_depth() override { return depth; }
  };
  std::unique_ptr<gpu::Gpu> gpu;
  std::unique_ptr<gpu::Device> device;
  std::unique_ptr<Targets> targets;
  std::unique_ptr<GsRenderer> rm;

  ~GlFrame() {
    if (rm) rm->OnDeviceDestroyed();
  }
  bool start(uint32_t width = 512, uint32_t height = 224) {
    gpu = gpu::create_gpu();
    if (!gpu) return false;
    gpu::PresentParams p;
    p.back_buffer_width = width;
    p.back_buffer_height = height;
    device = gpu->create_device(0, gpu::DeviceType::Hal, p);
    if (!device) return false;
    targets = std::make_unique<Targets>(device.get());
    targets->depth = device->get_depth_stencil_surface();
    rm = CreateRenderManager(targets.get());
    return rm && rm->OnDeviceCreated(device.get()) >= 0;
  }
  // Begins a frame on a target cleared to colour and a depth buffer cleared to z.
  bool begin(uint32_t colour, float z = 0.0f) {
    // The frame starts on the device's own target and depth, whatever the last one left bound.
    return device->begin_scene() >= 0 &&
           device->set_render_target(0, targets->frame_target()) >= 0 &&
           device->set_depth_stencil_surface(targets->depth) >= 0 &&
           device->clear(0, nullptr, gpu::clear::kTarget | gpu::clear::kZBuffer, colour, z, 0) >=
               0 &&
           rm->RenderBeginFrame() >= 0;
  }
  std::vector<uint32_t> end() {
    rm->RenderEndFrame();
    device->end_scene();
    return read_pixels(*device, device->get_back_buffer(0));
  }
};

}  // namespace test
