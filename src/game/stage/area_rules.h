#pragma once
// The per-area choices of area start and area frame: which AreaColourTable record an area
// hands to the effect manager, and the root-motion scale by stage and by water level.
#include <cstdint>

inline constexpr uint32_t kAreaColourRowRecords = 48;
inline constexpr uint32_t kAreaColourRows = 16;
inline constexpr uint32_t kAreaColourRecords = kAreaColourRows * kAreaColourRowRecords;
inline constexpr uint32_t kAreaColourWords = 5;  // 0xAABBGGRR each

// The AreaColourTable record of an AreaCode (stage in the high byte, area in the low byte).
uint32_t area_colour_record(uint16_t code);

// The five colour words of an AreaColourTable record; null past the table.
const uint32_t* area_colour_table_record(uint32_t record);

// The motion scale area start sets: 0.6 in stage 4 (stage nibble), else 1.0.
float area_motion_scale_start(uint16_t code);

// The motion scale after the water step of an area frame: areas 0x404 and 0x70C follow the
// water level (not clamped); every other area keeps current.
float area_motion_scale_water(uint16_t code, float water_level, float current);
