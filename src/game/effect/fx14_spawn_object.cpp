// On its own so that a program's stand-in for it links without the rest of the family.
#include "game/effect/effect_services.h"
#include "game/effect/fx14.h"

void fx14_spawn_on_object(GameObject* object, int32_t type) {
  fx14_spawn_on_object_answer(object, type);
}
