// Stand-ins of the kind-0x3b part's routines, whose kind is not built yet: they record their
// calls, the throw makes no part and the launch moves none.
#include "game/player/sb05.h"

namespace {
Wp3bCalls g_calls{};
}  // namespace

GameObject* wp3b_spawn(GameObject*) {
  ++g_calls.spawns;
  return nullptr;
}
void wp3b_launch(GameObject*, int32_t) { ++g_calls.launches; }
Wp3bCalls& wp3b_calls() { return g_calls; }
