// em1d's special moves (state 5): held by the player's grab and the player's side of it, the
// dives under the arena floor, the recovery, the guard that invites the grab, the summon of its
// minions and the transformation into the second phase; and the body's loop sound.
#include <cmath>

#include "base/calc.h"
#include "base/rand.h"
#include "class/c_model.h"
#include "class/c_motion.h"
#include "class/c_pad.h"
#include "class/c_trail.h"
#include "game/enemy/core/enemy_act_common.h"
#include "game/enemy/core/enemy_actions.h"
#include "game/enemy/core/enemy_seams.h"
#include "game/object/collision_sphere.h"
#include "game/object/obj_angle.h"
#include "game/object/obj_angle_heading.h"
#include "game/object/object_manager.h"
#include "game/player/character_records.h"
#include "game/player/pl00_boost.h"
#include "game/player/player_object.h"
#include "game/special/em1d_act_internal.h"
#include "game/special/em1d_fx.h"
#include "game/special/special_link.h"

namespace {

using em1d::motion;

constexpr uint32_t kSigEnd = 0x1, kSigStrike = 0x8;
constexpr uint32_t kRecoverFlags = 0x840;
constexpr uint16_t kObjDrawn = 0x2;
constexpr float kGrabDistance = 203.88f;
constexpr int32_t kGrabYaw = 139;
constexpr int32_t kGuardFacing = 796;
constexpr uint8_t kThrowRow = 0xa6;
constexpr Vec4 kSphereSunk{1, 400, 0, 1}, kSphere{110, 290, 0, 1};
// The sink and the rise each take 8 frames, and 8 * 25 = 200 has to equal kSinkDepth, or the body
// would not come back to the height it left.
constexpr float kSinkStep = 25.0f, kSinkDepth = 200.0f;
constexpr float kBeyondPlayer = 500.0f, kSegmentLift = 100.0f;
constexpr uint32_t kSegmentClasses = 0x101;
// Headings tried in this order by em1d_dive_destination(), relative to the line from em1d to the
// player: straight on past the player first, then the two turned ones.
constexpr int32_t kBeyondOffsets[3] = {0, 0x400, 0xc00};
constexpr uint8_t kCommandDive = 2, kCommandRise = 3, kCommandSummon = 5, kCommandPhase2 = 6;

Em1dWork& work(EnemyObject* e) {
  static Em1dWork none;
  Em1dWork* w = em1d_work(e);
  return w != nullptr ? *w : none;
}
const Em1dDifficulty& values() { return kEm1dDifficulty[em1d::difficulty()]; }
void colour_fade(uint8_t index, int32_t frames) {
  if (const auto fade = special_link().colour_fade) fade(index, frames);
}
// The kind is tested before the cast because only kind 1 is treated as a layered controller; with
// any other the motion keeps its speed.
void track_speed(EnemyObject* e, uint16_t speed) {
  MotionController* c = act::controller(e);
  if (c != nullptr && c->kind == 1)
    motion_set_speed(static_cast<MotionControllerLayers*>(c), speed, 0);
}
// The y of the root joint's own translation, which the motion leaves alone.
float* root_height(EnemyObject* e) {
  Model* m = e->model.get();
  ModelJoint* j = m != nullptr && m->joint_count > 0 ? model_joint(m, 0) : nullptr;
  return j != nullptr ? &j->local.row[3].y : nullptr;
}
// A negative amount raises the body, which is how the dive comes up again.
void lower(EnemyObject* e, float by) {
  if (float* y = root_height(e)) *y -= by;
}
// Turns only on frames whose signal carries the steer bit, so the motion data decides when em1d
// can still follow its target.
void turn_on(EnemyObject* e, uint32_t signal, int32_t s) {
  if (signal & act::kKeySteer) obj_turn_toward(e, e->target_angle, s);
}

// Player fields of the struggle: the presses and the presses needed.
uint16_t& presses(GameObject* p) { return static_cast<ActorObject*>(p)->think_timer; }
uint32_t& needed(GameObject* p) { return static_cast<ActorObject*>(p)->think_words[0]; }

// ---- Held by the player ----

int32_t grab_thrown(EnemyObject* e) {
  switch (e->step) {
    case 0:
      motion(e, 211, 0, 3);
      e->hit_state |= act::kHsReaction;
      work(e).em1d_flags |= kEm1dNoKnockdown | kEm1dDown;
      work(e).down_timer = values().down_time;
      e->busy = 1;
      e->step = 1;
      break;
    case 1:
      if (act::motion_advance(e)) {
        motion(e, 136, 10, 10);
        e->step = 2;
      }
      break;
    default:
      if (act::motion_advance(e)) enemy_state_set(e, 3, 22);
      break;
  }
  return 1;
}

// Returns 1 while the motion runs and 0 once it has ended, which grabbed() takes as the cue to
// finish.
int32_t grab_escape(EnemyObject* e) {
  if (e->step == 0) {
    motion(e, 210);
    e->busy = 1;
    e->step = 1;
    return 1;
  }
  return act::motion_advance(e) ? 0 : 1;
}

// Stores the follow-up in state 2 itself, so this outcome does not pass through the finish in
// grabbed().
void grab_break(EnemyObject* e) {
  if (e->step == 0) {
    motion(e, 212);
    e->busy = 1;
    e->step = 1;
    return;
  }
  if (act::motion_advance(e)) enemy_state_set(e, 2, 0, 9);
}

// em1d's half of the grab. It follows the player's half, em1d_grab_player_step(), by reading the
// player's sub_state and step, then plays the matching outcome: thrown, escape or break.
void grabbed(EnemyObject* e) {
  GameObject* player = obj_player();
  switch (e->parameter) {
    case 0:
      motion(e, 209);
      em1d_grab_place_self(e);
      work(e).em1d_flags &= ~kEm1dGrabWindow;
      e->frame_flags |= 0x4000;
      e->busy = 1;
      em1dfx_create(e, 7);
      e->parameter = 1;
      break;
    case 1:
      e->frame_flags |= 0x4000;
      // Checked on each frame of the hold: if the player is gone or no longer in this interaction,
      // em1d goes to the escape instead of waiting for a result.
      if (player == nullptr || !pl_interact_is(player, e, em1d_grab_record())) {
        e->parameter = 4;
      } else if (act::motion_advance(e)) {
        e->parameter = 2;
        // Frames to wait for the player's result in step 2, since the two motions need not end on
        // the same frame. If none comes, the escape is played.
        em1d::kind_timer(e) = 8;
      }
      break;
    case 2:
      if (player != nullptr && player->sub_state == 3) {
        // The player's step is the verdict: 0 enough presses, so em1d is thrown; 1 at least six
        // tenths of them, so it escapes; 2 fewer, so it breaks the hold and goes on to state 2.
        e->parameter = player->step == 0 ? 3 : player->step == 1 ? 4 : 5;
      } else {
        if (em1d::kind_timer(e) != 0) --em1d::kind_timer(e);
        if (em1d::kind_timer(e) == 0) e->parameter = 4;
      }
      break;
    case 3:
      grab_thrown(e);
      break;
    case 4:
      if (grab_escape(e) == 0) e->parameter = 6;
      break;
    case 5:
      grab_break(e);
      break;
    default:
      act::finish(e);
      break;
  }
}

// ---- The dive ----

void dive(EnemyObject* e) {
  Em1dWork& w = work(e);
  const Em1dDifficulty& d = values();
  switch (e->parameter) {
    case 0:
      w.em1d_flags |= kEm1dNoKnockdown;
      e->frame_flags |= 0x10;
      motion(e, 41, 12);
      track_speed(e, d.dive_speed);
      e->busy = 1;
      em1dfx_create(e, 5);
      // The height the dive began with, which its rise returns to.
      if (const float* y = root_height(e)) e->second_vector.y = *y;
      e->parameter = 1;
      break;
    case 1:
      e->frame_flags |= 0x10;
      if (act::motion_advance(e)) {
        em1d::kind_timer(e) = 8;
        // The sphere is given the same 8 as the sink's counter, so both changes span the same
        // count.
        collision_sphere_set(e, 0, kSphereSunk, 8);
        e->parameter = 2;
      }
      break;
    case 2:
      e->frame_flags |= 0x10;
      if (em1d::kind_timer(e) != 0) {
        --em1d::kind_timer(e);
        lower(e, kSinkStep);
      }
      // Tested after the count on the same frame: the eighth lowering and the switch to the hidden
      // state happen together, 8 * 25 = 200 below the start.
      if (em1d::kind_timer(e) == 0) {
        e->sphere_flags |= kSphereOff;
        e->target_level = 0;
        e->parameter = 3;
      }
      break;
    case 3:
      e->frame_flags |= 0x30;
      em1d::kind_timer(e) = em1d::kind_timer2(e) = d.dive_frames;
      // destination receives a step per frame here, not a point; step 4 adds it to the position
      // once for each of the dive_frames.
      em1d_dive_destination(e, &e->destination, d.dive_frames);
      em1d_command(e, 0, kCommandDive);
      e->parameter = 4;
      break;
    case 4:
      e->frame_flags |= 0x30;
      if (em1d::kind_timer(e) != 0) {
        e->position.x += e->destination.x;
        e->position.y += e->destination.y;
        e->position.z += e->destination.z;
        --em1d::kind_timer(e);
      }
      if (em1d::kind_timer(e) == 0) {
        e->frame_flags |= 0x200;
        motion(e, 42);
        track_speed(e, d.dive_speed);
        // Not drawn until step 5 has set the new depth and yaw, so motion 42 isn't shown at the
        // old height and heading.
        e->flags &= uint16_t(~kObjDrawn);
        e->sphere_flags &= ~kSphereOff;
        e->parameter = 5;
      }
      break;
    case 5: {
      e->frame_flags |= 0x50;
      e->flags |= kObjDrawn;
      em1d::kind_timer(e) = 8;
      collision_sphere_set(e, 0, kSphere, 8);
      // Placed from the saved height instead of the current one, so the rise ends exactly there:
      // with a saved 150 it starts at -50 and eight steps of 25 bring it back to 150.
      if (float* y = root_height(e)) *y = e->second_vector.y - kSinkDepth;
      if (GameObject* p = obj_player())
        obj_set_yaw_matrix(e, obj_angle_to_point(e, p->position.x, p->position.z));
      em1d_command(e, 0, kCommandRise);
      e->parameter = 6;
      break;
    }
    case 6:
      e->frame_flags |= 0x10;
      if (em1d::kind_timer(e) != 0) {
        --em1d::kind_timer(e);
        lower(e, -kSinkStep);
      }
      if (em1d::kind_timer(e) == 0) {
        // Floor contact and the standing target level return only when the body is fully up.
        e->coll_flags &= ~act::kCollNoFloor;
        e->target_level = act::kTargetStanding;
        e->parameter = 7;
      }
      break;
    default: {
      const uint32_t now = em1d::event(e);
      const bool ended = act::motion_advance(e);
      if (now & kSigEnd) {
        // The kinds 6 to 9 leave on the end signal, before the motion is over, straight into a
        // state 2 move. They return so that finish() can't follow the stored state. Kind 1 falls
        // through and finishes with its motion.
        switch (e->sub_state) {
          case 6:
            if (e->think_sub == 2)
              enemy_state_set(e, 2, 1, 1);
            else
              enemy_state_set(e, 2, 0, 17);
            return;
          case 7:
            enemy_state_set(e, 2, 0, 19);
            return;
          case 8:
            enemy_state_set(e, 2, 0, 11);
            return;
          case 9:
            enemy_state_set(e, 2, 0, 14);
            return;
          default:
            break;
        }
      }
      if (ended) act::finish(e);
      break;
    }
  }
}

// ---- Recovery, guard, summon, transformation ----

void recover(EnemyObject* e) {
  Em1dWork& w = work(e);
  if (e->parameter == 0) {
    motion(e, 214, 12, 0, kRecoverFlags);
    w.em1d_flags |= kEm1dNoKnockdown;
    e->busy = 1;
    e->parameter = 1;
    return;
  }
  const uint32_t now = em1d::event(e);
  if (now & kSigStrike) {
    w.em1d_flags |= kEm1dRecall;
    // Set, not added: an hp_max of 20000 gives 10000 whatever was left before.
    e->hp = (e->hp_max / 100) * 50;
  }
  // With the weakened flag gone the next get-up no longer leads to this move. The clearing is
  // repeated at the motion's end, so the flags don't outlive a motion that gave no signal.
  if (now & kSigEnd) w.em1d_flags &= ~(kEm1dWeakened | kEm1dRecall);
  if (act::motion_advance(e)) {
    w.em1d_flags &= ~(kEm1dNoKnockdown | kEm1dWeakened | kEm1dRecall);
    act::finish(e);
  }
}

// Raises the guard, holds it for up to 40 frames with the grab window open, then strikes if the
// target is still in front or lowers the guard if not.
void guard(EnemyObject* e) {
  Em1dWork& w = work(e);
  const uint32_t now = em1d::event(e);
  switch (e->step) {
    case 0:
      motion(e, 102, 13, 8);
      e->busy = 1;
      e->step = 1;
      break;
    case 1:
      // The window opens on the signal, not at the start, and stays open until step 3 closes it or
      // grabbed() does on a successful grab.
      if (now & kSigStrike) w.em1d_flags |= kEm1dGrabWindow;
      turn_on(e, now, 18);
      if (act::motion_advance(e)) {
        motion(e, 103, 10);
        em1d::kind_timer(e) = 40;
        e->step = 2;
      }
      break;
    case 2:
      act::motion_advance(e);
      // Losing the facing empties the counter, so the hold ends on this same frame instead of
      // running out its 40.
      if (!em1d::within(e, kGuardFacing)) em1d::kind_timer(e) = 0;
      if (em1d::kind_timer(e) != 0) --em1d::kind_timer(e);
      if (em1d::kind_timer(e) == 0) e->step = 3;
      break;
    case 3:
      if (em1d::within(e, kGuardFacing)) {
        motion(e, 104, 13, 4);
        e->hit_param = 11;
        e->hit_state = act::kHsAttack;
        // From here the counter is a flag for the last step: 0 means the strike, which may still
        // turn toward the target, and 1 the lowering, which may not.
        em1d::kind_timer(e) = 0;
      } else {
        motion(e, 107, 12);
        em1d::kind_timer(e) = 1;
      }
      w.em1d_flags &= ~kEm1dGrabWindow;
      e->step = 4;
      break;
    default:
      if (em1d::kind_timer(e) == 0) turn_on(e, now, 24);
      if (act::motion_advance(e)) act::finish(e);
      break;
  }
}

void summon(EnemyObject* e) {
  Em1dWork& w = work(e);
  switch (e->step) {
    case 0:
      motion(e, 87, 8);
      w.em1d_flags |= kEm1dNoKnockdown;
      // Cleared before the minions are spawned in the next step, so each summon starts with no
      // claims left from an earlier one.
      w.summon_claim = 0;
      e->hit_state = act::kHsAttack;
      e->busy = 1;
      em1d::root_hold(e, true);
      colour_fade(4, 50);
      e->step = 1;
      break;
    case 1:
      if (act::motion_advance(e)) {
        // The spawn comes before the command, so the new minions already exist when it is given.
        em1d_minions_spawn(e);
        em1d_command(e, 30, kCommandSummon);
        motion(e, 88, 8);
        colour_fade(1, 60);
        em1d::kind_timer(e) = 150;
        e->step = 2;
      }
      break;
    default:
      act::motion_advance(e);
      if (em1d::kind_timer(e) != 0) --em1d::kind_timer(e);
      if (em1d::kind_timer(e) == 0) {
        // Started before the state is stored, because entering the next move at step 2 passes over
        // its earlier steps. The word packs four bytes, lowest first: 2, 0, 6, 2, that is
        // 0x02060002.
        motion(e, 89, 8);
        // The roar goes on at its step 2, giving commands.
        enemy_state_word_set(e, 2u | 6u << 16 | 2u << 24);
      }
      break;
  }
  // Runs in each step and on each frame, without waiting for a steer signal as turn_on() does.
  obj_turn_toward(e, e->target_angle, 24);
}

// The motion's end signals drive the show: step counts them from 0 to 4, and each one triggers the
// next stage, so the effects stay in time with the motion.
void transform(EnemyObject* e) {
  Em1dWork& w = work(e);
  if (e->parameter == 0) {
    motion(e, 208, 10);
    // The phase flag is set on the first frame, not at the end. From then on weakened_only() in
    // the reactions is false, so a later get-up leads to neither the recovery nor another
    // transformation.
    w.em1d_flags |= kEm1dNoKnockdown | kEm1dPhase2;
    enemy_think_set(e, 1, 2, 0, 0);
    w.flinch_count = 0;
    e->busy = 1;
    e->hit_param = 5;
    e->parameter = 1;
    e->step = 0;
    return;
  }
  const auto& link = special_link();
  if (em1d::event(e) & kSigEnd) {
    switch (e->step) {
      case 0:
        em1d::root_hold(e, true);
        colour_fade(3, 20);
        em1dfx_create(e, 6);
        e->frame_flags |= 0x80;
        e->step = 1;
        break;
      case 1:
        em1d_command(e, 0, kCommandPhase2);
        strands_set_scale(1.3f);
        em1d_loop_sound_set(e, 2);
        enemy_shake_request(0, 0x300, 0x300, 60);
        pad_vibrate(0, 15);
        pad_vibrate_ramp(0, 0xb0, 0xb0, 15);
        // The second signal overshoots: strands 1.3 and colour level 1.5. The third settles them
        // at 1.0 and 1.25.
        if (link.water_level) link.water_level(0x20, 0);
        if (link.colour_level) link.colour_level(1.5f);
        e->step = 2;
        break;
      case 2:
        strands_set_scale(1.0f);
        if (link.colour_level) link.colour_level(1.25f);
        e->step = 3;
        break;
      case 3:
        em1d::root_hold(e, false);
        colour_fade(2, 60);
        e->step = 4;
        break;
      default:
        break;
    }
  }
  // Renews the flag on the frames between signals too, from the first signal until the third one
  // moves step to 3.
  if (e->step == 1 || e->step == 2) e->frame_flags |= 0x80;
  if (act::motion_advance(e)) {
    w.em1d_flags &= ~kEm1dNoKnockdown;
    e->busy = 0;
  }
}

}  // namespace

namespace em1d {

// Indexed by the kind of state 5. Kinds 1 and 6 to 9 share dive(), which reads sub_state to choose
// its destination and follow-up. The get-up reaction enters kinds 2 and 5 by number.
const KindStep kSpecials[kSpecialCount] = {grabbed,   dive, recover, guard, summon,
                                           transform, dive, dive,    dive,  dive};

}  // namespace em1d

// Keeps the bearing from the player to em1d and changes only the distance, to kGrabDistance, at
// the player's height. The added yaw can pass a full turn, so the sum is masked.
void em1d_grab_place_self(EnemyObject* e) {
  GameObject* p = obj_player();
  if (p == nullptr) return;
  const int32_t a = angle_of_points(p->position.x, p->position.z, e->position.x, e->position.z);
  e->position.x = p->position.x + kGrabDistance * calc_sin(a);
  e->position.y = p->position.y;
  e->position.z = p->position.z + kGrabDistance * calc_cos(a);
  obj_set_yaw_matrix(e,
                     (obj_angle_to_point(e, p->position.x, p->position.z) + kGrabYaw) & kAngleMask);
}

// The reverse of em1d_grab_place_self(): em1d, found through the interaction, stays and the player
// moves along the same line. The player faces it directly, without the extra yaw.
void em1d_grab_place_player(GameObject* player) {
  GameObject* o = pl_interact_object(player);
  if (o == nullptr) return;
  const int32_t a =
      angle_of_points(o->position.x, o->position.z, player->position.x, player->position.z);
  player->position.x = o->position.x + kGrabDistance * calc_sin(a);
  player->position.y = o->position.y;
  player->position.z = o->position.z + kGrabDistance * calc_cos(a);
  player->angles.y = int16_t(obj_angle_to_point(player, o->position.x, o->position.z));
}

// The player's half of the grab: counts presses while motion 103 plays, then leaves the verdict in
// step for grabbed() to read. Returns 1 when it is over or there is no player, 0 while it runs.
int32_t em1d_grab_player_step(GameObject* player) {
  if (player == nullptr) return 1;
  switch (player->sub_state) {
    case 0: {
      act::motion_start(player, 103, 0, 0, act::kModeRoot);
      em1d_grab_place_player(player);
      player->sub_state = 1;
      const Em1dDifficulty& d = values();
      presses(player) = 0;
      // The remainder varies the need from grab to grab: base 10 and range 5 add at most 4.
      // grab_range divides, so it must not be 0.
      needed(player) = d.grab_base + rand_int32() % d.grab_range;
      return 0;
    }
    case 1:
      // Counts frames with new input, not buttons: several pressed on one frame add a single
      // press.
      if (pl_block_of(player)->input_analog_changed != 0) ++presses(player);
      if (act::motion_advance(player)) player->sub_state = 2;
      return 0;
    case 2: {
      const uint32_t n = presses(player), target = needed(player);
      if (n >= target) {
        act::motion_start(player, 105, 0, 3, act::kModeRoot);
        pl_block_of(player)->attack_row = kThrowRow;
        player->step = 0;
      } else {
        act::motion_start(player, 104, 0, 0, act::kModeRoot);
        // In whole numbers, rounded down: with 20 needed, 20 or more throws em1d, 12 to 19 give
        // step 1, and fewer than 12 give step 2.
        player->step = n >= target * 6 / 10 ? 1 : 2;
      }
      // Set in the same call as step, since grabbed() reads step once it sees sub_state 3.
      player->sub_state = 3;
      return 0;
    }
    default:
      if (!act::motion_advance(player)) return 0;
      pl_interact_end(player, 0);
      return 1;
  }
}

// Two rules by sub_state: kinds 7 to 9 go to the point of four around the arena farthest from the
// player, the others to a spot 500 beyond the player. The result is the travel per frame, not the
// point.
void em1d_dive_destination(EnemyObject* e, Vec4* out, uint32_t n) {
  GameObject* p = obj_player();
  const Vec4 at = p != nullptr ? p->position : e->position;
  // The fallback: if all three ways past the player are blocked, the dive goes to the arena's
  // centre.
  Vec4 to = kEm1dArenaCentre;
  if (e->sub_state >= 7 && e->sub_state <= 9) {
    const float r = values().dive_radius;
    float best = 0.0f;
    for (int32_t i = 0; i < 4; ++i) {
      // Takes the player's height, so the distance compared below is purely horizontal.
      const Vec4 q{kEm1dArenaCentre.x + r * calc_sin(i * kAngleQuarter), at.y,
                   kEm1dArenaCentre.z + r * calc_cos(i * kAngleQuarter), 1.0f};
      const float d = calc_vec_distance(q, at);
      // Strictly greater, so of two equally far points the earlier one is kept.
      if (d > best) {
        best = d;
        to = q;
      }
    }
  } else {
    const int32_t a = obj_angle_to_point(e, at.x, at.z);
    // The test line runs 100 above the ground positions at both ends; the destination itself stays
    // at the player's height.
    const Vec4 from{e->position.x, e->position.y + kSegmentLift, e->position.z, 1.0f};
    for (int32_t off : kBeyondOffsets) {
      const Vec4 q{at.x + kBeyondPlayer * calc_sin(a + off), at.y,
                   at.z + kBeyondPlayer * calc_cos(a + off), 1.0f};
      const Vec4 q_up{q.x, q.y + kSegmentLift, q.z, 1.0f};
      // Zero means a free way, and the first free heading wins, so the turned ones are used only
      // when straight on is blocked.
      if (enemy_segment_blocked(from, q_up, kSegmentClasses) == 0) {
        to = q;
        break;
      }
    }
  }
  const float dx = to.x - e->position.x, dz = to.z - e->position.z;
  // A way of 600 over 60 frames gives steps of 10. With n at 0 the step is zero instead of a
  // division by zero, and y is left at 0, so the travel does not change height.
  const float f = n != 0 ? 1.0f / float(n) : 0.0f;
  *out = Vec4{dx * f, 0.0f, dz * f, 0.0f};
}
