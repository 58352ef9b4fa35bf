#pragma once
// The arena's wave levers (class-5 kinds 0x75, 0x77, 0x79) and gates (0x76, 0x78, 0x7a).
#include <cstdint>

#include "game/object/stage_kind_sets.h"
#include "sdk/vu0_types.h"

struct GameObject;

inline constexpr uint8_t kLeverSlots = 7;

// The lever's glow point, its move and its wobble (joint 1's base height, the amplitude, the
// phase and the cycles done).
struct LeverWork {
  Vec4 glow;
  float base;
  float amplitude;
  float speed;
  int16_t timer0;
  int16_t timer1;
  int16_t phase;
  uint8_t spare[2];
};
static_assert(sizeof(LeverWork) <= kLeverWorkBytes);

// The gate's frames up for each group at the difficulty it was made at, and its count.
struct GateWork {
  uint16_t frames_up[3];
  uint16_t timer0;
};
static_assert(sizeof(GateWork) <= kGateWorkBytes);

void sobj5_75_run(GameObject* object);
void sobj5_76_run(GameObject* object);
