#pragma once
// The bow's arrow (part kind 0x06): nocked on its shooter's hand while the shooter aims, it flies
// when the shooter lets go and sticks in the nearest bone of the enemy it strikes, in a stage
// object or in a wall, drops off a target that turns it aside, or fades once its flight is over.
#include <cstdint>

#include "game/object/object_descriptor.h"
#include "sdk/vu0_types.h"

struct GameObject;
struct PartObject;

// Records the shooter (the player or a class-1 archer) of a freshly made arrow.
void wp06_shooter_set(PartObject* arrow, GameObject* shooter);

// The routine set of the kind.
void wp06_run(GameObject* part);

// The frames an arrow of type 0-4 stays stuck in an enemy at difficulty 0-3.
uint16_t wp06_stuck_frames(uint8_t type, uint8_t difficulty);

// What the arrow keeps in its extra work. Shooter and stuck_in are console addresses of objects
// of the object manager, kept with their class and kind so that a slot taken over by another
// object is not read as theirs.
struct BowShotWork {
  uint32_t shooter;
  uint32_t stuck_in;
  uint8_t flight;  // 0 nocked or dropped, 1 flying, 2 stuck
  uint8_t stuck;   // 1 once stuck in an object
  uint8_t hits;    // challenge: stage objects struck in a row
  uint8_t shooter_class, shooter_kind;
  uint8_t stuck_class, stuck_kind;
  uint8_t pad0;
  int16_t timer0;   // flight frames, then the fade
  int16_t timer1;   // frames stuck, or the drop's fade
  uint32_t anchor;  // console address of the world matrix a stuck arrow rides on (0: none)
  Vec4 velocity;
  Mat4 local;  // the arrow's frame relative to the anchor
};
static_assert(sizeof(BowShotWork) == kBowShotPartWork);
