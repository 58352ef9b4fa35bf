// The appearance from a hiding place above: the enemy waits unseen, emerges, is shown and falls
// to the floor under it, where it lands with effects and a shake. A point with no floor under it
// would let the enemy fall for ever, busy, out of reach and still counted among the enemies to
// beat: the fall is bounded, and an enemy that finds no floor by then is removed.
#include "diag/dbg_output.h"
#include "game/enemy/core/enemy.h"
#include "game/enemy/core/enemy_act_common.h"
#include "game/enemy/core/enemy_act_emerging.h"
#include "game/enemy/core/enemy_actions.h"
#include "game/enemy/core/enemy_damage.h"
#include "game/enemy/core/enemy_hit_internal.h"
#include "game/enemy/core/enemy_seams.h"
#include "game/object/collision_probe.h"
#include "game/object/collision_world.h"
#include "sdk/vu0_math.h"

namespace {

constexpr uint16_t kAppearCountLimit = 600;
constexpr uint32_t kHidingPartKind = 0xff;
constexpr uint32_t kHidingPartVariant = 0;
constexpr uint8_t kNoHitFrames = 2;
constexpr uint8_t kBodyAttackGuard = 2;
constexpr int16_t kSlowFallFrames = 22;
constexpr int16_t kFastFallFramesMost = 120;
constexpr float kSlowSpeed = -4.0f, kSlowAccel = -0.3f;
constexpr float kFastSpeed = -20.0f, kFastAccel = -1.5f;
constexpr int32_t kLandShapeFrames = 6;
constexpr uint32_t kLandBlend = 3;
constexpr int32_t kShakeMode = 0;
constexpr uint8_t kWaitWindow = 1, kEffect = 2, kHidden = 3, kSlowFall = 4, kFastFall = 5,
                  kLanded = 6, kOver = 7;

void fall(EnemyObject* e) {
  e->countdown = kBodyAttackGuard;
  e->position.y += e->move_vel.y;
  e->move_vel.y += e->move_accel.y;
}

bool in_view(const Vec4& point) { return Vu0PointOutsideClipPlanes(point, 0.0f) == 0; }

// The floor under the enemy, when it lies above the enemy's height.
bool floor_reached(EnemyObject* e, float* height) {
  return collision_ground_height(collision_world(), e->position, height, nullptr) == 0 &&
         *height > e->position.y;
}

void land(EnemyObject* e, const ActAppear3* r, float height) {
  // Nothing counts an enemy's hit guard down: the landing lets the body attack go off.
  e->countdown = 0;
  e->position.y = height;
  e->move_vel.y = 0.0f;
  e->move_accel.y = 0.0f;
  act::shape_standing(e, kLandShapeFrames);
  e->coll_flags &= ~act::kCollNoFloor;
  e->body_flags &= ~act::kBodyHidden;
  act::motion_start(e, r->landing_motion, kLandBlend, 0, act::kModeRoot);
  if (in_view(e->position)) {
    enemy_dust_sparks(e);
    enemy_shake_request(kShakeMode, r->shake[0], r->shake[0], r->shake[1]);
  }
  act::emerging_end(e);
  enemy_think_set(e, r->think[0], r->think[1], r->think[2], 0);
}

}  // namespace

int32_t enemy_act_appear3(GameObject* o, const ActAppear3* r) {
  EnemyObject* e = enemy_of(o);
  float height = 0.0f;
  switch (e->step) {
    case 0:
      act::motion_start(e, r->motion, 0, 0, act::kModeRoot);
      act::shape_lying(e, 1);
      e->coll_flags |= act::kCollNoFloor;
      e->body_flags |= act::kBodyHidden;
      e->busy = 1;
      e->no_hit_frames = kNoHitFrames;
      e->step = kWaitWindow;
      return 0;
    case kWaitWindow: {
      const EnemyWindow w{r->facing_window, 0, 0, kAppearCountLimit};
      if (enemy_target_in_window(e, &w) == 0) return 0;
      // The part is optional: the appearance goes on without it. The body strikes what it
      // falls on until it has landed.
      e->body_attack_on = 1;
      e->countdown = kBodyAttackGuard;
      enemy_part_create(e, kHidingPartKind, kHidingPartVariant);
      e->step = kEffect;
      return 0;
    }
    case kEffect:
      act::emerging_begin(e, 0, r->effect_b, r->effect_a, 0.0f, 0.0f);
      e->turn_count = act::kEmergeFrames;
      e->step = kHidden;
      return 0;
    case kHidden:
      if (--e->turn_count > 0) return 0;
      enemy_reveal(e);
      e->move_vel.y = kSlowSpeed;
      e->move_accel.y = kSlowAccel;
      e->turn_count = kSlowFallFrames;
      e->step = kSlowFall;
      return 0;
    case kSlowFall:
      fall(e);
      if (--e->turn_count > 0) return 0;
      e->move_vel.y = kFastSpeed;
      e->move_accel.y = kFastAccel;
      e->turn_count = kFastFallFramesMost;
      e->step = kFastFall;
      return 0;
    case kFastFall:
      if (floor_reached(e, &height)) {
        land(e, r, height);
        e->step = kLanded;
        return 0;
      }
      fall(e);
      if (--e->turn_count > 0) return 0;
      DbgReportOnce("enemy fall without floor", e->kind);
      enemy_remove(e);
      return 1;
    case kLanded:
      if (!act::motion_advance(e)) return 0;
      e->busy = 0;
      e->body_attack_on = 0;
      e->step = kOver;
      return 1;
    default:
      return 0;
  }
}
