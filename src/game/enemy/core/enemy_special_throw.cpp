/*
 * Carries an enemy through the part of a throw that does not depend on which action plays it. The
 * caller starts the motion before throw_setup, which holds the posture of the current motion
 * controller. throw_slide_to leaves a shift per frame in move_vel, and throw_slide_step adds it
 * during the slide frames, so nothing else may write move_vel in between. The step is never
 * changed here: the calling action acts on the result of throw_landing.
 */
#include "game/enemy/core/enemy_special_throw.h"

#include "class/c_motion.h"
#include "game/effect/effect_services.h"
#include "game/enemy/core/enemy_hit_player.h"
#include "game/enemy/core/enemy_hit_record.h"
#include "game/enemy/core/enemy_seams.h"
#include "game/enemy/core/enemy_special_common.h"
#include "game/object/obj_angle_heading.h"
#include "game/object/object_manager.h"

namespace special {

namespace {

constexpr uint32_t kBodyThrown = 0x240;  // no pushing against the player and the other enemies
constexpr uint32_t kHsThrown = 0x28;
constexpr uint8_t kTargetStanding = 3;
constexpr uint32_t kThrownPartKind = 0xff;
constexpr uint16_t kThrownPartFlag = 0x1;
constexpr float kSlideFrames = 15.0f;
constexpr int32_t kSlideFirst = 10, kSlideLast = 24;
constexpr uint32_t kSparkA = 0x10002, kSparkB = 0x10003;
constexpr uint32_t kHitFlagThrown = 0x40000;
constexpr uint8_t kChallengeThrow = 7;

}  // namespace

void throw_setup(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  // Death means hp below 0; an enemy with exactly 0 still counts as alive here and in
  // throw_landing.
  if (e->hp < 0) enemy_death_start(o);
  enemy_shape_lying(o, 6);
  const Vec4& from = o->last_hit.attacker_position;
  obj_set_yaw_matrix(o, obj_angle_to_point(o, from.x, from.z));
  if (MotionController* c = o->motion_links.motion_current.get()) motion_posture_hold(c);
  e->body_flags |= kBodyThrown;
  e->hit_state = kHsThrown;
  e->target_level = kTargetStanding;
  e->act_index = 0;
  e->no_hit_frames = kNoHitSpecial;
  e->busy = 1;
  // The part is optional: the throw goes on without it.
  if (GameObject* part = enemy_part_create(o, kThrownPartKind, 0)) {
    static_cast<PartObject*>(part)->part_flags |= kThrownPartFlag;
  }
}

// A negative distance gives a point behind the player. With no player the point is measured from
// the origin at yaw 0.
void throw_point_ahead(GameObject*, float distance, float* x, float* z) {
  const GameObject* p = obj_player();
  Vec4 at = p != nullptr ? p->position : Vec4{0, 0, 0, 1};
  obj_offset_rotated(at, Vec4{0.0f, 0.0f, distance, 0.0f}, p != nullptr ? p->angles.y : 0);
  *x = at.x;
  *z = at.z;
}

// A gap of 150 gives 10 per call, which the 15 motion frames from 10 to 24 add up to the full
// distance if each is met once.
void throw_slide_to(GameObject* o, float x, float z) {
  EnemyObject* e = enemy_of(o);
  e->move_vel.x = (x - o->position.x) / kSlideFrames;
  e->move_vel.z = (z - o->position.z) / kSlideFrames;
}

void throw_slide_step(GameObject* o) {
  const int32_t f = motion_frame(o);
  if (f < kSlideFirst || f > kSlideLast) return;
  const EnemyObject* e = enemy_of(o);
  o->position.x += e->move_vel.x;
  o->position.z += e->move_vel.z;
}

bool throw_landing(GameObject* o) {
  if (enemy_hit_state_by_motion(o, 0) == 0) return false;
  EnemyObject* e = enemy_of(o);
  fx12_spawn_spark(&o->position, kSparkA, 0);
  fx12_spawn_spark(&o->position, kSparkB, 0);
  hit_flags(o) &= ~kHitFlagThrown;
  enemy_se_voice(o, 0);
  if (challenge_running()) enemy_challenge_trigger(o, kChallengeThrow);
  // A dead enemy keeps the flags, so its body goes on without pushing.
  if (e->hp >= 0) e->body_flags &= ~kBodyThrown;
  return true;
}

}  // namespace special
