// What both trail spawners of family 10 set up.
#include "game/effect/effect_services.h"
#include "game/effect/fx09_world.h"
#include "game/effect/fx10_fields.h"

namespace fx10 {
namespace {
constexpr uint8_t kBankPlain = 2, kBankStreak = 5;
// The two kinds use separate bits, so a sprite and a streak on one object can be shown and ended
// independently.
constexpr uint32_t kSpriteShow = 1, kSpriteEnd = 4, kStreakShow = 2, kStreakEnd = 8;
}  // namespace

EffectInstance* spawn(GameObject* object, uint8_t style, uint8_t anchor, uint16_t scale,
                      uint32_t colour, const Vec4* offset) {
  const uint32_t category = fx10_category(object);
  if (!category) return nullptr;
  // Only the low four bits count, because the upper ones may carry a blend: 0x20 is still a
  // sprite.
  const bool streak = (style & 0x0f) != 0;
  EffectInstance* e =
      effect_create(uint32_t(kFamily) << 16 | (streak ? kBankStreak : kBankPlain), category);
  if (!e) return nullptr;
  const TrailFields f{e};
  e->owner = object;
  f.style() = style;
  f.anchor() = anchor;
  e->scale = scale;
  e->colour = colour;
  if (offset) {
    e->velocity = *offset;
    // A w of 1 lets the joint matrix add its translation to the offset.
    e->velocity.w = (anchor & kAnchorOnPosition) ? 0.0f : 1.0f;
  }
  f.set_show_bits(streak ? kStreakShow : kSpriteShow);
  f.set_end_bits(streak ? kStreakEnd : kSpriteEnd);
  FxObjectView v;
  // Raises the show bit on the object itself, so the new trail does not have to wait for it.
  if (fx_object(object, &v) && v.trail_flags) *v.trail_flags |= f.show_bits();
  return e;
}

}  // namespace fx10
