// The floor map's record: set-up at an area start, requests from the doors, and the per-frame
// state machine of its fades.
#include "game/menu/floor_map.h"

#include <cstring>

#include "class/c_system.h"
#include "class/c_vram.h"
#include "diag/dbg_output.h"
#include "emu/memory/console_memory.h"
#include "game/menu/game_settings.h"
#include "game/stage/area_state.h"

FloorMap g_FloorMap;

namespace {

constexpr const char* kModule = "floor_map";
constexpr int kLineFloorOutOfRange = 1;
constexpr uint32_t kRoomsTexture = 17, kFrameTexture = 14;
constexpr float kArrowHalfWidth = 5.0f;
constexpr uint8_t kPulseStart = 34;
constexpr uint32_t kMapRuns = 0x1;           // of SystemStateB, set by the area start
constexpr uint32_t kFadesHeld = 0x80000000;  // of the freeze word
constexpr uint8_t kFadeStep = 16, kFull = 128;
constexpr uint16_t kFrameDepth = 0xfff7, kFrameSelect2 = 9;

// Room sets are words of 32 rooms, counted from the top bit: room 0x25 is word 1, bit 0x04000000.
uint32_t bit(uint32_t r) { return 0x80000000u >> (r & 31); }
uint32_t word_of(uint32_t r) { return (r >> 5) & 7; }

// Builds the frame from m.top and m.height, which must be set first: three pieces along the top,
// the same three at top + height, then two sides as tall as the map that start 7 pixels down and
// so overlap the corners.
void frame_rows(FloorMap& m) {
  struct Piece {
    uint16_t x;
    int16_t u, v, w, tw, th;
    bool bottom;
  };
  constexpr Piece kTop[6] = {{120, 136, 80, 9, 9, 9, false},  {128, 148, 80, 256, 4, 9, false},
                             {383, 155, 80, 9, 9, 9, false},  {120, 136, 80, 9, 9, 9, true},
                             {128, 148, 80, 256, 4, 9, true}, {383, 155, 80, 9, 9, 9, true}};
  for (int i = 0; i < 6; ++i) {
    const Piece& p = kTop[i];
    m.frame_rows[i] = LayoutRow{1,
                                0,
                                kFrameDepth,
                                p.x,
                                int16_t(p.bottom ? m.top + m.height : m.top),
                                p.u,
                                p.v,
                                p.w,
                                9,
                                uint16_t(p.tw),
                                uint16_t(p.th),
                                kFrameSelect2,
                                0};
  }
  for (int i = 0; i < 2; ++i)
    m.frame_rows[6 + i] = LayoutRow{1,
                                    0,
                                    kFrameDepth,
                                    uint16_t(i ? 383 : 124),
                                    int16_t(m.top + 7),
                                    165,
                                    81,
                                    5,
                                    m.height,
                                    5,
                                    4,
                                    kFrameSelect2,
                                    0};
}

}  // namespace

void floor_map_setup() {
  FloorMap& m = g_FloorMap;
  m.rooms_texture = vram_find_texture(0, kRoomsTexture);
  m.frame_texture = vram_find_texture(0, kFrameTexture);
  m.arrow_half_width = kArrowHalfWidth;
  m.marker_phase = 0;
  m.state = 0;
  m.wobble_growing = 0;
  m.pulse_phase = kPulseStart;
  m.alpha = 0;
  m.held = 0;
  m.current_area = g_AreaState.area;
  // Bits 4-7 of the area pick the floor and the low byte the room: an area ending in 0x25 is floor
  // 2, room 0x25.
  m.floor = uint8_t((m.current_area >> 4) & 15);
  m.room = uint8_t(m.current_area);
  if (m.floor >= kFloorCount) {
    // Rooms 0xC0-0xFF of the stage have no floor of the tables: no map.
    DbgReportOnce(kModule, kLineFloorOutOfRange);
    // A null rooms makes floor_map_request return before it changes the state, so the map stays at
    // 0. The return below also skips floor_map_enter_room, so such a room is not marked as
    // visited.
    m.rooms = nullptr;
    m.room_count = 0;
    return;
  }
  const FloorTable& f = floor_map_floor(m.floor);
  m.rooms = f.rooms;
  m.room_count = f.count;
  m.height = f.height;
  // Centres the map on y 224: a height of 200 gives top 124 and a lower edge at 324.
  m.top = int16_t(224 - f.height / 2);
  frame_rows(m);
  floor_map_enter_room();
}

// Needs current_area and room as floor_map_setup leaves them. The snapshot is taken after the
// mark, so it contains the room just entered.
void floor_map_enter_room() {
  FloorMap& m = g_FloorMap;
  const uint32_t r = m.room;
  uint32_t* visited = g_StageBVisited.words;
  visited[word_of(r)] |= bit(r);
  std::memcpy(m.snapshot, visited, sizeof m.snapshot);
  bool entry = false;
  for (uint32_t f = 0; f < kFloorCount; ++f)
    entry |= floor_map_floor(f).entry_room == m.current_area;
  // Coming into a floor's entry room starts a new pass, unless that room is already in the pass:
  // walking back through it keeps the rooms collected so far.
  if (entry && !(m.pass[word_of(r)] & bit(r))) std::memset(m.pass, 0, sizeof m.pass);
  m.pass[word_of(r)] |= bit(r);
}

// Has to be called again for each frame the map is to stay up, as floor_map_frame clears held at
// its end. The newest request replaces the room of the last one. During a fade-out it changes the
// room but does not turn the fade round; only from state 0 does it start a fade-in.
void floor_map_request(int32_t room) {
  FloorMap& m = g_FloorMap;
  if (!m.rooms) return;
  if (m.state == 0) {
    m.arrow_half_width = kArrowHalfWidth;
    m.marker_phase = 0;
    m.pulse_phase = kPulseStart;
    m.state = 1;
  }
  if (m.state != 3) m.held = 1;
  std::memset(m.request, 0, sizeof m.request);
  const uint32_t r = uint32_t(room) & 0xff;
  m.request[word_of(r)] |= bit(r);
}

namespace {
// A map that is off has nothing to fade out: outside stage 0xB nothing runs its frame, and a
// door waiting for the fade would wait for ever.
void start_fade_out() {
  if (g_FloorMap.state != 0) g_FloorMap.state = 3;
}
}  // namespace

void floor_map_close(int32_t) { start_fade_out(); }

void floor_map_commit_pass() {
  FloorMap& m = g_FloorMap;
  for (uint32_t i = 0; i < kRoomSetWords; ++i) g_StageBVisited.words[i] |= m.pass[i];
  std::memset(m.pass, 0, sizeof m.pass);
  start_fade_out();
}

void floor_map_clear_pass() { std::memset(g_FloorMap.pass, 0, sizeof g_FloorMap.pass); }

// Outside stage 0xB the frame does not run, so a map left showing there is not waited for.
int32_t floor_map_active() {
  return (g_System.state_b & kMapRuns) && g_FloorMap.state != 0 ? 1 : 0;
}

namespace {
bool fades_held() { return g_System.freeze[0] & kFadesHeld; }

void draw_state(uint32_t colour) {
  FloorMap& m = g_FloorMap;
  floor_map_draw_rooms(m.room_count, m.rooms, m.alpha);
  floor_map_band();
  layout_draw_sprites(emu::to_addr(m.frame_texture), 8, m.frame_rows, colour, kFrameDepth);
}
}  // namespace

void floor_map_fade_in() {
  FloorMap& m = g_FloorMap;
  draw_state(uint32_t(m.alpha) << 24 | 0x808080);
  // The freeze bit stops alpha from moving, but the picture is still drawn.
  if (fades_held()) return;
  // alpha is drawn before it moves, so a fade-in from 0 shows 0, 16 and so on up to 128, nine
  // frames, before state 2 takes over.
  if (m.alpha + kFadeStep > kFull) {
    m.alpha = kFull;
    m.state = 2;
  } else {
    m.alpha = uint8_t(m.alpha + kFadeStep);
  }
}

void floor_map_hold() { draw_state(0x80808080); }

bool floor_map_fade_out() {
  FloorMap& m = g_FloorMap;
  draw_state(uint32_t(m.alpha) << 24 | 0x808080);
  if (fades_held()) return false;
  // The comparison keeps alpha from wrapping below 0; from 128 the eighth call reaches 0 and
  // answers true.
  m.alpha = m.alpha > kFadeStep ? uint8_t(m.alpha - kFadeStep) : 0;
  return m.alpha == 0;
}

void floor_map_frame() {
  FloorMap& m = g_FloorMap;
  if (!(g_System.state_b & kMapRuns)) return;
  switch (m.state) {
    case 1:
      floor_map_fade_in();
      break;
    case 2:
      floor_map_hold();
      // held is tested only in this state: a fade-in with no further request still runs to its end
      // unless it is closed, and the full map is drawn at least once before it fades.
      if (!m.held) m.state = 3;
      break;
    case 3:
      if (floor_map_fade_out()) m.state = 0;
      break;
    default:
      break;
  }
  m.held = 0;
}
