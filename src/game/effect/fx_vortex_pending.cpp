/*
 * Notes each orbit call in a shared log, leaves the position untouched and answers angle 0. Only
 * the first 32 calls are stored; count goes on.
 */
#include "game/effect/fx_vortex_services.h"

namespace {
FxVortexLog g_log{};
}  // namespace

int32_t fx18_aim(GameObject* enemy, uint32_t vortex, uint32_t next, float rise, float factor,
                 Vec4*) {
  if (g_log.count < kFxVortexLog) g_log.calls[g_log.count] = {enemy, vortex, next, rise, factor};
  ++g_log.count;
  return 0;
}

const FxVortexLog& fx_vortex_log() { return g_log; }
void fx_vortex_log_clear() { g_log = FxVortexLog{}; }
