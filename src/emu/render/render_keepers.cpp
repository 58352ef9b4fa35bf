// Kept textures: their pixels go to memory when the device is destroyed and come back in the
// managed pool when the next device is created, so a picture loaded once survives a change of
// device.
#include <cstring>

#include "diag/dbg_output.h"
#include "emu/render/gs_renderer.h"

namespace {
constexpr const char* kModule = "render";
}  // namespace

namespace {

// Copies rows of row_bytes between two pitched images.
void copy_rows(uint8_t* dst, size_t dst_pitch, const uint8_t* src, size_t src_pitch,
               size_t row_bytes, uint32_t rows) {
  for (uint32_t y = 0; y < rows; ++y)
    std::memcpy(dst + y * dst_pitch, src + y * src_pitch, row_bytes);
}

}  // namespace

int GsRenderer::RenderKeepTexture(std::unique_ptr<gpu::Texture>* variable) {
  RenderTextureKeeper& k = keepers_.emplace_back();
  k.variable = variable;
  return 0;
}

gpu::HResult GsRenderer::RenderKeeperSave(RenderTextureKeeper& keeper) {
  gpu::Texture* texture = keeper.variable ? keeper.variable->get() : nullptr;
  if (!texture) return gpu::kOk;
  if (texture->level_count() > 1) {
    DbgReportOnce(kModule, 1084);
    return gpu::kFail;
  }
  gpu::Surface* level = texture->surface_level(0);
  if (!level) return gpu::kFail;
  const gpu::SurfaceDesc desc = level->desc();
  // The format's own row size: a compressed or 16-bit picture is not width x 4 bytes a row.
  const size_t row_bytes = gpu::format_row_bytes(desc.format, desc.width);
  const uint32_t rows = gpu::format_row_count(desc.format, desc.height);
  std::vector<uint8_t> backup(row_bytes * rows);
  gpu::LockedRect lr;
  const gpu::HResult r = texture->lock_rect(0, &lr, nullptr, gpu::kLockNone);
  if (gpu::failed(r)) return r;
  copy_rows(backup.data(), row_bytes, static_cast<const uint8_t*>(lr.bits), size_t(lr.pitch),
            row_bytes, rows);
  texture->unlock_rect(0);
  keeper.desc = desc;
  keeper.backup = std::move(backup);
  keeper.has_backup = true;
  keeper.variable->reset();
  return gpu::kOk;
}

gpu::HResult GsRenderer::RenderKeeperRestore(RenderTextureKeeper& keeper, gpu::Device* device) {
  if (!keeper.has_backup || !keeper.variable) return gpu::kOk;
  const gpu::SurfaceDesc& desc = keeper.desc;
  *keeper.variable =
      device->create_texture(desc.width, desc.height, 1, 0, desc.format, gpu::Pool::Managed);
  gpu::Texture* texture = keeper.variable->get();
  // The backup is the only copy of the picture: it stays until a texture has taken it, so the
  // next device can try again.
  if (!texture) return gpu::kFail;
  gpu::LockedRect lr;
  const gpu::HResult r = texture->lock_rect(0, &lr, nullptr, gpu::kLockNone);
  if (gpu::failed(r)) {
    keeper.variable->reset();
    return r;
  }
  const size_t row_bytes = gpu::format_row_bytes(desc.format, desc.width);
  copy_rows(static_cast<uint8_t*>(lr.bits), size_t(lr.pitch), keeper.backup.data(), row_bytes,
            row_bytes, gpu::format_row_count(desc.format, desc.height));
  texture->unlock_rect(0);
  keeper.backup = {};
  keeper.has_backup = false;
  return gpu::kOk;
}
