/*
 * Prepares an enemy's motion, collision and hit volumes from a kind's constant records. The motion
 * step needs a controller and the body step needs extra work, and each returns quietly when that
 * is lacking. The volumes are tied to model joints at set-up; the refresh then switches them by
 * the enemy's no-hit time before updating them.
 */
#include "game/enemy/core/kind_setup.h"

#include "class/c_model.h"
#include "class/c_model_ops.h"
#include "class/c_motion.h"
#include "game/enemy/core/enemy_object.h"
#include "game/object/collision_probe.h"
#include "game/object/collision_sphere.h"
#include "game/object/hit_volume.h"

namespace {
constexpr uint32_t kNoLayer = 0x80;
constexpr uint32_t kControllerFlag = 0x20;
constexpr uint32_t kVolumeKind = 0;
constexpr uint32_t kExtraWorkBytes = 368;
}  // namespace

void kind_bind_motion(GameObject* o, const KindMotionBinding& b) {
  MotionController* c = o->motion_links.motion_current.get();
  if (c == nullptr) return;
  if (Model* m = o->model.get()) motion_bind_model(c, m, b.bind_mask);
  // The cast below holds for controllers of kind 1 alone, so others get no layer assignment.
  if (c->kind == 1)
    motion_layers_assign(static_cast<MotionControllerLayers*>(c), 0, kNoLayer, kNoLayer, kNoLayer);
  motion_set_joint_masks(c, b.mask_a_low, b.mask_a_high, b.mask_b_low, b.mask_b_high);
  c->flags |= kControllerFlag;
}

void kind_body_setup(GameObject* o, const KindBody& k) {
  EnemyObject* e = enemy_of(o);
  uint8_t* extra = e->extra_work.get();
  // The body must lie wholly inside the extra work; otherwise neither body nor sphere is made.
  if (extra == nullptr || k.offset + sizeof(CollisionBody) > kExtraWorkBytes) return;
  auto* body = reinterpret_cast<CollisionBody*>(extra + k.offset);
  collision_body_init(body, k.wall_radius, k.wall_top, k.wall_bottom, &e->position);
  // Written after the init, so that the probe's reach is what these two fields keep.
  body->top = k.probe_top;
  body->bottom = k.probe_bottom;
  collision_set_mask(body, k.mask);
  collision_probe_set_owner(body, emu::to_addr(o));
  collision_radius_change(body, 1, k.wall_radius);
  e->body = body;
  Vec4 size{k.sphere_radius, k.sphere_height, 0.0f, 1.0f};
  collision_sphere_add(e, &size, nullptr, nullptr);
}

void kind_volumes_setup(GameObject* o, const KindVolume* volumes, uint32_t n) {
  const Model* m = o->model.get();
  for (uint32_t i = 0; i < n && i < o->hit_volume_count; ++i) {
    const KindVolume& v = volumes[i];
    // A joint the model lacks gives a null frame instead of an index past its matrices.
    const Mat4* frame =
        m != nullptr && v.joint < m->joint_count ? model_world_matrix(m, v.joint) : nullptr;
    hit_volume_setup(o, i, 1, 1, frame, v.radius, &v.offset, v.radius, &v.offset, kVolumeKind,
                     v.flags);
  }
  hit_volume_enable_all(o);
  hit_volume_activate_all(o);
}

void kind_volumes_refresh(GameObject* o) {
  if (enemy_of(o)->no_hit_frames != 0)
    hit_volume_disable_all(o);
  else
    hit_volume_enable_all(o);
  hit_volume_update(o);
}
