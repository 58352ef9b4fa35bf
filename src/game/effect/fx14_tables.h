#pragma once
// Family 14's shared tables: the weapon rows, the colour tables and ramps, the hand offsets and
// the joint-glow scales, and the weapon lookup of a character.
#include <cstdint>

#include "sdk/vu0_types.h"

struct GameObject;

// 16 bytes; the segment table (a console address) holds `segments` pairs of points in the
// row's joint, then the tip point of the level-up burst.
struct WeaponRow {
  uint8_t segments;
  uint8_t joint;
  uint8_t pool_factor;
  uint8_t size_class;
  uint32_t segment_table;
  float min_spacing;  // squared
  uint8_t first_chain;
  uint8_t last_chain;
  uint8_t flags;
  uint8_t spare;
};
static_assert(sizeof(WeaponRow) == 16);

inline constexpr uint32_t kFx14WeaponRows = 42;
inline constexpr uint8_t kRowAlternateHalves = 0x1;
inline constexpr uint8_t kRowSpecialColour = 0x2;

// Ramps live in console memory: instances keep their addresses.
struct Fx14Tables {
  WeaponRow rows[kFx14WeaponRows];
  uint32_t level_ramps[3][32];
  uint32_t set_ramp_violet[32];
  uint32_t set_ramp_teal[32];
  uint32_t pulse[32];
  uint32_t fleck1[32];
  uint32_t fleck2[16];
  uint32_t white[32];
  uint32_t pink[32];
  uint32_t swing[64];
  Vec4 points[256];
};

// Built on first use and again after console memory was emptied; null when it cannot be carved.
Fx14Tables* fx14_tables();
// Null above row 41.
const WeaponRow* fx14_row(uint32_t row);
// Point i of the row's segment table (pair s is points 2s and 2s + 1; the tip follows).
Vec4 fx14_row_point(const WeaponRow& row, uint32_t i);

extern const uint32_t kFx14LevelColours[4];
inline constexpr uint32_t kFx14SetRows = 11;
extern const uint32_t kFx14SetColours[kFx14SetRows][3];
// Console addresses of the ramps, 0 for none.
uint32_t fx14_level_ramp(uint32_t level);
uint32_t fx14_set_ramp(uint32_t row);
enum class Fx14Ramp { kPulse, kFleck1, kFleck2, kWhite, kPink, kSwing };
uint32_t fx14_ramp(Fx14Ramp ramp);
// Entry i of the ramp at a console address; 0 outside console memory.
uint32_t fx14_ramp_entry(uint32_t ramp, uint32_t i);

// Hand offset rows 0 and 3: points A, B and C (which 0-2), w = 1.
Vec4 fx14_hand_point(uint32_t row, uint32_t which);

// The joint-glow scale of a body-joint index (0-69): first, or second (half the first).
inline constexpr uint32_t kFx14ScaleIndices = 70;
inline constexpr uint32_t kFx14SecondHalf = 33;
uint16_t fx14_scale(uint32_t index, bool second);

// The character's weapon: part kind (low byte), weapon row (third byte), part-index byte (high
// byte); -1 for a weapon type of none, or a row past the table.
int32_t fx14_weapon_row(GameObject* character);
inline uint8_t fx14_row_part_kind(int32_t w) { return uint8_t(w); }
inline uint8_t fx14_row_number(int32_t w) { return uint8_t(uint32_t(w) >> 16); }
inline uint8_t fx14_row_part_index(int32_t w) { return uint8_t(uint32_t(w) >> 24); }
