#pragma once
// Effect family 7's row tables: the 24-byte rows that the weapon kinds and area scripts index by
// number, and the colours and category bits a part's carrier gives its trails.
#include <cstdint>

struct PartRow {
  uint8_t bank, entry;
  uint8_t trail_len, trail_param;
  uint32_t category;
  uint32_t colour;
  float tip_scale;
  uint8_t blend, draw;
  uint8_t list;  // bits 0-6 the frame list after list 2; bit 7 frame-list stepping
  uint8_t kind;  // 0 or 1; also the colour source (1 the row's, 0 the part's weapon colour)
  uint8_t fade_shift;
  uint8_t alpha_shift;  // 0xff: the trail's alpha parameter is left alone
  uint8_t top_joint;    // glow rows: 0 is the model's last joint
  uint8_t glow_type;    // glow rows: 0-3
};
static_assert(sizeof(PartRow) == 24);

inline constexpr uint32_t kPartTrailRows = 46;
inline constexpr uint32_t kPartGlowRows = 31;

// Null for a row number past the table: the numbers come from weapon kinds and scripts unchecked.
// The rows live in console memory, so an instance may keep one's address.
const PartRow* fx07_trail_row(uint32_t row);
const PartRow* fx07_glow_row(uint32_t row);

// The weapon colour of a part by its kind; the row's colour for kinds that have none.
uint32_t fx07_weapon_colour(uint8_t part_kind, uint32_t row_colour);
// The category bits of a carrier's class 0-3 (0 above).
uint32_t fx07_class_category(uint8_t carrier_class);
