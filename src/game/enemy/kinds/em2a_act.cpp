// em2a's steps: the appearance, the latch (flight to the host, the cling with its drain, the
// flight away), the reaction every hit code shares, and the hit step that throws it up.
#include <algorithm>

#include "base/calc.h"
#include "base/rand.h"
#include "game/effect/joint_position.h"
#include "game/enemy/core/enemy_act_common.h"
#include "game/enemy/core/enemy_actions.h"
#include "game/enemy/core/enemy_damage.h"
#include "game/enemy/core/enemy_hit_record.h"
#include "game/enemy/kinds/em2a.h"
#include "game/object/obj_angle.h"
#include "game/object/obj_angle_heading.h"
#include "game/object/object_manager.h"
#include "game/object/object_shared.h"
#include "game/player/character_records.h"
#include "game/sound/sound_services.h"
#include "sdk/vu0_math.h"

namespace {

// leave_dist draws one of these with the low two bits of a random number.
constexpr float kLeaveDists[4] = {500.0f, 450.0f, 400.0f, 350.0f};
constexpr float kArrived = 20.0f, kFlySpeed = 3.0f;
constexpr int16_t kGiveUp = 300, kClingFrames = 180;
constexpr int32_t kPitchStep = 48, kYawStep = 64;
constexpr uint32_t kWingSound = 0x0a002a02, kClingSound = 0x0b002a02;
constexpr int32_t kDrain = 3, kDrainEvery = 8, kPadExtra = 4;
// The player's own damage never leaves its hit points below -1; the drain keeps the same floor.
constexpr int32_t kHpFloor = -1;
constexpr uint8_t kBobHold = 4, kBobRest = 0;
enum : uint8_t { kLatchStart, kFlyTo, kCling, kFlyAway, kLatchDone };

// Requests the sound at joint 0, starting from the object's own position.
void sound_at_joint0(GameObject* o, uint32_t id) {
  Vec4 at = o->position;
  joint_world_position(o, 0x8000, &at);
  se_request(id, 0, &at, 0, 0, 0, 0);
}

float leave_dist() { return kLeaveDists[rand_int32() & 3]; }

// One flight step toward the attach point, or away from it (up, never down).
void fly(EnemyObject* e, bool away) {
  Em2aKindWork& w = em2a_kw(e);
  // During flight turn_angle serves as a step counter, not as an angle: the wing sound comes on
  // every eighth step.
  if ((++e->turn_angle & 7) == 0) sound_at_joint0(e, kWingSound);
  const Vec4 v{w.attach_point.x - e->position.x, w.attach_point.y - e->position.y,
               w.attach_point.z - e->position.z, 0.0f};
  // Both angles come packed in one word, pitch in the low half and yaw in the high half:
  // 0x04000010 is pitch 0x10 and yaw 0x400.
  const uint32_t angles = calc_vec_to_angles(v);
  w.fly_pitch = uint16_t(angles & 0xffff);
  w.fly_yaw = uint16_t(angles >> 16);
  angle_step_toward(e->angles.x, w.fly_pitch, kPitchStep);
  angle_step_toward(e->angles.y, w.fly_yaw, kYawStep);
  // The half turn goes into the movement matrix only. The pest's own angles keep steering to the
  // attach point in both modes.
  const int32_t turn = away ? act::kHalfTurn : 0;
  Mat4 m;
  calc_rot_matrix_xy(m, e->angles.x + turn, e->angles.y + turn);
  Vec4 step;
  Vu0ApplyMatrix(step, m, Vec4{w.fly_vel.x, w.fly_vel.y, w.fly_vel.z, 0.0f});
  // A falling step is mirrored, not dropped: -1.2 becomes 1.2.
  if (away && step.y < 0.0f) step.y = -step.y;
  e->position.x += step.x;
  e->position.y += step.y;
  e->position.z += step.z;
}

float to_attach(EnemyObject* e) {
  const Vec4& a = em2a_kw(e).attach_point;
  return calc_vec_distance(Vec4{a.x, a.y, a.z, 1.0f}, e->position);
}

// Leaves every host other than the player unharmed. The caller's turn_count sets the pace, so this
// must run before em2a_latch raises it.
void drain(EnemyObject* e, GameObject* host) {
  GameObject* player = obj_player();
  if (player == nullptr || host != player) return;
  auto* p = static_cast<ActorObject*>(player);
  // Takes 3 points at counts 0, 8, 16 and so on. Left alone, a cling reaches count 176 and costs
  // 23 drains, 69 points. From 1 hit point the result would be -2 and is held at -1.
  if (e->turn_count % kDrainEvery == 0 && p->hp > 0) p->hp = std::max(p->hp - kDrain, kHpFloor);
  // Changing input shortens the cling: with a change on every frame the count rises by 5 instead
  // of 1, and the cling ends after 37 frames instead of 182.
  if (pl_block_of(player)->input_analog_changed != 0) e->turn_count += kPadExtra;
}

}  // namespace

void em2a_appear(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  if (e->step == 0) {
    e->busy = 1;
    enemy_reveal(e);
    e->body_flags |= act::kBodyNoPush;
    enemy_think_set(e, 1);
    e->step = 1;
    return;
  }
  // The high four bits of the spawn mode give the reach in hundreds: 0x52 gives 500. Zero means no
  // waiting, and the pest is free on the second call.
  const uint32_t reach = uint32_t(e->spawn_mode >> 4) * 100u;
  if (reach == 0) {
    e->busy = 0;
    return;
  }
  const Vec4* tp = e->target_point.get();
  const float height = tp != nullptr ? tp->y - e->position.y : 0.0f;
  // Written as a negated range test, so a height that is not a number also keeps the pest waiting.
  if (!(height < 1000.0f && height > -1000.0f) || e->target_hdist > float(reach)) return;
  // Within 300 the pest starts whatever way it faces; farther out it first has to finish turning
  // to the target.
  if (e->target_hdist < 300.0f || obj_turn_step(e, e->target_angle, 512) == 0) e->busy = 0;
}

void em2a_latch(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  Em2aKindWork& w = em2a_kw(e);
  GameObject* host = em2a_host(e);
  // Checked ahead of every step, so an ending host is let go in flight as well as in the cling.
  // The pest then climbs, and clearing busy frees it to choose again.
  if (host != nullptr && (host->routine == kRoutineEnd || host->routine == kRoutineFree)) {
    w.host = 0;
    e->busy = 0;
    em2a_climb(e);
    e->step = kLatchDone;
    return;
  }
  switch (e->step) {
    case kLatchStart:
      e->busy = 1;
      w.fly_vel = Vec4{0.0f, 0.0f, kFlySpeed, 1.0f};
      e->turn_count = 0;
      e->step = kFlyTo;
      [[fallthrough]];
    case kFlyTo:
      fly(e, false);
      // Arrival returns before the give-up count is touched, and resets it because the cling
      // counts from 0 in the same field.
      if (to_attach(e) < kArrived) {
        e->step = kCling;
        e->turn_count = 0;
        w.bob_mode = kBobHold;
        w.leave_dist = leave_dist();
        return;
      }
      // The old value is compared, so the pest gives up on the call that finds 301, the 302nd
      // without arriving.
      if (e->turn_count++ > kGiveUp) {
        e->step = kFlyAway;
        e->turn_count = 0;
        w.bob_mode = kBobHold;
        w.leave_dist = leave_dist();
      }
      return;
    case kCling:
      // The position is copied on each call, which carries the pest along as the host's joint
      // moves.
      e->position.x = w.attach_point.x;
      e->position.y = w.attach_point.y;
      e->position.z = w.attach_point.z;
      drain(e, host);
      if (e->turn_count++ > kClingFrames) {
        e->step = kFlyAway;
        w.bob_mode = kBobRest;
      }
      if (e->turn_count % 16 == 0) sound_at_joint0(e, kClingSound);
      return;
    case kFlyAway:
      fly(e, true);
      // The end of the flight is judged by target_distance, not by to_attach, against the distance
      // drawn when the flight or the cling began.
      if (e->target_distance > w.leave_dist) {
        e->busy = 0;
        w.bob_mode = kBobRest;
        e->step = kLatchDone;
      }
      return;
    default:
      return;
  }
}

// Step 0 sets up the stun and the push, and the next call settles it: the death path for negative
// hit points, otherwise idle with hit_state cleared. Step 2 does nothing, so neither outcome is
// run twice.
void em2a_react(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  if (e->step == 0) {
    e->hit_state |= act::kHsReaction;
    e->hit_stop = hit_stun(e);
    e->busy = 1;
    obj_push_start(e, 10.0f, 4, 0);
    e->step = 1;
    return;
  }
  if (e->step != 1) return;
  e->step = 2;
  if (e->hp < 0) {
    act::death_path(e);
    return;
  }
  e->busy = 0;
  e->hit_state = 0;
}

int32_t em2a_hit_step(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  if (e->hits_taken == 0) return 0;
  em2a_climb(e);
  // em2a_appear set this flag; the first hit takes it off and changes the body's shape, and later
  // hits skip the block.
  if (e->body_flags & act::kBodyNoPush) {
    e->body_flags &= ~act::kBodyNoPush;
    act::shape_standing(e, act::kLieFrames);
  }
  enemy_take_hit(e, 1);
  // Unlike em29, the pest goes into its reaction whatever enemy_take_hit returns.
  enemy_state_set(e, act::kStateReaction, hit_reaction(e), hit_side(e));
  if (e->hp < 0) e->target_level = 0;
  enemy_se_hit(e);
  enemy_se_voice(e, 0);
  return 1;
}
