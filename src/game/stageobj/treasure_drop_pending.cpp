#include "game/stageobj/stageobj_services.h"

void sobj5_a3_drop(GameObject*, uint16_t, uint8_t, uint16_t) {}

namespace {
SobjA3PendingCalls g_a3_calls;
}  // namespace

SobjA3PendingCalls& sobj5_a3_pending_calls() { return g_a3_calls; }
void sobj5_a3_create_set(GameObject*) { ++g_a3_calls.sets; }
GameObject* sobj5_a3_create_owned(GameObject*) {
  ++g_a3_calls.owned;
  return nullptr;
}
