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
void wpb8_run(GameObject* part);
void wpb9_run(GameObject* part);
// em06's attack rows, which the flail and the body volumes share (null when console memory is
// full).
AttackRecord* em06_flail_table();

// The shot's own work: the frame its volume lies in (at its position) and its frames left. Its
// step per frame is the part's second vector and its attack row its key, both written by the
// enemy that fires it.
struct Em04ShotWork {
  Mat4 frame;
  uint16_t timer0;
  uint16_t pad[7];
};
static_assert(sizeof(Em04ShotWork) == 80);

struct PartObject;

// The flail's extra draw of its mesh part 1: the second pass's node with its texture, alpha
// words, colour and power.
struct FlailExtraDraw {
  uint32_t key;
  uint32_t next;
  uint32_t tex0_lo, tex0_hi;
  uint32_t alpha_lo, alpha_hi;
  uint32_t colour;
  float power;
};
static_assert(sizeof(FlailExtraDraw) == 32);

// The flail's chain state, its extra work.
struct FlailChain {
  Vec4 point_vel[3];  // of the links' points P1-P3
  Vec4 tip_vel;
  Vec4 point_prev[3];
  Vec4 tip_prev;
  Vec4 tip_offset;  // the tip in the head's frame
  float tip_len;
  float floor_gap;  // the height the tip keeps above a floor
  float total_len;
  float chain_len;
  uint8_t chain_started;
  uint8_t tip_contact;  // 0 free, 1 resting on a floor, 2 struck a floor hard this frame
  uint16_t settle_frames;
  uint32_t pad[3];
  FlailExtraDraw extra_draw;
};
static_assert(sizeof(FlailChain) == 208);

// The chain's steps: set back, one simulated frame, one frame hanging straight down from the
// hand, the pose held straight in the owner's model, and the hard landing of the tip (1 when it
// struck: shake, pad and debris).
void flail_reset(PartObject* flail);
void flail_step(PartObject* flail);
void flail_settle(PartObject* flail);
void flail_hold_pose(PartObject* flail);
int32_t flail_tip_impact(PartObject* flail);
