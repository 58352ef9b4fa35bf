#include "game/area/ascr_helpers.h"

#include "base/calc.h"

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
  rect->texture_set = texture;
  rect->copy_target_set = nullptr;
  rect->x = uint16_t(u);
  rect->y = uint16_t(v);
  rect->w = uint16_t(w);
  rect->h = uint16_t(h);
  rect->du = int16_t(du);
  rect->dv = int16_t(dv);
  rect->u_accumulator = 0;
  rect->v_accumulator = 0;
  rect->link = nullptr;
  rect->texture_index = 0;
  rect->target_index = 0;
}

void ascr_uv_rect_link(UvRectList* list, UvRect* rect) {
  if (!list->head)
    list->head = rect;
  else
    list->tail->link = rect;
  list->tail = rect;
  rect->link = nullptr;
}
