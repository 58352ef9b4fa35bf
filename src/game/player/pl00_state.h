#pragma once
// The hero's own static record: the bow string's point, velocity, vertices and state, the grip,
// the boost and transformation counters, the hinge of variant 2, and the slide of the moving
// attacks.
#include <cstddef>
#include <cstdint>

#include "sdk/vu0_types.h"

struct Pl00State {
  Vec4 string_point;         // where the string's middle is drawn to
  Vec4 string_vel;           // its motion over the last frame once released
  int32_t string_vertex[4];  // vertex handles on model part row 23
  uint8_t string_state;      // 0 rest, 1 drawn to the hand, 2 released
  uint8_t grip_state;
  uint16_t grip_index;
  int32_t sm_count;  // pick-ups counted toward type 4's boost mode
  int32_t sm_time;   // boost-mode frames left
  int32_t sm_timer;  // the transformation's charge
  uint16_t hinge_angle;
  uint8_t hinge_state;  // 0 closed, 1 opening, 2 open, 3 closing
  uint8_t hinge_flags;  // 0x1 ready, 0x2 toggle requested
  uint8_t hinge_mode;
  uint8_t hinge_blink;
  uint8_t hinge_open;
  uint8_t spare;
  float slide_speed;  // the moving attacks' slide per frame and its decrement
  float slide_decrement;
};
static_assert(sizeof(Pl00State) == 80);
static_assert(offsetof(Pl00State, string_vertex) == 32 && offsetof(Pl00State, sm_count) == 52 &&
              offsetof(Pl00State, hinge_angle) == 64);

// The record, in console memory: carved on first use and again after the static region is
// emptied.
Pl00State& pl00_state();
