#include "game/effect/effect_services.h"
#include "game/effect/fx06_drops.h"
#include "game/effect/fx06_fields.h"
#include "game/effect/fx06_spawn.h"

// The store is left as it is: the object clears it itself when it wants to.
int32_t fx06_spawn_object(GameObject* object, const Vec4& point, uint16_t life) {
  using namespace fx06;
  if (frame_bits() & kBlockAll) return 0;
  Fx06Object o;
  int32_t counts[kOrbCounts] = {};
  if (fx06_object(object, &o) && o.orbs)
    for (uint32_t i = 0; i < kOrbCounts; ++i) counts[i] = o.orbs[i];
  return orb_create_counts(counts, point, life);
}
