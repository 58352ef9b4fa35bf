// em00's set-up: motion binding, body, volumes, hit effects, the first trail and the guard.
#include <cstring>

#include "class/c_model.h"
#include "class/c_model_ops.h"
#include "class/c_motion.h"
#include "game/effect/effect_services.h"
#include "game/enemy/core/enemy_damage.h"
#include "game/enemy/core/enemy_tables.h"
#include "game/enemy/kinds/em00_internal.h"
#include "game/enemy/core/kind_setup.h"
#include "game/object/collision_probe.h"
#include "game/object/collision_sphere.h"
#include "game/object/hit_volume.h"
#include "game/object/object_code.h"

namespace {

constexpr uint16_t kObjStepsAlways = 0x4;
constexpr uint16_t kObjShown = 0x42;
constexpr uint32_t kBindMask = 0xffeff;
constexpr uint32_t kMaskA = 0x1ff, kMaskB = 0x7fffe01;
constexpr float kProbeTop = 170.0f, kProbeBottom = -200.0f;
constexpr float kWallRadius = 50.0f, kWallTop = 150.0f, kWallBottom = -50.0f;
constexpr uint32_t kWallMask = 0x1f001100;
constexpr uint32_t kBodyNoPush = 0x1;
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
// The work block fills bytes 0-15 and the collision body starts at 16; growing Em00Work means
// moving the body too.
static_assert(sizeof(Em00Work) <= kBodyOffset);
static_assert(kBodyOffset + sizeof(CollisionBody) <= 368, "the class-2 extra work holds both");

constexpr KindVolume kVolumes[2] = {
    {0, {0.0f, -35.0f, 0.0f, 1.0f}, 35.0f, 0},
    {10, {0.0f, 10.0f, 0.0f, 1.0f}, 40.0f, kVolumeSecondFlag},
};
constexpr KindMotionBinding kBinding{kBindMask, kMaskA, 0, kMaskB, 0};
constexpr KindBody kBody{kBodyOffset, kWallRadius, kWallTop,  kWallBottom, kProbeTop,
                         kProbeBottom, kWallMask,  45.0f,     180.0f};

}  // namespace

// Order matters in places: the gone bits are set before apply_part_groups reads them, and
// kind_work is stored before em00_work can return the block.
void em00_init(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  e->flags |= kObjStepsAlways;
  e->coll_flags = 0;
  e->hit_state = 0;
  e->target_level = 0;
  // Child slots may be empty, so each is tested before its shown bits are cleared.
  for (auto& slot : e->children)
    if (GameObject* child = slot.get()) child->flags &= ~kObjShown;

  // The three fields hold what the register calls return, not the function pointers themselves.
  e->frame_hook = obj_code_register(kind_volumes_refresh);
  e->grab_cb = enemy_grab_cb_register(em00_grab_allowed);
  e->damage_cb = enemy_damage_cb_register(em00_damage_adjust);
  kind_bind_motion(e, kBinding);

  // The split-half variant starts with both parts gone, without the carriers or sounds of a real
  // break.
  e->kind_bits = (e->kind_flags & kKindSplitHalf) ? em00::kBothGone : 0;
  em00::apply_part_groups(e);

  kind_body_setup(e, kBody);
  enemy_shapes_set(e->kind, 45.0f, 180.0f, 10.0f, 40.0f);
  e->body_flags |= kBodyNoPush;
  kind_volumes_setup(e, kVolumes, 2);

  std::memcpy(e->effect_params, kHitFx, sizeof(kHitFx));
  const Vec4 offset{0.0f, -6.7f, 5.0f, 0.0f};
  fx10_spawn_trail(e, 0, kTrailJoint, kTrailWidth, kTrailCategory, &offset);

  // Without extra work no guard is set up. The hit step tests for a null block before it touches
  // the guard, the same as the attack code does for its flags.
  if (uint8_t* extra = e->extra_work.get()) {
    e->kind_work = emu::to_addr(extra);
    // The body set up earlier lies in the same extra work, so only the kind's own 16 bytes are
    // reset.
    Em00Work* w = em00_work(e);
    *w = Em00Work{};
    // Difficulty is masked to 0-3, so the index stays in range; difficulty 2 gives 850 for both
    // the maximum and the current guard.
    w->guard_max = w->guard = kGuardPoints[em00::difficulty()];
  }

  e->busy = 0;
  enemy_think_set(e, 0);
  e->kind_switch = 1;
  // Part 19 starts opaque and turns translucent when em00_break_part takes the second part off.
  if (Model* m = e->model.get(); m != nullptr && kOpaquePart < m->part_count)
    model_part_clear_translucent(m, kOpaquePart);
}
