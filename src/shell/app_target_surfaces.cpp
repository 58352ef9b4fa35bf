/*
 * Makes and drops the render targets whose sizes follow the back buffer. Remake fills a table of
 * shrinking sizes and four single targets, and it releases each one before making its replacement,
 * so old and new need not fit in memory together. After Release the accessors give null until the
 * next Remake.
 */
#include "shell/app_target_surfaces.h"

std::unique_ptr<RenderTargetRecord> AppCreateRenderTarget(gpu::Device* device, uint32_t width,
                                                          uint32_t height, gpu::Format format) {
  auto record = std::make_unique<RenderTargetRecord>();
  record->width = width;
  record->height = height;
  record->texture = device->create_texture(width, height, 1, gpu::usage::kRenderTarget, format,
                                           gpu::Pool::Default);
  // The record is returned even when the texture failed, so callers must test its pointers and not
  // just the record.
  if (record->texture) record->surface = record->texture->surface_level(0);
  return record;
}

namespace {
bool HasFullSizeCell(uint32_t row) { return row == 0 || row == 4; }
}  // namespace

void AppRenderTargets::Remake(gpu::Device* device, const gpu::SurfaceDesc& back_buffer) {
  const uint32_t w = back_buffer.width, h = back_buffer.height;
  for (uint32_t row = 0; row < kTargetRows; ++row) {
    for (uint32_t column = 0; column < kTargetLevels; ++column) {
      auto& cell = table_[row][column];
      // The reset comes before the skip below, so a cell without a target is null as well.
      cell.reset();
      if (column == 0 && !HasFullSizeCell(row)) continue;
      // With an 800 x 600 back buffer, columns 1 and 2 are 400 x 300 and 200 x 150; the last
      // column ignores the shift.
      if (column == kTargetLevels - 1)
        cell = AppCreateRenderTarget(device, kSmallTargetWidth, kSmallTargetHeight,
                                     gpu::Format::A8R8G8B8);
      else
        cell = AppCreateRenderTarget(device, w >> column, h >> column, gpu::Format::A8R8G8B8);
    }
  }
  full_size_.reset();
  full_size_ = AppCreateRenderTarget(device, w, h, gpu::Format::A8R8G8B8);
  offscreen_depth_.reset();
  offscreen_depth_ =
      device->create_depth_stencil_surface(w / 2, h / 2, gpu::Format::D24S8, 0, 0, true);
  // Follows the back buffer's format and multisampling, where the texture targets are fixed at
  // A8R8G8B8.
  scene_capture_.reset();
  scene_capture_ = device->create_render_target(w, h, back_buffer.format, back_buffer.multisample,
                                                back_buffer.multisample_quality);
  // Render command 16 draws into it and nothing else makes it, so it is made with the others,
  // at back-buffer size like the full-size copy of the frame.
  block32_.reset();
  block32_ = AppCreateRenderTarget(device, w, h, gpu::Format::A8R8G8B8);
}

void AppRenderTargets::Release() {
  full_size_.reset();
  block32_.reset();
  scene_capture_.reset();
  offscreen_depth_.reset();
  for (auto& row : table_)
    for (auto& cell : row) cell.reset();
}

RenderTargetRecord* AppRenderTargets::cell(uint32_t row, uint32_t column) const {
  if (row >= kTargetRows || column >= kTargetLevels) return nullptr;
  return table_[row][column].get();
}
