#pragma once
// The sword's ring of shock pillars (part kind 0x08): a free, model-less part that raises seven
// pillars one a frame around a point on the floor, turning the same way between them, and keeps
// the attack-wave slot of its side while they stand.
#include <cstdint>

#include "game/object/object_descriptor.h"
#include "sdk/vu0_types.h"

struct GameObject;

// The ring for the struck object (may be null), raised by the player (flag 0) or, with the flag,
// by the first class-1 object; the part or null.
GameObject* wp08_spawn(GameObject* struck, uint8_t flag);

// The routine set of the kind.
void wp08_run(GameObject* part);

// The object a ring was raised for, while the manager still holds it; null for any other part.
GameObject* wp08_source(const GameObject* part);

// What the ring keeps in its extra work; owner and source are console addresses of objects of
// the object manager (source 0 without one).
struct RingWork {
  Mat4 frame;  // identity rotation with the ring's origin; the volumes live in it
  Vec4 top;    // the origin raised by 400
  uint32_t owner;
  uint32_t source;
  uint8_t slot;     // attack-wave slot: 0 the player's, 1 the companion's
  uint8_t flag;     // the spawn's companion flag
  uint8_t counter;  // frames of the pillar sequence left
  uint8_t next;     // the next pillar volume, 1-7
  uint16_t angle;   // direction of the next pillar
  uint8_t life[8];  // frames left of each pillar volume
  uint8_t pad[10];
};
static_assert(sizeof(RingWork) == kWavePartWork);
