/*
 * Spawns one orb from a code unless either kBlockAll bit is set.
 */
#include "game/effect/fx06_spawn.h"
#include "game/effect/effect_services.h"

int32_t fx06_spawn(const Vec4& point, uint8_t code, uint16_t life) {
  return fx06::orb_spawn_code(point, code, life, fx06::kBlockAll);
}
