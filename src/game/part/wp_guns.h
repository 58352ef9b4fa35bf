#pragma once
// The guns and held weapons of the type-2 character and its companions: the held weapon of
// weapon 32 (part kind 0x20, also carried by room characters), the invisible gun (kind 0x21)
// that owns eight shots (kind 0x22) and fires them from the owner's current weapon, and the
// weapon bodies of weapons 35, 36 and 38 (kinds 0x23, 0x24 and 0x26) that carry the melee volume.
#include <cstdint>

#include "game/object/game_object.h"
#include "game/object/object_descriptor.h"

// A shot's extra work. The gun writes it to fire; the shot flies from it and clears `active` when
// it ends. shooter is the console address of the gun part.
struct ShotWork {
  Mat4 frame;      // the muzzle frame the shot's volume lives in
  Vec4 shot_pos;   // w 1
  Vec4 shot_step;  // movement per frame, w 0
  uint32_t shooter;
  uint16_t age;    // frames flown since the gun armed it
  uint8_t active;  // 1 while it flies (the gun's "busy")
  uint8_t row;     // the attack row it was fired with
  uint8_t hits;    // objects struck in the timed challenge
  uint8_t pad[7];
};
static_assert(sizeof(ShotWork) == kShotPartWork);

inline ShotWork* shot_work(GameObject* shot) {
  return reinterpret_cast<ShotWork*>(shot->extra_work.get());
}

// The gun's shots live in its child slots.
inline constexpr uint32_t kGunShots = 8;

void wp20_run(GameObject* part);
void wp21_run(GameObject* part);
void wp22_run(GameObject* part);
void wp23_run(GameObject* part);  // kinds 0x23, 0x24 and 0x26
