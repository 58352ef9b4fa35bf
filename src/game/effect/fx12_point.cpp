// Point bursts (kind 49): after their delay, one impact an update at a fixed point until their
// strength is spent.
#include "game/effect/fx12_common.h"
#include "game/effect/fx12_fields.h"
#include "game/effect/fx12_particles.h"
#include "game/effect/fx12_world.h"
#include "game/stage/water.h"

namespace fx12 {

// Works as a small state machine on the instance's own fields: countdown, start delay, then one
// impact per update that inherits style, flags, multiplier and category.
void point_step(EffectInstance* e) {
  const SparkFields f{e};
  if (f.counter()) --f.counter();
  // The counter runs during the delay too, so it bounds the whole life: from 96, a delay of 95
  // ends here before the first impact.
  if (f.counter() == 0) return kill(e);
  if (f.delay()) {
    --f.delay();
    return;
  }
  const uint8_t material = fx12_material_at(e->position);
  f.row() = material;
  float height = 0;
  if (water_material(material)) {
    height = water_level_at(e->position);
    if (height != kNoWater) e->position.y = height + 10.0f;
  }
  if (f.strength() == 0) return kill(e);
  if (EffectInstance* impact = create(0, kBankPlain, e->category)) {
    const SparkFields out{impact};
    impact->position = e->position;
    out.style() = f.style();
    out.tracker_flags() = f.tracker_flags();
    out.multiplier() = f.multiplier();
    out.row() = material;
    out.set_surface_height(height);
    float ground;
    if (fx12_ground_height(e->position, &ground, &impact->prev_position) != 0)
      impact->prev_position = Vec4{0, 1, 0, 0};
  }
  // Strength is spent even when no impact could be created.
  --f.strength();
}

}  // namespace fx12
