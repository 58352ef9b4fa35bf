#include "game/effect/effect_services.h"

// No orb family yet: nothing is made.
int32_t fx06_spawn(const Vec4*, uint8_t, uint16_t) { return -1; }
int32_t fx06_spawn_hit(const Vec4*, uint8_t, uint16_t) { return -1; }
