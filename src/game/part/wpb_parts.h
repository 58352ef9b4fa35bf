#pragma once
// The strike volumes, weapon and shot of em04, em05 and em0b: 0xb0 em04's two claws, 0xb2 the
// glowing shot em04 fires, 0xb4 em05's held weapon that drops as a rigid body when lost, 0xb5 a
// strike on joint 4 of kind 0x20, 0xb6 em0b's two arms and 0xb7 its body strike of one motion.
#include <cstdint>

#include "game/object/attack_record.h"
#include "sdk/vu0_types.h"

struct GameObject;

void wpb0_run(GameObject* part);
void wpb2_run(GameObject* part);
void wpb4_run(GameObject* part);
void wpb5_run(GameObject* part);
void wpb6_run(GameObject* part);
void wpb7_run(GameObject* part);
// em06's flail (0xb8 and 0xba) and its body volumes (0xb9).
void wpb9_run(GameObject* part);
// em06's attack rows, which the flail and the body volumes share (null when console memory is
// full).
AttackRecord* em06_flail_table();

// The shot's own work: the frame its volume lies in (at its position) and its frames left. Its
// step per frame is the part's second vector and its attack row its key, both written by the
// enemy that fires it.
struct ShotWork {
  Mat4 frame;
  uint16_t timer0;
  uint16_t pad[7];
};
static_assert(sizeof(ShotWork) == 80);
