// Families 29 and 30 are not built: their spawners make nothing and only keep the calls.
#include "game/effect/effect_services.h"

namespace {
Fx2930PendingCalls g_calls;
}  // namespace

Fx2930PendingCalls& fx29_fx30_pending_calls() { return g_calls; }

void fx29_spawn(GameObject* object, int32_t type) {
  ++g_calls.fx29;
  g_calls.last_object = object;
  g_calls.last_type = type;
}

void fx29_spawn_char(GameObject* object, int32_t type, uint32_t category, uint32_t,
                     const Vec4&) {
  ++g_calls.fx29_char;
  g_calls.last_object = object;
  g_calls.last_type = type;
  g_calls.last_category = category;
}

void fx30_spawn_char(GameObject* object) {
  ++g_calls.fx30_char;
  g_calls.last_object = object;
}
