// Family 30 is not built: its companion spawner makes nothing and only keeps the calls.
#include "game/effect/effect_services.h"

namespace {
Fx2930PendingCalls g_calls;
}  // namespace

Fx2930PendingCalls& fx29_fx30_pending_calls() { return g_calls; }

void fx30_spawn_char(GameObject* object) {
  ++g_calls.fx30_char;
  g_calls.last_object = object;
}
