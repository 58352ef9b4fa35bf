// The reactions that put the enemy on the ground and let it get up again: the knock-down, the
// fall in place and the flinch with a push. The fall's down key lays it down, the get-up
// motion's key stands it up (enemy_hit_state_by_motion); a body takes the death path instead of
// getting up.
#include "game/enemy/core/enemy_act_common.h"
#include "game/enemy/core/enemy_actions.h"
#include "game/enemy/core/enemy_damage.h"
#include "game/object/obj_angle_heading.h"

namespace {

constexpr uint32_t kFallBlend = 4, kDownFallBlend = 8, kGetUpBlend = 4, kPushGetUpBlend = 3;
constexpr int16_t kLyingHeld = 10;
// The steps' numbers.
constexpr uint8_t kFalling = 1, kLyingCount = 2, kGettingUp = 3, kDone = 4, kDissolving = 5;

// Steps 2 and 3 of the knock-down and the flinch with a push: the count while the get-up motion
// plays, then its end.
int32_t get_up_run(EnemyObject* e) {
  // The get-up motion is already running in this step; its end is not looked at until the count is
  // out. A count of 0 or 1 both take a single call.
  if (e->step == kLyingCount) {
    act::motion_advance(e);
    if (e->turn_count > 0) --e->turn_count;
    if (e->turn_count <= 0) e->step = kGettingUp;
    return 0;
  }
  if (e->step != kGettingUp) return 0;
  enemy_hit_state_by_motion(e, 1);
  if (!act::motion_advance(e)) return 0;
  // Set before finish so that a further call falls through to the 0 above instead of finishing
  // twice.
  e->step = kDone;
  return act::finish(e);
}

// Undoes what the fall set up: the off-ground bits go, and the no-hit count of 255 drops to 0. The
// caller sets the step itself.
void get_up_start(EnemyObject* e, uint16_t motion, uint32_t blend) {
  act::motion_start(e, motion, blend, 0, act::kModeRoot);
  e->hit_state &= ~act::kHsOffGround;
  e->no_hit_frames = 0;
}

}  // namespace

int32_t enemy_act_knockdown(GameObject* o, const ActKnockdown* r, uint16_t blend, int16_t turn) {
  EnemyObject* e = enemy_of(o);
  if (e->step == 0) {
    act::reaction_begin(e);
    // Tested before the fall starts: a dissolving body keeps the motion it already had and gets no
    // push and no lying time. reaction_begin has run by then, so busy and the reaction bit are set
    // either way.
    if (act::dissolve_at_once(e)) {
      e->step = kDissolving;
      return 0;
    }
    act::motion_start(e, r->fall_motion, kFallBlend, 0, act::kModeRootKeep);
    e->act_index = r->act_index;
    // The lying time is drawn once here but is first counted down after the fall, in get_up_run.
    e->turn_count = act::lying_time(r->lying_frames);
    e->target_level = act::kTargetOffFeet;
    e->no_hit_frames = act::kNeverHit;
    act::push(e, r->push_distance, r->push_frames);
    e->step = kFalling;
    return 0;
  }
  if (e->step == kDissolving) return act::dissolve_step(e);
  if (e->step != kFalling) return get_up_run(e);
  enemy_hit_state_by_motion(e, 0);
  if (!act::motion_advance(e)) return 0;
  // The fall is played out before hp is tested, so an enemy that dies while falling also takes
  // this path and never starts the get-up motion.
  if (e->hp < 0) return act::death_path(e);
  get_up_start(e, r->get_up_motion, blend);
  // The turn is relative to the current yaw and wrapped to 12 bits: 3500 + 1024 = 4524 becomes
  // 428.
  if (turn != 0) obj_set_yaw(e, (e->angles.y + turn) & 0xfff);
  e->step = kLyingCount;
  return 0;
}

int32_t enemy_act_down_motion(GameObject* o, const ActDownMotion* r) {
  EnemyObject* e = enemy_of(o);
  switch (e->step) {
    case 0:
      act::motion_start(e, r->fall_motion, kDownFallBlend, 0, act::kModeNoRoot);
      act::reaction_begin(e);
      e->body_flags &= ~act::kBodyNoPush;
      e->turn_count = act::lying_time(r->lying_frames);
      e->target_level = act::kTargetOffFeet;
      // Zero glide frames in place of the default 6.
      act::shape_lying(e, 0);
      // Only a body gets the 255 here; a living enemy keeps the no-hit count it had until the fall
      // ends.
      if (e->hp < 0) e->no_hit_frames = act::kNeverHit;
      e->step = kFalling;
      return 0;
    case kFalling:
      enemy_hit_state_by_motion(e, 0);
      if (!act::motion_advance(e)) return 0;
      if (e->hp < 0) return act::death_path(e);
      e->hit_state &= ~act::kHsOffGround;
      e->target_level = act::kTargetLying;
      e->no_hit_frames = 0;
      e->step = kLyingCount;
      return 0;
    case kLyingCount:
      act::motion_advance(e);
      enemy_hit_state_by_motion(e, 1);
      // As long as timer_b runs, the count is pinned at 10, replacing the drawn lying time. Once
      // timer_b is 0 the get-up starts on the tenth call.
      if (e->timer_b != 0) {
        e->turn_count = kLyingHeld;
        return 0;
      }
      if (e->turn_count > 0) --e->turn_count;
      if (e->turn_count > 0) return 0;
      // Unlike the knock-down, the get-up motion starts after the count, not before it, so the
      // enemy stays down for the whole lying time.
      act::motion_start(e, r->get_up_motion, kGetUpBlend, 0, act::kModeRoot);
      e->step = kGettingUp;
      return 0;
    case kGettingUp:
      enemy_hit_state_by_motion(e, 1);
      if (!act::motion_advance(e)) return 0;
      e->step = kDone;
      return act::finish(e);
    default:
      return 0;
  }
}

// Follows the knock-down's steps and shares get_up_run, but has no dissolve test and no turn, and
// takes the fall's blend and start frame from the record.
int32_t enemy_act_flinch_push(GameObject* o, const ActFlinchPush* r) {
  EnemyObject* e = enemy_of(o);
  if (e->step == 0) {
    act::motion_start(e, r->motion, r->blend, r->start_frame, act::kModeRoot);
    act::reaction_begin(e);
    e->turn_count = act::lying_time(r->lying_frames);
    e->act_index = r->act_index;
    e->target_level = act::kTargetOffFeet;
    e->no_hit_frames = act::kNeverHit;
    act::push(e, r->push_distance, r->push_frames);
    e->step = kFalling;
    return 0;
  }
  if (e->step != kFalling) return get_up_run(e);
  // The hit state is updated from the motion before the advance, so the frame that ends the fall
  // is still read.
  enemy_hit_state_by_motion(e, 0);
  if (!act::motion_advance(e)) return 0;
  if (e->hp < 0) return act::death_path(e);
  get_up_start(e, r->get_up_motion, kPushGetUpBlend);
  e->step = kLyingCount;
  return 0;
}
