#pragma once
// Family 12's tables: which emitters an impact runs on each surface material, and the per-style
// parameter rows of the row-driven emitters and their particles.
#include <array>
#include <cstddef>
#include <cstdint>

namespace fx12 {

inline constexpr uint32_t kMaterials = 48;
inline constexpr uint32_t kRowEmitters = 5;
inline constexpr uint8_t kNoEmitter = 0xff;

// Per material, up to five emitter indices (0-6) in calling order; unused entries 0xFF.
using ImpactRow = std::array<uint8_t, kRowEmitters>;
using ImpactRowTable = std::array<ImpactRow, kMaterials>;
// The variant of the area: 0xA03, 0x500, or any other.
const ImpactRowTable& impact_rows_for_area(uint16_t area);

struct SparkParamRow {
  uint16_t size;
  uint8_t growth;
  uint8_t size_mask;
  uint8_t bank;
  uint8_t frame_list;
  uint8_t draw_kind;
  uint8_t blend;
  uint16_t rotation;
  uint16_t spin;
  uint16_t rotation_mask;
  float rise1, rise2;
  float drag;
  float jitter[3];
  uint16_t tilt;
  uint16_t yaw_mask;
  uint8_t fade_in;
  uint8_t hold;
  uint8_t fade_out;
  uint8_t count;
  float drift;
};

// The row of style 1-3 and a material (codes from 48 up read as 0); null for another style.
const SparkParamRow* spark_row(uint8_t style, uint8_t material);

}  // namespace fx12
