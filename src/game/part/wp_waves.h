#pragma once
// The sword's wave attacks (part kinds 0x08-0x0a): free, model-less parts that live for their hit
// volumes, their effects and the attack-wave slot they keep up to date while in flight.
#include <cstdint>

#include "game/object/object_descriptor.h"
#include "sdk/vu0_types.h"

struct GameObject;

// The sword's ground wave toward the angle, and its whirlwind (the angle is not used), for the
// player or its companion; the part or null.
GameObject* wp09_spawn(GameObject* owner, int32_t angle);
GameObject* wp0a_spawn(GameObject* owner, int32_t angle);

// The blade tip (the second point of the trail edge in joint 0's frame) of the owner's part of
// kind with key 0, else where the owner's joint 0 stands.
Vec4 wave_blade_tip(GameObject* owner, uint32_t kind);
// The first wall (polygon class 0x10000) on the segment a to b: its point and normal.
bool wave_wall_probe(const Vec4& a, const Vec4& b, Vec4* hit, Vec4* normal);

// The routine sets of the kinds.
void wp09_run(GameObject* part);
void wp0a_run(GameObject* part);

// What the wave parts keep in their extra work.
struct WaveWork {
  Mat4 frame;  // identity rotation (wp0a: turned about y) with the attack's origin; volumes live
               // in it
  Vec4 velocity;
  uint32_t owner;  // console address of the owner (an object-manager reference)
  uint8_t slot;    // attack-wave slot: 0 the player's, 1 the companion's
  uint8_t pad0;
  uint16_t timer0;
  uint16_t timer1;
  uint16_t pad1;
  float scale;
  float floor;
  uint32_t pad2[2];
};
static_assert(sizeof(WaveWork) == kWavePartWork);
