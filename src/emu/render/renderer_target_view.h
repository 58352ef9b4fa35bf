#pragma once
// What the renderer needs of the framework's render targets (the surfaces that stand for GS
// frame buffers and picture areas): the frame's own target and depth, SceneCaptureTarget,
// OffscreenDepth, FullSizeTarget, Block32Target and the rows of RenderTargetTable with their
// current targets, and the buffer the frame draws. The framework implements it; the copies
// between the targets are the renderer's.
#include <cstdint>

#include "platform/gpu/device.h"

// Levels of a RenderTargetTable row: full size, half, quarter, the 64 x 28 target.
inline constexpr uint32_t kTargetRows = 5, kTargetLevels = 4;

// The RenderTargetTable row that a GS texture block stands for, or -1.
constexpr int TargetRowOfBlock(uint32_t tbp0) {
  switch (tbp0) {
    case 512:
      return 0;
    case 1024:
      return 1;
    case 1536:
      return 2;
    case 2048:
      return 3;
    case 1408:
      return 4;
    default:
      return -1;
  }
}

class RenderTargetSet {
 public:
  virtual ~RenderTargetSet() = default;

  // The device's render target 0 and depth surface as the frame began.
  virtual gpu::Surface* frame_target() = 0;
  virtual gpu::Surface* frame_depth() = 0;
  // The frame buffer being drawn this frame (0 or 1): GS block 256 x this is the frame's own
  // target, the other one the previous frame (back buffer 1).
  virtual uint32_t draw_buffer() const = 0;
  virtual gpu::Surface* scene_capture_target() = 0;
  virtual gpu::Surface* offscreen_depth() = 0;
  virtual gpu::Texture* full_size_texture() = 0;
  virtual gpu::Surface* full_size_surface() = 0;
  virtual gpu::Texture* block32_texture() = 0;
  virtual gpu::Surface* block32_surface() = 0;
  // Row 0-4, level 0-3; null where the table has no target.
  virtual gpu::Texture* row_texture(uint32_t row, uint32_t level) = 0;
  virtual gpu::Surface* row_surface(uint32_t row, uint32_t level) = 0;
  // The size level of the row's current target (the one last drawn into or copied to), -1 for
  // none.
  virtual int row_current_level(uint32_t row) const = 0;
  virtual void set_row_current_level(uint32_t row, uint32_t level) = 0;
  // The surface of the row's current target; null for none.
  virtual gpu::Surface* row_current_surface(uint32_t row) = 0;
};
