// The floor map's level data: the room lists of the twelve floors, the floor tables and the
// pulse.
#include <array>
#include <cstddef>

#include "game/menu/floor_map.h"

namespace {

constexpr uint16_t kRoomDepth = 0xfff7;
constexpr int16_t kRoomW = 48, kRoomH = 24;
constexpr uint8_t kNone = 0xff;

MapRoom room(int16_t x, int16_t y, uint16_t area, uint8_t d0, uint8_t d1, uint8_t d2) {
  return MapRoom{kRoomDepth, x, y, kRoomW, kRoomH, area, {d0, d1, d2}, 0};
}

// The room lists are writable because floor_map_draw_rooms stores each room's draw_state in them.
MapRoom g_list0[5] = {
    room(255, 30, 0xb00, 0x04, kNone, 0x01),  room(215, 60, 0xb01, kNone, 0x02, 0x00),
    room(255, 90, 0xb02, 0x03, 0x01, kNone),  room(255, 120, 0xb03, 0x02, kNone, kNone),
    room(295, 60, 0xb04, 0x00, kNone, kNone),
};

// The other floors lie on a grid of five columns 40 pixels apart and rows 28 half lines apart,
// in area order; door 0 leads left, door 1 down and door 2 right.
template <size_t N>
std::array<MapRoom, N> grid(uint8_t first) {
  // In grid<12>(0x40), k = 6 is column 1, row 1: area 0xb46 at (215, 58) with doors 0x45, 0x4b and
  // 0x47. A neighbour outside the row or the list becomes kNone. The low bytes of different floors
  // must not overlap, since rooms are looked up by that byte alone.
  std::array<MapRoom, N> rooms{};
  for (size_t k = 0; k < N; ++k) {
    const size_t col = k % 5, row = k / 5;
    const uint8_t self = uint8_t(first + k);
    rooms[k] = room(int16_t(175 + 40 * col), int16_t(30 + 28 * row), uint16_t(0xb00 + self),
                    col > 0 ? uint8_t(self - 1) : kNone, k + 5 < N ? uint8_t(self + 5) : kNone,
                    col < 4 && k + 1 < N ? uint8_t(self + 1) : kNone);
  }
  return rooms;
}

std::array<MapRoom, 6> g_list1 = grid<6>(0x10);
std::array<MapRoom, 8> g_list2 = grid<8>(0x20);
std::array<MapRoom, 10> g_list3 = grid<10>(0x30);
std::array<MapRoom, 12> g_list4 = grid<12>(0x40);
std::array<MapRoom, 20> g_list5 = grid<20>(0x50);
std::array<MapRoom, 18> g_list6 = grid<18>(0x70);
std::array<MapRoom, 20> g_list7 = grid<20>(0x90);
std::array<MapRoom, 10> g_list8 = grid<10>(0xb0);

}  // namespace

// Floors 5 and 6, 7 and 8, and 9 and 10 share a room list, including its draw_state. A floor
// number out of range gets floor 0, so the reference is valid for any argument. Each count has to
// equal its list's size.
const FloorTable& floor_map_floor(uint32_t floor) {
  static const FloorTable kFloors[kFloorCount] = {
      {g_list0, 5, 140, 0xb00},         {g_list1.data(), 6, 140, 0xb10},
      {g_list2.data(), 8, 140, 0xb20},  {g_list3.data(), 10, 170, 0xb30},
      {g_list4.data(), 12, 170, 0xb40}, {g_list5.data(), 20, 280, 0xb50},
      {g_list5.data(), 20, 280, 0xb50}, {g_list6.data(), 18, 180, 0xb70},
      {g_list6.data(), 18, 180, 0xb70}, {g_list7.data(), 20, 205, 0xb90},
      {g_list7.data(), 20, 205, 0xb90}, {g_list8.data(), 10, 180, 0xbb0},
  };
  return kFloors[floor < kFloorCount ? floor : 0];
}

namespace {
// Falls from 128 to 12 and climbs back to 124 in 4 + 2 + 28 + 1 + 28 + 1 = 64 entries, the length
// that the phase mask 63 relies on. Values up to 128 keep the 140 - pulse of the visit box
// positive.
constexpr std::array<uint8_t, 64> pulse() {
  std::array<uint8_t, 64> p{};
  size_t i = 0;
  for (int k = 0; k < 4; ++k) p[i++] = 128;
  p[i++] = 124;
  p[i++] = 124;
  for (int v = 120; v >= 12; v -= 4) p[i++] = uint8_t(v);
  p[i++] = 12;
  for (int v = 16; v <= 124; v += 4) p[i++] = uint8_t(v);
  p[i++] = 124;
  return p;
}
constexpr std::array<uint8_t, 64> kPulse = pulse();
static_assert(kPulse[63] == 124 && kPulse[33] == 12 && kPulse[34] == 12 && kPulse[35] == 16);
}  // namespace

const std::array<uint8_t, 64> kFloorMapPulse = kPulse;
