// The one-shot particle burst of family 9, in a file of its own so that tests of its callers can
// record the requests in its place.
#include "game/effect/effect_services.h"
#include "game/effect/fx09_fields.h"

int32_t fx09_spawn_at(uint32_t category, uint32_t /*value*/, const Vec4* position,
                      const Vec4* direction) {
  using namespace fx09;
  EffectInstance* e = create(kBurst, 2, category);
  if (!e) return 0;
  if (position) e->position = *position;
  e->prev_position = direction ? *direction : Vec4{0, 1, 0, 0};
  return 1;
}
