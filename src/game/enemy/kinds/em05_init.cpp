// em05's set-up, its draw hook and its strike window.
#include <cstring>

#include "base/rand.h"
#include "class/c_model.h"
#include "class/c_model_ops.h"
#include "class/c_motion.h"
#include "game/effect/effect_services.h"
#include "game/effect/joint_position.h"
#include "game/enemy/core/enemy.h"
#include "game/enemy/core/enemy_act_common.h"
#include "game/enemy/core/enemy_damage.h"
#include "game/enemy/kinds/em05_internal.h"
#include "game/enemy/core/kind_setup.h"
#include "game/object/collision_sphere.h"
#include "game/object/hit_volume.h"
#include "game/object/obj_angle_heading.h"
#include "game/object/object_code.h"
#include "game/object/object_manager.h"
#include "game/object/object_shared.h"

namespace {

// Sets up an armed enemy and keeps its hit volumes and strike window in step with its motion.
// em05_init binds motion, body, collision sphere, volumes and two weapon trails, and registers
// em05_draw and em05_strike_window as callbacks. From then on the draw hook turns the volumes on
// or off by no_hit_frames, and for the shielded form marks them as guarding. The window callback
// adjusts the common strike result for two attack motions.
constexpr uint16_t kObjStepsAlways = 0x4, kObjShown = 0x42;
constexpr uint16_t kJointTranslation = 0x8000;
constexpr uint8_t kHitFx[4] = {40, 13, 14, 11};
constexpr uint32_t kBodyOffset = 0;
constexpr KindMotionBinding kBinding{0xffe0f, 0x7e0001ff, 0, 0x1fffe01, 0};
constexpr KindBody kBody{kBodyOffset, 50.0f, 150.0f, -50.0f, 150.0f, -200.0f,
                         0x1f001100, 45.0f, 140.0f};
constexpr KindVolume kVolumes[2] = {
    {0, {0.0f, -30.0f, 5.0f, 1.0f}, 25.0f, 0},
    {11, {0.0f, 0.0f, 0.0f, 1.0f}, 50.0f, 0x80000000},
};
constexpr uint8_t kTrailJoint = 13;
constexpr uint16_t kTrailWidth = 40;
struct TrailLook {
  uint32_t colour;
  Vec4 offsets[2];
};
constexpr TrailLook kTrails[2] = {
    {0x4000407f, {{7.9f, 8.5f, 13.0f, 1.0f}, {-7.9f, 8.5f, 13.0f, 1.0f}}},
    {0x405fd738, {{5.0f, 5.0f, 15.0f, 1.0f}, {-5.0f, 5.0f, 15.0f, 1.0f}}},
};
// Styles of a trail of the first and of the second kind.
constexpr uint8_t kTrailStyles[2] = {0x00, 0x01};

constexpr uint32_t kGuardMarks = 0x18;
constexpr uint32_t kMotionGuard = 0x10000000;
constexpr int32_t kGuardWindow = 568;
constexpr uint32_t kWindowMotionA = 0x54, kWindowMotionB = 0x56;

void sphere_centre(EnemyObject* e) {
  const Model* m = e->model.get();
  // With no model or no joints, the spheres already set are left as they are, because the clearing
  // comes after this test.
  if (m == nullptr || m->joint_count == 0) return;
  collision_spheres_clear(e);
  Vec4 size{45.0f, 140.0f, 0.0f, 1.0f};
  const Vec4 offset{0.0f, 0.0f, 10.0f, 1.0f};
  collision_sphere_add(e, &size, model_world_matrix(m, 0), &offset);
}

}  // namespace

namespace em05 {

uint32_t rnd() { return rand_int32(); }


}  // namespace em05

void em05_init(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  e->flags |= kObjStepsAlways;
  // Child slots may be empty, so each is tested before its shown bits are cleared.
  for (auto& slot : e->children)
    if (GameObject* child = slot.get()) child->flags &= uint16_t(~kObjShown);
  e->coll_flags = 0;
  e->hit_state = 0;
  e->target_level = 0;
  e->frame_hook = obj_code_register(em05_draw);
  e->strike_window_cb = enemy_window_cb_register(em05_strike_window);
  kind_bind_motion(e, kBinding);
  if (e->lod >= 0) obj_lod_refresh(e);
  kind_body_setup(e, kBody);
  // Must follow the body setup, since it clears the collision spheres and puts in one tied to
  // joint 0, set 10 forward.
  sphere_centre(e);
  enemy_shapes_set(e->kind, 45.0f, 140.0f, 10.0f, 40.0f);
  kind_volumes_setup(e, kVolumes, 2);
  // Copies four bytes, so effect_params must hold at least that many.
  std::memcpy(e->effect_params, kHitFx, sizeof(kHitFx));
  const TrailLook& look = kTrails[em05::shielded(e) ? 1 : 0];
  // Both trails hang on joint 13 with offsets mirrored in x, one to each side. The shielded form
  // differs in colour and offsets, not in joint or width.
  for (uint32_t i = 0; i < 2; ++i)
    fx10_spawn_trail(e, kTrailStyles[i], kTrailJoint, kTrailWidth, look.colour, &look.offsets[i]);
  e->busy = 0;
  enemy_think_set(e, 0);
}

void em05_draw(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  // While no_hit_frames runs, the volumes are off and the guard marks stay as they were; they are
  // worked out again on the first call after it ends.
  if (e->no_hit_frames != 0) {
    hit_volume_disable_all(e);
  } else {
    hit_volume_enable_all(e);
    if (em05::shielded(e)) {
      // Guarding needs both the turn test against the target's angle, with a window of about 50
      // degrees, and the guard key in the motion. Losing either clears the marks on that call.
      const bool guards = obj_turn_step(e, e->target_angle, kGuardWindow) == 0 &&
                          (act::motion_keys(e) & kMotionGuard) != 0;
      if (guards)
        hit_volume_set_flags(e, kGuardMarks);
      else
        hit_volume_clear_flags(e, kGuardMarks);
    }
  }
  // Comes after the enabling and marking, so the update works with this call's settings.
  hit_volume_update(e);
  if (e->lod >= 0) obj_lod_update(e);
}

uint8_t em05_strike_window(GameObject* o) {
  const uint8_t open = enemy_strike_window_test(o);
  // Any result other than an open strike passes through untouched, so the motion and the player
  // matter only while a strike is open.
  if (open != kWindowStrike) return open;
  MotionController* c = act::controller(o);
  // The low byte alone is compared, so 0x154 counts as 0x54. Without a controller the motion is 0,
  // which matches neither and returns the common result.
  const uint32_t motion = c != nullptr ? motion_get_current_motion(c) & 0xff : 0;
  if (motion != kWindowMotionA && motion != kWindowMotionB) return open;
  GameObject* player = obj_player();
  if (player == nullptr) return open;
  // What 2 and 1 mean is the player's strike code's; they pass on unchanged.
  switch (player->kind) {
    case 0: return 2;
    case 1:
    case 3: return 1;
    default: return open;
  }
}
