// The wave step: a damped wave equation over the padded grids, from the other frame buffer's
// grids into the current one's, four columns at a time, then the slopes the drawing reads.
#include <cstring>

#include "class/c_pause.h"
#include "game/stage/area_state.h"
#include "game/stage/water_internal.h"

namespace {

// The velocity and height update of one row's data cells.
void step_row(const float* vp, const float* hp, float* vc, float* hc, uint32_t stride,
              uint32_t columns, float damping, float speed) {
  const float* up = hp - stride;
  const float* down = hp + stride;
  for (uint32_t k = water::kColumnPad; k < columns + water::kColumnPad; k += 4)
    for (uint32_t l = k; l < k + 4; ++l) {
      const float v = vp[l] * damping + (up[l] + down[l] + hp[l - 1] + hp[l + 1]) * 0.25f - hp[l];
      vc[l] = v;
      hc[l] = hp[l] + v * speed;
    }
}

void slopes(const WaterGrid& g, uint32_t c) {
  const float* h = water::grid_f(g.height[c]);
  float* x = water::grid_f(g.slope_x[c]);
  float* z = water::grid_f(g.slope_z[c]);
  const uint32_t s = g.stride;
  for (uint32_t r = 1; r <= g.rows; ++r)
    for (uint32_t k = water::kColumnPad; k < g.columns + water::kColumnPad; ++k) {
      const uint32_t e = r * s + k;
      x[e] = h[e - 1] - h[e + 1];
      z[e] = h[e - s] - h[e + s];
    }
}

}  // namespace

void water_wave_step(WaterSurface* s) {
  if (!water_grid_ready(s)) return;
  if ((state_word_a() & water::kStateAStop) || (state_word_0() & water::kState0Stop)) return;
  WaterGrid& g = s->grid;
  const uint32_t c = water::current_buffer(), p = c ^ 1;
  const uint32_t bytes = g.padded_rows * g.stride * 4;
  if (state_word_b() & water::kStateBWorld) {
    // The world pause: the picture holds still on both buffers.
    std::memcpy(water::grid_f(g.velocity[c]), water::grid_f(g.velocity[p]), bytes);
    std::memcpy(water::grid_f(g.height[c]), water::grid_f(g.height[p]), bytes);
    std::memcpy(water::grid_f(g.slope_x[c]), water::grid_f(g.slope_x[p]), bytes);
    std::memcpy(water::grid_f(g.slope_z[c]), water::grid_f(g.slope_z[p]), bytes);
    return;
  }
  ++g.frame;
  if (g.paused) return;
  water::apply_disturbances(s, area_current_code(), p, c);
  const float* vp = water::grid_f(g.velocity[p]);
  const float* hp = water::grid_f(g.height[p]);
  float* vc = water::grid_f(g.velocity[c]);
  float* hc = water::grid_f(g.height[c]);
  for (uint32_t r = 1; r <= g.rows; ++r) {
    const uint32_t e = r * g.stride;
    step_row(vp + e, hp + e, vc + e, hc + e, g.stride, g.columns, s->damping, s->speed);
  }
  slopes(g, c);
}

void water_surfaces_step() {
  for (WaterSurface* s = water::first(water_surface_list()); s; s = water::next(s))
    water_wave_step(s);
}
