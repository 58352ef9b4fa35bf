#pragma once
// The warp record: everything needed to come back from the special area (return area, door,
// enemy set, the player's values and position) and the progress of its stages. A save point
// warps to area 0xE00, extra mode 2 of the extras screen to 0xE01; the floor screen between
// the stages shows the stage reached, hands out its item and asks whether to go on.
#include <cstdint>

#include "game/menu/game_settings.h"

struct TextureRecord;

inline constexpr int32_t kWarpRows = 3, kWarpFloors = 8;
inline constexpr uint16_t kWarpArea = 0xE00, kWarpAreaExtra = 0xE01;
inline constexpr uint32_t kWarpChunks = 16;
// Stage 17, the last of extra mode 2: its cleared bit is progress bit 23.
inline constexpr int8_t kWarpFinalStage = 17;
inline constexpr uint32_t kWarpFinalClearedBit = 23;

// One global instance; nothing holds its address in a 32-bit word. The special area screens'
// own fields sit where their screens keep them.
struct WarpRecord {
  // Kept in each saved game: from a save point, the progress bits of stages 0-9; the results
  // test it for -3, and the save block's current challenge number is this same word.
  int32_t saved_word = 0;
  uint32_t stage_bits[2] = {};  // bit n as bits_test numbers it: floor of stage n open
  uint8_t visit_mode = 0;       // what the next arrival in the special area shows
  uint8_t screen_step = 0;
  uint8_t run_step = 0;
  uint8_t page = 0;
  uint8_t page_state = 0;  // the floor screen's state
  uint8_t progress_index = 0;
  int8_t stage = 0;  // 0-17, an entry of the stage table
  uint8_t floor = 0;
  uint8_t character = 0;  // the player's character & 1
  uint8_t table_row = 0;  // the character, or 2 in extra mode 2
  uint8_t result = 0;     // 2: the final stage cleared while its unlock was not yet set
  uint16_t target_area = 0;
  // The bits of cleared stages: this record's saved word's stages or, in extra mode 2, unlock
  // word 0.
  uint32_t* progress_bits = nullptr;
  // The player's position and angle when the warp started; the placement reads them while
  // state word A has the warp-return bit.
  ReturnPosition position;
  int32_t hit_points = 0;
  int32_t gauge = 0;  // 16-bit value, sign-extended
  int16_t gauge_on_leaving = 0;
  int32_t stock = 0;  // 0 when the player's flag 0x80 is set
  int32_t equipped_item = 0;
  int32_t item250_count = 0;
  uint8_t door = 0;
  uint8_t weapon = 0;
  uint8_t weapon_byte2 = 0;
  int32_t return_area = 0;
  int32_t return_flag = 0;  // non-zero: leaving sets state word A bit 0x200
  int32_t enemy_set = 0;
  uint8_t stage_step = 0;
  uint8_t alive = 0;
  int32_t kill_count = 0;
  uint8_t list_count = 0;
  int32_t level = 0;
  int32_t kill_target = 0;
  int32_t screen_counter = 0;  // alphas and timers of the special area's screens
  uint8_t cursor_pulse = 0;
  int8_t pulse_step = 0;
  TextureRecord* banner_texture = nullptr;
  uint32_t picture_buffer = 0;  // console address
  uint32_t chunk_addr[kWarpChunks] = {};
  uint32_t chunk_size[kWarpChunks] = {};
  uint8_t chunk_count = 0;
  uint8_t item_skip = 0;  // set by the running stage's controller: no item on the floor screen
  uint32_t respawn_flags[32] = {};
  int32_t glyph_width = 0;
};
extern WarpRecord g_WarpRecord;

// The stage-bit number of each floor by table row.
extern const int8_t kWarpStageTable[kWarpRows][kWarpFloors];
struct WarpFloorItem {
  int16_t kind, count;
};
// The item each floor hands out, by character 0/1.
extern const WarpFloorItem kWarpFloorItems[2][kWarpFloors];

// At game start: the saved word is the loaded block's (a loaded game) or 0; the visit mode 0.
void warp_record_init(WarpRecord* w);
// Starts a warp to the special area from the area the player is in.
void area_warp_prepare(WarpRecord* w, int32_t return_area);
// One frame of the floor screen: 0 while it runs, 1 to go on, 2 to leave.
int32_t warp_floor_screen(WarpRecord* w);
// The way back and what was saved given back to the player.
void warp_return(WarpRecord* w);
// The flags and the VRAM clean-up when the special area is left.
void warp_leave(WarpRecord* w);
