// Render commands 1-3 and 13-16: the ones that need the device and the render targets.
#include <cstring>

#include "emu/memory/console_memory.h"
#include "emu/render/gs_renderer.h"
#include "emu/texture/texture_cache.h"
#include "platform/gpu/texture_tools.h"

namespace {

constexpr uint32_t kFillWhite = 0xffffffff;
constexpr uint32_t kRowHalf = 1, kRowQuarter = 2;

// The picture that stands in for one the loader cannot decode: texels counting up in row order.
std::unique_ptr<gpu::Texture> counting_texture(gpu::Device& device) {
  auto t = device.create_texture(256, 256, 1, 0, gpu::Format::A8R8G8B8, gpu::Pool::Managed);
  if (!t) return t;
  gpu::LockedRect lr;
  if (t->lock_rect(0, &lr, nullptr, 0) < 0) return t;
  uint32_t value = 0x80800000;
  for (uint32_t y = 0; y < 256; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(lr.bits) + y * lr.pitch);
    for (uint32_t x = 0; x < 256; ++x) row[x] = value++;
  }
  t->unlock_rect(0);
  return t;
}

}  // namespace

void GsRenderer::RenderDeviceCommand(uint32_t command, uint32_t p, uint32_t a1, uint32_t) {
  if (!device_) return;
  const gpu::PresentParams& pp = device_->present_params();
  const float bw = float(pp.back_buffer_width), bh = float(pp.back_buffer_height);
  switch (command) {
    case 1: {  // blur the screen-filter target: half to quarter and back, then a white border
      if (!targets_) return;
      gpu::Surface* half = targets_->row_surface(1, kRowHalf);
      gpu::Surface* quarter = targets_->row_surface(1, kRowQuarter);
      if (!half || !quarter) return;
      device_->stretch_rect(half, nullptr, quarter, nullptr, gpu::TexFilter::Linear);
      device_->stretch_rect(quarter, nullptr, half, nullptr, gpu::TexFilter::Linear);
      const int32_t w = int32_t(half->desc().width), h = int32_t(half->desc().height);
      const gpu::Rect border[4] = {{0, 0, w, 1}, {0, h - 1, w, h}, {0, 0, 1, h}, {w - 1, 0, w, h}};
      for (const gpu::Rect& r : border) device_->color_fill(half, &r, kFillWhite);
      return;
    }
    case 2: {  // picture from memory
      memory_picture_.reset();
      gpu::TextureLoadParams lp;
      lp.levels = 1;
      lp.pool = gpu::Pool::Managed;
      lp.mip_filter = gpu::TexFilter::Point;
      if (p && a1 && emu::mem_range_ok(p, a1))
        memory_picture_ =
            gpu::create_texture_from_memory(*device_, emu::to_ptr<uint8_t>(p), a1, lp);
      if (!memory_picture_) memory_picture_ = counting_texture(*device_);
      return;
    }
    case 3:
      RenderDrawTexturedQuadSaved(0, 0, bw, bh, memory_picture_.get());
      return;
    case 13:
      RenderCopyTextureToFrame(gpu::TexFilter::None);
      return;
    case 15:
      RenderCopyTextureToFrame(gpu::TexFilter::Linear);
      return;
    case 14: {  // capture the frame into row 0's half-size target
      if (!targets_) return;
      gpu::Surface* dst = targets_->row_surface(0, kRowHalf);
      gpu::Surface* src = targets_->frame_target();
      if (!dst || !src) return;
      const gpu::SurfaceDesc d = dst->desc();
      const gpu::Rect from{2, 2, int32_t(bw) - 4, int32_t(bh) - 4};
      const gpu::Rect to{0, 0, int32_t(d.width / 2 + 4), int32_t(d.height / 2 + 4)};
      device_->stretch_rect(src, &from, dst, &to, gpu::TexFilter::Linear);
      if (g_texture_cache) g_texture_cache->TexSetTargetFlag(0);
      targets_->set_row_current_level(0, kRowHalf);
      return;
    }
    case 16:  // capture the frame and draw the copy into Block32Target through the effect
      if (!targets_) return;
      device_->stretch_rect(targets_->frame_target(), nullptr, targets_->full_size_surface(),
                            nullptr, gpu::TexFilter::None);
      RenderDrawEffectQuad(0, 0, bw, bh, targets_->full_size_texture());
      return;
    default:
      return;
  }
}
