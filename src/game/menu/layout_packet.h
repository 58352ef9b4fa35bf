#pragma once
// The 48-byte sprite packet a layout row becomes, shared by the five routines.
#include <cstdint>
#include <cstring>

#include "class/c_prim_list.h"
#include "class/c_system.h"

namespace layout {

inline constexpr uint32_t kPacketBytes = 48;
inline constexpr uint32_t kHeader = 0x202a2156;  // textured sprite with alpha blending
inline constexpr uint32_t kSortedBucket = 1, kOverlayBucket = 6;

struct Sprite {
  uint32_t colour;
  uint8_t alpha;
  uint32_t texture;
  uint16_t select1, select2;
  int32_t u, v, u_end, v_end;  // texels; the end is one past the last texel
  uint32_t x;
  int32_t y;
  uint32_t depth;
  uint32_t width, height;
};

inline void put32(uint8_t* p, int at, uint32_t v) { std::memcpy(p + at, &v, 4); }
inline void put16(uint8_t* p, int at, uint16_t v) { std::memcpy(p + at, &v, 2); }

inline void fill(uint8_t* p, const Sprite& s) {
  std::memset(p, 0, kPacketBytes);
  put32(p, 0, 0x80000000u);
  put32(p, 4, kHeader);
  put32(p, 8, s.colour);
  put32(p, 12, (s.colour & 0x00ffffffu) | uint32_t(s.alpha) << 24);
  put32(p, 16, s.texture);
  put16(p, 20, s.select1);
  put16(p, 22, s.select2);
  put32(p, 24, (uint32_t(s.u * 16) & 0xffff) | uint32_t(s.v * 16) << 16);
  put32(p, 28, uint32_t(s.u_end * 16) | uint32_t(s.v_end) << 20);
  put32(p, 32, ((s.x + 1792) * 16 & 0xffff) | uint32_t((s.y + 3872) * 8) << 16);
  put32(p, 36, s.depth);
  put32(p, 40, (s.width + s.height * 65536) * 16);
}

// Takes the call's block and fills one packet per active row, inserted where `place` says.
template <typename Row, typename Make, typename Place>
void draw(int32_t count, const Row* rows, Make make, Place place) {
  const uint32_t n = uint32_t(count) & 0xff;
  auto* block = static_cast<uint8_t*>(sys_packet_alloc(n * kPacketBytes));
  if (!block || !rows) return;
  uint8_t* p = block;
  for (uint32_t i = 0; i < n; ++i) {
    const Row& r = rows[i];
    if (!r.active) continue;
    const Sprite s = make(r);
    fill(p, s);
    place(p, s);
    p += kPacketBytes;
  }
}

// Depth 0: the row's depth in the depth-sorted list; else the given depth in the 2D list.
inline void place_by_depth(uint8_t* p, uint32_t depth_argument, uint32_t overlay_bucket) {
  if (depth_argument == 0)
    prim_list_insert(&g_PrimLists[kPrimListMain], p, kSortedBucket);
  else
    prim_list_insert(&g_PrimLists[kPrimListOverlay], p, overlay_bucket);
}

}  // namespace layout
