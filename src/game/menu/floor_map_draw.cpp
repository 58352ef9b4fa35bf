// The floor map's drawing: room boxes and door highlights, the arrows, the link lines and the
// band behind the map, all in bucket 1 of the 2D list.
#include <cstring>

#include "class/c_prim_list.h"
#include "class/c_system.h"
#include "emu/memory/console_memory.h"
#include "game/menu/floor_map.h"
#include "game/menu/game_settings.h"
#include "game/menu/layout_packet.h"

namespace {

constexpr uint32_t kBucket = 1;
constexpr uint32_t kHeldStill = 0x8000000;  // of the freeze word: pulse, arrows and wobble stop
constexpr uint32_t kVisitColours[3] = {0, 0x808080, 0x80d0e0};
constexpr uint32_t kDoorColours[3] = {0x6838f0, 0x37f043, 0xf06536};
constexpr uint32_t kArrowColour = 0x0080f0;
// The depths order the map's layers: band 0xfff5, links 0xfff6, room boxes 0xfff7 from their
// records, the arrow over the current room 0xfff8, the travelling arrow 0xfff9. The band lies
// behind the rest and has the lowest value.
constexpr uint32_t kArrowDepth = 0xfff8, kMarkerDepth = 0xfff9, kLinkDepth = 0xfff6;
constexpr uint32_t kBandDepth = 0xfff5;
constexpr uint32_t kTriangleKind = 12, kTrianglePrim = 0x43, kBlend = 0x44;
constexpr uint32_t kBandKind = 13, kBandPrim = 0x44;
constexpr uint32_t kLineHeader = 0x48222049, kLineBytes = 40, kLinkBytes = 240;
constexpr float kMarkerStep = 0.03f, kWobbleStep = 0.4f;

PrimList* overlay() { return &g_PrimLists[kPrimListOverlay]; }
bool held_still() { return g_System.freeze[0] & kHeldStill; }

// Packs a vertex: x in bits 0-15, y in bits 16-31, depth from bit 32. y counts half lines, so it
// is scaled by 8 where x is scaled by 16: x = 128 gives (128 + 1792) * 16 = 0x7800.
uint64_t gs_xyz(int32_t x, int32_t y, uint32_t z) {
  const uint32_t gx = uint32_t(x + 1792) * 16, gy = uint32_t(y + 3872) * 8;
  return uint64_t(gx & 0xffff) | uint64_t(gy & 0xffff) << 16 | uint64_t(z) << 32;
}
void put64(uint8_t* p, int at, uint64_t v) { std::memcpy(p + at, &v, 8); }

// Room 0x21 is word 1 under mask 0x40000000, the same layout as g_StageBVisited. The index stops
// at word 7, enough for an area's low byte.
bool in(const uint32_t* set, uint32_t r) { return set[(r >> 5) & 7] & (0x80000000u >> (r & 31)); }

// A sprite of the rooms texture's texels (1, 1)-(64, 64), w x h with its top left at (x, y).
void sprite(uint8_t* p, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour, uint8_t alpha,
            uint32_t depth) {
  const layout::Sprite s{(colour & 0xffffff) | uint32_t(alpha) << 24,
                         alpha,
                         emu::to_addr(g_FloorMap.rooms_texture),
                         0,
                         0,
                         1,
                         1,
                         65,
                         65,
                         uint32_t(x),
                         y,
                         depth,
                         uint32_t(w),
                         uint32_t(h)};
  layout::fill(p, s);
  prim_list_insert(overlay(), p, kBucket);
}

void extra_sprite(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour, uint8_t alpha,
                  uint32_t depth) {
  // Takes a packet of its own, since the array in floor_map_draw_rooms holds just one visit box
  // per room. If the allocation fails, this sprite alone is left out.
  if (auto* p = static_cast<uint8_t*>(sys_packet_alloc(layout::kPacketBytes)))
    sprite(p, x, y, w, h, colour, alpha, depth);
}

// A down-pointing triangle with its tip at (x, y), its base half-width w, 13 half lines up.
void triangle(int32_t x, int32_t y, int32_t w, uint8_t alpha, uint32_t depth) {
  auto* p = static_cast<uint8_t*>(sys_packet_alloc(48));
  if (!p) return;
  std::memset(p, 0, 48);
  layout::put32(p, 4, prim_control(kTriangleKind, 4, kBlend, kTrianglePrim));
  layout::put32(p, 8, kArrowColour | uint32_t(alpha) << 24);
  put64(p, 16, gs_xyz(x, y, depth));
  put64(p, 24, gs_xyz(x - w, y - 13, depth));
  put64(p, 32, gs_xyz(x + w, y - 13, depth));
  prim_list_insert(overlay(), p, kBucket);
}

void arrow(int32_t x, int32_t y, int32_t half_width, uint8_t alpha, uint32_t depth) {
  extra_sprite(x - 5, y - 23, 10, 10, kArrowColour, alpha, depth);
  triangle(x, y, half_width, alpha, depth);
}

void line(uint8_t* p, int32_t x0, int32_t y0, uint32_t c0, int32_t x1, int32_t y1, uint32_t c1,
          uint32_t depth) {
  std::memset(p, 0, kLineBytes);
  layout::put32(p, 4, kLineHeader);
  put64(p, 16, gs_xyz(x0, y0, depth));
  put64(p, 24, gs_xyz(x1, y1, depth));
  layout::put32(p, 32, c0);
  layout::put32(p, 36, c1);
  prim_list_insert(overlay(), p, kBucket);
}

void step_wobble(FloorMap& m) {
  if (m.wobble_growing) {
    m.arrow_half_width += kWobbleStep;
    if (m.arrow_half_width >= 5.0f) m.arrow_half_width = 5.0f, m.wobble_growing = 0;
  } else {
    m.arrow_half_width -= kWobbleStep;
    if (m.arrow_half_width <= 0.0f) m.arrow_half_width = 1.0f, m.wobble_growing = 1;
  }
}

}  // namespace

// Links (x, y) to the room whose area low byte is n. The search covers m.room_count entries, so
// rooms has to be the current floor's list; a door byte of 255 matches no room there.
void floor_map_draw_link(uint32_t n, uint32_t colour, int32_t x, int32_t y, uint32_t depth,
                         const MapRoom* rooms) {
  const FloorMap& m = g_FloorMap;
  if (n == 0 || !rooms) return;
  const MapRoom* other = nullptr;
  for (uint32_t i = 0; i < m.room_count && !other; ++i)
    if ((rooms[i].area & 0xff) == n) other = &rooms[i];
  if (!other) return;
  auto* p = static_cast<uint8_t*>(sys_packet_alloc(kLinkBytes));
  if (!p) return;
  const int32_t ox = other->x, oy = m.top + other->y;
  // Each stroke is two lines that are transparent at the rooms and reach the map's alpha where
  // they meet. Rooms at (255, 30) and (215, 60) meet at (235, 45), plus the map's top.
  const int32_t mx = int32_t(float(x + ox) / 2.0f), my = int32_t(float(y + oy) / 2.0f);
  const uint32_t clear = colour & 0xffffff, shown = clear | uint32_t(m.alpha) << 24;
  // A vertical link is repeated one pixel to the right and left, which uses all six lines of the
  // packet; other links fill only the first two.
  const int sides = x == ox ? 3 : 1;
  constexpr int32_t kShift[3] = {0, 1, -1};
  for (int s = 0; s < sides; ++s) {
    const int32_t d = kShift[s];
    line(p + (2 * s) * kLineBytes, x + d, y, clear, mx + d, my, shown, depth);
    line(p + (2 * s + 1) * kLineBytes, mx + d, my, shown, ox + d, oy, clear, depth);
  }
}

void floor_map_band() {
  const FloorMap& m = g_FloorMap;
  auto* p = static_cast<uint8_t*>(sys_packet_alloc(48));
  if (!p) return;
  std::memset(p, 0, 48);
  layout::put32(p, 4, prim_control(kBandKind, 4, kBlend, kBandPrim));
  layout::put32(p, 8, uint32_t(m.alpha / 2) << 24);
  const int32_t top = m.top + 7, bottom = m.top + m.height + 4;
  put64(p, 16, gs_xyz(128, top, kBandDepth));
  put64(p, 24, gs_xyz(385, top, kBandDepth));
  put64(p, 32, gs_xyz(128, bottom, kBandDepth));
  put64(p, 40, gs_xyz(385, bottom, kBandDepth));
  prim_list_insert(overlay(), p, kBucket);
}

void floor_map_draw_rooms(uint32_t count, MapRoom* rooms, uint32_t alpha) {
  FloorMap& m = g_FloorMap;
  if (m.state == 2 && !held_still()) m.pulse_phase = uint8_t((m.pulse_phase + 1) & 63);
  const uint8_t pulse = kFloorMapPulse[m.pulse_phase];
  auto* boxes = static_cast<uint8_t*>(sys_packet_alloc(count * layout::kPacketBytes));
  bool marker = false;
  float start_x = 0, start_y = 0, target_x = 0, target_y = 0, start_strength = 0;
  if (boxes && m.rooms_texture && rooms) {
    // Found before the main loop, because rooms earlier in the list also need the current room's
    // doors. If none matches, start_strength stays 0 and the travelling arrow gets alpha 0.
    const MapRoom* current = nullptr;
    for (uint32_t i = 0; i < count; ++i)
      if (rooms[i].area == m.current_area) current = &rooms[i];
    uint8_t* p = boxes;
    for (uint32_t i = 0; i < count; ++i) {
      MapRoom& r = rooms[i];
      const uint32_t byte = r.area & 0xff;
      const int32_t x = r.x, y = m.top + r.y;
      r.draw_state = in(m.snapshot, byte) ? 1 : 0;
      if (in(m.pass, byte)) r.draw_state = 2;
      if (in(m.request, byte)) {
        // The draw uses the request up, so the bit has to be set again before the next draw for
        // the target to stay lit.
        m.request[(byte >> 5) & 7] &= ~(0x80000000u >> (byte & 31));
        // The highlight is 3 plus the door index and later picks kDoorColours[highlight - 3]. It
        // is ORed in, so a room's doors have to name different rooms, as the floor lists do.
        for (int d = 0; current && d < 3; ++d)
          if (current->doors[d] == byte) r.draw_state |= uint8_t((3 + d) << 4);
        if (m.state == 2) {
          marker = true;
          target_x = float(x);
          target_y = float(y);
        }
      }
      if (&r == current) {
        arrow(x, y, int32_t(m.arrow_half_width), uint8_t(alpha), kArrowDepth);
        start_x = float(x);
        start_y = float(y);
        start_strength = 128.0f;
      }
      const uint32_t highlight = r.draw_state >> 4;
      const int32_t left = x - r.width / 2, top = y - r.height / 2;
      if (m.state == 2 && highlight)
        extra_sprite(left, top, r.width, r.height, kDoorColours[highlight - 3], pulse, r.depth);
      const uint32_t visit = r.draw_state & 15;
      if (visit) {
        // The visit box runs against the highlight: a pulse of 128 leaves it 12, a pulse of 12
        // gives it 128, so the two colours cross-fade.
        const uint8_t a = m.state == 2 && highlight ? uint8_t(140 - pulse) : uint8_t(alpha);
        sprite(p, left, top, r.width, r.height, kVisitColours[visit], a, r.depth);
        p += layout::kPacketBytes;
      }
    }
    for (uint32_t i = 0; i < count; ++i) {
      const MapRoom& r = rooms[i];
      // Links follow the live visited bits, while the boxes above use the snapshot and pass sets.
      if (!in(g_StageBVisited.words, r.area & 0xff)) continue;
      for (int d = 0; d < 3; ++d)
        floor_map_draw_link(r.doors[d], kDoorColours[d], r.x, m.top + r.y, kLinkDepth, rooms);
    }
    if (marker) {
      // The phase runs from 0 at the current room to 1 at the target. Alpha stays 128 up to
      // halfway and then falls: at 0.75, s is 32 and alpha 64.
      const float t = m.marker_phase;
      const float px = (1 - t) * start_x + t * target_x, py = (1 - t) * start_y + t * target_y;
      const float s = (1 - t) * start_strength;
      const int32_t a = int32_t(2 * s) < 128 ? int32_t(2 * s) : 128;
      arrow(int32_t(px), int32_t(py), 5, uint8_t(a), kMarkerDepth);
      if (!held_still()) {
        m.marker_phase += kMarkerStep;
        if (m.marker_phase > 1.0f) m.marker_phase = 0;
      }
    }
  }
  // Stands outside the block above, so the wobble goes on even when no packet memory was left for
  // the boxes.
  if (!held_still()) step_wobble(m);
}
