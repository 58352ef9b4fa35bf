#pragma once
// What the enemy weapon kinds share: their attack tables in console memory, their one volume and
// the frame hook that moves it.
#include <cstdint>

#include "game/object/attack_record.h"
#include "game/object/game_object.h"

namespace wpa {

// WpA8 is also the enemies' shared table A; EnemyB is its stronger twin (ids 0-3 differ), which
// the hazard volumes of enemy owners and the thrown blades strike with.
enum class Table { Em00Weapon, WpA1, Em01Arm, Em32Arm, WpA8, EnemyB };
// The table's console copy (null when console memory is full).
AttackRecord* table(Table t);

inline constexpr uint32_t kHitKind = 2;

struct Volume {
  uint8_t rows, columns;
  Vec4 start;
  float start_radius;
  Vec4 end;
  float end_radius;
  uint32_t flags = 1;
};
// Volume 0 of the part in frame (a joint matrix); none without one.
void volume_setup(PartObject* part, const Mat4* frame, const Volume& v);
// The kind's frame hook: the volumes follow this frame's pose.

// Joint j's matrix of the model of o (null without model or joint).
const Mat4* joint_frame(const GameObject* o, uint32_t j);

}  // namespace wpa
