#pragma once
// The class-6 kinds of the final stage's halls: the gates and collapses the area's puzzle flags
// open and bring down, and the machine (its dynamos, core and damage shell), the spinning stage
// piece and the debris of a cut-scene.
#include <cstdint>

#include "emu/memory/console_memory.h"
#include "game/object/stage_kind_sets.h"
#include "sdk/vu0_types.h"

struct GameObject;

// The gates' work: one matrix per leaf (the gate's turn, the leaf's world place) that the leaf's
// collision sphere hangs on, the leaf joints' translations after set-up, a frame count.
struct FinalGateWork {
  Mat4 leaf[2];
  Vec4 rest[2];
  uint32_t timer0;
  uint8_t opened_seen;  // the lift gate has seen flag 3074 once
  uint8_t spare[11];
};
static_assert(sizeof(FinalGateWork) == kFinalGateWorkBytes);

// The collapsing wall's pieces (joints 2-16) and its two counts.
struct FinalWallWork {
  float velocity[kFinalWallPieces][3];
  float accel[kFinalWallPieces][3];
  uint32_t timer0, timer1;
};
static_assert(sizeof(FinalWallWork) == kFinalWallWorkBytes);

// The frame counts of the kinds that need no more.
struct FinalTimerWork {
  uint32_t timer0, timer1;
};
static_assert(sizeof(FinalTimerWork) == kFinalTimerWorkBytes);

void sobj6_98_run(GameObject* object);
void sobj6_99_run(GameObject* object);
void sobj6_9a_run(GameObject* object);
void sobj6_9b_run(GameObject* object);
void sobj6_a5_run(GameObject* object);
void sobj6_ae_run(GameObject* object);

// The spinning stage piece's work: the stage-model matrix its hall's pivot pair writes, the
// spin row in use, the two control values of its turning sound, the rates and frame counts,
// and the post-effect module it shows only while in view.
struct FinalSpinWork {
  Mat4 stage;
  uint16_t step[3], limit[3], duration;
  uint16_t fast_rate;    // a rate beyond this plays the turning sound
  uint8_t sound_period;  // every this many slowing frames while fast
  uint8_t sound_count;
  int16_t rate[3];
  uint32_t timer0;
  emu::cptr<uint8_t> module;  // the hall's post-effect module of kind 15, or none
};
static_assert(sizeof(FinalSpinWork) == kFinalSpinWorkBytes);

// The dynamo's frame count and spin rate.
struct FinalDynamoWork {
  uint32_t timer0;
  int32_t rate;
};
static_assert(sizeof(FinalDynamoWork) == kFinalTimerWorkBytes);

// The damage shell's seven pieces (joints 1-7) and its frame count.
struct FinalShellWork {
  Vec4 velocity[kFinalShellPieces];
  Vec4 accel[kFinalShellPieces];
  uint32_t timer0, spare;
};
static_assert(sizeof(FinalShellWork) == kFinalShellWorkBytes);

void sobj6_9e_run(GameObject* object);
void sobj6_9f_run(GameObject* object);
void sobj6_a0_run(GameObject* object);
void sobj6_ad_run(GameObject* object);
void sobj6_af_run(GameObject* object);
// The debris' cut-scene step, by the event controller's frame.
void sobj6_af_post(GameObject* object);

// The core's hit points by difficulty 0-3.
inline constexpr int32_t kFinalCoreHp[4] = {3600, 3600, 4800, 4800};
