#pragma once
// The application's render targets as the renderer and the texture cache see them: the
// surfaces of AppRenderTargets, the frame's own target and depth as the frame began, the buffer
// the frame draws, and the current target of each row of RenderTargetTable.
#include <array>
#include <cstdint>

#include "emu/render/renderer_target_view.h"
#include "emu/texture/texture_cache_target_view.h"
#include "shell/app_device_callbacks.h"

class AppTargetSet : public RenderTargetSet, public TexRenderTargets {
 public:
  explicit AppTargetSet(AppDeviceState& state) : state_(state) {}

  // The frame render calls this as the frame begins: the device's render target 0 and depth
  // surface become the frame's (valid while the frame is drawn), and the frame draws buffer
  // system_buffer_index XOR 1.
  void BeginFrame(gpu::Device* device, uint32_t system_buffer_index);

  // Both views.
  gpu::Surface* frame_target() override { return frame_target_; }
  uint32_t draw_buffer() const override { return draw_buffer_; }
  gpu::Texture* full_size_texture() override;
  gpu::Surface* full_size_surface() override;
  gpu::Texture* block32_texture() override;

  // The renderer's view.
  gpu::Surface* frame_depth() override { return frame_depth_; }
  gpu::Surface* scene_capture_target() override { return state_.targets.scene_capture(); }
  gpu::Surface* offscreen_depth() override { return state_.targets.offscreen_depth(); }
  gpu::Surface* block32_surface() override;
  gpu::Texture* row_texture(uint32_t row, uint32_t level) override;
  gpu::Surface* row_surface(uint32_t row, uint32_t level) override;
  // The full-size copy of the frame counts as a full-size target.
  int row_current_level(uint32_t row) const override;
  void set_row_current_level(uint32_t row, uint32_t level) override;
  gpu::Surface* row_current_surface(uint32_t row) override;

  // The texture cache's view.
  gpu::Texture* row_texture(uint32_t row) override;
  gpu::Surface* row0_full_surface() override { return row_surface(0, 0); }
  void make_full_size_row0_current() override { current_[0] = kCurrentFullSize; }
  bool dxt3_flag() const override { return state_.dxt3_flag; }
  bool dxt5_flag() const override { return state_.dxt5_flag; }

 private:
  // A row's current target: one of its levels, FullSizeTarget, or none. Kept as a choice, not
  // a record, so it stays meaningful when the targets are remade at a reset.
  static constexpr int8_t kCurrentNone = -1, kCurrentFullSize = int8_t(kTargetLevels);
  RenderTargetRecord* current_record(uint32_t row) const;

  AppDeviceState& state_;
  gpu::Surface* frame_target_ = nullptr;
  gpu::Surface* frame_depth_ = nullptr;
  uint32_t draw_buffer_ = 0;
  std::array<int8_t, kTargetRows> current_{kCurrentNone, kCurrentNone, kCurrentNone, kCurrentNone,
                                           kCurrentNone};
};
