#pragma once
// Small steps the ordinary enemies' parts share: a joint's translation, a point through a
// matrix, segment tests against the background and the hide flag on every mesh part.
#include <cstdint>

#include "class/c_model.h"
#include "class/c_motion_services.h"
#include "diag/dbg_output.h"
#include "game/object/collision_probe.h"
#include "game/object/collision_world.h"
#include "game/object/game_object.h"
#include "sdk/vu0_math.h"

namespace wpen {

// The kind's own work at the front of the part's extra work. A part made without it (a row that
// forgot its size) gets a zeroed spare, reported once, so that it runs without writing past
// its record.
template <typename W>
W* work_of(GameObject* o, const char* module) {
  static W spare;
  if (auto* w = reinterpret_cast<W*>(o->extra_work.get())) return w;
  DbgReportOnce(module, __LINE__);
  spare = W{};
  return &spare;
}

// Joint j's translation of the model of o (w 1); o's position without model or joint.
inline Vec4 joint_point(const GameObject* o, uint32_t j) {
  const Model* m = o != nullptr ? o->model.get() : nullptr;
  const Mat4* w = m != nullptr && j < m->joint_count ? model_world_matrix(m, j) : nullptr;
  if (w == nullptr) return o != nullptr ? o->position : Vec4{0, 0, 0, 1};
  return Vec4{w->row[3].x, w->row[3].y, w->row[3].z, 1.0f};
}
// The point through m (w 1).
inline Vec4 through(const Mat4& m, const Vec4& p) {
  Vec4 out;
  Vu0ApplyMatrix(out, m, Vec4{p.x, p.y, p.z, 1.0f});
  return out;
}
// The direction through m's rotation.
inline Vec4 turned(const Mat4& m, const Vec4& d) {
  Vec4 out;
  Vu0ApplyMatrix(out, m, Vec4{d.x, d.y, d.z, 0.0f});
  return out;
}
// The rotation of the object's angles with its position as the translation.
inline Mat4 pose(const GameObject* o) {
  Mat4 m;
  calc_rot_matrix_xyz(m, o->angles);
  m.row[3] = Vec4{o->position.x, o->position.y, o->position.z, 1.0f};
  return m;
}
inline float distance(const Vec4& a, const Vec4& b) {
  return calc_vec_length(Vec4{a.x - b.x, a.y - b.y, a.z - b.z, 0.0f});
}
// True on a hit of the segment a-b with the background polygons of the class mask: the first hit
// point and its surface normal. Without a collision world nothing is hit.
inline bool segment_hit(const Vec4& a, const Vec4& b, uint32_t mask, Vec4* hit, Vec4* normal) {
  CollisionWorld* world = collision_world();
  if (world == nullptr) return false;
  collision_probe_set_start(&world->probe, a);
  collision_probe_set_end(&world->probe, b);
  uint32_t m = mask;
  return collision_segment_test(&world->probe, world, hit, normal, &m) != 0;
}
// The ground height under the point; false when there is none.
inline bool ground_height(const Vec4& p, float* height) {
  CollisionWorld* world = collision_world();
  return world != nullptr && collision_ground_height(world, p, height, nullptr) == 0;
}
// Every mesh part of the model hidden.
inline void hide_all_parts(Model* m) {
  if (m == nullptr) return;
  for (uint32_t i = 0; i < m->part_count; ++i)
    if (ModelPart* part = model_part(m, i)) part->flags |= kPartHidden;
}
inline void show_part(Model* m, int32_t i) {
  if (m == nullptr || i < 0 || uint32_t(i) >= m->part_count) return;
  if (ModelPart* part = model_part(m, uint32_t(i))) part->flags &= ~kPartHidden;
}
// The owner's routine is the fade or the unlink (or it is gone).
inline bool ending(const GameObject* o) {
  return o == nullptr || o->routine == kRoutineEnd || o->routine == kRoutineFree;
}

}  // namespace wpen
