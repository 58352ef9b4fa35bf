// The description-driven kinds that follow something: emitters bound to the player (kind 14)
// and sprites riding a stage part (kind 15), and the family-3 sprite drawn with a wobble.
#include "base/calc.h"
#include "game/effect/effect_draw.h"
#include "game/effect/effect_services.h"
#include "game/effect/fx03_described.h"
#include "game/effect/fx09_world.h"
#include "game/effect/fx11_fields.h"
#include "game/effect/fx11_world.h"

namespace fx11 {

namespace {
// Kind 15 keeps its part in the state bytes the family-3 sprite step leaves alone.
constexpr uint32_t kGroupAt = 2, kElementAt = 3;
}  // namespace

void player_emitter_step(EffectInstance* e) {
  if (!has_description(e)) return;
  if (e->owner && fx_object_gone(fx_object_at(e->owner.addr))) e->owner = nullptr;
  Fx11Player p;
  if (e->owner && fx11_player(&p))
    e->position = Vec4{p.position.x + e->velocity.x, p.position.y + e->velocity.y,
                       p.position.z + e->velocity.z, e->position.w};
  fx03_emitter_step_placed(e);
}

void part_sprite_step(EffectInstance* e) {
  if (!has_description(e)) return;
  Vec4 part;
  if (part_translation(e->state[kGroupAt], e->state[kElementAt], &part))
    e->position = Vec4{e->velocity.x + part.x, e->velocity.y + part.y, e->velocity.z + part.z,
                       e->position.w};
  fx03_sprite_step_placed(e);
}

}  // namespace fx11

EffectInstance* fx11_spawn_desc_sprite(const EffectDescription* d, uint8_t group, uint8_t element,
                                       const Vec4* offset) {
  using namespace fx11;
  constexpr uint8_t kSpriteKind = 0;
  if (fx03::u8(d, 2) != kSpriteKind) return nullptr;
  // A part the stage does not have leaves the sprite nothing to ride on.
  Vec4 part;
  if (!part_translation(group, element, &part)) return nullptr;
  EffectInstance* e =
      effect_create(id_of(kPartSprite, fx03::u8(d, 0), fx03::u8(d, 1)), kPlacedCategory);
  if (!e) return nullptr;
  fx03_init_sprite_placed(e, d);
  e->state[kGroupAt] = group;
  e->state[kElementAt] = element;
  e->velocity = *offset;
  return e;
}

void fx11_wobble_draw(EffectInstance* e) {
  if (e->draw_kind > 2) return;
  const uint32_t n = uint32_t(e - g_EffectManager.pool.get());
  const int32_t a = int32_t(((e->rotation + g_EffectManager.update_passes + n) * 16) & 4095);
  static constexpr int32_t kEx[4] = {64, 64, -64, -64}, kEy[4] = {32, -32, 32, -32};
  const int32_t ox = int32_t(calc_sin(a) * float(kEx[n & 3]));
  const int32_t oy = int32_t(calc_cos(a) * float(kEy[n & 3]));
  const uint32_t w = uint32_t(uint16_t(int16_t(ox))) | uint32_t(uint16_t(int16_t(oy))) << 16;
  switch (e->draw_kind) {
    case 0: effect_draw_extra_a(e, w, w, w, w); break;
    case 1: effect_draw_extra_b(e, w, w, w, w); break;
    default: effect_draw_extra_c(e, w, w, w, w); break;
  }
}

EffectInstance* fx03_spawn_from_desc_cb(const EffectDescription* d, uint32_t flags) {
  EffectInstance* e = fx03_spawn_from_desc(d, flags);
  if (e) e->draw = effect_routine_id(fx11_wobble_draw);
  return e;
}
