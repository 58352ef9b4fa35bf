#pragma once
// The parts of em08, em0e and em11 (and em2a's body volume): em08's arm blades (0xec), body
// volume (0xed) and spit (0xee), the body volume of em11 and em2a (0xf0), em0e's flyer (0xf2:
// variant 0 a dart, 1 a homing flyer) and the swarm pieces that follow the points em0e keeps
// (0xf3).
#include <cstdint>

#include "sdk/vu0_types.h"

struct EffectInstance;
struct GameObject;

void wpec_run(GameObject* part);
void wped_run(GameObject* part);
void wpee_run(GameObject* part);
void wpf0_run(GameObject* part);
void wpf2_run(GameObject* part);
void wpf3_run(GameObject* part);
// The spit's drops.
void wpeefx_update(EffectInstance* effect);

// The flyer's own work: its frame (the thrower writes the matrix it leaves with; its Z row is
// the way it flies), the point it homes on and its counters.
struct FlyerWork {
  Mat4 matrix;
  Vec4 target;
  int16_t timer1;
  int16_t hits_left;
  uint32_t pad[3];
};
static_assert(sizeof(FlyerWork) == 96);

// What the swarm pieces read of the enemy that keeps them, which sits above the parts: the point
// a piece of a key heads for, the swarm mode (4 strike, 5 dismissed, 6 hold), the value that is
// negative while the swarm closes in, and the count of live pieces it keeps. Empty entries: the
// owner's own position, mode 0, value 0, no count kept.
struct SwarmOwnerLink {
  Vec4 (*target_point)(GameObject* owner, uint32_t key) = nullptr;
  uint8_t (*mode)(GameObject* owner) = nullptr;
  float (*value)(GameObject* owner) = nullptr;
  void (*count_set)(GameObject* owner, uint8_t count) = nullptr;
};
void wpf3_owner_link_install(const SwarmOwnerLink& link);
