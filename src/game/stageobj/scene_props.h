#pragma once
// Class-5 scenery and scene props with little logic of their own: the leaper spawner and its
// leapers, the turning prop, the broken-off pieces of em0d and their event burst, the props held
// in the player's hands, the motion props, the unlit prop and the sequence props.
#include <cstdint>

#include "game/object/stage_kind_sets.h"

struct GameObject;

// The spawner's frame count; a leaper's target, flight speed, its change a frame and its count.
struct LeaperWork {
  float target[3];
  float velocity[3];
  float accel[3];
  uint32_t timer0;
};
static_assert(sizeof(LeaperWork) == kLeaperWorkBytes);

// One flying piece of the em0d burst (joints 2 to 7).
struct BurstPiece {
  float velocity[3];
  float accel[3];
  int16_t spin[3];
  uint16_t spare;
};
static_assert(sizeof(BurstPiece) * 6 == kBurstWorkBytes);

void sobj5_1c_run(GameObject* object);
void sobj5_1d_run(GameObject* object);
// The broken-off piece's step; its burst while an event holds it.
void sobj5_25_run(GameObject* object);
void sobj5_25_post(GameObject* object);
void sobj5_2a_run(GameObject* object);
void sobj5_2b_run(GameObject* object);
void sobj5_2d_run(GameObject* object);
void sobj5_2e_run(GameObject* object);
void sobj5_2f_run(GameObject* object);
void sobj5_30_run(GameObject* object);
void sobj5_31_run(GameObject* object);
