// em28's set-up, its main, its draw and extra callbacks (the guard marks and the scaled draw) and
// its strike window.
#include <cmath>
#include <cstdlib>

#include "class/c_model.h"
#include "class/c_motion.h"
#include "diag/dbg_output.h"
#include "game/enemy/core/enemy.h"
#include "game/enemy/core/enemy_act_common.h"
#include "game/enemy/core/enemy_damage.h"
#include "game/enemy/core/enemy_seams.h"
#include "game/enemy/kinds/em28.h"
#include "game/enemy/kinds/em28_data.h"
#include "game/enemy/core/kind_common.h"
#include "game/enemy/core/kind_setup.h"
#include "game/object/hit_volume.h"
#include "game/object/obj_angle_heading.h"
#include "game/object/object_code.h"
#include "game/object/object_manager.h"
#include "game/object/object_shared.h"
#include "game/part/part.h"

namespace {
// The body lies behind the kind's own work block at the front of the extra work.
constexpr uint32_t kBodyOffset = 0x40;

constexpr uint32_t kCollisionMask = 0x1f001100;
constexpr float kRadius = 50.0f, kHeight = 180.0f, kLieRadius = 5.0f;
constexpr float kWallTop = 150.0f, kWallBottom = -50.0f, kProbeTop = 170.0f, kProbeBottom = -200.0f;
// Includes bit 0x8, which em28_hit_step tests on the struck volume to treat a hit as guarded.
constexpr uint32_t kGuardMarks = 0x18;
constexpr uint32_t kKeyGuard = 0x10000000;
constexpr uint32_t kLockedJoints[] = {12, 13};
constexpr uint32_t kControllerHold = 0x2;

// The strike window: the player's height, the spin's reach and its motion.
constexpr float kWindowHeight = 250.0f, kWindowReach = 280.0f;
constexpr uint8_t kSpinMotion = 37;
constexpr int32_t kWindowFacing = 16;
constexpr uint8_t kWindowOpen = 1, kWindowOpenFor2 = 0;

constexpr KindVolume kVolumes[2] = {
    {10, {0.0f, 10.0f, 0.0f, 1.0f}, 40.0f, 0},
    {0, {0.0f, -25.0f, 0.0f, 1.0f}, 40.0f, 0x80000000},
};

KindFxCache g_fx;
Em28KindWork g_none{};

void lock_joints(Model* m) {
  for (uint32_t j : kLockedJoints)
    if (m != nullptr && j < m->joint_count) model_joint(m, j)->flags |= kJointLocked;
}

// Brings the row's xyz back to length 1 and leaves w alone. A zero row stays as it is, since
// dividing by its length would give NaN.
void normalise_row(Vec4& r) {
  const float n = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z);
  if (n == 0.0f) return;
  r.x /= n;
  r.y /= n;
  r.z /= n;
}

constexpr EnemyStep kThink[] = {em28_think_start, em28_think, em28_think, em28_think};
// Indexed by state, in the order of the constants in em28_think.cpp (kStand 0 to kDraw 5); slots
// 6-8 fall back to standing.
constexpr EnemyStep kStates[] = {em28_state_stand,  em28_state_walk,  em28_state_attack,
                                 em28_state_react,  em28_state_appear, em28_state_draw,
                                 em28_state_stand,  em28_state_stand,  em28_state_stand};

}  // namespace

Em28KindWork& em28_kw(GameObject* o) {
  if (o != nullptr && o->extra_work.get() != nullptr)
    return *reinterpret_cast<Em28KindWork*>(o->extra_work.get());
  DbgReportOnce("em28 without kind work", o != nullptr ? o->kind : 0);
  // Cleared at each use, so that what a caller wrote through the shared block for one object
  // doesn't reach the next.
  g_none = Em28KindWork{};
  return g_none;
}

void em28_spin_mesh(GameObject* o, bool shown) {
  Model* m = o->model.get();
  if (m == nullptr || kEm28SpinMesh >= m->part_count || m->parts == 0) return;
  ModelPart* p = model_part(m, kEm28SpinMesh);
  if (shown)
    p->flags &= ~kPartHidden;
  else
    p->flags |= kPartHidden;
}

void em28_hold_posture(GameObject* o, bool on) {
  MotionController* c = act::controller(o);
  if (c == nullptr) return;
  if (on)
    c->flags |= kControllerHold;
  else
    c->flags &= ~kControllerHold;
}

void em28_blade_part(GameObject* o, uint8_t key) {
  if (GameObject* p = enemy_part_create(o, kEm28BladePart, 0))
    static_cast<PartObject*>(p)->part_key = key;
}

void em28_init(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  e->flags |= kObjCameraTest;
  e->coll_flags = 0;
  e->hit_state = 0;
  e->frame_hook = obj_code_register(em28_draw_cb);
  e->extra_cb = obj_code_register(em28_extra_cb);
  e->strike_window_cb = enemy_window_cb_register(em28_strike_cb);
  em28_spin_mesh(e, false);
  lock_joints(e->model.get());
  kind_bind_motion(e, KindMotionBinding{0xffe0f, 0x1ff, 0, uint32_t(-0x1ff), 3});
  kind_body_setup(e, KindBody{kBodyOffset, kRadius, kWallTop, kWallBottom, kProbeTop, kProbeBottom,
                              kCollisionMask, kRadius, kHeight});
  enemy_shapes_set(e->kind, kRadius, kHeight, kLieRadius, kHeight);
  kind_volumes_setup(e, kVolumes, 2);
  kind_hit_fx_set(e, Em28HitFx, g_fx);
  e->busy = 0;
  enemy_think_set(e, 0);
  // The body set up above starts at kBodyOffset, so the kind block must fit in the first 0x40
  // bytes or this reset would overwrite it.
  em28_kw(e) = Em28KindWork{};
}

// Runs one frame: undoes the draw scaling, takes hits, thinks, pushes, then runs the state's step.
// Hits come before thinking so that a reaction just entered isn't replaced by a new choice.
void em28_main(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  if (Model* m = e->model.get()) {
    // em28_extra_cb left these rows multiplied by the scale and kept the unscaled height in
    // scale.w. Without this step a row scaled by 1.2 would be scaled again to 1.44.
    for (int r = 0; r < 3; ++r) normalise_row(m->root.row[r]);
    m->root.row[3].y = e->scale.w;
  }
  // A hit that leaves the action running returns 0, so thinking can still go on; busy blocks it,
  // as react_die uses it.
  if (em28_hit_step(e) == 0 && e->busy == 0) kind_call(kThink, e->think_mode, e);
  obj_push_step(e);
  kind_call(kStates, e->state, e);
}

void em28_draw_cb(GameObject* o) {
  // The marks are set or cleared on each call from the motion's current keys, so the guard ends
  // with the key and needs no reset of its own.
  if (act::motion_keys(o) & kKeyGuard)
    hit_volume_set_flags(o, kGuardMarks);
  else
    hit_volume_clear_flags(o, kGuardMarks);
  kind_volumes_refresh(o);
}

void em28_extra_cb(GameObject* o) {
  Model* m = o->model.get();
  if (m == nullptr) return;
  // Saved before the height is scaled below; em28_main writes it back on its next run.
  o->scale.w = m->root.row[3].y;
  const float s[3] = {o->scale.x, o->scale.y, o->scale.z};
  for (int r = 0; r < 3; ++r) {
    m->root.row[r].x *= s[r];
    m->root.row[r].y *= s[r];
    m->root.row[r].z *= s[r];
  }
  m->root.row[3].y *= o->scale.y;
}

uint8_t em28_strike_cb(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  GameObject* player = obj_player();
  if (player == nullptr) return enemy_strike_window_test(o);
  if (std::fabs(player->position.y - e->position.y) > kWindowHeight) return kWindowNone;
  const MotionController* c = act::controller(o);
  // A zero turn step means the enemy already faces the player within kWindowFacing. The tests run
  // left to right, so c is checked for null before its motion is read.
  const bool spinning = e->target_hdist < kWindowReach && (e->hit_state & act::kHsAttack) &&
                        c != nullptr && c->motion == kSpinMotion &&
                        obj_turn_step_to_point(e, player->position.x, player->position.z,
                                               kWindowFacing) == 0;
  if (!spinning) return enemy_strike_window_test(o);
  // During the spin the player's kind decides: 0, 1 and 3 get kWindowOpen, 2 gets its own value,
  // and other kinds get no window.
  switch (player->kind) {
    case 0:
    case 1:
    case 3:
      return kWindowOpen;
    case 2:
      return kWindowOpenFor2;
    default:
      return kWindowNone;
  }
}
