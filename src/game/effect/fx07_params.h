#pragma once
// Effect family 7's parameters, in the instance's parameter bytes.
#include <cstdint>

#include "game/effect/effect_core.h"

namespace fx07 {

struct Params {
  uint8_t row;     // row number of the table it came from
  uint8_t member;  // bit n of the part's trail_mask enables member n
  int8_t joint;
  uint8_t point;  // first point of the pair in the part's trail_points; mode 2 the joint step
  uint8_t len;    // trail length - 1
  uint8_t param;
  uint8_t alpha_max;
  uint8_t mode;  // how base and tip are found, 0-3
  float tip_scale;
  int8_t alpha_shift;  // negative leaves the trail's alpha parameter alone
  uint8_t fade_in, fade_out;
  uint8_t colour_mode;  // 0 none; bit 7 on, bits 0-3 the handler, bit 6 widen the tip
  int16_t hold;
  uint8_t colour_step, colour_list;
  uint32_t row_ptr;  // console address of the row, for the colour modes
  uint32_t colour_save;
  uint16_t glow_marks;
  uint8_t pad[2];
};
static_assert(sizeof(Params) == sizeof(EffectInstance::parameters));

inline Params& params(EffectInstance* e) { return *reinterpret_cast<Params*>(e->parameters); }

inline constexpr uint8_t kFamily = 7;
inline constexpr uint32_t id(uint8_t kind, uint8_t bank, uint8_t entry) {
  return uint32_t(kind) << 24 | uint32_t(kFamily) << 16 | uint32_t(entry) << 8 | bank;
}

}  // namespace fx07
