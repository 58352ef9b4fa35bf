/*
 * Stands in for two effect and enemy calls by appending their arguments to one global log, which
 * nothing here clears.
 */
#include "reset_doubles.h"

#include "game/effect/effect_services.h"
#include "game/enemy/enemy_services.h"

namespace sotest {
ResetCalls g_reset_calls;
}  // namespace sotest

int32_t fx10_spawn_trail(GameObject* object, uint8_t style, uint8_t anchor, uint16_t scale,
                         uint32_t colour, const Vec4* offset) {
  // The offset is copied, with null logged as zero, so no caller's pointer is kept.
  sotest::g_reset_calls.trails.push_back(
      {object, style, anchor, scale, colour, offset != nullptr ? *offset : Vec4{}});
  return 1;
}

void em13_fx_reset(GameObject* enemy) { sotest::g_reset_calls.resumed.push_back(enemy); }
