#pragma once
// Class-5 props that area events move: door wings, a sliding wall, a motion door, a spinner, a
// looping machine, a large set piece with its attachments and a sliding bar.
#include <cstdint>

#include "game/object/stage_kind_sets.h"

struct GameObject;

// The travelling props' own work: the set piece's velocity and acceleration, the spinner's
// angle and the frame count the set piece and the bar keep.
struct EventPropWork {
  float velocity[3];
  float accel[3];
  float spin;
  uint32_t timer0;
};
static_assert(sizeof(EventPropWork) == kEventPropWorkBytes);

void sobj5_50_run(GameObject* object);
// The door wings' step while an event holds them.
void sobj5_50_post(GameObject* object);
void sobj5_63_run(GameObject* object);
void sobj5_64_run(GameObject* object);
void sobj5_65_run(GameObject* object);
void sobj5_70_run(GameObject* object);
void sobj5_72_run(GameObject* object);
void sobj5_82_run(GameObject* object);
