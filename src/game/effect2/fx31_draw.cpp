/*
 * Draws single primitives for the effects of family 31. A sprite goes through the ordinary effect
 * sprite draws with an altered copy of the instance, while the quad and the line strip write their
 * own records into the frame arena. Both record writers keep one order: reserve room, fill in the
 * head and the vertices, close the record with its size, then insert it at its depth.
 */
#include "game/effect2/fx31_draw.h"

#include "game/effect/effect_draw.h"

namespace fx31 {

using namespace effect_draw;

void sprite_at(EffectInstance* e, const Vec4& at, const EffectFrameRecord* frame, uint32_t colour,
               uint16_t size, uint16_t rotation, int16_t bias, bool turned) {
  // A copy of the instance carries the sprite's look, so the instance itself is left alone.
  EffectInstance look = *e;
  look.position = at;
  look.frame = emu::cptr<EffectFrameRecord>(emu::to_addr(frame));
  look.colour = colour;
  look.scale = size;
  look.rotation = rotation;
  look.depth_bias = bias;
  if (turned)
    effect_draw_sprite_b(&look);
  else
    effect_draw_sprite(&look);
}

bool shaded_quad(const Blend& blend, const Screen* s, const uint32_t* colours, int32_t depth) {
  constexpr uint32_t kVertices = 4, kBytes = kStripHead + kStripVertex * kVertices;
  uint8_t* r = record_room(kBytes);
  if (r == nullptr) return false;
  record_head(r, kCodeShadedStrip | size_field(kVertices), blend, 0);
  uint8_t* v = r + kStripHead;
  for (uint32_t k = 0; k < kVertices; ++k, v += kStripVertex) {
    put_xy(v, s[k].p.x, s[k].p.y);
    put32(v + 4, uint32_t(s[k].p.z));
    put32(v + 8, colours[k]);
    put32(v + 12, 0);
  }
  record_done(kBytes);
  record_insert(r, depth);
  return true;
}

bool line_strip(const Blend& blend, const Screen* const* s, uint32_t n, uint32_t colour,
                int32_t depth) {
  constexpr uint32_t kMaxPoints = 9;
  // A strip with too few or too many points is skipped but still returns true, because false is
  // kept for a full arena.
  if (n < 2 || n > kMaxPoints) return true;
  const uint32_t bytes = kStripHead + kStripVertex * n;
  uint8_t* r = record_room(bytes);
  if (r == nullptr) return false;
  // The code constant brings a size of its own, which is masked out first; or-ing n over it would
  // mix the bits of both.
  record_head(r, (kCodeLineStrip3 & ~size_field(kMaxRecordWords)) | size_field(n), blend, colour);
  uint8_t* v = r + kStripHead;
  for (uint32_t k = 0; k < n; ++k, v += kStripVertex) {
    put_xy(v, s[k]->p.x, s[k]->p.y);
    put32(v + 4, uint32_t(s[k]->p.z));
    put32(v + 8, colour);
    put32(v + 12, 0);
  }
  record_done(bytes);
  record_insert(r, depth);
  return true;
}

}  // namespace fx31
