/*
 * Keeps the one PartWorld that part code reads, value-initialised until part_world_install copies
 * another in.
 */
#include "game/part/part.h"

namespace {
PartWorld g_world{};
}  // namespace

void part_world_install(const PartWorld& world) { g_world = world; }
const PartWorld& part_world() { return g_world; }
