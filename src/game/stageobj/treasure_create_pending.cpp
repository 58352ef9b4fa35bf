// The kind-0xa3 pickups made for an object or its owner, while the pickup is not built: each
// call is only recorded.
#include "game/stageobj/stageobj_services.h"

Sobj5A3CreateCalls& sobj5_a3_create_calls() {
  static Sobj5A3CreateCalls calls;
  return calls;
}

void sobj5_a3_create(GameObject* object, const Vec4& offset, uint16_t item, uint8_t count,
                     uint16_t flag) {
  Sobj5A3CreateCalls& c = sobj5_a3_create_calls();
  ++c.count;
  c.last = Sobj5A3CreateCall{object, offset, item, count, flag};
}

namespace {
SobjA3PendingCalls g_a3_calls;
}  // namespace

SobjA3PendingCalls& sobj5_a3_pending_calls() { return g_a3_calls; }
void sobj5_a3_create_set(GameObject*) { ++g_a3_calls.sets; }
GameObject* sobj5_a3_create_owned(GameObject*) {
  ++g_a3_calls.owned;
  return nullptr;
}
