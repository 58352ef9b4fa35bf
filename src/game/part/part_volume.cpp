/*
 * Shapes a part's hit volumes on a frame matrix, switches them by slot, and finds frames for them
 * to follow, either a joint's world matrix or the model's root.
 */
#include "game/part/part_volume.h"

#include "class/c_model.h"
#include "diag/dbg_output.h"
#include "game/object/hit_volume.h"

void part_volume_setup(PartObject* p, const PartVolume& v, const Mat4* frame) {
  if (frame == nullptr || v.slot >= p->hit_volume_count) {
    DbgReportOnce("game\\part\\volume", p->kind);
    return;
  }
  hit_volume_setup(p, v.slot, v.rows, v.columns, frame, v.start_radius, &v.start, v.end_radius,
                   &v.end, v.kind, v.flags);
}

const Mat4* part_joint_frame(const GameObject* o, uint32_t j) {
  return o != nullptr ? model_world_matrix(o->model.get(), j) : nullptr;
}

Vec4 part_joint0_point(const GameObject* o) {
  const Mat4* m = part_joint_frame(o, 0);
  // Row 3 of the matrix is its translation. The fallback reads o itself, so unlike the frame
  // lookups this needs a non-null object.
  return m != nullptr ? Vec4{m->row[3].x, m->row[3].y, m->row[3].z, 1.0f} : o->position;
}

const Mat4* part_world_frame(const GameObject* o) {
  const Model* m = o != nullptr ? o->model.get() : nullptr;
  return m != nullptr ? &m->root : nullptr;
}

void part_volume_set(PartObject* p, uint32_t slot, bool on) {
  if (slot < p->hit_volume_count) p->hit_volumes[slot]->active = on ? 1 : 0;
}
