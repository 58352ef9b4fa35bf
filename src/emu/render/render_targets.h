#pragma once
// What the renderer needs of the framework's render targets (the surfaces that stand for GS
// frame buffers and picture areas): the frame's own target and depth, SceneCaptureTarget,
// OffscreenDepth, FullSizeTarget, Block32Target and the rows of RenderTargetTable with their
// current targets. The framework implements it; the copies between them (render commands 13,
// 15 and 16, the memory-picture quad) are the framework's too.
#include <cstdint>

#include "platform/gpu/device.h"

// Levels of a RenderTargetTable row: full size, half, quarter, the 64 x 28 target.
inline constexpr uint32_t kTargetRows = 5, kTargetLevels = 4;

class RenderTargetSet {
 public:
  virtual ~RenderTargetSet() = default;

  // The device's render target 0 and depth surface as the frame began.
  virtual gpu::Surface* frame_target() = 0;
  virtual gpu::Surface* frame_depth() = 0;
  virtual gpu::Surface* scene_capture_target() = 0;
  virtual gpu::Surface* offscreen_depth() = 0;
  virtual gpu::Texture* full_size_texture() = 0;
  virtual gpu::Surface* full_size_surface() = 0;
  virtual gpu::Texture* block32_texture() = 0;
  virtual gpu::Surface* block32_surface() = 0;
  // Row 0-4, level 0-3; null where the table has no target.
  virtual gpu::Texture* row_texture(uint32_t row, uint32_t level) = 0;
  virtual gpu::Surface* row_surface(uint32_t row, uint32_t level) = 0;
  // The row's current target (the level last drawn into), -1 for none.
  virtual int row_current_level(uint32_t row) const = 0;
  virtual void set_row_current_level(uint32_t row, uint32_t level) = 0;

  // Render command 3: the memory picture as a full-screen quad, device state saved around it.
  virtual void RenderDrawTexturedQuadSaved(float x, float y, float w, float h,
                                           gpu::Texture* texture) = 0;
  // Render commands 13 (filter None) and 15 (Linear).
  virtual void RenderCopyTextureToFrame(gpu::TexFilter filter) = 0;
  // Render command 16: the copy drawn into Block32Target with vertex program 19 and pixel
  // program 31.
  virtual void RenderDrawEffectQuad(float x, float y, float w, float h, gpu::Texture* texture) = 0;
};
