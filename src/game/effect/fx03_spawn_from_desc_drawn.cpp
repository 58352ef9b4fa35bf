// A described effect of family 3 drawn before everything else.
#include "game/effect/effect_families.h"
#include "game/effect/effect_services.h"

EffectInstance* fx03_spawn_from_desc_drawn(const EffectDescription* d, uint32_t flags) {
  EffectInstance* e = fx03_spawn_from_desc(d, flags);
  if (e) e->draw = effect_routine_id(fx11_bucket0_draw);
  return e;
}
