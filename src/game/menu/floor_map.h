#pragma once
// The floor map of stage 0xB: while the player stands at a door, a map of the current floor
// fades in (one box per room, the door's target pulsing, links from visited rooms, an arrow over
// the current room and one travelling toward the target) and fades out as the player goes
// through.
#include <array>
#include <cstdint>

#include "game/menu/layout.h"

struct TextureRecord;

inline constexpr uint32_t kRoomSetWords = 9;

// 16 bytes.
struct MapRoom {
  uint16_t depth;
  int16_t x, y;  // the centre: pixels, half lines below the map's top
  int16_t width, height;
  uint16_t area;
  uint8_t doors[3];    // neighbours' area low bytes; 0 and 255 are none
  uint8_t draw_state;  // bits 0-3 the visit state, bits 4-7 the door highlight
};
static_assert(sizeof(MapRoom) == 16);

struct FloorMap {
  const TextureRecord* rooms_texture;
  const TextureRecord* frame_texture;
  MapRoom* rooms;
  uint8_t state;  // 0 off, 1 fading in, 2 shown, 3 fading out
  uint8_t wobble_growing;
  uint8_t floor;
  uint8_t room;
  float marker_phase;
  float arrow_half_width;
  int16_t top;
  int16_t height;
  uint16_t current_area;
  uint16_t room_count;
  uint8_t alpha;
  uint8_t held;
  uint8_t pulse_phase;
  uint32_t snapshot[kRoomSetWords];
  uint32_t pass[kRoomSetWords];
  uint32_t request[kRoomSetWords];
  LayoutRow frame_rows[8];
};
extern FloorMap g_FloorMap;

void floor_map_setup();
void floor_map_enter_room();
void floor_map_request(int32_t room);
void floor_map_close(int32_t room);
void floor_map_commit_pass();
void floor_map_clear_pass();
int32_t floor_map_active();
void floor_map_frame();
void floor_map_fade_in();
void floor_map_hold();
bool floor_map_fade_out();
void floor_map_draw_rooms(uint32_t count, MapRoom* rooms, uint32_t alpha);
void floor_map_draw_link(uint32_t n, uint32_t colour, int32_t x, int32_t y, uint32_t depth,
                         const MapRoom* rooms);
void floor_map_band();

// The floor tables.
struct FloorTable {
  MapRoom* rooms;
  uint16_t count;
  int16_t height;
  uint16_t entry_room;
};
const FloorTable& floor_map_floor(uint32_t floor);
inline constexpr uint32_t kFloorCount = 12;
// 64 alpha values of the pulse.
extern const std::array<uint8_t, 64> kFloorMapPulse;
