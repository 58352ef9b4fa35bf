/*
 * Keeps a copy of the installed callbacks for family 8 to read.
 */
#include "game/effect/fx08_world.h"

namespace {
Fx08World g_world;
}  // namespace

void fx08_set_world(const Fx08World& world) { g_world = world; }
const Fx08World& fx08_world() { return g_world; }
