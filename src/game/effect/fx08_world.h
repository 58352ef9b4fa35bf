#pragma once
// What family 8 asks of the subsystems above the effect core: the player and the kind of its
// attached part for the current weapon. The game's start-up installs it; until then there is no
// player and no part.
#include <cstdint>

struct Fx08World {
  // The player object's console address, 0 for none.
  uint32_t (*player)() = nullptr;
  // The kind of the player's attached part whose key is the current weapon, -1 for none.
  int32_t (*weapon_part_kind)() = nullptr;
};
void fx08_set_world(const Fx08World& world);
const Fx08World& fx08_world();
