// The per-area vertex colours of a grid, applied once at set-up over the default colour. A colour
// word is 0xAABBGGRR; a rule may also mark cells that are not drawn.
#include <algorithm>
#include <cmath>
#include <iterator>

#include "game/stage/water_internal.h"

namespace {

// What a rule may look at: i and j count from 0, so the last row is m - 1 and the last column n -
// 1; s lets a rule tell an area's surfaces apart by their bounds.
struct Cell {
  int32_t i, j;  // row, column
  int32_t n, m;  // columns, rows
  const WaterSurface* s;
};

// Each channel is masked to eight bits, so an over-range value wraps instead of spilling into its
// neighbour.
constexpr uint32_t rgba(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
  return (r & 0xff) | (g & 0xff) << 8 | (b & 0xff) << 16 | (a & 0xff) << 24;
}
constexpr uint32_t with_alpha(uint32_t colour, int32_t a) {
  return (colour & 0xffffff) | uint32_t(a & 0xff) << 24;
}
// Here 128 stands for one: two fades multiplied and divided by 128 stay within 0..128, as in 64 *
// 96 / 128 = 48, with the fraction dropped.
constexpr int32_t fade(int32_t v) { return std::clamp(v, 0, 128); }

// Colour of a surface that a blue-green tint fades along its columns.
uint32_t tint(const Cell& c, int32_t a) {
  // Red and blue lose one step every two columns: column 0 gives 128, column 63 gives 97.
  const int32_t rb = 128 - c.j / 2;
  return rgba(rb, 0x70, rb, a);
}

float dist(float i, float j, float ci, float cj) {
  return std::sqrt((i - ci) * (i - ci) + (j - cj) * (j - cj));
}

using Rule = uint32_t (*)(const Cell& c, uint32_t colour, bool& no_draw);

uint32_t grey80(const Cell&, uint32_t, bool&) { return 0x80808080; }

uint32_t rule_00f(const Cell& c, uint32_t, bool&) {
  // The last row is not an edge here, so its inner cells keep alpha 0x20.
  return c.i == 0 || c.j == 0 || c.j == c.n - 1 ? 0x00302820 : 0x20302820;
}
uint32_t rule_070(const Cell& c, uint32_t, bool&) {
  return c.i == 0 || c.j == c.n - 1 || c.i == c.m - 1 ? 0x00505050 : 0x80505050;
}
uint32_t rule_07c(const Cell& c, uint32_t, bool& no_draw) {
  // In area 0x70c the row packets leave out columns 0 to 103 of these rows, so the flag reaches
  // VU1 just for columns 104 to 111; area 0x07c sends the whole block.
  if (c.j < 112 && c.i < 104) no_draw = true;
  return 0x80504848;
}
uint32_t rule_071(const Cell& c, uint32_t, bool& no_draw) {
  // Keeps a ring 28 to 68 cells from (64, 64); cell (0, 0) is about 90.5 away and drops out.
  const float d = dist(float(c.i), float(c.j), 64.0f, 64.0f);
  if (d > 68.0f || d < 28.0f) no_draw = true;
  return 0x80807070;
}
uint32_t rule_014(const Cell&, uint32_t, bool&) { return 0x30706060; }
uint32_t rule_072(const Cell& c, uint32_t, bool&) {
  int32_t a = 0x48;
  auto edge = [&](int32_t k, int32_t count) {
    if (k == 0) a = 0;
    if (k == 1) a = 32;
    if (k == 2) a = 36;
    if (k == count - 3) a = 32;
    if (k == count - 2) a = 16;
    if (k == count - 1) a = 0;
  };
  // Values overwrite rather than combine, and the rows come last: column 1 sets 32 and row 0 then
  // makes it 0, while a cell in column 0 and row 1 ends at 32.
  edge(c.j, c.n);
  edge(c.i, c.m);
  return with_alpha(0x505050, a);
}
uint32_t rule_075(const Cell&, uint32_t, bool&) { return 0x30404040; }
uint32_t rule_110(const Cell& c, uint32_t, bool&) {
  if (c.i < 96) return c.j > 42 ? 0x00ffffff : 0x18707070;
  // From row 96 the border moves one column every three rows: row 105 gives u = 45, so column 46
  // gets alpha 8 and column 47 is already 0.
  const int32_t u = (c.i - 96) / 3 + 42;
  if (c.j > u) return with_alpha(0xffffff, std::max(0, (u - c.j) * 16 + 24));
  return 0x18707070;
}
uint32_t rule_716(const Cell& c, uint32_t, bool&) {
  return with_alpha(0x505050, std::min(8 * c.j, 32));
}
uint32_t rule_078(const Cell&, uint32_t, bool&) { return 0x20606060; }
uint32_t rule_804(const Cell&, uint32_t, bool&) { return 0x80303030; }
uint32_t rule_805(const Cell&, uint32_t, bool&) { return 0x60606060; }
uint32_t rule_204(const Cell&, uint32_t, bool&) { return 0x40808080; }
uint32_t rule_05a(const Cell&, uint32_t, bool&) { return 0x40505050; }

uint32_t rule_030(const Cell& c, uint32_t, bool&) {
  const float i = float(c.i), j = float(c.j);
  // An ellipse and two circles add up; the ellipse fades out at e = 20, the circles 14 and 11
  // cells from their centres.
  const float e = std::sqrt(0.8f * (i - 48) * (i - 48) + 4.0f * (j - 20) * (j - 20));
  const int32_t a = std::max(0, int32_t(128 - 16 * e + 192)) +
                    std::max(0, int32_t(128 - 16 * dist(i, j, 28, 26) + 96)) +
                    std::max(0, int32_t(128 - 16 * dist(i, j, 52, 24) + 48));
  // The sum is capped at 128 before the division by 4: a sum of 100 gives alpha 25, and 32 is the
  // ceiling.
  return with_alpha(0x808080, a < 129 ? a / 4 : 32);
}

uint32_t rule_30a(const Cell& c, uint32_t, bool&) {
  struct Circle {
    float column, row, radius;
  };
  constexpr Circle kCircles[] = {{36, 24, 20}, {28, 32, 20}, {16, 36, 12}, {48, 36, 8}};
  float sum = 0;
  for (const Circle& k : kCircles) {
    // Column goes first in both pairs, following the member order of Circle.
    const float d = dist(float(c.j), float(c.i), k.column, k.row);
    // A circle gives 1 at its centre and 0 from 1.2 radii out; overlaps are capped at 1, so alpha
    // peaks at 12.
    sum = std::min(1.0f, sum + std::clamp(1.0f - d / (1.2f * k.radius), 0.0f, 1.0f));
  }
  return with_alpha(0x808080, int32_t(12.8f * std::min(1.0f, sum)));
}

bool stripe_row(int32_t i) {
  constexpr int32_t kRows[] = {109, 110, 123, 124, 138, 139, 152, 153, 167, 168};
  return std::find(std::begin(kRows), std::end(kRows), i) != std::end(kRows);
}
bool outer_column(const Cell& c) { return c.j <= 1 || c.j >= c.n - 2; }
uint32_t channels_20(uint32_t colour) { return (colour & 0xff000000) | 0x202020; }

// Areas 0x400 and 0x403 differ in the edge colours and the span whose edge rows stay thin.
uint32_t rule_40x(const Cell& c, uint32_t edge, uint32_t last_row, int32_t lo, int32_t hi,
                  int32_t thick) {
  uint32_t colour = 0x80404040;
  // With more rows than columns the later tests win: column 0 of area 0x400 gets 0x18404040, then
  // 0x18202020 as an outer column, and 0x00808080 in the last row.
  if (c.n < c.m) {
    if (c.j == 0 || c.j == c.n - 1) colour = edge;
    if (stripe_row(c.i) || outer_column(c)) colour = channels_20(colour);
    if (c.i == c.m - 1) colour = last_row;
    return colour;
  }
  // Inside the span just the first and last rows are thin; outside it the first rows up to thick
  // are too. For area 0x400, column 100 is thin in rows 0 to 5, column 130 in row 0.
  const bool span = c.j >= lo && c.j <= hi;
  if (c.i == 0 || c.i == c.m - 1 || (!span && c.i < thick)) colour = 0x18404040;
  return colour;
}
uint32_t rule_400(const Cell& c, uint32_t, bool&) {
  return rule_40x(c, 0x18404040, 0x00808080, 129, 145, 6);
}
uint32_t rule_403(const Cell& c, uint32_t, bool&) {
  return rule_40x(c, 0x00404040, 0x00404040, 54, 74, 4);
}
uint32_t rule_404(const Cell& c, uint32_t, bool&) {
  return c.i <= 1 || c.i >= c.m - 2 ? 0x50404040 : 0x80404040;
}
uint32_t rule_405(const Cell& c, uint32_t, bool&) {
  const bool band = c.i <= 2 || c.i >= c.m - 3;
  const bool thin =
      c.j == c.n - 1 || c.i == 0 || c.i == c.m - 1 || (band && (c.j < 165 || c.j > 218));
  return thin ? 0x18404040 : 0x80404040;
}

uint32_t rule_050(const Cell& c, uint32_t, bool&) {
  // The minimum x picks the surface; this one is clear in its first row and full from the second.
  if (c.s->min[0] != -10000.0f) return with_alpha(0x607060, fade(128 * c.i));
  // Full alpha needs rows 0 to 52 and columns 31 to 43; it reaches 0 at row 63, at column 20 and
  // below, and from column 45.
  const int32_t a =
      fade(756 - 12 * c.i) * (fade(12 * c.j - 240) * fade(64 * (45 - c.j)) / 128) / 128;
  return tint(c, a);
}

uint32_t rule_054(const Cell& c, uint32_t, bool&) {
  if (c.s->min[0] != -6000.0f) {
    const int32_t edge = c.i < 22 ? 56 : 63;
    // Three columns inside the edge 32 * 3 is already capped to 72; the rows fade in over the
    // first eight.
    const int32_t a = std::clamp(32 * (edge - c.j), 0, 72) * fade(16 * c.i) / 128;
    const uint32_t g = c.i <= 26 && c.j >= 57 ? 48 : 104;
    return rgba(g, g, g, a);
  }
  int32_t a = fade(16 * (63 - c.j)) * fade(8 * c.i) / 128;
  const bool cut = (c.i > 38 && c.j == 25) || (c.i > 38 && c.i < 42 && c.j >= 23 && c.j <= 24) ||
                   (c.i >= 42 && c.j == 24);
  if (cut || (c.i >= 41 && c.i <= 43 && c.j >= 18 && c.j <= 24)) a = 0;
  // Comes after the cut, whose zeros stay zero, and clears column 0 as well.
  a = a * fade(16 * c.j) / 128;
  return tint(c, a);
}

uint32_t rule_053(const Cell& c, uint32_t, bool&) {
  if (c.s->min[0] != -6000.0f) {
    int32_t a;
    if (c.j >= 58)
      a = std::clamp(32 * (31 - c.i), 0, 72);
    else if (c.j > 17 && c.j < 42)
      a = 72;
    else
      a = std::clamp(32 * (26 - c.i), 0, 72);
    const bool dark = (c.j >= 19 && c.j <= 56 && c.i >= 27) ||
                      (c.i > 16 && ((c.j >= 36 && c.j <= 40) || (c.j >= 20 && c.j <= 24)));
    const uint32_t g = dark ? 48 : 104;
    return rgba(g, g, g, a);
  }
  // Fades on all four sides of a 64 x 64 grid: over eight cells at the far ends and at column 0,
  // but over 32 rows from row 0.
  const int32_t a =
      ((fade(16 * (63 - c.i)) * fade(16 * (63 - c.j)) / 128) * std::min(16 * c.j, 128) / 128) *
      std::min(4 * c.i, 128) / 128;
  return tint(c, a);
}

uint32_t rule_a00(const Cell& c, uint32_t colour, bool&) {
  // The largest product is 128 * 128 * 128, which fits 32 bits, so both divisions can wait. Column
  // 16, row 32 gives 128 * 64 * 128 / 128 / 128 = 64.
  const int32_t a = fade(8 * (63 - c.j)) * (fade(4 * c.j) * fade(4 * c.i) / 128) *
                    fade(8 * (63 - c.i)) / 128 / 128;
  return with_alpha(colour, a);
}
uint32_t rule_a01(const Cell& c, uint32_t colour, bool&) {
  const int32_t a = fade(16 * (63 - c.i)) *
                    (fade(16 * (63 - c.j)) * (fade(16 * c.j) * fade(16 * c.i) / 128) / 128) / 128;
  return with_alpha(colour, a);
}
uint32_t rule_a03(const Cell& c, uint32_t colour, bool&) {
  // A side fades just when the surface's bound has the listed value; any other side gets 128,
  // which leaves the product unchanged.
  const int32_t w = c.s->max[2] == 8500.0f ? fade(8 * (63 - c.i)) : 128;
  const int32_t y = c.s->min[0] == -4000.0f ? fade(4 * c.j) : 128;
  const int32_t x = c.s->max[0] == 8000.0f ? fade(8 * (63 - c.j)) : 128;
  return with_alpha(colour, w * (x * (y * fade(64 * (c.i - 6)) / 128) / 128) / 128);
}
uint32_t rule_056(const Cell& c, uint32_t colour, bool&) {
  int32_t r = c.s->min[2] == -10000.0f ? fade(4 * c.i) : 128;
  // Replaces the first fade instead of multiplying with it, so a surface with both bounds fades at
  // its far rows.
  if (c.s->max[2] == 10000.0f) r = fade(4 * (63 - c.i));
  return with_alpha(colour, r * fade(4 * (63 - c.j)) / 128);
}

// A null result means the area has no rule and the colours already in the table stay.
Rule rule_for(uint16_t area) {
  switch (area) {
    case 0x309:
    case 0x039:
      return grey80;
    case 0x00f:
      return rule_00f;
    case 0x070:
    case 0x700:
    case 0x710:
      return rule_070;
    case 0x07c:
    case 0x70c:
      return rule_07c;
    case 0x071:
    case 0x701:
    case 0x711:
      return rule_071;
    case 0x014:
      return rule_014;
    case 0x072:
    case 0x702:
    case 0x712:
      return rule_072;
    case 0x075:
    case 0x715:
      return rule_075;
    case 0x110:
      return rule_110;
    case 0x716:
      return rule_716;
    case 0x078:
    case 0x708:
    case 0x718:
      return rule_078;
    case 0x07b:
    case 0x71b:
      return rule_075;
    case 0x804:
      return rule_804;
    case 0x805:
    case 0x80c:
      return rule_805;
    case 0x204:
      return rule_204;
    case 0x05a:
    case 0x50a:
      return rule_05a;
    case 0x030:
    case 0x300:
      return rule_030;
    case 0x30a:
      return rule_30a;
    case 0x306:
    case 0x307:
    case 0x308:
    case 0x037:
    case 0x038:
      return grey80;
    case 0x400:
    case 0x410:
      return rule_400;
    case 0x403:
    case 0x413:
      return rule_403;
    case 0x404:
      return rule_404;
    case 0x405:
      return rule_405;
    case 0x050:
    case 0x051:
    case 0x500:
    case 0x501:
    case 0x510:
    case 0x511:
      return rule_050;
    case 0x054:
    case 0x504:
      return rule_054;
    case 0x053:
    case 0x503:
      return rule_053;
    case 0xa00:
      return rule_a00;
    case 0xa01:
    case 0xa02:
    case 0xa06:
    case 0xa07:
      return rule_a01;
    case 0xa03:
      return rule_a03;
    case 0x056:
    case 0x506:
      return rule_056;
    default:
      return nullptr;
  }
}

}  // namespace

namespace water {

// Needs both tables allocated and the default colours written, since several rules keep the old
// red, green and blue and change just the alpha.
void apply_area_colours(WaterSurface* s, uint16_t area) {
  const Rule rule = rule_for(area);
  if (!rule) return;
  const WaterGrid& g = s->grid;
  WaterCell* cells = emu::to_ptr<WaterCell>(g.cells);
  uint32_t* colours = emu::to_ptr<uint32_t>(g.colours);
  for (uint32_t i = 0; i < g.rows; ++i)
    for (uint32_t j = 0; j < g.columns; ++j) {
      // These tables have no padding, unlike the height grids, so the row length is columns and
      // not stride.
      const uint32_t k = i * g.columns + j;
      bool no_draw = false;
      const Cell c{int32_t(i), int32_t(j), int32_t(g.columns), int32_t(g.rows), s};
      colours[k] = rule(c, colours[k], no_draw);
      // The flag is raised here but never cleared, so the cell table must start out with it at 0.
      if (no_draw) cells[k].no_draw = 1;
    }
}

}  // namespace water
