/*
 * Keeps one callback table, every pointer null until an install copies over it.
 */
#include "game/player/sb_world.h"

namespace {
SbWorld g_world{};
}  // namespace

void sb_world_install(const SbWorld& world) { g_world = world; }
const SbWorld& sb_world() { return g_world; }
