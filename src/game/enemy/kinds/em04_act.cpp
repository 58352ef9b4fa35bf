// em04's own attacks and moves: the charge, the spit and its shots, the pounce, the counter,
// the turn-about, the turn-jump and the climb between levels.
#include <algorithm>
#include <cmath>

#include "game/enemy/core/enemy_act_common.h"
#include "game/enemy/core/enemy_hit_record.h"
#include "game/enemy/core/enemy_seams.h"
#include "game/enemy/kinds/em04_internal.h"
#include "game/object/obj_angle_heading.h"

namespace {

using namespace em04;

constexpr uint16_t kObjShadow = 0x40;
constexpr uint32_t kCollHidden = 0x3, kHsHidden = 0x2;
constexpr uint8_t kStrongOffset = 128;
constexpr uint32_t kSnapJoint = 35;
constexpr float kSnapAbove = 100.0f, kSnapBelow = 1000.0f;

// The strong kind uses hit rows 128 higher: 6 becomes 134 and 10 becomes 138, the same spacing as
// the two halves of AttackRecords. Pass the ordinary kind's row, below 128, or the byte wraps
// round.
uint8_t hit_param_of(const GameObject* o, uint8_t p) {
  return uint8_t(p + (strong(o) ? kStrongOffset : 0));
}

int32_t done(EnemyObject* e) { return act::finish(e); }

void steer(EnemyObject* e, int32_t step) {
  int32_t turn = 0;
  act::steer(e, step, 0, &turn);
}

int16_t goal_yaw(GameObject* o) {
  const Em04Work* w = em04_work(o);
  return w != nullptr ? w->goal_yaw : int16_t(o->angles.y);
}

// The position onto the floor under joint 35, or onto the joint itself without one.
void snap_to_floor(EnemyObject* e) {
  // The reach is lopsided, 100 up and 1000 down, so a floor far below the joint is still found.
  // Only y changes.
  const Vec4 j = kind_joint_at(e, kSnapJoint);
  float floor = 0.0f;
  e->position.y = floor_under(j, kSnapAbove, kSnapBelow, &floor) ? floor : j.y;
}

}  // namespace

// Steers at 30 through 0xd0, up to frame 90 or its end, then strikes with 0xd9, still steering.
// The attack state comes on only with the second motion, when the no-push flag held during the
// first is dropped.
void em04_act_charge(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  switch (e->step) {
    case 0:
      act::motion_start(e, 0xd0, 8, 0, act::kModeRoot);
      e->body_flags |= act::kBodyNoPush;
      e->busy = 1;
      e->step = 1;
      break;
    case 1: {
      steer(e, 30);
      const bool ended = act::motion_advance(e);
      if (!ended && act::motion_frame(e) < 90) break;
      act::motion_start(e, 0xd9, 8, 30, act::kModeRoot);
      e->hit_state = act::kHsAttack;
      e->body_flags &= ~act::kBodyNoPush;
      e->hit_param = hit_param_of(e, 6);
      e->step = 2;
      break;
    }
    case 2:
      steer(e, 30);
      if (act::motion_advance(e)) {
        done(e);
        e->step = 3;
      }
      break;
    default:
      break;
  }
}

// Needs move_vel to hold an aim point, not a speed, so spit_aim must run first and nothing may
// write move_vel before the shot. The offset to the aim is scaled to the given speed: (30, 0, 40)
// is 50 long, so speed 35 gives k = 0.7 and a flight vector of (21, 0, 28).
void em04_spit_shot(GameObject* o, uint32_t joint, float speed) {
  EnemyObject* e = enemy_of(o);
  GameObject* shot = enemy_part_spawn(e, kEm04SpitPart, 0);
  if (shot == nullptr) return;
  const Vec4 from = kind_joint_at(e, joint);
  const Vec4& aim = e->move_vel;
  const float dx = aim.x - from.x, dy = aim.y - from.y, dz = aim.z - from.z;
  const float len = std::sqrt(dx * dx + dy * dy + dz * dz);
  // An aim point right on the joint has no direction; the shot then gets a zero vector instead of
  // a division by zero.
  const float k = len > 0.0f ? speed / len : 0.0f;
  shot->position = from;
  // The shot flies by its second vector and strikes with the spitter's hit row (its key).
  shot->second_vector = Vec4{dx * k, dy * k, dz * k, 0.0f};
  static_cast<PartObject*>(shot)->part_key = e->hit_param;
}

void em04_act_spit(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  if (e->step == 0) {
    act::motion_start(e, 0xd5, 0, 0, act::kModeRoot);
    e->hit_param = hit_param_of(e, 10);
    e->hit_state = act::kHsAttack;
    e->busy = 1;
    // The aim is taken once, so both shots head for where the target was at the start, even if it
    // has moved since.
    spit_aim(e);
    e->step = 1;
    return;
  }
  if (e->step > 3) return;
  const bool ended = act::motion_advance(e);
  const int32_t f = act::motion_frame(e);
  // These tests run in sequence and not as a switch, so a motion that ended at frame 40 would
  // still release both shots and finish in this one call.
  if (e->step == 1 && (f >= 44 || ended)) {
    em04_spit_shot(e, 16, 35.0f);
    e->step = 2;
  }
  if (e->step == 2 && (f >= 74 || ended)) {
    em04_spit_shot(e, 20, 35.0f);
    e->step = 3;
  }
  if (ended) {
    done(e);
    e->step = 4;
  }
}

void em04_act_pounce(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  if (e->step == 0) {
    act::motion_start(e, 0x58, 8, 0, act::kModeRoot);
    // Set outright and alike for both kinds; hit_param_of would add 128 for the strong one and
    // wrap the row to 8.
    e->hit_param = 136;
    e->hit_state = act::kHsAttack;
    e->busy = 1;
    e->turn_count = 0;
    e->step = 1;
    return;
  }
  if (e->step > 2) return;
  steer(e, 45);
  const bool ended = act::motion_advance(e);
  const int32_t f = act::motion_frame(e);
  if (e->step == 1 && f >= 100) {
    // The gap is read just before the lunge, and turn_count holds the distance to cover: 650 away
    // gives 200, 850 or more gives the cap of 400, and 450 or less gives 0.
    e->turn_count =
        e->target_hdist > 450.0f ? int16_t(std::min(e->target_hdist - 450.0f, 400.0f)) : int16_t(0);
    e->step = 2;
  }
  // Each call in these frames moves one fourteenth of that distance, about 14.3 for 200. The
  // steering still runs, so the lunge bends with the heading.
  if (e->step == 2 && f >= 103 && f <= 117) obj_move_along_yaw(e, 0, float(e->turn_count) / 14.0f);
  if (ended) {
    done(e);
    e->step = 3;
  }
}

// After a reaction picked by the side of the hit, 0x26 plays and chance decides twice: three times
// in four 0x24 follows, and three times in four after that the 0x53 attack. With evenly spread low
// bits, 9 counters in 16 end in the attack.
void em04_act_counter(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  switch (e->step) {
    case 0:
      act::motion_start(e, 0x80 + (hit_side(e) & 3), 0, 0, act::kModeRoot);
      e->hit_state = act::kHsReaction;
      e->busy = 1;
      e->step = 1;
      break;
    case 1: {
      obj_turn_toward(e, e->target_angle, 16);
      const bool ended = act::motion_advance(e);
      if (!ended && act::motion_frame(e) < 17) break;
      act::motion_start(e, 0x26, 6, 0, act::kModeRoot);
      e->hit_state = 0;
      e->step = 2;
      break;
    }
    case 2: {
      const bool ended = act::motion_advance(e);
      if (!ended && act::motion_frame(e) < 14) break;
      if ((rnd() & 3) != 0) {
        act::motion_start(e, 0x24, 5, 20, act::kModeRoot);
        e->step = 3;
      } else {
        // If 0x26 has already ended, the enemy is freed at once; otherwise step 4 plays out the
        // rest.
        e->step = ended ? 6 : 4;
        if (ended) e->busy = 0;
      }
      break;
    }
    case 3:
      obj_turn_toward(e, e->target_angle, 50);
      if (!act::motion_advance(e)) break;
      if ((rnd() & 3) == 0) {
        e->busy = 0;
        e->step = 6;
        break;
      }
      act::motion_start(e, 0x53, 4, 0, act::kModeRoot);
      e->hit_param = hit_param_of(e, 7);
      e->hit_state = act::kHsAttack;
      e->step = 5;
      break;
    case 4:
      if (act::motion_advance(e)) {
        e->busy = 0;
        e->step = 6;
      }
      break;
    case 5:
      if (act::motion_advance(e)) {
        done(e);
        e->step = 6;
      }
      break;
    default:
      break;
  }
}

void em04_act_turn_back(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  switch (e->step) {
    case 0:
      act::motion_start(e, 0xd0, 8, 0, act::kModeRoot);
      e->body_flags |= act::kBodyNoPush;
      e->busy = 1;
      e->step = 1;
      break;
    case 1:
      obj_turn_toward(e, goal_yaw(e), 4);
      if (!act::motion_advance(e)) break;
      act::motion_start(e, 0xd6, 0, 0, act::kModeRoot);
      e->step = 2;
      break;
    case 2:
      obj_turn_toward(e, goal_yaw(e), 20);
      if (!act::motion_advance(e)) break;
      // The limited turn may stop short of the goal, as a half turn of 2048 takes 103 calls at 20,
      // so the end sets the yaw exactly. The mask keeps it in 0 to 4095: -1024 becomes 3072.
      obj_set_yaw_matrix(e, goal_yaw(e) & 0xfff);
      e->busy = 0;
      e->step = 3;
      break;
    default:
      break;
  }
}

void em04_act_turn_jump(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  if (e->step == 0) {
    act::motion_start(e, 0xd4, 4, 0, act::kModeRoot);
    e->busy = 1;
    e->step = 1;
    return;
  }
  if (e->step > 2) return;
  obj_turn_toward(e, goal_yaw(e), 20);
  if (!act::motion_advance(e)) return;
  if (e->step == 1) {
    act::motion_start(e, 0xe2, 4, 0, act::kModeRoot);
    snap_to_floor(e);
    e->body_flags &= ~act::kBodyNoPush;
    e->step = 2;
    return;
  }
  e->busy = 0;
  e->step = 3;
}

// Step 0 takes the enemy out of play for the climb and step 1 puts it back, so a flag added to one
// needs its opposite in the other. The heading comes from a fixed point and not from the goal yaw
// in the work block.
void em04_act_climb(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  switch (e->step) {
    case 0:
      act::motion_start(e, e->parameter == 0 ? 0xe1 : 0xe0, 6, 0, act::kModeRoot);
      e->coll_flags |= kCollHidden;
      e->body_flags |= act::kBodyNoPush;
      e->hit_state |= kHsHidden;
      e->flags &= uint16_t(~kObjShadow);
      e->busy = 1;
      e->no_hit_frames = act::kNeverHit;
      e->target_level = 0;
      obj_turn_toward_point(e, 1350.0f, 1500.0f, 4095);
      act::shape_lying(e, 0);
      e->step = 1;
      break;
    case 1:
      if (!act::motion_advance(e)) break;
      act::motion_start(e, 0xe2, 0, 0, act::kModeRoot);
      snap_to_floor(e);
      e->coll_flags &= ~kCollHidden;
      e->body_flags &= ~act::kBodyNoPush;
      e->hit_state &= ~kHsHidden;
      e->flags |= kObjShadow;
      e->no_hit_frames = 0;
      e->target_level = act::kTargetStanding;
      act::shape_standing(e, 10);
      e->step = 2;
      break;
    case 2:
      if (act::motion_advance(e)) {
        e->busy = 0;
        e->step = 3;
      }
      break;
    default:
      break;
  }
}
