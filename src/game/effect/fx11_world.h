#pragma once
// What family 11 reads of the player. The player record lives above the effect system, so the
// game's start-up installs the reader; until then there is no player (nothing refills, nothing
// flees, no refill point gives).
#include <cstdint>

#include "sdk/vu0_types.h"

struct Fx11Player {
  Vec4 position{0, 0, 0, 1};
  Vec4 joint11{0, 0, 0, 1};  // joint 11 of the player's model (the position without one)
  uint8_t sound_flags = 0;   // bit 0: the power state ran this frame
  int32_t gauge_need = 0;    // the shortfall of the weapon gauges below their maximum
  uint8_t refill_byte = 0;   // bit 0: the refill pool gives every 8 steps instead of 32
};

struct Fx11World {
  // False when there is no player.
  bool (*player)(Fx11Player* out) = nullptr;
  // The position of the stage object of that class, kind, sub-kind and number; false when there
  // is none.
  bool (*object_position)(uint8_t cls, uint8_t kind, uint8_t sub, uint8_t number,
                          Vec4* out) = nullptr;
};
void fx11_set_world(const Fx11World& world);
const Fx11World& fx11_world();
bool fx11_player(Fx11Player* out);
bool fx11_object_position(uint8_t cls, uint8_t kind, uint8_t sub, uint8_t number, Vec4* out);
