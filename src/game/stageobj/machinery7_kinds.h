#pragma once
// The event machinery of the stage-7 areas: solid props, swing arms, motion doors, a wheel, the
// piston room, circling objects, shuttling blocks and turning props. Most run once per event and
// take their end pose when the event's persistent flag is already set.
#include <cstdint>

#include "game/object/stage_kind_sets.h"
#include "sdk/vu0_types.h"

struct GameObject;

// One row of a key curve: the value at the row's start, its slope and its frames; a row of 0 or
// fewer frames ends the curve.
struct KeyCurveRow {
  float value;
  float slope;
  int16_t frames;
};
// Where a curve stands: its row and the frame within it (from 0), and the value last taken.
struct KeyCurveCursor {
  int16_t row;
  int16_t frame;
  float value;
};
static_assert(sizeof(KeyCurveCursor) == kKeyCurveWorkBytes);

// The value at the cursor: the cubic Hermite curve from the row's value to the next row's, with
// slope x frames as the tangents, at t = frame / frames; at an end row, that row's value.
float key_curve_value(const KeyCurveRow* rows, const KeyCurveCursor& at);
// Takes the value at the cursor, then moves it one frame on (it stays on an end row).
float key_curve_step(const KeyCurveRow* rows, KeyCurveCursor& at);
// A curve value as a 12-bit phase: modulo 4096, truncated toward zero.
int32_t key_curve_phase(float value);

// The swinging kinds' work.
struct SwingWork {
  float speed;
  float accel;
  float angle;
  int16_t timer0;
  int16_t spare;
};
static_assert(sizeof(SwingWork) == kSwingWorkBytes);

// The pistons' work.
struct PistonWork {
  int32_t phase;
  int32_t speed;
  KeyCurveCursor curve;
  uint8_t sound_mode;  // 0 none, 1-3 horizontal, 4-5 vertical
  uint8_t spare[3];
  Vec4 sound_at;  // the point its sounds come from, 100 above it
  uint32_t pad;
};
static_assert(sizeof(PistonWork) <= kPistonWorkBytes);

// The circling objects' work.
struct CirclerWork {
  Vec4 start;
  int16_t start_yaw;
  int16_t timer0;
  int16_t timer1;
  int16_t spare;
};
static_assert(sizeof(CirclerWork) <= kCirclerWorkBytes);

// The piston's place on its axis at phase p (0-4096) by its number.
float piston_position(uint8_t number, int32_t phase);

void sobj5_9b_run(GameObject* object);
void sobj5_ab_run(GameObject* object);
void sobj5_ac_run(GameObject* object);
void sobj5_ad_run(GameObject* object);
void sobj5_ae_run(GameObject* object);
void sobj5_ce_run(GameObject* object);
void sobj5_cf_run(GameObject* object);
void sobj5_d0_run(GameObject* object);
// 0xd1 and 0xd2: one routine design.
void sobj5_d1_run(GameObject* object);
void sobj5_d3_run(GameObject* object);
void sobj5_d4_run(GameObject* object);
void sobj5_d5_run(GameObject* object);
