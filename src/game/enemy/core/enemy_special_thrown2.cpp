// The second throw's form: thrown to the landing point or placed ahead of the player, a
// follow-up motion, then up again or dissolved; any other attack only knocks it back.
#include "class/c_motion.h"
#include "game/enemy/core/enemy_hit_record.h"
#include "game/enemy/core/enemy_seams.h"
#include "game/enemy/core/enemy_special_common.h"
#include "game/enemy/core/enemy_special_throw.h"
#include "game/object/obj_angle_heading.h"
#include "game/object/obj_vertex_copy.h"

namespace {

using namespace special;

constexpr uint8_t kTargetLying = 1, kTargetStanding = 3;
constexpr uint32_t kHsReaction = 0x8;
constexpr uint8_t kNoHitKnocked = 10;
constexpr int32_t kFacingWindow = 1024;

enum : uint8_t { kStart, kFollowUp, kLanding, kRising, kCopy, kDissolve };

// Only x and z are replaced; the height stays as it was.
void place_ahead(GameObject* o) {
  float x = 0, z = 0;
  throw_point_ahead(o, kThrowPlacement, &x, &z);
  o->position.x = x;
  o->position.z = z;
}

void turn_round(GameObject* o) { obj_set_yaw_matrix(o, (o->angles.y + kHalfTurn) & 0xfff); }

// The two placed throws move the enemy at once, and the forward one prepares a slide. Any other
// attack skips throw_setup and goes straight to kRising, where its reaction motion plays out.
int32_t start(GameObject* o, const ActThrown2* r) {
  EnemyObject* e = enemy_of(o);
  // follow_up also slides an enemy that was placed, so the zero speed keeps it where it was put.
  e->move_vel = Vec4{0, 0, 0, 0};
  const uint8_t attack = hit_attack_id(o);
  if (attack == kThrowForward) {
    motion_start(o, r->thrown_motion[0], 3, 0, kModeRoot);
    float x = 0, z = 0;
    throw_point_ahead(o, kThrowLanding, &x, &z);
    throw_slide_to(o, x, z);
    o->step = kFollowUp;
  } else if (attack == kThrowPlace || attack == kThrowBack) {
    motion_start(o, r->thrown_motion[attack == kThrowPlace ? 1 : 2], 3, 0, kModeRoot);
    place_ahead(o);
    o->step = attack == kThrowPlace ? kFollowUp : kLanding;
  } else {
    const Vec4& from = o->last_hit.attacker_position;
    // The window of 1024 is a quarter of the 4096 units in a turn. A result of 0 counts as the
    // attacker being ahead and selects the second motion of the pair.
    const bool ahead = obj_turn_step(o, obj_angle_to_point(o, from.x, from.z), kFacingWindow) == 0;
    motion_start(o, r->other_motion[ahead ? 1 : 0], 3, 0, kModeRoot);
    e->hit_state = kHsReaction;
    e->target_level = kTargetStanding;
    e->no_hit_frames = kNoHitKnocked;
    e->busy = 1;
    o->step = kRising;
    return 0;
  }
  throw_setup(o);
  return 0;
}

// The slide is applied before the motion advances, so it uses the frame reached by the previous
// call. Only the forward throw is turned round when the follow-up motion starts.
void follow_up(GameObject* o, const ActThrown2* r) {
  throw_slide_step(o);
  if (!motion_advance(o)) return;
  motion_start(o, r->follow_up_motion, 0, 0, kModeRoot);
  if (hit_attack_id(o) == kThrowForward) turn_round(o);
  o->step = kLanding;
}

// Landing may change the step to kCopy, so the get-up part runs only if the motion has ended and
// the step is still kLanding. A dead enemy whose vertex copy could not be made is ended there
// instead.
int32_t landing(GameObject* o, const ActThrown2* r) {
  EnemyObject* e = enemy_of(o);
  const bool ended = motion_advance(o);
  if (throw_landing(o)) {
    enemy_shake_request(0, 0, 2048, 25);
    if (e->hp < 0) {
      if (obj_vertex_copy_init(o) != 0) o->step = kCopy;
      enemy_rumble(4, 4);
    } else {
      enemy_rumble(0, 6);
    }
  }
  if (!ended || o->step != kLanding) return 0;
  if (e->hp < 0) return body_end(o);
  motion_start(o, r->get_up_motion, 0, 0, kModeRoot);
  if (MotionController* c = o->motion_links.motion_current.get()) motion_posture_reset(c);
  e->target_level = kTargetLying;
  if (hit_attack_id(o) == kThrowBack) turn_round(o);
  o->step = kRising;
  return 0;
}

}  // namespace

int32_t enemy_act_thrown2(GameObject* o, const ActThrown2* r) {
  EnemyObject* e = enemy_of(o);
  // kRising is left out so that the 10 frames given to a knocked-back enemy are not overwritten.
  // kStart sets its own value, through throw_setup for the throws.
  if (o->step != kStart && o->step != kRising) e->no_hit_frames = kNoHitSpecial;
  switch (o->step) {
    case kStart:
      return start(o, r);
    case kFollowUp:
      follow_up(o, r);
      return 0;
    case kLanding:
      return landing(o, r);
    case kRising:
      enemy_hit_state_by_motion(o, 1);
      if (!motion_advance(o)) return 0;
      e->busy = 0;
      return 1;
    case kCopy:
      if (obj_vertex_copy_flip(o) != 0) o->step = kDissolve;
      return 0;
    // There is no extra wait here: disposal starts on the call after the flip succeeds.
    default:
      if (enemy_dispose_step(o) == 0) return 0;
      return body_end(o);
  }
}
