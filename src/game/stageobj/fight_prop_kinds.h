#pragma once
// The collapsing barrier (class-5 kind 0x7d), the cut prop (0x7f) and the moving hazard (0x84).
#include <cstdint>

#include "game/object/stage_kind_sets.h"
#include "sdk/vu0_types.h"

struct GameObject;

// The barrier's frame (its yaw and position), which its sphere and volume hang on; its fade.
struct CollapseWork {
  Mat4 frame;
  int16_t timer0;
  int16_t timer1;
};
static_assert(sizeof(CollapseWork) <= kCollapseWorkBytes);

// The cut prop's speed and its change while the scene moves it.
struct MoveWork {
  Vec4 velocity;
  Vec4 accel;
};
static_assert(sizeof(MoveWork) <= kMoveWorkBytes);

// The swinging scene piece's count.
struct HazardWork {
  int16_t timer0;
  uint8_t spare[2];
};
static_assert(sizeof(HazardWork) <= kHazardWorkBytes);

void sobj5_7d_run(GameObject* object);
void sobj5_7f_run(GameObject* object);
void sobj5_84_run(GameObject* object);
