// The HUD's packets: one-register packets, textured sprites (kind 8) and untextured pulses
// (kind 5) in the 2D list, and the digit font built on the sprites.
#include <cstring>

#include "class/c_prim_list.h"
#include "class/c_system.h"
#include "game/menu/hud.h"
#include "game/menu/hud_internal.h"

namespace hud {
namespace {
constexpr uint32_t kSpritePrim = 0x156, kPulsePrim = 0x46;
constexpr uint32_t kBlendNormal = 0x44, kBlendAdd = 0x48;
constexpr uint32_t kSpriteBytes = 48, kPulseBytes = 32, kRegisterBytes = 16;

void put32(uint8_t* p, int at, uint32_t v) { std::memcpy(p + at, &v, 4); }
void put64(uint8_t* p, int at, uint64_t v) { std::memcpy(p + at, &v, 8); }
// Packs a position in sixteenths: x takes 16 steps per unit and y only 8, so a unit of y is half a
// pixel. (0, 0) gives 0x79007000. The masks keep each coordinate inside its own 16 bits.
uint32_t gs_xy(int32_t x, int32_t y) {
  return (uint32_t(x + 1792) * 16 & 0xffff) | (uint32_t(y + 3872) * 8 & 0xffff) << 16;
}
uint32_t rgba(uint32_t colour, uint8_t alpha) {
  return (colour & 0xffffff) | uint32_t(alpha) << 24;
}
// Clearing the packet lets the writers skip the words they do not use, such as the last word of a
// sprite. A null result must be checked before anything is written.
uint8_t* take(uint32_t bytes) {
  auto* p = static_cast<uint8_t*>(sys_packet_alloc(bytes));
  if (p) std::memset(p, 0, bytes);
  return p;
}
void link(uint8_t* p, uint32_t bucket) {
  prim_list_insert(&g_PrimLists[kPrimListOverlay], p, bucket);
}
}  // namespace

void put_register(uint32_t bucket, uint32_t reg, uint64_t value) {
  uint8_t* p = take(kRegisterBytes);
  if (!p) return;
  put32(p, 4, prim_control(1, 2, 0, reg));
  put64(p, 8, value);
  link(p, bucket);
}

void put_sprite(const Sprite& row, const Draw& d) {
  // An empty bar is dropped here, before it takes arena space.
  if (d.width <= 0 || d.height <= 0) return;
  uint8_t* p = take(kSpriteBytes);
  if (!p) return;
  const uint32_t colour = rgba(d.colour, d.alpha);
  put32(p, 4, prim_control(8, 5, d.glow ? kBlendAdd : kBlendNormal, kSpritePrim));
  put32(p, 8, colour);
  put32(p, 12, colour);
  put32(p, 16, d.texture);
  // Word 5: the sheet's texture index (its only texture) low, the palette high.
  put32(p, 20, uint32_t(d.palette) << 16);
  put32(p, 24, uint32_t(row.left) | uint32_t(row.top) << 16);
  put32(p, 28, uint32_t(row.right) | uint32_t(row.bottom) << 16);
  put32(p, 32, gs_xy(d.x, d.y));
  put32(p, 36, d.depth);
  // The width is masked so that it cannot run into the height in the upper half.
  put32(p, 40, (uint32_t(d.width) * 16 & 0xffff) | uint32_t(d.height) * 16 << 16);
  link(p, d.bucket);
}

void put_pulse(const Draw& d) {
  if (d.width <= 0 || d.height <= 0) return;
  uint8_t* p = take(kPulseBytes);
  if (!p) return;
  put32(p, 4, prim_control(5, 3, kBlendNormal, kPulsePrim));
  put32(p, 8, rgba(d.colour, d.alpha));
  // A pulse is given by two opposite corners, each with the depth in its upper 32 bits, whereas a
  // sprite carries one corner and a size.
  put64(p, 16, gs_xy(d.x, d.y) | uint64_t(d.depth) << 32);
  put64(p, 24, gs_xy(d.x + d.width, d.y + d.height) | uint64_t(d.depth) << 32);
  link(p, d.bucket);
}

void draw_glyphs(const char* text, int32_t x, int32_t y, int32_t advance, int32_t height, bool wide,
                 uint32_t colour) {
  const HudRecord& h = hud_state();
  for (const char* c = text; c && *c; ++c) {
    // u is the glyph's left texel in the strip and w its width; both are multiplied by 16 below
    // for the row's sixteenths. The digit 7 starts at texel 77, so its rectangle runs from 1232 to
    // 1408.
    int32_t u = -1, w = 11;
    bool digit = false;
    if (*c >= '0' && *c <= '9')
      u = 11 * (*c - '0'), digit = true;
    else if (*c == '+')
      u = 110;
    else if (*c == '-')
      u = 121;
    else if (*c == 'm')
      u = 136, w = 16;
    else if (*c == 'x')
      u = 152, w = 12;
    else if (*c == 'i') {
      // Leaves a gap of 11 units whatever the advance, and draws nothing.
      x += 11;
      continue;
    } else {
      x += advance;  // a space, or a character the strip has no glyph for
      continue;
    }
    // Only the rectangle matters here: put_sprite takes position, size, colour and palette from
    // the Draw.
    const Sprite glyph{0,       0,  0, 0, 0, 0, 0, uint16_t(u * 16), 0, uint16_t((u + w) * 16),
                       13 * 16, -1, 0};
    const int32_t raise = wide ? height / 4 : 0;
    put_sprite(glyph, Draw{h.texture, x, y - raise, w, height, colour & 0xffffff,
                           uint8_t(colour >> 24), 0, false});
    // Only digits of the plain form follow advance; signs and letters move by their own width. In
    // the wide form an 11-unit glyph moves x by 13 and the 16-unit one by 20.
    x += wide ? w * 5 / 4 : digit ? advance : w;
  }
}

}  // namespace hud

void hud_draw_string(const char* text, int32_t x, int32_t y, int32_t advance, uint32_t colour) {
  hud::draw_glyphs(text, x, y, advance, 13, false, colour);
}

void hud_draw_string_wide(const char* text, int32_t x, int32_t y, uint32_t colour) {
  // With an advance of 0, a space takes no room in this form.
  hud::draw_glyphs(text, x, y, 0, 20, true, colour);
}
