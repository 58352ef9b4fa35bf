#pragma once
// The arena boss's falling strikes (part kind 0x9a): a set of six or eight leaves the tip of its
// weapon one after another, flies in curves to the points of a pattern laid around the player
// (or the boss) above the arena floor, hovers, and strikes down to the floor in turn with a bolt.
#include <cstdint>

#include "sdk/vu0_types.h"

struct GameObject;
struct EffectInstance;

struct FallingStrikeWork {
  Mat4 frame;        // identity rotation, the strike's position once it strikes
  uint32_t thrower;  // console addresses of the boss and its weapon
  uint32_t weapon;
  int16_t pattern, slot;
  uint16_t timer0, timer1;
  Vec4 start_point;   // the drifting start of the flight
  Vec4 centre;        // the pattern's centre, then the target
  Vec4 floor_normal;  // of the floor under the target
};

// The strike's frame-flag bit when it strikes.
inline constexpr uint32_t kStrikeStarts = 0x1;

void wp9a_run(GameObject* part);
// A set around the player from the boss, which needs its weapon (kind 0x98); the last part made,
// or null.
GameObject* wp9a_spawn_near_player(GameObject* boss);
// The effect family's update.
void wp9a_fx_update(EffectInstance* effect);
