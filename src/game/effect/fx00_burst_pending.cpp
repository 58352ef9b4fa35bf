/*
 * Answers 0 to a burst request given by pointers, making nothing.
 */
#include "game/effect/effect_services.h"

int32_t fx00_spawn_burst(const Vec4*, const Vec4*, uint32_t, uint32_t, uint32_t, uint32_t,
                         uint32_t, uint32_t, float, float) {
  return 0;
}
