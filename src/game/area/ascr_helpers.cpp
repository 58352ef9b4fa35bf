#include "game/area/ascr_helpers.h"

#include "base/calc.h"

uint32_t ascr_color_cycle_step(ColorCycle* cycle) {
  constexpr uint32_t kRgb = 0xffffff;
  const uint32_t* table = cycle->table.get();
  cycle->countdown = uint8_t(cycle->countdown - 1);
  if (int8_t(cycle->countdown) > 0) return table ? table[cycle->index] & kRgb : 0;

  const uint32_t last = 0xffu >> ((cycle->flags >> kColorCycleSizeShift) & 3);
  uint32_t next = uint32_t(cycle->index) + cycle->step;
  if (next > last) {
    if (cycle->flags & kColorCycleLoop) {
      next = 0;
    } else {
      cycle->flags &= uint8_t(~kColorCycleRunning);
      next = last;
    }
  }
  cycle->index = uint8_t(next);
  cycle->countdown = cycle->flags & kColorCycleDelayMask;
  return table ? table[cycle->index] & kRgb : 0;
}

void ascr_vec_rot_y(Vec4& out, const Vec4& in, int16_t angle) {
  const float s = calc_sin(angle), c = calc_cos(angle);
  const Vec4 v = in;  // out may be in
  out.x = v.z * s + v.x * c;
  out.y = v.y;
  out.z = v.z * c - v.x * s;
  out.w = v.w;
}

void ascr_uv_rect_init(UvRect* rect, TextureRecord* texture, int32_t u, int32_t v, int32_t w,
                       int32_t h, int32_t du, int32_t dv) {
  uv_rect_init(rect, texture, uint16_t(u), uint16_t(v), uint16_t(w), uint16_t(h), int16_t(du),
               int16_t(dv));
}

void ascr_uv_rect_link(UvRectList* list, UvRect* rect) {
  uv_rect_link(list, rect);
}
