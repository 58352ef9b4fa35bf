// Player type 3's action table and routines, its press checks and the height band of the far
// lunge.
#include <algorithm>

#include "class/c_model.h"
#include "game/object/collision_sphere.h"
#include "game/object/obj_angle_heading.h"
#include "game/part/part.h"
#include "game/part/wp28_glow.h"
#include "game/player/pl00_util.h"
#include "game/player/pl02_setup.h"
#include "game/player/pl03_setup.h"
#include "game/player/player_action_util.h"
#include "game/player/player_actions.h"
#include "game/player/player_services.h"

using namespace pl00;

namespace {

using Action = int32_t (*)(GameObject*);
constexpr Action N = pl_act_none;
// An entry's position is its action number, so the order must match the numbers used elsewhere: 16
// is the hold attack and 18 the burst, as kActHold and kActBurst say. Actions 7, 8 and 9 share one
// routine.
constexpr Action kTable[19] = {pl03_attack,
                               pl03_special,
                               pl03_back_evade,
                               pl03_lunge,
                               pl03_close_action,
                               pl03_close_thrust,
                               pl03_running_attack,
                               pl03_strike,
                               pl03_strike,
                               pl03_strike,
                               N,
                               N,
                               N,
                               N,
                               N,
                               N,
                               pl03_hold_attack,
                               pl03_lunge_far,
                               pl03_burst};

// Presses needed at each stage; stages past the last entry reuse it. Check A asks for 2 at stage
// 0, 3 at stage 4 and 6 from stage 10 on.
constexpr uint8_t kNeedA[11] = {2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 6};
constexpr uint8_t kNeedB[7] = {4, 3, 3, 3, 4, 4, 5};
constexpr uint16_t kStageMax = 255;
constexpr uint32_t kEventCheck = 0x1;
constexpr uint32_t kEventSwing = 0x80000000;
constexpr uint32_t kEventEvadeOpen = 0x8000000;
constexpr uint8_t kCutBarred = 0x1, kCutBuffered = 0x2;
constexpr uint8_t kActHold = 16, kActBurst = 18;
constexpr uint32_t kHoldStart = 0x840, kBurstStart = 0x200840;
constexpr uint32_t kFlagsHiSpecial = 0x42;
constexpr uint32_t kAct2Special = 0x4;
constexpr uint32_t kWeapon = 40;
constexpr uint16_t kJointNoBlend = 0x1;
constexpr uint16_t kRunFrames = 30;
constexpr float kRunPush = 8.0f;
constexpr uint8_t kStrikeChoose = 255;
constexpr uint32_t kStrikeEndBit = 0x80000000;
constexpr uint32_t kFlagsHiStrikeB = 0x80;
constexpr float kBurstFactor = 0.7f;

bool ended(GameObject* player) { return pl_keep(player) != 0; }
Pl03State& st() { return pl03_state(); }
uint16_t& stage(GameObject* player) { return pl_block_of(player)->move_timer; }

// Moves to the next stage, holding at 255 so the counter cannot wrap back to the easy early
// stages, and returns the 1 that both press checks report for a pass.
int32_t pass(GameObject* player) {
  stage(player) = std::min<uint16_t>(uint16_t(stage(player) + 1), kStageMax);
  // This only requests the reset: the count is zeroed by the next pl03_press_count call, so a
  // check made before then still sees the old presses.
  st().grip_flags |= kPl03ResetCount;
  return 1;
}

// A buffered request after a multi-stage attack: the hold attack again one step on, or the
// request from its start.
int32_t follow_request(GameObject* player) {
  CharacterBlock* b = pl_block_of(player);
  // The -1 tells the caller that nothing is buffered and its own motion should go on; the callers
  // test for r >= 0.
  if (!(b->cut_flags & kCutBuffered)) return -1;
  // The burst sets combo_step before it gets here, so leaving it after its first motion (0)
  // resumes the hold attack at step 1, and after its third (2) at step 3.
  if (pl_action_follow_ok(player, b->req_action))
    pl_action_start(player, kActHold, uint8_t(b->act.combo_step + 1));
  else
    pl_action_start(player, b->req_action, 0);
  return kActStarted;
}

// Shared body for one-motion actions: the first call starts the motion and sets the hit kind, and
// later calls wait for the end. The arguments matter on the first call only.
int32_t simple(GameObject* player, uint32_t motion, uint32_t blend, uint32_t start, uint8_t kind) {
  if (step(player) == 0) {
    weapon_motion(player, motion, blend, start);
    hit_kind(player, kind);
    step(player) = 1;
    return kActRunning;
  }
  return ended(player) ? kActEnded : kActRunning;
}

// Gives null when the weapon part, its model or the joint is absent, so callers test the result
// before touching its flags.
ModelJoint* weapon_root(GameObject* player) {
  PartObject* p = part_find(player, kWeapon, 0);
  Model* m = p ? p->model.get() : nullptr;
  return m ? model_joint(m, 0) : nullptr;
}

// A burst motion, its root motion slowed by the controller's factor.
void burst_motion(GameObject* player, uint32_t motion, uint32_t start) {
  weapon_motion(player, motion, 0, start, kBurstStart);
  if (MotionController* c = player->motion_links.motion.get()) c->scale = kBurstFactor;
}

// Sets up once, on step 0, and leaves the windows, chaining and ending to pl03_strike. Its return
// value is not used there.
int32_t strike_a(GameObject* player, CharacterBlock* b) {
  if (step(player) == 0) {
    pl_timed_window_begin(player, 5);
    collision_sphere_set(player, 0, b->coll_spheres[2], 1);
    pl_lunge_scale(player);
    weapon_motion(player, 34, 0, 0, 0x200040);
    pl_act_flags(player) |= kActNoLockRequest;
    b->act.trail_kind = 1;
    hit_kind(player, 116);
    step(player) = 1;
  }
  return -1;
}

// The other strike variant: besides sphere 2 it places sphere 3 as an auxiliary one, starts its
// motion at frame 7 and opens its window with 9 rather than 5.
int32_t strike_b(GameObject* player, CharacterBlock* b) {
  if (step(player) == 0) {
    pl_timed_window_begin(player, 9);
    weapon_motion(player, 35, 0, 7, 0x2040);
    pl_act_flags(player) |= kActNoLockRequest;
    b->player_flags2 |= kFlagsHiStrikeB;
    b->act.trail_kind = 1;
    hit_kind(player, 114);
    collision_sphere_set(player, 0, b->coll_spheres[2], 1);
    collision_sphere_set_aux(player, 0, b->coll_spheres[3], 0);
    step(player) = 1;
  }
  return -1;
}

}  // namespace

int32_t pl03_action_step(GameObject* player) {
  const uint8_t a = pl_block_of(player)->action;
  // The bound must follow the table's size; actions 19 and up fall back to pl_act_none instead of
  // reading past the end.
  return a < 19 ? kTable[a](player) : pl_act_none(player);
}

// The event bit picks the frame of judgement, so 0 means "not yet", while -1 means the player was
// judged and fell short. At stage 2, 3 presses pass and 2 fail.
int32_t pl03_press_check_a(GameObject* player) {
  if (!event(player, kEventCheck)) return 0;
  const uint16_t s = stage(player);
  if (st().press_count < kNeedA[std::min<uint16_t>(s, 10)]) return -1;
  return pass(player);
}

// Has no event test, so the caller must choose the frame. A 0 here is a real failure, unlike check
// A's 0. Stage 0 needs 4 presses, and stage 6 and up need 5.
int32_t pl03_press_check_b(GameObject* player) {
  const uint16_t s = stage(player);
  if (st().press_count < kNeedB[std::min<uint16_t>(s, 6)]) return 0;
  return pass(player);
}

int32_t pl03_height_band(GameObject* player) {
  const float e = pl_lock_elevation(player, 0, true, 0.0f);
  // The bounds are strict: an elevation of exactly 10 is band 0, 45 is band 2, and anything above
  // 60 is band 3.
  return e > 60.0f ? 3 : e > 30.0f ? 2 : e > 10.0f ? 1 : 0;
}

int32_t pl03_attack(GameObject* player) {
  CharacterBlock* b = pl_block_of(player);
  if (b->act.combo_step != 0) return simple(player, 1, 12, 0, 84);
  if (step(player) == 0) {
    weapon_motion(player, 0, 12, 40);
    hit_kind(player, 83);
    // Assigned rather than or-ed, so a buffered bit left by the previous action is dropped and
    // cannot trigger a follow-up on the next call.
    b->cut_flags = kCutBarred;
    step(player) = 1;
    return kActRunning;
  }
  if (b->cut_flags & kCutBuffered) {
    // A buffered hold attack is turned into this attack's own second stage: action 0 with
    // combo_step 1, which takes the simple() path above. Other requests follow in the ordinary
    // way.
    if (b->req_action == kActHold)
      pl_action_start(player, 0, uint8_t(b->act.combo_step + 1));
    else
      pl_action_follow_start(player);
    return kActStarted;
  }
  return ended(player) ? kActEnded : kActRunning;
}

int32_t pl03_lunge(GameObject* player) { return simple(player, 12, 12, 20, 74); }
int32_t pl03_close_thrust(GameObject* player) { return simple(player, 18, 12, 30, 75); }

int32_t pl03_running_attack(GameObject* player) {
  CharacterBlock* b = pl_block_of(player);
  if (step(player) == 0) {
    weapon_motion(player, 19, 10);
    hit_kind(player, 82);
    b->move_timer = kRunFrames;
    step(player) = 1;
    return kActRunning;
  }
  if (b->move_timer > 0) {
    --b->move_timer;
    // The timer drops before use, so the push fades in a line from 29/30 * 8, about 7.73, on the
    // first call to 0 on the thirtieth. It shares move_timer with the press stages, so it
    // overwrites any stage kept there.
    obj_move_along_yaw(player, 0, float(b->move_timer) / kRunFrames * kRunPush);
  }
  return ended(player) ? kActEnded : kActRunning;
}

int32_t pl03_close_action(GameObject* player) {
  uint32_t& act = pl_act_flags(player);
  if (event(player, kEventSwing)) act |= kActNoLockRequest;
  switch (step(player)) {
    case 0:
      // The next capture turns this into kPl03Captured, and while that is set pl03_grip_hold does
      // nothing, so the hand follows the new motion instead of being held to its old pose.
      st().grip_flags |= kPl03Recapture;
      weapon_motion(player, 21, 10);
      hit_kind(player, 77);
      if (ModelJoint* j = weapon_root(player)) j->flags |= kJointNoBlend;
      step(player) = 1;
      return kActRunning;
    case 1:
      if (act & kActHitLanded) {
        st().grip_flags |= kPl03Recapture;
        // Once a hit lands, motion 20 takes over from the frame motion 21 had reached, so the
        // action goes on in time instead of starting again. Step 2 then keeps the switch from
        // being repeated.
        weapon_motion(player, 20, 4, uint32_t(pl_track_frame(player)));
        step(player) = 2;
        return kActRunning;
      }
      [[fallthrough]];
    case 2:
      if (ended(player)) step(player) = 3;
      return kActRunning;
    default:
      // Undoes the flag set in step 0. It happens on the call after the motion ends, because step
      // 2 still reports running when it moves on to 3.
      if (ModelJoint* j = weapon_root(player)) j->flags &= ~kJointNoBlend;
      return kActEnded;
  }
}

int32_t pl03_back_evade(GameObject* player) { return pl02_back_evade_from(player, 30); }

int32_t pl03_strike(GameObject* player) {
  CharacterBlock* b = pl_block_of(player);
  // The variant is chosen once, while it still reads 255, and then kept, so later calls cannot
  // switch routines halfway through a strike.
  if (b->act.strike_variant == kStrikeChoose) b->act.strike_variant = pl_strike_variant(player);
  if (b->act.strike_variant == 0)
    strike_a(player, b);
  else
    strike_b(player, b);
  pl_timed_window_restart(player);
  pl_timed_window_chain(player);
  if (b->act.strike_variant == 0) pl_motion_event_speed_reset(player, kStrikeEndBit);
  if (pl_act_flags(player) & kActPressedInside) {
    // Action 9 is this same routine, so a press inside the window chains into another strike with
    // combo_step one higher. This return comes before the sphere is put back, and the next strike
    // places it anew.
    pl_action_start_unlocked(player, 9, uint8_t(b->act.combo_step + 1));
    return kActStarted;
  }
  if (!ended(player)) return kActRunning;
  collision_sphere_set(player, 0, b->coll_spheres[0], 8);
  return kActEnded;
}

int32_t pl03_lunge_far(GameObject* player) {
  if (step(player) == 0) {
    const int32_t band = pl03_height_band(player);
    if (band == 0) return simple(player, 12, 12, 20, 74);
    // Bands 1 to 3 pick motions 13 to 15: an elevation of 45 is band 2 and plays 14. simple()
    // moves the step on, so the band is measured once and a target that moves later does not
    // change it.
    return simple(player, uint32_t(12 + band), 12, 0, 162);
  }
  return ended(player) ? kActEnded : kActRunning;
}

int32_t pl03_hold_attack(GameObject* player) {
  CharacterBlock* b = pl_block_of(player);
  const uint8_t cs = b->act.combo_step;
  if (cs >= 4) return simple(player, 8, 12, 0, 93);
  if (step(player) == 0) {
    // Columns are indexed by combo_step 0 to 3; higher steps have already returned through
    // simple(), which keeps these reads in range.
    static constexpr uint8_t kMotion[4] = {4, 5, 6, 7}, kBlend[4] = {4, 0, 4, 10},
                             kStart[4] = {6, 0, 0, 0}, kKind[4] = {89, 90, 91, 92};
    weapon_motion(player, kMotion[cs], kBlend[cs], kStart[cs], cs == 0 ? kHoldStart : kPlainStart);
    hit_kind(player, kKind[cs]);
    b->cut_flags = kCutBarred;
    if (cs == 0) {
      // The first step opens a fresh run: stage 0 and an emptied count. Steps 1 and 2 keep
      // counting, so presses add up across all three.
      stage(player) = 0;
      st().grip_flags |= kPl03ResetCount;
    }
    if (cs <= 2) st().grip_flags |= kPl03Counting;
    step(player) = 1;
    step2(player) = 0;
    return kActRunning;
  }
  // Judged once, on the first call past frame 11 of the third step. With the stage still 0 it
  // takes 4 presses to enter the burst; step2 then blocks a second try. It runs before
  // follow_request, so a won burst beats a buffered request.
  if (cs == 2 && step2(player) == 0 && pl_track_frame(player) > 11) {
    if (pl03_press_check_b(player)) {
      pl_action_start(player, kActBurst, 0);
      return kActStarted;
    }
    st().grip_flags &= ~(kPl03Counting | kPl03ResetCount);
    step2(player) = 1;
  }
  if (const int32_t r = follow_request(player); r >= 0) return r;
  return ended(player) ? kActEnded : kActRunning;
}

int32_t pl03_special(GameObject* player) {
  CharacterBlock* b = pl_block_of(player);
  switch (step(player)) {
    case 0:
      weapon_motion(player, 39, 12);
      pl_act_flags(player) |= kActLockSteer;
      pl_act_flags2(player) |= kAct2Special;
      hit_kind(player, 163);
      stage(player) = 0;
      b->act.trail_kind = 43;
      st().grip_flags |= kPl03Counting | kPl03ResetCount;
      if (PartObject* p = part_find(player, kWeapon, 0)) wp28_effect_burst(p);
      step(player) = 1;
      return kActRunning;
    case 1: {
      // The flags go up late in the opening motion and come down past frame 48 of the closing one,
      // so they span the held part between.
      if (pl_track_frame(player) > 30) b->player_flags2 |= kFlagsHiSpecial;
      const int32_t r = pl03_press_check_a(player);
      if (r == 1) {
        weapon_motion(player, 41, 8);
        hit_kind(player, 164);
        // A judged failure and a motion that ran out without one both lead to the closing motion
        // 42.
        step(player) = 2;
      } else if (r == -1 || ended(player)) {
        weapon_motion(player, 42, 8);
        hit_kind(player, 165);
        step(player) = 3;
      }
      return kActRunning;
    }
    case 2:
      // The result is ignored on purpose of flow: this step is left by a failed check, not by the
      // motion's end. Each passed check raises the stage, and with it the presses needed next.
      pl_keep(player);
      if (pl03_press_check_a(player) == -1) {
        weapon_motion(player, 42, 8);
        hit_kind(player, 165);
        step(player) = 3;
      }
      return kActRunning;
    default:
      if (pl_track_frame(player) > 48) b->player_flags2 &= ~kFlagsHiSpecial;
      return ended(player) ? kActEnded : kActRunning;
  }
}

int32_t pl03_burst(GameObject* player) {
  CharacterBlock* b = pl_block_of(player);
  // The presses build up over one cycle of three motions, since steps 1 and 2 compare without
  // resetting: 1 in all for the second motion, 2 for the third, then check B's figure to repeat.
  const int16_t presses = st().press_count;
  switch (step(player)) {
    case 0:
      st().grip_flags |= kPl03Counting;
      hit_kind(player, 167);
      b->cut_flags = kCutBarred;
      burst_motion(player, 4, 8);
      step(player) = 1;
      return kActRunning;
    case 1:
      pl_keep(player);
      if (pl_track_frame(player) < 20) return kActRunning;
      if (presses >= 1) {
        burst_motion(player, 5, 0);
        hit_kind(player, 168);
        step(player) = 2;
      } else {
        b->act.combo_step = 0;
        step(player) = 4;
      }
      return kActRunning;
    case 2:
      if (pl_track_frame(player) <= 9) return kActRunning;
      if (presses >= 2) {
        burst_motion(player, 6, 1);
        hit_kind(player, 169);
        step(player) = 3;
      } else {
        b->act.combo_step = 1;
        step(player) = 4;
      }
      return kActRunning;
    case 3:
      if (pl_track_frame(player) <= 11) return kActRunning;
      // Entered from the hold attack's first pass, the stage is 1, so the repeat needs 3 presses,
      // rising to 4 at stage 4 and 5 at stage 6. A pass also empties the count, so each cycle is
      // earned again from step 0.
      if (pl03_press_check_b(player)) {
        step(player) = 0;
      } else {
        b->act.combo_step = 2;
        step(player) = 4;
      }
      return kActRunning;
    case 4:
      // Counting stops here and a pending reset is dropped with it; the next step then takes a
      // buffered request or lets the motion finish.
      st().grip_flags &= ~(kPl03Counting | kPl03ResetCount);
      step(player) = 5;
      return kActRunning;
    default:
      if (const int32_t r = follow_request(player); r >= 0) return r;
      return ended(player) ? kActEnded : kActRunning;
  }
}
