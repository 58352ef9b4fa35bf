#pragma once
// What the texture cache needs from the framework's render targets and the frame render: the
// scratch copy of the frame (FullSizeTarget), Block32Target, the current target of each row of
// RenderTargetTable, the frame's render target and the device check's format flags. The
// framework implements it; until it does, the cache serves the fallback texture where a target
// would be.
#include <cstdint>

#include "platform/gpu/device.h"

class TexRenderTargets {
 public:
  virtual ~TexRenderTargets() = default;

  virtual gpu::Texture* full_size_texture() = 0;
  virtual gpu::Surface* full_size_surface() = 0;
  virtual gpu::Texture* block32_texture() = 0;
  // The current target of RenderTargetTable row 0-4 (blocks 512, 1024, 1536, 2048, 1408).
  virtual gpu::Texture* row_texture(uint32_t row) = 0;
  // RenderTargetTable row 0, column 0.
  virtual gpu::Surface* row0_full_surface() = 0;
  // Makes FullSizeTarget the render target that stands for block 512.
  virtual void make_full_size_row0_current() = 0;
  // The device's render target 0 as the frame render took it at frame start.
  virtual gpu::Surface* frame_target() = 0;
  // The buffer being drawn this frame (0 or 1), as the frame render recorded it.
  virtual uint32_t draw_buffer() const = 0;
  // The device check's flags: 1 when the device lacks the format.
  virtual bool dxt3_flag() const = 0;
  virtual bool dxt5_flag() const = 0;
};
