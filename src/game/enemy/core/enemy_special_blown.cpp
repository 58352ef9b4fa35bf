// Blown away: the enemy flies, slides on in a held push, stops against a wall or lands, lies a
// while and gets up, or dissolves at once when the hit ends a body.
#include "game/enemy/core/enemy_damage.h"
#include "game/enemy/core/enemy_hit_record.h"
#include "game/enemy/core/enemy_special_common.h"
#include "game/object/object_shared.h"

namespace {

using namespace special;

constexpr uint32_t kBlownBlend = 4, kGetUpBlend = 8;
constexpr uint32_t kHsBlown = 0xa;

enum : uint8_t { kStart, kFlying, kSliding, kLanding, kLying, kRising, kDissolve = 10 };

// The lying time is worked out here but first used in kLying: it waits in turn_count until
// lie_until_up counts it down.
void start(GameObject* o, const ActBlown* r) {
  EnemyObject* e = enemy_of(o);
  motion_start(o, r->blown_motion, kBlownBlend, 0, kModeRoot);
  e->hit_stop = hit_stun(o);
  e->busy = 1;
  e->hit_state = kHsBlown;
  e->turn_count = act::lying_time(r->lying_frames);
  e->act_index = r->act_index;
  e->target_level = act::kTargetOffFeet;
  e->no_hit_frames = kNoHitFlying;
  // A body that dissolves at once skips flight, landing and lying, so fade_out alone brings it to
  // its end.
  o->step = act::dissolve_at_once(o) ? kDissolve : kFlying;
}

// Steps 1 and 2 against a wall; true when it struck one.
bool against_wall(GameObject* o, const ActBlown* r) {
  if (!wall_contact(o)) return false;
  EnemyObject* e = enemy_of(o);
  motion_start(o, r->wall_motion, kBlownBlend, 0, kModeRoot);
  // Assigned rather than or-ed, so the flight's kHsBlown bits do not outlast the wall hit.
  e->hit_state = act::kHsReaction;
  e->act_index = r->wall_act_index;
  // chain_index is how the get-up motion reaches lie_until_up. The wall's choice is stored here
  // and the normal one at the end of flying, so the landing and lying steps need not know how the
  // flight ended.
  e->chain_index = r->wall_get_up_motion;
  o->step = kLanding;
  wall_challenge(o);
  return true;
}

// The held push starts only when the blown motion has ended; from then on its frames, not the
// motion, time the slide.
void flying(GameObject* o, const ActBlown* r) {
  EnemyObject* e = enemy_of(o);
  if (motion_advance(o)) {
    obj_push_start_hold(o, float(r->push_distance), r->push_frames, kPushFromAttacker);
    e->chain_index = r->get_up_motion;
    o->step = kSliding;
  }
  enemy_hit_state_by_motion(o, 0);
}

// The motion's end is ignored here: the slide lasts until push_frames is 0, and only then does the
// second motion begin.
void sliding(GameObject* o, const ActBlown* r) {
  EnemyObject* e = enemy_of(o);
  motion_advance(o);
  if (e->push_frames != 0) return;
  motion_start(o, r->second_motion, kBlownBlend, 0, kModeRoot);
  e->hit_state = act::kHsReaction;
  o->step = kLanding;
}

// Shared by the wall hit and the normal landing. Death is decided only when the motion has ended,
// and only for hp below 0: an enemy with exactly 0 lies down and gets up.
int32_t landing(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  const bool ended = motion_advance(o);
  enemy_hit_state_by_motion(o, 0);
  if (!ended) return 0;
  if (e->hp < 0) return act::death_path(o);
  lie_down(e);
  o->step = kLying;
  return 0;
}

}  // namespace

int32_t enemy_act_blown(GameObject* o, const ActBlown* r) {
  EnemyObject* e = enemy_of(o);
  switch (o->step) {
    case kStart:
      start(o, r);
      return 0;
    case kFlying:
    case kSliding:
      // Renewed on each frame of flight and slide; landing no longer renews it, and lie_down
      // finally clears it.
      e->no_hit_frames = kNoHitFlying;
      if (against_wall(o, r)) return 0;
      if (o->step == kFlying) {
        flying(o, r);
      } else {
        sliding(o, r);
      }
      return 0;
    case kLanding:
      return landing(o);
    case kLying:
      if (lie_until_up(o, kGetUpBlend)) o->step = kRising;
      return 0;
    case kRising:
      return get_up_step(o);
    case kDissolve:
      return fade_out(o, r->second_motion, kBlownBlend);
    default:
      return body_end(o);
  }
}
