#include "game/effect/fx_struck_services.h"

namespace {

FxStruckLog g_log{};

void note(uint8_t family, GameObject* enemy, uint8_t variant, uint8_t level) {
  if (g_log.count < kFxStruckLog) g_log.calls[g_log.count] = {family, variant, level, enemy};
  ++g_log.count;
}

}  // namespace

void fx25_spawn_struck(GameObject* e, uint8_t variant, uint8_t level) {
  note(25, e, variant, level);
}

const FxStruckLog& fx_struck_log() { return g_log; }
void fx_struck_log_clear() { g_log = FxStruckLog{}; }
