#pragma once
// The gun kinds of family 7 (muzzle burst 2, flash 4, case 5, flash line 6, laser 8): their use of
// the parameter bytes and the point pairs of `PartPointTable`.
#include <cstdint>

#include "game/effect/effect_core.h"

namespace fx07 {

// The first two bytes are the row and member every kind keeps.
struct GunParams {
  uint8_t row;     // the gun type: the row of PartPointTable
  uint8_t member;  // flash lines: bit 7 the main line, else the extra line's number
  uint8_t bounces;
  uint8_t landed;
  int16_t life;
  uint8_t alpha_step;
  uint8_t list_index;
  uint16_t scale_step;
  int16_t spin_step;
  uint32_t sound;  // the case's sound id, 0 for none
  float floor;     // the case's lowest floor so far
  float speed;
  uint8_t dot;  // the laser met the stage
  uint8_t pad[7];
};
static_assert(sizeof(GunParams) == sizeof(EffectInstance::parameters));
inline GunParams& gun(EffectInstance* e) { return *reinterpret_cast<GunParams*>(e->parameters); }

// 8 bytes: the extra flash lines and the console address of the point and direction pairs.
struct PartPointRow {
  uint8_t extra_lines;
  uint8_t pairs;  // pairs the array holds
  uint16_t pad;
  uint32_t points;
};
static_assert(sizeof(PartPointRow) == 8);
inline constexpr uint32_t kPartPointRows = 5;

// Null for a gun type past the table.
const PartPointRow* part_point_row(uint32_t row);
// Pair k's point (w = 1) and direction (w = 0) of a row; false when the row lacks the pair.
bool part_pair(uint32_t row, uint32_t k, Vec4* point, Vec4* direction);

}  // namespace fx07
