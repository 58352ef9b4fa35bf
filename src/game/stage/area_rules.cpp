/*
 * Works out colour record numbers and motion scales from an area code alone, plus the water level
 * where it matters, and keeps no state.
 */
#include "game/stage/area_rules.h"

namespace {
constexpr uint32_t kStageB = 0xB;
constexpr uint32_t kStageBFirstRecord = kStageB * kAreaColourRowRecords;  // 528
constexpr uint32_t kFirstHighArea = 0x30;
// The reciprocals are kept as the stored constants, not divided, so the scale matches exactly.
constexpr float kInv90 = 0.011111111f;
constexpr float kInv1350 = 0.00074074074f;

uint32_t by_nibbles(uint32_t a) { return (a >> 4) * kAreaColourRowRecords + (a & 0xF); }
}  // namespace

uint32_t area_colour_record(uint16_t code) {
  // Code 0x0312 gives 3 * 48 + 18 = 162, while 0x0012 goes by nibbles to 1 * 48 + 2 = 50.
  const uint32_t s = code >> 8;
  const uint32_t a = code & 0xFF;
  if (a >= kFirstHighArea) return s == kStageB ? kStageBFirstRecord : by_nibbles(a);
  if (s != 0) return s * kAreaColourRowRecords + a;
  return a == 0x2C ? 50 : by_nibbles(a);
}

float area_motion_scale_start(uint16_t code) { return ((code >> 8) & 0xF) == 4 ? 0.6f : 1.0f; }

float area_motion_scale_water(uint16_t code, float water_level, float current) {
  // At level 760 this is 0.6 - 0.2 * 90 / 90, about 0.4.
  if (code == 0x404) return 0.6f - 0.2f * (water_level - 670.0f) * kInv90;
  if (code == 0x70C) return 0.6f - 0.2f * (water_level - 1650.0f) * kInv1350;
  return current;
}
