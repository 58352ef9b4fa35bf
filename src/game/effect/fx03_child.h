#pragma once
// The parameter block of family 3's kind-48 child sprite, which other families fill themselves
// before family 3 steps it.
#include <cstdint>

#include "game/effect/color_cycle.h"

inline constexpr uint32_t kFx03ChildId = 0x30030002;  // family 3 kind 48, bank 2
inline constexpr uint8_t kFx03ChildHold = 2;          // the state that holds, then fades out

struct Fx03ChildFields {
  uint16_t fade_counter;  // frames of the current phase
  uint16_t life;          // updates left; it dies at 0
  uint8_t alpha_max;
  uint8_t alpha_step;
  uint16_t fade_in;
  uint16_t hold;
  uint16_t fade_out;
  int16_t scale_speed;
  int16_t spin_speed;
  uint8_t hide_bits;
  uint8_t layer;
  ColorCycle color_cycle;  // running: the colour comes from the cycle
};
static_assert(sizeof(Fx03ChildFields) <= 32);
