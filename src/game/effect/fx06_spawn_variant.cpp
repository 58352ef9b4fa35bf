/*
 * Makes one orb with a fixed look instead of a code. Variant 1 takes its instance from
 * kVariantBank, and the answer is 1 when made, 0 when blocked, -1 without an instance.
 */
#include "game/effect/effect_services.h"
#include "game/effect/fx06_fields.h"
#include "game/effect/fx06_spawn.h"

int32_t fx06_spawn_variant(const Vec4& point, uint8_t variant, uint16_t life) {
  using namespace fx06;
  if (frame_bits() & kBlockAll) return 0;
  EffectInstance* e =
      effect_create(effect_id(variant == 1 ? kVariantBank : kOrbBank, kOrb), kCategory);
  if (!e) return -1;
  orb_setup_variant(e, point, variant, life);
  return 1;
}
