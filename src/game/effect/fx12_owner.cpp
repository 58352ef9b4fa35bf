// Owner checks and joint positions of family 12. Joint indices come from the kinds' data and the
// spawners' callers, and models from data files, so every index is held against the model.
#include "game/effect/fx12_owner.h"

#include "class/c_model.h"
#include "diag/dbg_output.h"
#include "game/effect/fx12_common.h"
#include "sdk/vu0_math.h"

namespace fx12 {

namespace {

constexpr uint16_t kRemoving = 0x18;

}  // namespace

bool check_owner(EffectInstance* e, Fx12Object* owner) {
  if (!e->owner) return true;
  Fx12Object o;
  if (!fx12_object(e->owner.addr, &o) || (o.flags & kRemoving)) {
    e->owner = nullptr;
    kill(e);
    return false;
  }
  if (owner) *owner = o;
  return true;
}

const Mat4* joint_matrix(const Fx12Object& object, uint32_t joint) {
  const Mat4* m = object.model ? model_world_matrix(object.model, joint) : nullptr;
  if (!m) DbgReportOnce(kModule, kLineJoint);
  return m;
}

bool joint_position(const Fx12Object& object, uint32_t joint, Vec4* out) {
  const Mat4* m = joint_matrix(object, joint);
  if (!m) return false;
  *out = m->row[3];
  return true;
}

bool joint_point(const Fx12Object& object, uint32_t joint, const Vec4& offset, Vec4* out) {
  const Mat4* m = joint_matrix(object, joint);
  if (!m) return false;
  Vec4 turned;
  Vu0ApplyMatrix(turned, *m, offset);
  out->x = turned.x + m->row[3].x;
  out->y = turned.y + m->row[3].y;
  out->z = turned.z + m->row[3].z;
  out->w = turned.w + m->row[3].w;
  return true;
}

}  // namespace fx12
