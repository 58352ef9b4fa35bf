/*
 * Makes orb instances and unpacks a one-byte code into their type and size. Control runs from
 * orb_spawn_code, which applies the frame's blocks, to orb_make, which picks the kind and takes an
 * instance, to orb_setup, which fills it. A caller that goes straight to orb_make skips the
 * blocks.
 */
#include "game/effect/effect_services.h"
#include "game/effect/fx06_fields.h"
#include "game/effect/fx06_spawn.h"

namespace fx06 {

void orb_setup(EffectInstance* e, const Vec4& point, uint8_t code, uint16_t life) {
  OrbParams& o = orb(e);
  e->position = Vec4{point.x, point.y, point.z, 1};
  o.type = code & 7;
  // Bit 7 means large, so 0x81 gives type 1, size 1. kLargest also has that bit set and must be
  // tested first to reach size 2.
  o.size = code == kLargest ? 2 : (code >> 7) & 1;
  o.life = life;
}

void orb_setup_variant(EffectInstance* e, const Vec4& point, uint8_t variant, uint16_t life) {
  OrbParams& o = orb(e);
  if (variant) {
    o.type = 5;
    o.size = 2;
    e->blend = 1;
    e->palette = 0;
  } else {
    o.type = 4;
    o.size = 1;
  }
  e->position = Vec4{point.x, point.y, point.z, 1};
  o.life = life;
}

int32_t orb_make(const Vec4& point, uint8_t code, uint16_t life) {
  const uint8_t kind = (frame_bits() & kAttractRule) ? kAttractingOrb : kOrb;
  EffectInstance* e = effect_create(effect_id(kOrbBank, kind), kCategory);
  if (!e) return -1;
  orb_setup(e, point, code, life);
  return 1;
}

int32_t orb_spawn_code(const Vec4& point, uint8_t code, uint16_t life, uint32_t block) {
  const uint32_t bits = frame_bits();
  if (bits & block) return 0;
  if (code == kLargest && (bits & kNoLargestStock)) return 0;
  return orb_make(point, code, life);
}

}  // namespace fx06
