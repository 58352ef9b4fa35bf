#pragma once
// The music tables: the area rows (272, then an end row of area 0xffff) and the event rows.
#include <array>
#include <cstdint>

#include "game/sound/sound_manager.h"

struct BgmAreaRow {
  uint16_t area;      // low 12 bits compared
  uint16_t group;     // the map item kind (176-191) that shows the area; 0xffff none
  uint16_t files[4];  // music of variants 0-3; 0xffff none
};
static_assert(sizeof(BgmAreaRow) == 12);

struct BgmEventRow {
  uint16_t key;  // (area code << 4) | the music sub-key byte
  uint8_t start_mode;
  uint8_t apply_mode;
  uint16_t area;  // whose variant the row sets, 0 none
  uint8_t variant;
  uint8_t story;  // the story state byte the row applies to
  int32_t other_file;
  int32_t current_file;
  int32_t unused;
};
static_assert(sizeof(BgmEventRow) == 20);

inline constexpr uint32_t kBgmEventRows = 277;

const std::array<BgmAreaRow, kBgmAreaRows + 1>& bgm_area_table();
const std::array<BgmEventRow, kBgmEventRows>& bgm_event_table();
// The rows the event music searches: the built-in table, or (null) back to it.
void bgm_use_event_rows(const BgmEventRow* rows, uint32_t count);
// The special rows 1-4.
const BgmEventRow* bgm_special_row(uint32_t n);
// The row index of an area code, -1 without one.
int32_t bgm_area_row(uint16_t area);
// The area the flags and groups of the player's character type use.
uint16_t bgm_remap_area(uint16_t area);
