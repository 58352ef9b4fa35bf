// The marker table: multi-level areas are drawn side by side on a map, so the player's height
// (or another coordinate) chooses which drawing the marker goes onto.
#include "game/menu/map_view.h"

namespace {

struct MarkerRow {
  uint16_t code;  // low 12 bits the area, top nibble the axis: 0 y, 1 z, 2 x
  int16_t angle;
  float dx, dz, upper, lower;
};

// An ordinary number rather than infinity: a coordinate at or above it falls outside the open rows
// too.
constexpr float kOpen = 99999.0f;

// Each row gives its upper bound before its lower one, and neighbouring levels share a bound. The
// lookup stops at code 0xffff, so that row must stay last.
constexpr MarkerRow kRows[] = {
    {0x205, 0, 1150, 0, 2316, 1772},
    {0x205, 0, 2000, 0, 2860, 2316},
    {0x205, 0, 2850, 0, 3404, 2860},
    {0x205, 0, 3700, 0, kOpen, 3404},
    {0x302, 0, -1400, 1680, kOpen, 2950},
    {0x307, 0, 0, -1352, kOpen, 600},
    {0x500, 0, 250, -800, kOpen, 710},
    {0x502, 0, 400, -800, kOpen, 345},
    {0x505, 2048, 0, 0, kOpen, 0},
    {0x506, 0, 1000, 0, kOpen, 1450},
    {0x507, 0, 0, -600, 500, 0},
    {0x50a, 0, -500, -500, kOpen, 0},
    {0x50b, 2048, 0, 0, kOpen, 0},
    {0x700, 0, 2000, 2000, kOpen, 900},
    {0x704, 0, 1300, 0, kOpen, 850},
    {0x714, 0, 1300, 0, kOpen, 850},
    {0x710, 0, 2000, 1000, kOpen, 900},
    {0x1805, 3068, 8000, 0, kOpen, 9000},
    {0x80c, 3068, 20000, 0, kOpen, 0},
    {0x91a, 0, -1800, 0, kOpen, 398},
    {0x91a, 0, 2900, 500, 398, 100},
    {0x91c, 0, 4700, 500, 398, 100},
    {0xc01, 0, 0, -1200, kOpen, 1330},
    {0xc04, 0, 200, 200, 1900, 1700},
    {0xd03, 0, 0, 0, 0, 0},
    {0xd04, 0, 1100, 0, 3445, 2600},
    {0xd04, 0, 2600, -350, 4294, 3445},
    {0xd04, 0, 3800, -700, kOpen, 4294},
    {0xd07, 0, 1100, 0, 1300, 920},
    {0xd07, 0, 3100, 0, kOpen, 1300},
    {0xd08, 0, -170, 1550, 4100, 0},
    {0xd08, 0, 0, 0, 4768, 4100},
    {0xd08, 0, 1245, -50, 5673, 4768},
    {0xd08, 0, 2450, -250, 6394, 5673},
    {0xd08, 0, 3250, -600, kOpen, 6394},
    {0xd09, 0, -1517.86f, 0, kOpen, 740},
    {0xffff, 0, 0, 0, 0, 0},
};
static_assert(sizeof kRows / sizeof kRows[0] == 37);

float axis_value(const Vec4& p, int32_t axis) {
  if (axis == 1) return p.z;
  if (axis == 2) return p.x;
  return p.y;
}

}  // namespace

// For area 0x205 at y 2316 the first row just ends and the second begins, giving dx 2000; below
// 1772 no row holds and the shift stays 0. If ranges overlapped, the later row would win.
MapMarkerPlace map_marker_place(int32_t area, const Vec4& player) {
  MapMarkerPlace out{0.0f, 0.0f, 0};
  for (const MarkerRow* r = kRows; r->code != 0xffff; ++r) {
    if ((r->code & 0xfff) != area) continue;
    const float v = axis_value(player, r->code >> 12);
    if (r->lower <= v && v < r->upper) {
      out.dx = r->dx;
      out.dz = r->dz;
    }
    // Outside the range test on purpose of the data: area 0x805 is turned by 3068 wherever the
    // player stands, but shifted by 8000 only from z 9000 up.
    if (r->angle) out.angle = r->angle;
  }
  return out;
}
