// The glow that follows a hero's weapon hand.
#include "game/effect/effect_services.h"
#include "game/effect/fx07_params.h"
#include "game/effect/fx07_world.h"

namespace {

struct HandGlow {
  uint32_t colour;
  Vec4 point;
  int8_t joint;
};

// Returns false, with *out untouched, for a carrier that gets no glow. The weapon range tests also
// guard the table indices: kind 1 with weapon type 8 reads kSecond[1], 0x402320, on joint 15.
bool hand_glow_of(const Fx07CarrierView& c, HandGlow* out) {
  static constexpr uint32_t kHero[6] = {0x402320, 0x100e2e, 0x204010, 0x1a2626, 0x102040, 0x404028};
  static constexpr uint32_t kSecond[3] = {0x100e2e, 0x402320, 0x401c28};
  if (c.kind == 0 && c.object_class <= 1) {
    if (c.in_variant || c.weapon_type < 1 || c.weapon_type > 6) return false;
    *out = {kHero[c.weapon_type - 1], Vec4{-33, 9, -1, 1}, 16};
    return true;
  }
  if (c.object_class != 0) return false;
  if (c.kind == 1) {
    if (c.in_variant || c.weapon_type < 7 || c.weapon_type > 9) return false;
    *out = {kSecond[c.weapon_type - 7], Vec4{-32, 6, 0.5f, 1}, 15};
    return true;
  }
  if (c.kind == 4) {
    *out = {0x402633, Vec4{0, 9, 14, 1}, 10};
    return true;
  }
  return false;
}

}  // namespace

// Returns 1 when a glow was made and 0 when the object does not qualify or no effect could be
// created.
int32_t fx07_spawn_glow(GameObject* object, uint32_t category) {
  Fx07CarrierView c;
  HandGlow h;
  if (!fx07_carrier(object, &c) || !hand_glow_of(c, &h)) return 0;
  EffectInstance* e = effect_create(fx07::id(3, 2, 0), category);
  if (!e) return 0;
  e->owner = object;
  e->colour = h.colour;
  // velocity carries the glow's local point (w = 1) rather than a speed; the joint it belongs to
  // goes into the parameters.
  e->velocity = h.point;
  fx07::Params& p = fx07::params(e);
  p.joint = h.joint;
  p.colour_save = 0x402633;
  return 1;
}
