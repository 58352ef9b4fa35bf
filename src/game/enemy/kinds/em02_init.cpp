// em02's set-up, its draw callback (the hit volumes and the guard marks) and its strike window.
#include "class/c_model.h"
#include "class/c_motion.h"
#include "game/enemy/core/enemy.h"
#include "game/enemy/core/enemy_act_common.h"
#include "game/enemy/core/enemy_damage.h"
#include "game/enemy/kinds/em02.h"
#include "game/enemy/kinds/em02_data.h"
#include "game/enemy/core/kind_common.h"
#include "game/enemy/core/kind_setup.h"
#include "game/object/collision_sphere.h"
#include "game/object/hit_volume.h"
#include "game/object/obj_angle_heading.h"
#include "game/object/object_code.h"
#include "game/object/object_manager.h"
#include "game/object/object_shared.h"
#include "game/stage/area_state.h"

namespace {
// The body lies behind the kind's own work block at the front of the extra work.
constexpr uint32_t kBodyOffset = 0x40;

constexpr uint8_t kKindFirst = 0x02;
constexpr uint32_t kMotionOptions = 0xffe0f;
constexpr uint32_t kMotionFlagsFirst = 0x72, kMotionFlagsOthers = 0x400;
constexpr uint32_t kJointMaskA = 0x1ff, kJointMaskB = 0x7ffe01;
constexpr uint16_t kAreaNoWindow = 0x100;
constexpr uint32_t kCollisionMask = 0x1f001100;
constexpr float kRadius = 50.0f, kStandHeight = 170.0f, kLieRadius = 5.0f;
constexpr float kVolumeRadius = 30.0f;
constexpr uint32_t kVolumeFlags = 0x80000000;
constexpr uint32_t kGuardMarks = 0x18;
constexpr uint32_t kMotionGuard = 0x10000000;
constexpr int32_t kGuardWindow = 512;
constexpr uint8_t kThinkStart = 0, kSubStart = 2;
constexpr float kDashNear = 200.0f, kDashFar = 300.0f;

// One cache for the whole kind: each em02 set up here passes the same one.
KindFxCache g_fx;

void motion_setup(EnemyObject* e) {
  MotionController* c = e->motion_links.motion_current.get();
  if (c == nullptr) return;
  if (Model* m = e->model.get()) motion_bind_model(c, m, kMotionOptions);
  // Kinds other than 0x02 stop here, without the layer assignment or the joint masks.
  if (e->kind != kKindFirst) {
    c->flags |= kMotionFlagsOthers;
    return;
  }
  c->flags |= kMotionFlagsFirst;
  // The cast is unchecked, so kind 1 has to be tested before it.
  if (c->kind == 1)
    motion_layers_assign(static_cast<MotionControllerLayers*>(c), 0, uint32_t(-1), uint32_t(-1),
                         uint32_t(-1));
  motion_set_joint_masks(c, kJointMaskA, 0, kJointMaskB, 0);
}

void volume_setup(EnemyObject* e, float radius) {
  const Model* m = e->model.get();
  const Mat4* joint = m ? model_world_matrix(m, 0) : nullptr;
  const Vec4 at{0.0f, 0.0f, 10.0f, 1.0f};
  hit_volume_setup(e, 0, 1, 1, joint, radius, &at, radius, &at, 0, kVolumeFlags);
  if (HitVolume* v = e->hit_volumes[0].get()) v->active = 1;
}

}  // namespace

void em02_init(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  e->flags |= kObjCameraTest;
  e->coll_flags = 0;
  e->hit_state = 0;
  e->target_level = 0;
  for (auto& slot : e->children)
    if (GameObject* child = slot.get()) child->flags &= uint16_t(~(kObjVisible | kObjCastsShadow));
  // The object manager runs the frame hook once the model's matrices are built.
  e->frame_hook = obj_code_register(em02_draw_cb);
  // In area 0x100 the strike window callback is not registered and the field is left as it was.
  if (area_current_code() != kAreaNoWindow)
    e->strike_window_cb = enemy_window_cb_register(em02_strike_window);
  motion_setup(e);
  // A negative lod skips the model detail, here as in em02_main.
  if (e->lod >= 0) obj_lod_refresh(e);
  kind_body_setup(e, KindBody{kBodyOffset, kRadius, kStandHeight, -200.0f, kStandHeight, -200.0f,
                              kCollisionMask, kRadius, kStandHeight});
  enemy_shapes_set(e->kind, kRadius, kStandHeight, kLieRadius, kStandHeight);
  // em02_hit_step clears this bit once a hit arrives, guarded or not.
  e->body_flags |= act::kBodyNoPush;
  volume_setup(e, kVolumeRadius);
  kind_hit_fx_set(e, Em02HitFx, g_fx);
  enemy_think_set(e, kThinkStart, kSubStart);
  // em02_main calls the think mode only while busy is 0, so this lets the think set above run.
  e->busy = 0;
}

// While no_hit_frames is nonzero the volumes are off and the guard marks stay as they were; they
// are worked out again once the count is 0.
void em02_volumes_refresh(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  if (e->no_hit_frames != 0) {
    hit_volume_disable_all(e);
  } else {
    hit_volume_enable_all(e);
    // Both must hold: no turn is left toward target_angle with a window of 512, and the motion
    // carries the guard key. The marks 0x18 include bit 0x8, which guards() in em02_hit.cpp tests
    // on volume 0.
    const bool guards = obj_turn_step(e, e->target_angle, kGuardWindow) == 0 &&
                        (act::motion_keys(e) & kMotionGuard) != 0;
    if (guards)
      hit_volume_set_flags(e, kGuardMarks);
    else
      hit_volume_clear_flags(e, kGuardMarks);
  }
  hit_volume_update(e);
}

void em02_draw_cb(GameObject* o) { em02_volumes_refresh(o); }

// The shared test has the first word. If it finds no window, step 2 of the pounce (state 2,
// sub-state 2) can still open one, provided the player is the target.
uint8_t em02_strike_window(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  const uint8_t open = enemy_strike_window_test(o);
  if (open != kWindowNone) return open;
  GameObject* player = obj_player();
  // Both distance limits are exclusive: 250 qualifies, 200 and 300 do not. The null test has to
  // stay ahead of the use of player->position.
  const bool dash = player != nullptr && e->target.get() == player &&
                    e->target_point.get() == &player->position && e->target_distance > kDashNear &&
                    e->target_distance < kDashFar && e->routine == kRoutineMain && e->state == 2 &&
                    e->sub_state == 2 && e->step == 2;
  return dash ? kWindowStrike : open;
}
