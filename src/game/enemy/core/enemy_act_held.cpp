// The reactions that keep the enemy in the player's hands or off balance: knocked back toward a
// grab, held (reactions 6 and 8) and staggered. The hold lasts while the player holds the enemy
// and its count runs; the recovery motion follows.
#include "game/enemy/core/enemy_act_common.h"
#include "game/enemy/core/enemy_act_seams.h"
#include "game/enemy/core/enemy_actions.h"
#include "game/enemy/core/enemy_hit_record.h"
#include "game/object/object_manager.h"

namespace {

constexpr uint32_t kHeldBlend = 8, kHeld2Blend = 3, kRecoveryBlend = 3, kStaggerBlend = 8;
constexpr uint32_t kKnockbackStart = act::kHsReaction | act::kHsHeld;
constexpr int32_t kKnockbackPush = -12;
constexpr uint8_t kKnockbackPushFrames = 10;
constexpr uint8_t kSubStateHeld = 6;
constexpr int16_t kHeld2Trim = 10;
constexpr uint32_t kPlayerKeepsHold = 0x1;

// Without a player object nobody holds the enemy, so a running hold ends.
bool player_holds() {
  GameObject* player = obj_player();
  return player != nullptr && enemy_player_hold_flag(player);
}

bool player_keeps_hold() {
  const GameObject* player = obj_player();
  return player != nullptr && (player->frame_flags & kPlayerKeepsHold) != 0;
}

// Does the work of reaction_begin with the held bit added, and moves to step 1; the callers add
// only their own target level, shape and count.
void held_begin(EnemyObject* e, uint8_t motion, uint32_t blend) {
  act::motion_start(e, motion, blend, 0, act::hit_mode(e));
  e->hit_state |= kKnockbackStart;
  e->hit_stop = hit_stun(e);
  e->busy = 1;
  e->step = 1;
}

// Steps 1 and 2 of both holds.
int32_t held_run(EnemyObject* e, const ActHeld* r, bool kept_by_signal) {
  if (e->step == 1) {
    act::motion_advance(e);
    // Letting go clears the count at once, so recovery starts on this same call. Otherwise a count
    // of 40 starts it on the 40th call.
    if (!player_holds())
      e->timer_react6 = 0;
    else if (e->timer_react6 > 0)
      --e->timer_react6;
    // For reaction 8 the signal puts an expired count back to 1. The next call lowers it to 0 and
    // asks again, so the hold goes on one frame at a time until the signal or the hold stops.
    if (e->timer_react6 <= 0 && kept_by_signal && player_holds() && player_keeps_hold())
      e->timer_react6 = 1;
    if (e->timer_react6 > 0) return 0;
    act::motion_start(e, r->recovery_motion, kRecoveryBlend, 0, act::kModeRoot);
    act::shape_standing(e);
    // Only the held bit goes; the reaction bit stays until reaction_end at the close of the
    // recovery motion.
    e->hit_state &= ~act::kHsHeld;
    e->target_level = act::kTargetStanding;
    e->step = 2;
    return 0;
  }
  if (e->step != 2 || !act::motion_advance(e)) return 0;
  e->step = 3;
  return act::reaction_end(e);
}

// The hold of reactions 6 and 8, and the stun, which also stays a standing lock-on target.
int32_t held(GameObject* o, const ActHeld* r, bool lock_on) {
  EnemyObject* e = enemy_of(o);
  if (e->step == 0) {
    held_begin(e, r->motion, kHeldBlend);
    act::shape_lying(e);
    // Loaded before the first count-down in held_run, replacing any value left there.
    // enemy_act_held2 does not do this and goes on with the count it finds.
    e->timer_react6 = int16_t(r->hold_frames);
    if (lock_on) e->target_level = act::kTargetStanding;
    return 0;
  }
  return held_run(e, r, false);
}

}  // namespace

int32_t enemy_act_knockback(GameObject* o, const ActKnockback* halves) {
  EnemyObject* e = enemy_of(o);
  if (e->step == 0) {
    // Both readings are taken before face, which changes the facing they depend on.
    const bool ahead = act::attacker_ahead(e);
    const int32_t to_attacker = act::angle_to_attacker(e);
    act::face(e, ahead ? to_attacker : to_attacker + act::kHalfTurn);
    // The half is kept in act_index: 1 with the attacker ahead, 0 otherwise, when the enemy is set
    // with its back to the attacker.
    e->act_index = ahead ? 1 : 0;
    act::motion_start(e, halves[e->act_index].motion, 0, 0, act::kModeNoRoot);
    e->hit_state |= kKnockbackStart;
    e->hit_stop = 0;
    e->target_level = act::kTargetStanding;
    e->busy = 1;
    act::push(e, kKnockbackPush, kKnockbackPushFrames);
    e->step = 1;
    return 0;
  }
  if (e->step != 1 || !act::motion_advance(e)) return 0;
  // Cleared before the branch, so a hold entered from here copies a hit_stop of 0 in held_begin
  // unless a new hit sets the stun.
  hit_stun(e) = 0;
  if (player_holds()) {
    // Hands over to the hold without finish, so busy and the held bit stay set across the change.
    // With no hold, reaction_end clears them or starts the death.
    enemy_state_set(e, act::kStateReaction, kSubStateHeld);
    return 1;
  }
  e->step = 2;
  return act::reaction_end(e);
}

int32_t enemy_act_held(GameObject* o, const ActHeld* r) { return held(o, r, false); }

int32_t enemy_act_stun(GameObject* o, const ActHeld* r) { return held(o, r, true); }

int32_t enemy_act_held2(GameObject* o, const ActHeld* r) {
  EnemyObject* e = enemy_of(o);
  if (e->step == 0) {
    held_begin(e, r->motion, kHeld2Blend);
    e->target_level = act::kTargetStanding;
    // The remaining count is shortened by 10 only when it is above 10: 25 becomes 15, 11 becomes
    // 1, and 10 stays 10, so the trim alone never ends the hold.
    if (e->timer_react6 > kHeld2Trim) e->timer_react6 -= kHeld2Trim;
    return 0;
  }
  return held_run(e, r, true);
}

int32_t enemy_act_stagger(GameObject* o, const ActStagger* r) {
  EnemyObject* e = enemy_of(o);
  if (e->step == 0) {
    act::motion_start(e, r->motion, kStaggerBlend, 0, act::hit_mode(e));
    act::reaction_begin(e);
    // Added after reaction_begin; finish clears it together with the other bits.
    e->hit_state |= act::kHsStagger;
    e->target_level = act::kTargetStanding;
    e->step = 1;
    return 0;
  }
  if (e->step == 1) {
    act::motion_advance(e);
    // The stagger lasts as long as timer_b, which is only read here. The result of the advance is
    // ignored, so the end of the motion does not end the stagger.
    if (e->timer_b == 0) {
      act::motion_start(e, r->recovery_motion, kRecoveryBlend, 0, act::kModeRoot);
      e->step = 2;
    }
    return 0;
  }
  if (e->step != 2 || !act::motion_advance(e)) return 0;
  e->step = 3;
  return act::reaction_end(e);
}
