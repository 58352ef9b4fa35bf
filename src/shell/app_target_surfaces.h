#pragma once
// The framework's render targets: the surfaces that stand for GS frame buffers and picture
// areas. They exist only between a device reset and the next loss, so everything here lives in
// the default pool and is remade from the back buffer's description at every reset.
#include <array>
#include <cstdint>
#include <memory>

#include "emu/render/renderer_target_view.h"
#include "platform/gpu/device.h"

// One render-target texture of one level and its level-0 surface. A failed creation leaves
// both null; the users of the targets test for that.
struct RenderTargetRecord {
  std::unique_ptr<gpu::Texture> texture;
  gpu::Surface* surface = nullptr;  // the texture's own
  uint32_t width = 0, height = 0;
};

// Size of the table's column-3 target, whatever the back buffer.
inline constexpr uint32_t kSmallTargetWidth = 64, kSmallTargetHeight = 28;

std::unique_ptr<RenderTargetRecord> AppCreateRenderTarget(gpu::Device* device, uint32_t width,
                                                          uint32_t height, gpu::Format format);

class AppRenderTargets {
 public:
  // Releases every target, then makes them again for this back buffer.
  void Remake(gpu::Device* device, const gpu::SurfaceDesc& back_buffer);
  // Releases every target; each pointer becomes null.
  void Release();

  // RenderTargetTable: row 0-4, column 0-3; null where the table has no target (column 0 of
  // rows 1-3) and while the targets are released.
  RenderTargetRecord* cell(uint32_t row, uint32_t column) const;
  RenderTargetRecord* full_size() const { return full_size_.get(); }
  RenderTargetRecord* block32() const { return block32_.get(); }
  gpu::Surface* offscreen_depth() const { return offscreen_depth_.get(); }
  gpu::Surface* scene_capture() const { return scene_capture_.get(); }

 private:
  std::array<std::array<std::unique_ptr<RenderTargetRecord>, kTargetLevels>, kTargetRows> table_;
  std::unique_ptr<RenderTargetRecord> full_size_, block32_;
  std::unique_ptr<gpu::Surface> offscreen_depth_, scene_capture_;
};
