/*
 * Answers 0 to each trail request, meaning no trail was made.
 */
#include "game/effect/effect_services.h"

int32_t fx10_spawn_trail(GameObject*, uint8_t, uint8_t, uint16_t, uint32_t, const Vec4*) {
  return 0;
}
