#pragma once
// The thrown blade of the arena boss (part kind 0x97): it flies to a goal point, waits, rises at
// the player and homes in for a few seconds, and ends on a strike, a blow, the floor or its time.
// It has no model: a family of effects shows it. The thrower reads what happened through the
// blade's frame flags in the same frame.
#include <cstdint>

#include "sdk/vu0_types.h"

struct GameObject;
struct EffectInstance;

// The blade's frame-flag bits.
inline constexpr uint32_t kBladeStruck = 0x1;    // it struck something while homing
inline constexpr uint32_t kBladeFloor = 0x2;     // it hit the floor
inline constexpr uint32_t kBladeStopped = 0x4;   // it was struck, or struck before its launch
inline constexpr uint32_t kBladeLaunched = 0x8;  // the homing flight starts

struct BladeWork {
  Mat4 frame;        // identity rotation, the blade's position as translation: the volumes' frame
  Vec4 home_point;   // what the homing flight steers at
  Vec4 goal;         // where it flies first
  uint32_t thrower;  // console address of the thrower
  uint16_t timer0, timer1;
  uint8_t aux_flag;  // 3 until the launch
};

void wp97_run(GameObject* part);
// A blade from joint 16 of the thrower's model toward the goal, launched once it has waited
// `wait` frames there; null when no part can be made.
GameObject* wp97_throw(GameObject* thrower, const Vec4& goal, uint16_t wait);
// What the homing flight does to the velocity: the turn toward the point, at most atan2(limit,
// speed) a frame; no turn on the point itself, and a half turn only when it lies straight behind.
void wp97_steer(const Vec4& pos, const Vec4& point, Vec4& vel, float limit);
// The effect family's update.
void wp97_fx_update(EffectInstance* effect);
