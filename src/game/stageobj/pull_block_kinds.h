#pragma once
// The pull-down block (class-5 kind 0x1a).
#include <cstdint>

#include "game/object/stage_kind_sets.h"

struct GameObject;

// The floor found under the block at its set-up (0 when none within reach) and its fall speed.
struct PullBlockWork {
  float floor;
  float fall;
};
static_assert(sizeof(PullBlockWork) <= kPullBlockWorkBytes);

void sobj5_1a_run(GameObject* object);
