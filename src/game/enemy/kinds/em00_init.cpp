// em00's set-up: motion binding, body, volumes, hit effects, the first trail and the guard.
#include <cstring>

#include "class/c_model.h"
#include "class/c_model_ops.h"
#include "class/c_motion.h"
#include "game/effect/effect_services.h"
#include "game/enemy/core/enemy_damage.h"
#include "game/enemy/core/enemy_tables.h"
#include "game/enemy/kinds/em00_internal.h"
#include "game/object/collision_probe.h"
#include "game/object/collision_sphere.h"
#include "game/object/hit_volume.h"
#include "game/object/object_code.h"

namespace {

constexpr uint16_t kObjStepsAlways = 0x4;
constexpr uint16_t kObjShown = 0x42;
constexpr uint32_t kBindMask = 0xffeff;
constexpr uint32_t kNoLayer = 0x80;
constexpr uint32_t kControllerFlag = 0x20;
constexpr uint32_t kMaskA = 0x1ff, kMaskB = 0x7fffe01;
constexpr float kProbeTop = 170.0f, kProbeBottom = -200.0f;
constexpr float kWallRadius = 50.0f, kWallTop = 150.0f, kWallBottom = -50.0f;
constexpr uint32_t kWallMask = 0x1f001100;
constexpr uint32_t kBodyNoPush = 0x1;
constexpr uint32_t kVolumeKind = 4;
constexpr uint32_t kVolumeSecondFlag = 0x80000000;
constexpr uint8_t kHitFx[4] = {30, 13, 12, 10};
constexpr uint8_t kTrailJoint = 25;
constexpr uint16_t kTrailWidth = 32;
constexpr uint32_t kTrailCategory = 0x40000080;
constexpr uint32_t kOpaquePart = 19;
// Guard points by difficulty (every entry of the kind's 16-entry rows is the same).
constexpr int32_t kGuardPoints[4] = {350, 720, 850, 1000};

// The kind's own block and the collision body, in the enemy's extra work.
constexpr uint32_t kBodyOffset = 16;
static_assert(sizeof(Em00Work) <= kBodyOffset);
static_assert(kBodyOffset + sizeof(CollisionBody) <= 368, "the class-2 extra work holds both");

struct VolumeShape {
  uint8_t joint;
  Vec4 offset;
  float radius;
  uint32_t flags;
};
constexpr VolumeShape kVolumes[2] = {
    {0, {0.0f, -35.0f, 0.0f, 1.0f}, 35.0f, 0},
    {10, {0.0f, 10.0f, 0.0f, 1.0f}, 40.0f, kVolumeSecondFlag},
};

// The hit-volume refresh of the draw hook: volumes that may not be hit this frame stay out of
// the test, the others take part; then they follow the model.
void refresh_volumes(GameObject* o) {
  if (enemy_of(o)->no_hit_frames != 0)
    hit_volume_disable_all(o);
  else
    hit_volume_enable_all(o);
  hit_volume_update(o);
}

void bind_motion(EnemyObject* e) {
  MotionController* c = e->motion_links.motion_current.get();
  Model* m = e->model.get();
  if (c == nullptr) return;
  if (m != nullptr) motion_bind_model(c, m, kBindMask);
  if (c->kind == 1)
    motion_layers_assign(static_cast<MotionControllerLayers*>(c), 0, kNoLayer, kNoLayer, kNoLayer);
  motion_set_joint_masks(c, kMaskA, 0, kMaskB, 0);
  c->flags |= kControllerFlag;
}

void body_setup(EnemyObject* e) {
  uint8_t* extra = e->extra_work.get();
  if (extra == nullptr) return;
  auto* body = reinterpret_cast<CollisionBody*>(extra + kBodyOffset);
  collision_body_init(body, kWallRadius, kWallTop, kWallBottom, &e->position);
  // One body carries the floor probe and the wall sphere: the probe's reach is its top and
  // bottom.
  body->top = kProbeTop;
  body->bottom = kProbeBottom;
  collision_set_mask(body, kWallMask);
  collision_probe_set_owner(body, emu::to_addr(static_cast<GameObject*>(e)));
  collision_radius_change(body, 1, kWallRadius);
  e->body = body;
  e->body_flags |= kBodyNoPush;
  Vec4 size{45.0f, 180.0f, 0.0f, 1.0f};
  collision_sphere_add(e, &size, nullptr, nullptr);
}

void volumes_setup(EnemyObject* e) {
  const Model* m = e->model.get();
  for (uint32_t i = 0; i < 2 && i < e->hit_volume_count; ++i) {
    const VolumeShape& v = kVolumes[i];
    const Mat4* frame = m != nullptr && v.joint < m->joint_count ? model_world_matrix(m, v.joint)
                                                                 : nullptr;
    hit_volume_setup(e, i, 1, 1, frame, v.radius, &v.offset, v.radius, &v.offset, kVolumeKind,
                     v.flags);
  }
  hit_volume_enable_all(e);
  hit_volume_activate_all(e);
}

}  // namespace

void em00_init(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  e->flags |= kObjStepsAlways;
  e->coll_flags = 0;
  e->hit_state = 0;
  e->target_level = 0;
  for (auto& slot : e->children)
    if (GameObject* child = slot.get()) child->flags &= ~kObjShown;

  e->frame_hook = obj_code_register(refresh_volumes);
  e->grab_cb = enemy_grab_cb_register(em00_grab_allowed);
  e->damage_cb = enemy_damage_cb_register(em00_damage_adjust);
  bind_motion(e);

  e->kind_bits = (e->kind_flags & kKindSplitHalf) ? em00::kBothGone : 0;
  em00::apply_part_groups(e);

  body_setup(e);
  volumes_setup(e);

  std::memcpy(e->effect_params, kHitFx, sizeof(kHitFx));
  const Vec4 offset{0.0f, -6.7f, 5.0f, 0.0f};
  fx10_spawn_trail(e, 0, kTrailJoint, kTrailWidth, kTrailCategory, &offset);

  if (uint8_t* extra = e->extra_work.get()) {
    e->kind_work = emu::to_addr(extra);
    Em00Work* w = em00_work(e);
    *w = Em00Work{};
    w->guard_max = w->guard = kGuardPoints[em00::difficulty()];
  }

  e->busy = 0;
  enemy_think_set(e, 0);
  e->kind_switch = 1;
  if (Model* m = e->model.get(); m != nullptr && kOpaquePart < m->part_count)
    model_part_clear_translucent(m, kOpaquePart);
}
