// The epilogue's sprites and borders.
#include "game/state/ending_draw.h"

#include <algorithm>
#include <cstring>

#include "class/c_draw2d.h"
#include "class/c_prim_list.h"
#include "class/c_system.h"
#include "class/c_vram.h"

namespace {

constexpr uint32_t kFillPrim = 0x6;  // sprite, flat, not blended
constexpr uint32_t kFillKind = 6, kFillQwords = 3, kFillBytes = 32;
constexpr uint32_t kBorderBucket = 5;  // after the sprites (3), before the fade (7)

// A black kind-6 rectangle over the full width from half line y, h half lines high.
void black_band(int32_t y, int32_t h) {
  auto* r = static_cast<uint8_t*>(sys_packet_alloc(kFillBytes));
  if (!r) return;
  std::memset(r, 0, kFillBytes);
  const uint32_t control = prim_control(kFillKind, kFillQwords, 0, kFillPrim);
  std::memcpy(r + 4, &control, 4);
  const uint32_t colour = 0x80000000u;
  std::memcpy(r + 8, &colour, 4);
  const uint64_t xyz =
      0x7000u | uint64_t(0x7900u + 8u * uint32_t(y)) << 16 | uint64_t(kEndingBorderDepth) << 32;
  std::memcpy(r + 16, &xyz, 8);
  const uint16_t w = uint16_t(kEndingScreenW * 16), hh = uint16_t(h * 16);
  std::memcpy(r + 24, &w, 2);
  std::memcpy(r + 26, &hh, 2);
  prim_list_insert(&g_PrimLists[kPrimListOverlay], r, kBorderBucket);
}

}  // namespace

void ending_page_draw(const TextureRecord* page, int32_t top) {
  if (!page) return;
  const int32_t w = 1 << page->width_log2, h = 1 << page->height_log2;
  const int32_t left = (kEndingScreenW - w) / 2;
  const int32_t x0 = std::max(left, 0), x1 = std::min(left + w, kEndingScreenW);
  const int32_t y0 = std::max(top, 0), y1 = std::min(top + h, kEndingScreenH);
  if (x1 <= x0 || y1 <= y0) return;
  // The texture rectangle maps one texel to one unit: its far corner is u + (w - 1) + 1.
  draw2d_sprite_scaled(x0, y0, kEndingPageDepth, x1 - x0, y1 - y0, kEndingPageColour, page, 0, 0,
                       x0 - left, y0 - top, x1 - x0 - 1, y1 - y0 - 1, 0);
}

void ending_picture_draw(const TextureRecord* page) {
  if (!page) return;
  ending_page_draw(page, (kEndingScreenH - (1 << page->height_log2)) / 2);
}

void ending_borders_draw() {
  black_band(0, kEndingBorderH);
  black_band(kEndingScreenH - kEndingBorderH, kEndingBorderH);
}
