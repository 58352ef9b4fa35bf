#pragma once
// Kind sb01: the chain-weapon character standing in a room with its weapon.
#include <cstdint>

struct GameObject;

// The kind's own record (the object's extra work).
struct Sb01Work {
  uint32_t pose_motion;  // the placement's create word: motion in the low byte, bank above
};
static_assert(sizeof(Sb01Work) == 4);

Sb01Work* sb01_work(GameObject* o);
// Creates the weapon part and ties it to the hand; a pool with no room leaves the character
// without a weapon part (reported once) and it goes on without one.
void sb01_weapon_setup(GameObject* o, uint8_t weapon, uint8_t level);
