// The hero's evades, lunges, thrusts, running attack and window strikes.
#include <algorithm>

#include "game/object/collision_sphere.h"
#include "game/object/obj_angle_heading.h"
#include "game/player/pl00_actions.h"
#include "game/player/pl00_state.h"
#include "game/player/pl00_util.h"
#include "game/player/player_action_util.h"
#include "game/player/player_actions.h"
#include "game/player/player_lockon.h"
#include "game/player/player_services.h"

using namespace pl00;
using pl_action::body_radius;
using pl_action::horizontal_distance;

namespace {

// Runs one action per public function, called again until it answers kActEnded or kActStarted. The
// phase is kept in step(player): phase 0 starts the motion, sets the hit kind and returns, and
// later calls move the player, watch events and test for the end. Weapon 57 has its own versions,
// which add a follow-up, a slide or a layer hold. pl00_strike instead picks one of several strike
// routines, then lets the timed window turn a press into the next strike.
constexpr uint32_t kEventNoLock = 0x8000000;
constexpr uint32_t kAct2Evading = 0x2;
constexpr uint32_t kWeaponHoldLunge = 0x2000;
constexpr uint32_t kHitStateHeld = 0x2;
constexpr uint16_t kLungeHold = 6;
// Stands in strike_variant until pl00_strike has chosen one.
constexpr uint8_t kStrikeChoose = 255;
constexpr uint32_t kStrikeEndFrameBits = 0x84000000;

// Makes a fresh pl_keep call each time instead of reading a stored flag, so take the answer once
// and keep it where it is needed twice, as pl00_close_action does.
bool ended(GameObject* player) { return pl_keep(player) != 0; }

// Shared by the plain evade and the one that follows a hit, so both finish with the same layer
// call and motion 48.
void evade_end(GameObject* player) {
  layer_hold(player, false, false);
  own_motion(player, 48, 8);
}

void move_forward(GameObject* player, float d) { obj_move_along_yaw(player, 0, d); }

// The forward lunge's way into the hold combo and its end; -1 while it runs.
int32_t lunge_tail(GameObject* player, CharacterBlock* b) {
  // Tested before the end of the motion, so a finished hold still leads into the combo on the
  // lunge's last frame. Motion 48 is left out on this path.
  if ((b->weapon_flags & kWeaponHoldLunge) && pl_hold_done(player)) {
    pl_action_start(player, kActItemA, 0);
    return kActStarted;
  }
  if (ended(player)) {
    own_motion(player, 48, 18);
    return kActEnded;
  }
  return -1;
}

void lunge_start(GameObject* player, CharacterBlock* b) {
  b->action_flags[0] |= kActChargeBarred;
  hit_kind(player, 74);
  // The window is set under the same weapon flag that lunge_tail tests, so the two conditions have
  // to stay alike.
  if (b->weapon_flags & kWeaponHoldLunge) pl_hold_window_set(player, kLungeHold);
  step(player) = 1;
}

void aux_on(GameObject* player) {
  collision_sphere_set_aux(player, 0, pl_block_of(player)->coll_spheres[3], 0);
}

// ---- Window strikes.
struct MotionCell {
  uint16_t motion, start;
};

// out is written only when the answer is true. False comes in one case, the v2 strike of a weapon
// not listed; v1 falls back to motion 9 from 16, which is why strike_v1 can ignore the answer.
// Weapon 1, for example, gets motion 46 from 19 in v1 and motion 47 from 6 in v2.
bool strike_motion(uint8_t weapon, bool v2, MotionCell* out) {
  const uint16_t m = v2 ? 47 : 46;
  switch (weapon) {
    case 0:
    case 4:
    case 13:
    case 57:
    case 58:
      *out = {m, uint16_t(v2 ? 18 : 16)};
      return true;
    case 1:
      *out = {m, uint16_t(v2 ? 6 : 19)};
      return true;
    case 2:
      *out = {m, uint16_t(v2 ? 7 : 15)};
      return true;
    case 3:
      *out = v2 ? MotionCell{19, 9} : MotionCell{13, 29};
      return true;
    case 14:
      *out = {m, uint16_t(v2 ? 24 : 16)};
      return true;
    case 15:
      *out = {m, uint16_t(v2 ? 15 : 21)};
      return true;
    default:
      if (v2) return false;
      *out = {9, 16};
      return true;
  }
}

void strike_marks(GameObject* player, CharacterBlock* b, uint8_t kind) {
  b->action_flags[0] |= kActNoLockRequest;
  b->act.trail_kind = 1;
  hit_kind(player, kind);
}

int32_t strike_ab(GameObject* player, CharacterBlock* b, uint32_t motion, uint32_t start) {
  if (step(player) == 0) {
    pl_timed_window_begin(player, 5);
    // coll_spheres[2] is set for the length of the strike, and coll_spheres[0] when its motion
    // ends.
    collision_sphere_set(player, 0, b->coll_spheres[2], 1);
    pl_lunge_scale(player);
    weapon_motion(player, motion, 0, start, 0x202040);
    strike_marks(player, b, 113);
    step(player) = 1;
    return kActRunning;
  }
  // Adds a tenth of the motion's root step to the position on each call. Strikes chained as
  // kActTimedFollow do not get it, nor does a player without a controller.
  if (b->action != kActTimedFollow)
    if (const MotionController* c = player->motion_links.motion.get()) {
      player->position.x += 0.1f * c->root_step[0];
      player->position.y += 0.1f * c->root_step[1];
      player->position.z += 0.1f * c->root_step[2];
    }
  pl_motion_event_speed_reset(player, kStrikeEndFrameBits);
  if (ended(player)) {
    collision_sphere_set(player, 0, b->coll_spheres[0], 8);
    return kActEnded;
  }
  return kActRunning;
}

int32_t strike_v1(GameObject* player, CharacterBlock* b) {
  if (step(player) == 0) {
    MotionCell m{};
    strike_motion(b->weapon_kind, false, &m);
    weapon_motion(player, m.motion, 0, m.start, 0x840);
    pl_timed_window_begin(player, 9);
    strike_marks(player, b, 114);
    b->move_timer = b->run_turn_latch = 8;
    aux_on(player);
    step(player) = 1;
    return kActRunning;
  }
  if (b->move_timer > 0) {
    // Decremented before use, so the moves are 10.5, 9, 7.5 and so on down to 0: eight calls that
    // carry the player 42 units in all.
    --b->move_timer;
    move_forward(player, float(b->move_timer) / 8.0f * 12.0f);
  }
  return ended(player) ? kActEnded : kActRunning;
}

int32_t strike_v2(GameObject* player, CharacterBlock* b) {
  if (step(player) == 0) {
    MotionCell m{};
    // A weapon without a motion here plays on with whatever motion runs.
    if (strike_motion(b->weapon_kind, true, &m)) weapon_motion(player, m.motion, 0, m.start, 0x840);
    pl_timed_window_begin(player, 2);
    collision_sphere_set(player, 0, b->coll_spheres[2], 1);
    strike_marks(player, b, 115);
    pl_lunge_reset(player);
    step(player) = 1;
    return kActRunning;
  }
  pl_lunge_slide(player);
  if (ended(player)) {
    collision_sphere_set(player, 0, b->coll_spheres[0], 12);
    return kActEnded;
  }
  return kActRunning;
}

}  // namespace

int32_t pl00_back_evade(GameObject* player) {
  CharacterBlock* b = pl_block_of(player);
  uint32_t& act = b->action_flags[0];
  if (step(player) == 0) {
    layer_hold(player, false, true);
    own_motion(player, 0, 8);
    b->action_flags[1] |= kAct2Evading;
    act &= ~kActContinueClosed;
    hit_kind(player, 70);
    step(player) = 1;
    return kActRunning;
  }
  // Phase 2 is set by pl00_back_evade_w57 after a hit. It returns before the lock flag is touched,
  // so that flag keeps the value phase 1 gave it last.
  if (step(player) == 2) {
    // Frames 4 to 17 each move the player back by 13, which makes 182 if no frame is skipped or
    // repeated.
    const int32_t f = pl_track_frame(player) - 4;
    if (f >= 0 && f <= 13) obj_move_along_yaw(player, 0, -13.0f);
    if (ended(player)) {
      evade_end(player);
      return kActEnded;
    }
    return kActRunning;
  }
  // Rewritten on every call of phase 1: the flag is clear only while the event is reported.
  if (pl_track_events(player) & kEventNoLock)
    act &= ~kActNoLockRequest;
  else
    act |= kActNoLockRequest;
  if (ended(player)) {
    evade_end(player);
    return kActEnded;
  }
  return kActRunning;
}

int32_t pl00_back_evade_w57(GameObject* player) {
  CharacterBlock* b = pl_block_of(player);
  // Only phase 1 can switch, so a hit flag that stays set does not restart the follow-up on each
  // call. From then on pl00_back_evade plays the new motion to its end.
  if (step(player) == 1 && (b->action_flags[0] & kActHitLanded)) {
    own_motion(player, 7, 0);
    layer_hold(player, true, true);
    step(player) = 2;
    return kActRunning;
  }
  return pl00_back_evade(player);
}

int32_t pl00_lunge(GameObject* player) {
  CharacterBlock* b = pl_block_of(player);
  if (step(player) == 0) {
    if (b->weapon_kind == 3)
      weapon_motion(player, 15, 8, 7);
    else
      weapon_motion(player, 1, 8);
    lunge_start(player, b);
    return kActRunning;
  }
  const int32_t r = lunge_tail(player, b);
  // A negative answer means still running, which works only as long as no kAct result is negative.
  return r < 0 ? kActRunning : r;
}

int32_t pl00_lunge_w57(GameObject* player) {
  CharacterBlock* b = pl_block_of(player);
  Pl00State& s = pl00_state();
  if (step(player) == 0) {
    weapon_motion(player, 1, 8, 4);
    lunge_start(player, b);
    // The slide speed lives in pl00_state and outlasts the action. Without this reset, a lunge
    // with no target or with one already near would reuse the speed of an earlier lunge.
    s.slide_speed = 0.0f;
    GameObject* t = b->lockon_target.get();
    float own = 0.0f, theirs = 0.0f;
    // The order matters: t is used only after the lock-on check has passed.
    if (pl_lockon_target_valid(player) && body_radius(player, &own) && body_radius(t, &theirs)) {
      // The gap left after both radii and a fixed 338.8, capped at 280. With radii 30 and 40 and a
      // distance of 608.8, d is 200, the first speed 20 and the decrement 1. A gap of 0 or less
      // leaves the speed at 0.
      const float d = std::min(
          horizontal_distance(t->position, player->position) - (theirs + own + 50.0f + 288.8f),
          280.0f);
      if (d > 0.0f) {
        s.slide_speed = d * 0.1f;
        s.slide_decrement = s.slide_speed * 0.05f;
      }
    }
    return kActRunning;
  }
  const int32_t f = pl_track_frame(player);
  // Ten frames of sliding. In the example above they move 20, 19 and so on to 11, together 155, so
  // the slide covers about three quarters of d and not all of it.
  if (f >= 12 && f <= 21) {
    move_forward(player, s.slide_speed);
    s.slide_speed = std::max(0.0f, s.slide_speed - s.slide_decrement);
  }
  const int32_t r = lunge_tail(player, b);
  return r < 0 ? kActRunning : r;
}

int32_t pl00_close_action(GameObject* player) {
  CharacterBlock* b = pl_block_of(player);
  if (step(player) == 0) {
    weapon_motion(player, 8, 8);
    hit_kind(player, 77);
    step(player) = 1;
    return kActRunning;
  }
  const bool hit_event = event(player, kEventHit);
  if (b->weapon_kind == 3 && hit_event) shake(768, 10, 3);
  // Taken before the switch so that pl_keep is called once in each phase, even where a branch
  // returns without using the answer.
  const bool end = ended(player);
  switch (step(player)) {
    case 1:
      if (hit_event) {
        b->action_flags[0] |= kActNoLockRequest;
        step(player) = 2;
        return kActRunning;
      }
      return end ? kActEnded : kActRunning;
    case 2:
      // A landed hit moves on to phase 3, which plays the motion out; without one the next event
      // cuts the action short. The hit is tested first, so it wins when both come on one call.
      if (b->action_flags[0] & kActHitLanded) {
        step(player) = 3;
        return kActRunning;
      }
      return hit_event || end ? kActEnded : kActRunning;
    default:
      return end ? kActEnded : kActRunning;
  }
}

int32_t pl00_close_thrust(GameObject* player) {
  CharacterBlock* b = pl_block_of(player);
  if (step(player) == 0) {
    weapon_motion(player, 9, 8, b->weapon_kind == 3 ? 12 : 0);
    hit_kind(player, 75);
    aux_on(player);
    step(player) = 1;
    return kActRunning;
  }
  return ended(player) ? kActEnded : kActRunning;
}

int32_t pl00_close_thrust_w57(GameObject* player) {
  CharacterBlock* b = pl_block_of(player);
  if (step(player) == 0) {
    weapon_motion(player, 9, 8, 0, 0x840);
    hit_kind(player, 75);
    aux_on(player);
    step(player) = 1;
    return kActRunning;
  }
  // The first event holds the layer and the second releases it. The phase then stays at 2, so a
  // further event would only repeat the release.
  if (event(player, kEventHit)) {
    if (step(player) == 1) {
      layer_hold(player, true, true);
      b->hit_state |= kHitStateHeld;
      step(player) = 2;
    } else if (step(player) == 2) {
      layer_hold(player, true, false);
      b->hit_state &= ~kHitStateHeld;
    }
  }
  return ended(player) ? kActEnded : kActRunning;
}

int32_t pl00_running_attack(GameObject* player) {
  CharacterBlock* b = pl_block_of(player);
  if (step(player) == 0) {
    // run_turn_latch keeps the starting count, which the slowdown below divides by.
    b->move_timer = b->run_turn_latch = b->weapon_kind == 2 ? 45 : 30;
    switch (b->weapon_kind) {
      case 2:
        weapon_motion(player, 10, 10);
        break;
      case 3:
        weapon_motion(player, 5, 10, 20);
        break;
      case 14:
      case 15:
      case 58:
        weapon_motion(player, 4, 10);
        break;
      default:
        weapon_motion(player, 5, 8, 8);
        break;
    }
    hit_kind(player, 82);
    step(player) = 1;
    return kActRunning;
  }
  if (b->move_timer > 0) {
    // The move falls off evenly from just under 8: with a count of 30 the first is 29/30 * 8,
    // about 7.73, and the sum is 116, while weapon 2's 45 gives 176. The max keeps a latch of 0
    // from becoming the divisor.
    --b->move_timer;
    move_forward(player,
                 float(b->move_timer) / float(std::max<uint16_t>(b->run_turn_latch, 1)) * 8.0f);
  }
  return ended(player) ? kActEnded : kActRunning;
}

int32_t pl00_strike(GameObject* player) {
  CharacterBlock* b = pl_block_of(player);
  // Chosen once and stored, so later calls stay with the routine that started the motion.
  if (b->act.strike_variant == kStrikeChoose) b->act.strike_variant = pl_strike_variant(player);
  int32_t r = kActRunning;
  switch (b->act.strike_variant) {
    case 1:
      r = strike_v1(player, b);
      break;
    case 2:
      r = strike_v2(player, b);
      break;
    default: {
      // Weapons 1 and 3 alternate between motions 16 and 17 by whether combo_step is even or odd;
      // the others play 16 each time.
      const bool odd = (b->act.combo_step & 1) != 0;
      const bool second = odd && (b->weapon_kind == 1 || b->weapon_kind == 3);
      r = second ? strike_ab(player, b, 17, 5) : strike_ab(player, b, 16, 6);
      break;
    }
  }
  pl_timed_window_restart(player);
  pl_timed_window_chain(player);
  // Checked after the strike has run, so a press inside the window wins even if the motion ended
  // on the same call. The step wraps from 255 to 0, which keeps odd and even alternating.
  if (b->action_flags[0] & kActPressedInside) {
    pl_action_start_unlocked(player, kActTimedFollow, uint8_t(b->act.combo_step + 1));
    return kActStarted;
  }
  return r;
}
