// Stand-ins for the services the movement states call before their owners build them: no
// effect pair or shake is made, the automatic guard never starts, and the aim blend starts no
// motion but keeps its last call for the tests of the aiming stand.
#include "game/player/player_move_services.h"

namespace {
uint32_t g_aim_calls = 0;
PlAimBlend g_aim_last{};
}  // namespace

void fx06_spawn_player_pair(GameObject*) {}
void screfc_shake_request(int32_t, int32_t, int32_t, int32_t, int32_t) {}

bool pl_auto_guard_count(GameObject*) { return false; }
bool pl_auto_guard(GameObject*) { return false; }

void pl_lock_aim_blend(GameObject*, const PlAimBlend& aim) {
  ++g_aim_calls;
  g_aim_last = aim;
}
uint32_t pl_lock_aim_blend_calls() { return g_aim_calls; }
const PlAimBlend& pl_lock_aim_blend_last() { return g_aim_last; }
