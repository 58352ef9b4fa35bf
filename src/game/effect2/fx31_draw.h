#pragma once
// The primitives family 31's own draws share: sprites of an instance's look at other points,
// untextured Gouraud quads and line strips.
#include <cstdint>

#include "game/effect/effect_core.h"
#include "game/effect/effect_draw_records.h"

namespace fx31 {

// What the pool's sprite draw reads of a type-4 pool entry, after the entry's 16-byte head; the
// kinds keep their own fields in the head's life bytes and after it.
struct alignas(16) PoolSprite {
  uint8_t turned, pad1, blend, palette;
  emu::cptr<EffectFrameRecord> frame;
  uint32_t colour;
  uint16_t scale, rotation;
  Vec4 position;
};
static_assert(sizeof(PoolSprite) == 32);

// One sprite of the instance's texture at a point: the frame record's image, with that colour,
// size, rotation and depth bias; `turned` picks the turned sprite. The instance is left as it
// was.
void sprite_at(EffectInstance* e, const Vec4& at, const EffectFrameRecord* frame, uint32_t colour,
               uint16_t size, uint16_t rotation, int16_t bias, bool turned);

// Four projected points in strip order with their colours, inserted at depth; false when the
// frame arena is full.
bool shaded_quad(const effect_draw::Blend& blend, const effect_draw::Screen* s,
                 const uint32_t* colours, int32_t depth);
// A strip of up to nine projected points in one colour, inserted at depth; false when the
// frame arena is full.
bool line_strip(const effect_draw::Blend& blend, const effect_draw::Screen* const* s, uint32_t n,
                uint32_t colour, int32_t depth);

}  // namespace fx31
