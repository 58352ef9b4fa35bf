// Family 5's view of the subsystems above the effect core.
#include "game/effect/fx05_world.h"

namespace {

// Keeps the installed callbacks and answers through them, with a fallback for a null one.
Fx05World g_world;
Fx05Follower g_kept;

}  // namespace

void fx05_set_world(const Fx05World& world) { g_world = world; }
const Fx05World& fx05_world() { return g_world; }

bool fx05_object(uint32_t object, Fx05Object* out) {
  return object != 0 && g_world.object && g_world.object(object, out);
}

uint32_t fx05_game_mode_word() { return g_world.game_mode_word ? g_world.game_mode_word() : 0; }

const Fx05Follower& fx05_follower_kept() { return g_kept; }

bool fx05_follower_make(Fx05Follower* record) {
  if (g_world.follower) return g_world.follower(record);
  // Only a copy is taken, so the caller's variant stays as it was passed in.
  g_kept = *record;
  return true;
}
