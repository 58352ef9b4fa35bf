// em03's set-up: motion binding, body, wall sphere and shapes, hit volumes, hit-effect tables,
// the children hidden until it is shown, and its block.
#include <cstddef>
#include <cstring>

#include "game/enemy/core/enemy_act_common.h"
#include "game/enemy/core/enemy_damage.h"
#include "game/enemy/kinds/em03_data.h"
#include "game/enemy/kinds/em03_internal.h"
#include "game/enemy/core/kind_setup.h"
#include "game/object/collision_sphere.h"
#include "game/object/object_code.h"

namespace {

// The kind's block, then the collision body, in the enemy's extra work.
constexpr uint32_t kBodyOffset = 0x40;
static_assert(sizeof(Em03Work) <= kBodyOffset);

constexpr KindMotionBinding kBinding{0xffe0f, 0xfffffff, 0, 0xffffffff, 0};
constexpr float kRadius = 50.0f, kStandHeight = 170.0f, kLieRadius = 5.0f, kLieHeight = 50.0f;
constexpr KindBody kBody{kBodyOffset, kRadius, 150.0f, -50.0f, 170.0f,
                         -200.0f,     0x1f001100, kRadius, kStandHeight};
constexpr Vec4 kSphereOffset{0.0f, 0.0f, 40.0f, 1.0f};
// Both volumes stand on the root joint: the body below it, the chest above.
constexpr KindVolume kVolumes[2] = {
    {0, {0.0f, -42.0f, 0.0f, 1.0f}, 47.0f, 0x80000000},
    {0, {0.0f, 29.0f, 0.0f, 1.0f}, 37.0f, 0},
};

KindFxCache g_fx;

}  // namespace

void em03_init(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  e->flags |= kObjCameraTest;
  e->coll_flags = 0;
  e->hit_state = 0;
  e->target_level = 0;
  e->frame_hook = obj_code_register(em03_draw_cb);
  e->damage_cb = enemy_damage_cb_register(em03_damage_cb);
  kind_bind_motion(e, kBinding);
  kind_body_setup(e, kBody);
  if (e->sphere_count != 0) {
    CollisionSphere& s = e->spheres.get()[0];
    s.base_offset = s.offset = kSphereOffset;
  }
  enemy_shapes_set(e->kind, kRadius, kStandHeight, kLieRadius, kLieHeight);
  kind_volumes_setup(e, kVolumes, 2);
  kind_hit_fx_set(e, Em03HitFx, g_fx);
  for (auto& slot : e->children)
    if (GameObject* child = slot.get()) child->flags &= uint16_t(~(kObjVisible | kObjCastsShadow));
  e->body_flags |= act::kBodyNoPush;
  e->busy = 0;
  enemy_think_set(e, 0, 1);
  if (uint8_t* extra = e->extra_work.get()) {
    e->kind_work = emu::to_addr(extra);
    Em03Work* w = reinterpret_cast<Em03Work*>(extra);
    std::memset(static_cast<void*>(w), 0, offsetof(Em03Work, powered) + sizeof w->powered);
    w->hit_count = 0;
    w->is_em31 = e->kind == kEm31Kind ? 1 : 0;
  }
}
