/*
 * Forwards part, carrier and player reads to one installed set of callbacks, clearing part and
 * carrier views first so that a null object or absent reader leaves defaults.
 */
#include "game/effect/fx07_world.h"

namespace {
Fx07World g_world;
}

void fx07_world_install(const Fx07World& world) { g_world = world; }
const Fx07World& fx07_world() { return g_world; }

bool fx07_part(GameObject* part, Fx07PartView* out) {
  *out = Fx07PartView{};
  return part && g_world.part && g_world.part(part, out);
}

bool fx07_carrier(GameObject* carrier, Fx07CarrierView* out) {
  *out = Fx07CarrierView{};
  return carrier && g_world.carrier && g_world.carrier(carrier, out);
}

uint32_t fx07_player_flags() { return g_world.player_flags ? g_world.player_flags() : 0; }
