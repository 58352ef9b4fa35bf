/*
 * Forwards calls from stage objects to area-script routines through one table of function
 * pointers, copied in by the install call. Each forwarder tests its pointer first, so an unset
 * entry makes the call do nothing or answer 0. A later install replaces the whole table, including
 * entries left null.
 */
#include "game/stageobj/stageobj_area_link.h"

namespace {
StageObjAreaLink g_link;
}  // namespace

void stageobj_area_link_install(const StageObjAreaLink& link) { g_link = link; }

void stageobj_area_404_param_set(int32_t value) {
  if (g_link.area_404_param_set) g_link.area_404_param_set(value);
}

int32_t stageobj_flag_bit_test(const uint32_t* words, int32_t n) {
  return g_link.flag_bit_test ? g_link.flag_bit_test(words, n) : 0;
}

void stageobj_area_a02_set_shift(const Vec4* point) {
  if (g_link.a02_set_shift) g_link.a02_set_shift(point);
}

void stageobj_area_a02_set_at(const Vec4* point) {
  if (g_link.a02_set_at) g_link.a02_set_at(point);
}

void stageobj_area_a01_set() {
  if (g_link.a01_set) g_link.a01_set();
}

void stageobj_area_a06_set() {
  if (g_link.a06_set) g_link.a06_set();
}

void stageobj_area_pivot_start(uint32_t hall, GameObject* object, Mat4* out) {
  // The hall is checked before it indexes the pairs. The start call passes zero angles and a scale
  // of 1.
  if (hall < kStageObjPivotHalls && g_link.pivots[hall].start)
    g_link.pivots[hall].start(object, 0, 0, 0, 1.0f, out);
}

void stageobj_area_pivot_turn(uint32_t hall, GameObject* object, int16_t x, int16_t y, int16_t z,
                              float scale, Mat4* out) {
  if (hall < kStageObjPivotHalls && g_link.pivots[hall].turn)
    g_link.pivots[hall].turn(object, x, y, z, scale, out);
}
