// Stand-ins until their owners are built: the drawn variant makes the plain described effect, and
// no collectable effect is counted.
#include "game/effect/area_effects_pending.h"

#include "game/effect/effect_families.h"

EffectInstance* fx03_spawn_from_desc_drawn(const EffectDescription* description,
                                           uint32_t category) {
  return fx03_spawn_from_desc(description, category);
}

uint16_t effect_collectable_count() { return 0; }
