/*
 * Keeps the one set of reader callbacks that start-up installs and passes queries to them,
 * answering false while a callback is null.
 */
#include "game/effect/fx11_world.h"

namespace {
Fx11World g_world;
}

void fx11_set_world(const Fx11World& world) { g_world = world; }
const Fx11World& fx11_world() { return g_world; }

bool fx11_player(Fx11Player* out) { return g_world.player && g_world.player(out); }

bool fx11_object_position(uint8_t cls, uint8_t kind, uint8_t sub, uint8_t number, Vec4* out) {
  return g_world.object_position && g_world.object_position(cls, kind, sub, number, out);
}
