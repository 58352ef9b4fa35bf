#include "game/effect/effect_services.h"
#include "game/effect/fx06_spawn.h"

// Not blocked by the challenge mode: the challenge marks release their orbs through it.
int32_t fx06_spawn_hit(const Vec4& point, uint8_t code, uint16_t life) {
  return fx06::orb_spawn_code(point, code, life, fx06::kBlockHit);
}
