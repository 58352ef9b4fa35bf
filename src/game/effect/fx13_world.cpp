/*
 * Keeps the installed object reader and answers with default values when it cannot read.
 */
#include "game/effect/fx13_world.h"

namespace {
Fx13World g_world;
}  // namespace

void fx13_set_world(const Fx13World& world) { g_world = world; }

Fx13Owner fx13_owner(uint32_t object) {
  Fx13Owner o;
  // The defaults are restored in case the reader wrote some fields before it failed.
  if (object && g_world.owner && !g_world.owner(object, &o)) o = Fx13Owner{};
  return o;
}
