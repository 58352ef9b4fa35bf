/*
 * Applies the angle arithmetic to an object's yaw, angles.y, and to its model's root matrix. The
 * turn functions that move the yaw write only angles.y and leave the matrix as it was, while
 * obj_set_yaw_matrix and obj_set_yaw change both. The step, side and quadrant queries change
 * nothing.
 */
#include "game/object/obj_angle_heading.h"

#include <algorithm>

#include "base/calc.h"
#include "game/object/game_object.h"
#include "game/object/obj_angle.h"
#include "sdk/vu0_math.h"

namespace {

constexpr int32_t kQuadrantNear = 512;
constexpr int32_t kQuadrantFar = 1536;
// How far ahead along the root's z axis the model's heading is measured.
constexpr float kAheadDistance = 100.0f;

}  // namespace

int32_t obj_turn_toward(GameObject* o, int32_t target, int32_t step) {
  return angle_step_toward(o->angles.y, target, step);
}

int32_t obj_turn_toward_point(GameObject* o, float x, float z, int32_t step) {
  return obj_turn_toward(o, obj_angle_to_point(o, x, z), step);
}

int32_t obj_turn_ease(GameObject* o, int32_t target, int32_t divisor, int32_t maximum) {
  return angle_ease_toward(o->angles.y, target, divisor, maximum);
}

int32_t obj_turn_step(const GameObject* o, int32_t target, int32_t step) {
  return angle_turn_step_from(o->angles.y, target, step);
}

int32_t obj_turn_step_offset(const GameObject* o, int32_t offset, int32_t angle, int32_t step) {
  return angle_turn_step_from(o->angles.y + offset, angle, step);
}

int32_t obj_turn_step_to_point(const GameObject* o, float x, float z, int32_t step) {
  return obj_turn_step(o, obj_angle_to_point(o, x, z), step);
}

int32_t obj_angle_to_point(const GameObject* o, float x, float z) {
  return angle_of_points(o->position.x, o->position.z, x, z);
}

int32_t obj_angle_off_point(const GameObject* o, float x, float z) {
  return angle_abs_diff(o->angles.y, obj_angle_to_point(o, x, z));
}

int32_t obj_point_side(const GameObject* o, int32_t angle) {
  return angle_side(o->angles.y, angle);
}

int32_t obj_point_quadrant(const GameObject* o, float x, float z) {
  // The narrow step separates ahead from the rest and the wide one separates behind. For yaw 0 and
  // a point at heading 1000, the 512 test gives -512 and the 1536 test gives 0, so the answer is
  // kSideOne.
  const int32_t near = obj_turn_step_to_point(o, x, z, kQuadrantNear);
  if (near == 0) return kSideAhead;
  if (obj_turn_step_to_point(o, x, z, kQuadrantFar) != 0) return kSideBehind;
  return near == -kQuadrantNear ? kSideOne : kSideOther;
}

void obj_move_along_yaw(GameObject* o, int32_t offset, float distance) {
  const int32_t a = o->angles.y + offset;
  o->position.x += calc_sin(a) * distance;
  o->position.z += calc_cos(a) * distance;
}

// Turns in the same sense as the yaw: v = (0, 0, 10) at angle 1024, a quarter turn, adds 10 to x
// and nothing to z. The height is left alone.
void obj_offset_rotated(Vec4& position, const Vec4& v, int32_t angle) {
  const float s = calc_sin(angle), c = calc_cos(angle);
  position.x += v.x * c + v.z * s;
  position.z += v.z * c - v.x * s;
}

void obj_set_yaw_matrix(GameObject* o, int32_t yaw) {
  if (Model* m = o->model.get()) {
    // Row 3 holds the root's position; putting it back after the rotation makes the model turn in
    // place.
    const Vec4 keep = m->root.row[3];
    // Only the change of yaw is applied, so angles.y must still hold the old value here; storing
    // the new yaw first would make the difference 0 and leave the model unturned.
    calc_rotate_matrix_y(m->root, m->root, (yaw - o->angles.y) & kAngleMask);
    m->root.row[3] = keep;
  }
  o->angles.y = int16_t(yaw);
}

void obj_set_yaw(GameObject* o, int32_t yaw) {
  // Has to come before the rebuild below, which reads the new yaw from angles.
  obj_set_yaw_matrix(o, yaw);
  if (Model* m = o->model.get()) {
    calc_rot_matrix3_xyz(m->root, o->angles);
    m->root.row[3].w = 1.0f;
  }
}

void obj_yaw_from_model(GameObject* o) {
  Model* m = o->model.get();
  if (m == nullptr) return;
  Vec4 ahead;
  // The point is built from the root matrix but the heading is measured from o->position, so the
  // result matches the model's facing only when the two positions agree in x and z.
  model_transform_point(ahead, m->root, Vec4{0.0f, 0.0f, kAheadDistance, 1.0f});
  obj_set_yaw_matrix(o, angle_of_points(o->position.x, o->position.z, ahead.x, ahead.z));
}

void obj_set_fx_level(GameObject* o, float level) {
  auto* record = emu::to_ptr<float>(o->mesh_shadow.addr);
  if (record == nullptr) return;
  *record = std::clamp(level, 0.0f, 1.0f);
}
