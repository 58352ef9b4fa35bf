#pragma once
// The built-in per-area fog and colour fill, set up when an area has started.
#include <cstdint>

// One area's entry. 12 bytes.
struct AreaFogRecord {
  uint8_t on;  // 0 no fog and no fill
  uint8_t fog_r, fog_g, fog_b;
  uint8_t fill_r, fill_g, fill_b;
  uint8_t fill_param;  // passed with the fill colour
  float distance;
};
static_assert(sizeof(AreaFogRecord) == 12);

inline constexpr float kFogDistanceNone = 1000000.0f;

// The record of an area code (stage in the high byte, area in the low byte); null when its
// stage has no array or the area byte lies beyond the stage's records.
const AreaFogRecord* area_fog_record(uint16_t area);
