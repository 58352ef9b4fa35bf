#pragma once
// A stand-in for the framework's render targets: the device's own target and depth for the
// frame, nothing else.
#include "emu/render/render_targets.h"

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

}  // namespace test
