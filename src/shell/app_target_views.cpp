/*
 * Answers the renderer's and the texture cache's questions about targets by looking them up in the
 * device state at each call. Nothing from the target table is kept here, so a reset that remakes
 * the targets needs no update. Only the frame's own target and depth are held as pointers, and
 * BeginFrame must renew them.
 */
#include "shell/app_target_views.h"

namespace {
gpu::Texture* texture_of(const RenderTargetRecord* r) { return r ? r->texture.get() : nullptr; }
gpu::Surface* surface_of(const RenderTargetRecord* r) { return r ? r->surface : nullptr; }
}  // namespace

void AppTargetSet::BeginFrame(gpu::Device* device, uint32_t system_buffer_index) {
  frame_target_ = device ? device->get_render_target(0) : nullptr;
  frame_depth_ = device ? device->get_depth_stencil_surface() : nullptr;
  // The two buffers alternate: system index 0 draws buffer 1, and index 1 draws buffer 0.
  draw_buffer_ = system_buffer_index ^ 1;
}

gpu::Texture* AppTargetSet::full_size_texture() { return texture_of(state_.targets.full_size()); }
gpu::Surface* AppTargetSet::full_size_surface() { return surface_of(state_.targets.full_size()); }
gpu::Texture* AppTargetSet::block32_texture() { return texture_of(state_.targets.block32()); }
gpu::Surface* AppTargetSet::block32_surface() { return surface_of(state_.targets.block32()); }

gpu::Texture* AppTargetSet::row_texture(uint32_t row, uint32_t level) {
  return texture_of(state_.targets.cell(row, level));
}

gpu::Surface* AppTargetSet::row_surface(uint32_t row, uint32_t level) {
  return surface_of(state_.targets.cell(row, level));
}

int AppTargetSet::row_current_level(uint32_t row) const {
  if (row >= kTargetRows) return kCurrentNone;
  // The full-size marker is one past the last level, so it is reported as level 0; a row with no
  // choice gives -1.
  return current_[row] == kCurrentFullSize ? 0 : current_[row];
}

void AppTargetSet::set_row_current_level(uint32_t row, uint32_t level) {
  // A row or level out of range leaves the earlier choice in place.
  if (row < kTargetRows && level < kTargetLevels) current_[row] = int8_t(level);
}

RenderTargetRecord* AppTargetSet::current_record(uint32_t row) const {
  if (row >= kTargetRows || current_[row] == kCurrentNone) return nullptr;
  if (current_[row] == kCurrentFullSize) return state_.targets.full_size();
  return state_.targets.cell(row, uint32_t(current_[row]));
}

gpu::Surface* AppTargetSet::row_current_surface(uint32_t row) {
  return surface_of(current_record(row));
}

gpu::Texture* AppTargetSet::row_texture(uint32_t row) { return texture_of(current_record(row)); }
