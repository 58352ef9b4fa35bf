/*
 * Notes each spawn call in one shared log and creates no effect. Calls after the 32nd are only
 * counted, so count can exceed the entries held.
 */
#include "game/effect/fx_struck_services.h"

namespace {

FxStruckLog g_log{};

void note(uint8_t family, GameObject* enemy, uint8_t variant, uint8_t level) {
  if (g_log.count < kFxStruckLog) g_log.calls[g_log.count] = {family, variant, level, enemy};
  ++g_log.count;
}

}  // namespace

void fx23_spawn_struck(GameObject* e) { note(23, e, 0, 0); }
void fx21_spawn_on_enemy(GameObject* e) { note(21, e, 0, 0); }

const FxStruckLog& fx_struck_log() { return g_log; }
void fx_struck_log_clear() { g_log = FxStruckLog{}; }
