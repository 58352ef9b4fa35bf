#include "game/area/ascr_helpers.h"

#include "base/calc.h"

uint32_t ascr_color_cycle_step(ColorCycle* cycle) { return color_cycle_step(cycle); }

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
