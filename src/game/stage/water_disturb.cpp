// The per-area disturbances that keep a surface alive: rain, currents, inflow and drops, put
// into the other frame buffer's grids before the step reads them.
#include <algorithm>

#include "base/calc.h"
#include "base/rand.h"
#include "class/c_system.h"
#include "diag/dbg_output.h"
#include "game/stage/area_state.h"
#include "game/stage/water_internal.h"

namespace {

constexpr int kLineOutside = 570;  // a disturbance aimed outside a small grid

uint32_t g_counter_070 = 0;  // shared by areas 0x070, 0x700 and 0x710
uint32_t g_counter_071 = 0;  // shared by areas 0x071, 0x701 and 0x711
uint32_t g_inflow_points = 0;

uint32_t word1() { return frand_step(g_System.fast_random[0]); }
// The in-place word stepped twice, read as a value 0..3.
int32_t rnd() {
  // The first result is thrown away, but the step still advances the random word; dropping it
  // would shift every later draw from it.
  frand_step(g_System.fast_random[0]);
  return int32_t((frand_step(g_System.fast_random[0]) >> 8) & 3);
}
int32_t rnd1() { return int32_t((word1() >> 8) & 3); }
uint32_t mt() { return rand_int32(); }

// One grid of buffer p, addressed by element; writes outside it are refused.
struct Grid {
  float* f;
  uint32_t count;
  uint32_t stride;
  // Takes a signed 64-bit index so that a negative one is caught before it can wrap. The check
  // covers the whole grid, not the row: a column beyond the stride lands in the next row.
  bool ok(int64_t e) const {
    if (e >= 0 && e < int64_t(count)) return true;
    DbgReportOnce(water::kModule, kLineOutside);
    return false;
  }
  void set(int64_t e, float v) const {
    if (ok(e)) f[e] = v;
  }
  void add(int64_t e, float v) const {
    if (ok(e)) f[e] += v;
  }
  // Row and column include the padding: with stride 72 the first data cell, row 1 column 4, is
  // element 76.
  int64_t at(int64_t row, int64_t column) const { return row * stride + column; }
};

// What one call works on: v and h are the velocity and height grids of buffer p, t is the frame
// count, and g refers to the record itself, so writes through it persist.
struct Ctx {
  WaterSurface* s;
  WaterGrid& g;
  Grid v, h;
  uint32_t t;
  uint32_t p, c;
  int32_t n, m, stride;
  float sin14() const { return calc_sin(int32_t(t * 14)); }
  float sin16() const { return calc_sin(int32_t(t * 16)); }
};

void follow_level(Ctx& x) {
  const float level = g_AreaState.water_level;
  x.g.min[1] = x.g.max[1] = level;
  // The level is baked into the matrix of a draw packet, so moving the bounds alone would not move
  // the picture; just buffer c is patched.
  water::packet_set_level(x.s, x.c, level);
}

void drop_204(Ctx& x) {
  if (x.t % 16) return;
  // Height and velocity draw their columns separately, so one drop may touch two cells.
  x.h.set(x.h.at(x.m - 1, x.stride / 2 + 4 - rnd1()), 16.0f);
  x.v.set(x.v.at(x.m - 1, x.stride / 2 + 4 - rnd1()), 8.0f);
}

void timers(Ctx& x) {
  // An address of 0 means the surface keeps no timers, and its colours stay as they are.
  if (!x.g.timer) return;
  int32_t* timer = emu::to_ptr<int32_t>(x.g.timer);
  uint32_t* colour = emu::to_ptr<uint32_t>(x.g.colours);
  for (int32_t k = 0; k < x.n * x.m; ++k) {
    if (timer[k] > 0) --timer[k];
    // Past 128 the colour would run out of its bytes.
    const int32_t w = std::clamp(128 - timer[k], 0, 128);
    // Green and red fall as the timer runs out: 128 or more gives 112 and 128, 64 gives 84 and
    // 100, and 0 rests at 56 and 72.
    const uint32_t g = uint32_t(56 * (256 - w) / 128);
    const uint32_t r = uint32_t(((128 - w) * 128 + 72 * w) / 128);
    // Both buffers' packets refer to this table by address, so the new colour needs no packet
    // rebuild.
    colour[k] = r | g << 8 | 0x30u << 16 | 0x80u << 24;
  }
}

void current_050(Ctx& x) {
  // Bit 2 of the frame count makes the current run four frames and rest four.
  if (x.s->min[0] != -10000.0f || !(x.t & 4)) return;
  for (int32_t r = 1; r <= x.m; ++r) {
    const int32_t k = 4 + rnd();
    // Pushes one of the first four data columns in each row by -4, -2, 0 or 2, plus a small sine.
    x.v.add(x.v.at(r, k), float(2 * rnd() - 4) + 0.05f * x.sin14());
  }
}

void rain(Ctx& x, bool chance, float amount) {
  // With chance set, about one call in 60 drops something; otherwise each call does.
  if (chance && mt() % 60 != 0) return;
  // The offsets 1 and 4 skip the fixed border. Rows and columns must not be 0, or the remainder
  // divides by zero.
  const int64_t row = 1 + mt() % uint32_t(x.m);
  const int64_t column = 4 + mt() % uint32_t(x.n);
  x.h.add(x.h.at(row, column), amount);
}

// The wavering of the far side of areas 0x053 and 0x054 (minimum x -6000).
void waver_far(Ctx& x) {
  for (int32_t r = 1; r <= x.m; ++r) {
    const int32_t k = 4 + rnd();
    x.v.add(x.v.at(r, k), 0.15f * float(rnd() - 2) + 0.01125f * x.sin14());
  }
}

void waver_053(Ctx& x) {
  if (!(x.t & 4)) return;
  if (x.s->min[0] == -6000.0f) return waver_far(x);
  // The whole first data row gets the same push, unlike the random cells of the far side.
  for (int32_t k = 4; k < x.n + 4; ++k) x.v.add(x.v.at(1, k), 0.4f * x.sin16());
}

void waver_054(Ctx& x) {
  if (!(x.t & 4)) return;
  if (x.s->min[0] == -6000.0f) return waver_far(x);
  for (int32_t r = 1; r <= x.m; ++r) {
    const int32_t k = 4 + rnd();
    x.v.add(x.v.at(r, k), 0.03f * float(rnd() - 2) + 0.4f * x.sin16());
  }
}

void scale_rows(const Grid& g, int64_t first, int64_t rows, float factor) {
  // Both ends are clamped to the grid, so a row range reaching outside it is cut short; the
  // padding columns are scaled too.
  for (int64_t e = std::max<int64_t>(0, first * g.stride);
       e < std::min<int64_t>(g.count, (first + rows) * g.stride); ++e)
    g.f[e] *= factor;
}
void zero_rows(const Grid& g, int64_t first, int64_t rows) { scale_rows(g, first, rows, 0.0f); }

void inflow_110(Ctx& x) {
  if (x.t % 4 == 0) {
    // The drop moves one element every four frames through a run of 2 * n that crosses a row end.
    // With n = 64 and stride 72 the offsets go from -60 to 67: from column 12 of row m - 1 to
    // column 67 of row m.
    const int64_t e = int64_t(x.stride) * x.m + int64_t((x.t / 4) % uint32_t(2 * x.n)) - x.n + 4;
    x.h.set(e, float(1 + rnd1()));
  }
  scale_rows(x.h, 0, 8, 0.9f);
  // Puts the border row back to zero after the drop and the damping.
  zero_rows(x.v, 0, 1);
  zero_rows(x.h, 0, 1);
}

// A line of drops across the rows, one cell a row near the middle column.
void drop_line(Ctx& x, float height, float velocity) {
  // The side of the middle swaps every four frames.
  const int32_t sign = (x.t & 4) ? 1 : -1;
  for (int32_t r = 1; r <= x.m; ++r) {
    x.h.set(x.h.at(r, (x.m + 2) / 2 + 4 + sign * rnd()), height);
    x.v.set(x.v.at(r, (x.m + 2) / 2 + 4 + sign * rnd()), velocity);
  }
}

// True on two adjacent frames of every 16, such as 16 and 17.
bool drop_frame(uint32_t t) { return t % 16 <= 1; }

void stream_40x(Ctx& x, uint16_t area) {
  if (x.n < x.m) {
    if (drop_frame(x.t))
      for (int32_t k = 4; k <= x.n + 3; ++k) {
        // The drops form a slanted line, one row up for every two columns: with stride 72, column
        // 4 lands in rows 34 to 37 and column 66 in rows 3 to 6.
        x.h.set(x.h.at(x.stride / 2 - k / 2 + rnd(), k), 32.0f);
        x.v.set(x.v.at(x.stride / 2 - k / 2 + rnd(), k), 16.0f);
      }
    const int32_t rows = x.m + 2;
    // Damps the last eight padded rows, then clears the last data row and the border below it.
    scale_rows(x.h, rows - 8, 8, 0.92f);
    zero_rows(x.v, rows - 2, 2);
    zero_rows(x.h, rows - 2, 2);
    return;
  }
  if (x.s->min[0] >= 6300.0f) return;
  if (x.t % 4 == 0) {
    const int64_t l = area == 0x400 || area == 0x410 ? 552 : 240;
    // Lands in the first data row, at columns 138 to 153 for the first case and 60 to 75 for the
    // other.
    x.h.set(x.stride + l / 4 + ((word1() >> 8) & 15), 4.0f);
  }
  if (drop_frame(x.t)) drop_line(x, 2.0f, 1.0f);
}

void drops_404(Ctx& x, bool gated) {
  if (gated && x.s->min[0] >= 5000.0f) return;
  if (drop_frame(x.t)) drop_line(x, 8.0f, 4.0f);
}

void pulse_070(Ctx& x) {
  // Counts calls rather than frames: two surfaces stepped in turn advance it twice, and the pulse
  // falls on the call that reaches a multiple of eight.
  if (++g_counter_070 % 8) return;
  for (int k = 0; k < 4; ++k) x.v.set(x.v.at(12 + (word1() >> 8) % 24, x.stride / 2), 1.0f);
}

void inflow_071() {
  if (++g_counter_071 % 8 || !g_inflow_points) return;
  const Vec4* points = emu::to_ptr<Vec4>(g_inflow_points);
  for (int k = 0; k < 4; ++k) {
    // A copy, so the random offset does not build up in the stage data.
    Vec4 q = points[k];
    q.x += float(mt() % 16);
    q.z += float(mt() % 16);
    water_add_impulse(q, 8.0f);
  }
}

void calm_075(Ctx& x) {
  if (x.m <= 24) return;
  for (int32_t r = 25; r <= x.m; ++r) {
    // Holding cells at zero makes them act like the border: this wall runs down column 36 from row
    // 25, and the next loop runs one along row 25 from column 40.
    x.v.set(x.v.at(r, 36), 0.0f);
    x.h.set(x.h.at(r, 36), 0.0f);
  }
  if (x.n <= 32) return;
  for (int32_t k = 0; k < x.n - 32; ++k) {
    x.v.set(x.v.at(25, 40 + k), 0.0f);
    x.h.set(x.h.at(25, 40 + k), 0.0f);
  }
}

}  // namespace

void water_inflow_points_set(uint32_t points) { g_inflow_points = points; }

namespace water {

void reset_shared_counters() { g_counter_070 = g_counter_071 = 0; }

void apply_disturbances(WaterSurface* s, uint16_t area, uint32_t p, uint32_t c) {
  WaterGrid& g = s->grid;
  // Counts the padding as well, because the grids are addressed with it.
  const uint32_t count = g.padded_rows * g.stride;
  Ctx x{s,
        g,
        {grid_f(g.velocity[p]), count, g.stride},
        {grid_f(g.height[p]), count, g.stride},
        g.frame,
        p,
        c,
        int32_t(g.columns),
        int32_t(g.rows),
        int32_t(g.stride)};
  switch (area) {
    case 0x072:
    case 0x702:
    case 0x706:
    case 0x712:
    case 0x716:
      follow_level(x);
      break;
    case 0x404:
      follow_level(x);
      drops_404(x, true);
      break;
    case 0x70c:
      follow_level(x);
      rain(x, false, 4.0f);
      break;
    case 0x204:
      drop_204(x);
      break;
    case 0x306:
    case 0x307:
    case 0x308:
    case 0x037:
    case 0x038:
      timers(x);
      break;
    case 0x050:
    case 0x051:
    case 0x500:
    case 0x501:
    case 0x510:
    case 0x511:
      current_050(x);
      break;
    case 0x014:
      rain(x, true, 32.0f);
      break;
    case 0x71b:
      rain(x, true, 12.0f);
      break;
    case 0x30a:
      rain(x, false, 1.0f);
      break;
    case 0x053:
    case 0x503:
      waver_053(x);
      break;
    case 0x054:
    case 0x504:
      waver_054(x);
      break;
    case 0x110:
      inflow_110(x);
      break;
    case 0x400:
    case 0x403:
    case 0x410:
    case 0x413:
      stream_40x(x, area);
      break;
    case 0x405:
      drops_404(x, false);
      break;
    case 0x070:
    case 0x700:
    case 0x710:
      pulse_070(x);
      break;
    case 0x071:
    case 0x701:
    case 0x711:
      inflow_071();
      break;
    case 0x075:
    case 0x715:
      calm_075(x);
      break;
    default:
      break;
  }
}

}  // namespace water
