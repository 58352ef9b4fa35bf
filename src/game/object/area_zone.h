#pragma once
// Area surface zones: up to 32 four-cornered regions of an area's floor plan, each with a height
// range and a material byte. The table is the area's type-31 chunk, used in place in console
// memory. Zone 0 only supplies the area's default material; zones 1-31 are tested.
#include <cstdint>

#include "sdk/vu0_types.h"

// One zone record (44 bytes, part of the chunk's layout).
struct AreaZone {
  uint8_t enabled;   // 0 = off
  uint8_t material;  // 0-251 a surface material; 252-255 the special zones 0-3
  uint8_t unused[2];
  float height[2];     // the y range, either order
  float corner[4][2];  // x, z; inside lies on the non-negative side of every edge k -> k+1
};
static_assert(sizeof(AreaZone) == 44);

inline constexpr int32_t kAreaZoneCount = 32;
inline constexpr uint32_t kAreaZoneTableBytes = kAreaZoneCount * sizeof(AreaZone);  // 1408
inline constexpr uint8_t kAreaZoneFirstSpecial = 252;
// The surface code without a table, and the low half of every surface code.
inline constexpr uint32_t kAreaSurfaceDefault = 0x0A0F;
// A zone whose two heights are equal holds the points from that height up to this far above it.
inline constexpr float kAreaZoneFlatBand = 50.0f;

// Commands of area_zone_adjust.
inline constexpr int32_t kZoneAdjustX = 1;             // add to the four corner x
inline constexpr int32_t kZoneAdjustHeights = 2;       // add to both heights
inline constexpr int32_t kZoneAdjustZ = 3;             // add to the four corner z
inline constexpr int32_t kZoneAdjustSetHeight = 0x12;  // height 0 to the value, range kept

// The current table's console address, 0 for none.
uint32_t area_zone_table();
// At each area load, before the area's chunks arrive.
void area_zone_table_clear();

void area_zone_enable(int32_t zone, uint8_t value);
void area_zone_adjust(int32_t zone, int32_t command, float value);

// 1 when the point lies in the zone's height range and inside its quad (edges count), else 0.
int32_t area_zone_contains(const Vec4& point, const AreaZone& zone);
// 1 when the segment a-b meets the zone's quad in x/z (crossing an edge or lying inside).
int32_t area_zone_segment_crosses(const AreaZone& zone, const Vec4& a, const Vec4& b);

// (material << 16) | 0x0A0F of the first enabled zone 1-31 holding the point (a special zone
// gives zone 0's material); zone 0's material when none holds it; 0x0A0F without a table.
uint32_t area_zone_material_at(const Vec4& point);
// 0-3: the special number of the first enabled special zone 1-31 that the segment a-b meets in
// x/z; -1 when none or without a table.
int32_t area_zone_flagged_at(const Vec4& a, const Vec4& b);
