#pragma once
// The flag-driven machines of the stage-9 areas: works, lever, gate, pressure plates, sliding
// block and falling slab.
#include <cstdint>

#include "game/object/stage_kind_sets.h"

struct GameObject;

// A machine's speed along its axis, the change of that speed a frame, and its frame count.
struct MachineWork {
  float speed;
  float gain;
  int16_t timer;
  uint16_t spare;
};
static_assert(sizeof(MachineWork) == kMachineWorkBytes);

// The counterweight lift's speed, direction (-1 down, +1 up) and wait.
struct LiftWork {
  float speed;
  int16_t direction;
  int16_t timer;
};
static_assert(sizeof(LiftWork) <= kMachineWorkBytes);

void sobj6_44_run(GameObject* object);
void sobj6_45_run(GameObject* object);
void sobj6_46_run(GameObject* object);
// The three pressure plates 0x4a-0x4c.
void sobj6_4a_run(GameObject* object);
void sobj6_4d_run(GameObject* object);
void sobj6_53_run(GameObject* object);
void sobj6_95_run(GameObject* object);
