#pragma once
// em01: the walking enemy with a carried blade, attack sequences chosen by distance band, a
// hidden body part its first moves (or a hit) bring out, and twelve ways of appearing.
#include <cstdint>

#include "sdk/vu0_types.h"

struct GameObject;
struct EffectInstance;

// One step of an attack sequence; a step whose motion is kSeqEnd ends the sequence.
struct SeqStep {
  uint16_t motion;  // bank << 8 | number
  uint16_t turn_step;
  uint16_t speed;  // 8.8
  uint16_t start_flags;
  uint8_t blend;
  uint8_t type;  // 0 move, 1 show part, 2 strike, 3 turn-round move
  uint8_t hit_param;
  uint8_t busy;
  uint8_t no_hit_frames;
};
inline constexpr uint16_t kSeqEnd = 0xffff;

// The kind's own block at kind_work, in three runs that em32's block lays out with its own
// fields between them. The running sequence is kept as sequence << 8 | step of the kind's own
// table (not an address: the tables live in the program).
struct Em01SeqWork {
  uint32_t seq_first;
  uint32_t seq_cur;
  uint8_t limb_pose;  // 0 closed, 1 opening or forced open by a hit, 2 fast-mode opening done
  uint8_t lift_hold;  // the hit step clears the controller's flag 0x2 while set
  uint8_t los_blocked;
  uint8_t pad;
  uint16_t think_count;
};
struct Em01MoveWork {
  Vec4 leap_vel;
  Vec4 patrol_point;
  uint8_t patrolling;
};
struct Em01ViewWork {
  uint8_t facing_open;
  uint8_t in_view;
};
struct Em01Work {
  Em01SeqWork seq;
  Em01MoveWork move;
  Em01ViewWork view;
};
// The three runs of an em01 or em32 (all null for an enemy without a block).
struct Em01Parts {
  Em01SeqWork* s = nullptr;
  Em01MoveWork* m = nullptr;
  Em01ViewWork* v = nullptr;
  explicit operator bool() const { return s != nullptr; }
};

inline constexpr uint32_t kEm01Sequences = 22;
inline constexpr uint32_t kEm01Bands = 5;

// The pick tables of one distance band, each indexed by a random 0-31.
struct Em01Band {
  uint8_t choice[32];
  uint8_t mode0[32];
  uint8_t mode1[32];
  uint8_t mode2[32];
};
struct Em01LeapRow {
  float rise, gravity, forward;
};

// The sequences: each a run of steps closed by an end step.
extern const SeqStep* const Em01Sequences[kEm01Sequences];
extern const Em01Band Em01Bands[kEm01Bands];
extern const uint32_t Em01AttackMask[4];
extern const uint32_t Em01ReactionMask[4];
extern const Em01LeapRow Em01Leap[3];

void em01_init(GameObject* enemy);
void em01_main(GameObject* enemy);
void em01_draw_cb(GameObject* enemy);
// Non-zero when the hit took the enemy over.
int32_t em01_hit_step(GameObject* enemy);

void em01_think(GameObject* enemy);
uint8_t em01_range_band(GameObject* enemy);
void em01_attack_choose(GameObject* enemy, uint8_t choice, uint8_t band);

void em01_seq_step(GameObject* enemy);
void em01_motion_speed(GameObject* enemy, uint32_t which);
void em01_unfold(GameObject* enemy);

void em01_drop_in(GameObject* enemy);
void em01_leap_in(GameObject* enemy);
void em01_leap_in_burst(GameObject* enemy);
void em01_rise_in(GameObject* enemy);
void em01_wake_in(GameObject* enemy);
void em01_glow_on(GameObject* enemy, uint32_t colour);
// The leap's debris burst and the update routine of its instances.
void em01_debris_spawn(GameObject* enemy);
void em01_debris_update(EffectInstance* effect);

// em01's work block (null for an enemy without one).
Em01Work* em01_work(GameObject* enemy);
// The runs of an em01's or em32's block.
Em01Parts em01_parts(GameObject* enemy);
// The step a work word names in the enemy's kind's sequences (null past the table).
const SeqStep* em01_step_of(GameObject* enemy, uint32_t word);
