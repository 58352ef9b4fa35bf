#pragma once
// The hero's own static record: the bow string's vertices and state, the grip, the special-mode
// counters, the hinge of variant 2, and the slide of the moving attacks.
#include <cstddef>
#include <cstdint>

struct Pl00State {
  int32_t string_vertex[4];  // vertex handles on model part row 23
  uint8_t string_state;
  uint8_t grip_state;
  uint16_t grip_index;
  int32_t special_counters[3];
  uint16_t hinge_angle;
  uint8_t hinge_state;
  uint8_t hinge_flags;
  uint8_t hinge_mode;
  uint8_t hinge_blink;
  uint8_t hinge_open;
  uint8_t spare;
  float slide_speed;  // the moving attacks' slide per frame and its decrement
  float slide_decrement;
};
static_assert(sizeof(Pl00State) == 48);
static_assert(offsetof(Pl00State, special_counters) == 20 &&
              offsetof(Pl00State, hinge_angle) == 32);

Pl00State& pl00_state();
