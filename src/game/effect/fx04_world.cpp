/*
 * Keeps one hook table, its pointers null until fx04_set_world replaces it.
 */
#include "game/effect/fx04_world.h"

namespace {
Fx04World g_world;
}  // namespace

void fx04_set_world(const Fx04World& world) { g_world = world; }
const Fx04World& fx04_world() { return g_world; }
