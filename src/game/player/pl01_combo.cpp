// The chain-weapon character's combo engine over one row, and the combos of weapons 16 and 27
// (the engine alone), 17 and 21 (a second hit reset mid-swing) and 18 (the branch by the
// chain's contact and the count against the weapon's level).
#include "class/c_jchain.h"
#include "game/player/pl01_actions.h"
#include "game/player/pl01_state.h"
#include "game/player/player_action_util.h"
#include "game/player/player_actions.h"
#include "game/player/player_state_util.h"
#include "game/player/weapon_part.h"

using namespace pl_action;

namespace {

// Plays a chain weapon's combo one row at a time. Each weapon's entry does its own extra work
// first and, unless that already started another step, hands the row numbered by combo_step to
// pl01_combo_step. There player->parameter is the phase: start the motion, play it, recover. The
// answer tells the caller whether the action goes on, was replaced or is over.
constexpr uint32_t kRecoveryMotion = 0x100 | 51;
constexpr uint32_t kPlain = 0x40;
constexpr int32_t kSpeedAsIs = 256;
constexpr uint8_t kRowNoCut = 0x1, kRowGuardedFollow = 0x2;
constexpr uint8_t kCutNoCut = 0x1, kCutBuffered = 0x2;
constexpr uint32_t kEventHitReset = 0x40000;
constexpr uint32_t kEventFollow = 0x1;
constexpr int32_t kContactFrame = 30;
constexpr uint16_t kCountContact = 1, kCountContactLater = 10;

bool chain_contact(GameObject* player) {
  const JointChain* c = pl_weapon_chain_get(player, 0);
  return c != nullptr && (c->tip.flags & kLinkTouching) != 0;
}

int32_t run_table(GameObject* player) {
  uint32_t n = 0;
  const ComboStep* t = pl01_combo_table(pl_block_of(player)->weapon_kind, &n);
  const uint8_t at = pl_block_of(player)->act.combo_step;
  // A step past the table's last row ends the action.
  if (at >= n) return kActEnded;
  return pl01_combo_step(player, t[at]);
}

// Holding attack is not enough: the motion's track must also raise its follow event, so the motion
// sets when the next hit can start.
bool attack_follow(GameObject* player) {
  return (pl_act_flags(player) & kActAttackHeld) && (pl_track_events(player) & kEventFollow);
}

}  // namespace

// With 0 frames nothing is touched and the answer is false, which makes a row with recover 0 end
// together with its motion. Otherwise the count is both the blend into the recovery motion and the
// wait in move_timer.
bool pl01_recovery_begin(GameObject* player, uint8_t frames) {
  if (frames == 0) return false;
  CharacterBlock* b = pl_block_of(player);
  pl_motion_start(player, kRecoveryMotion, frames, 0, kPlain);
  b->action_flags[0] &= ~kActContinueClosed;
  b->move_timer = frames;
  return true;
}

bool pl01_recovery_done(GameObject* player) {
  CharacterBlock* b = pl_block_of(player);
  pl_keep(player);
  // The test keeps the timer from running below zero. A recover of 20 is used up on the 20th call.
  if (b->move_timer != 0) --b->move_timer;
  return b->move_timer == 0;
}

int32_t pl01_combo_step(GameObject* player, const ComboStep& r) {
  CharacterBlock* b = pl_block_of(player);
  switch (player->parameter) {
    case 0:
      pl_weapon_chain_release(player);
      pl_motion_start(player, r.motion, r.blend, r.start, r.start_flags);
      if (r.speed != kSpeedAsIs) pl_track_speed(player, r.speed);
      pl_actor(player)->action_code = r.hit_kind;
      // Assigning the whole field also drops a follow-up buffered during the previous row, so it
      // cannot cut this one as well.
      b->cut_flags = (r.flags & kRowNoCut) ? kCutNoCut : 0;
      b->act.trail_kind = r.trail;
      b->face_offset = int16_t(r.face);
      player->parameter = 1;
      break;
    case 1:
      if (pl_keep(player) != 0) {
        if (!pl01_recovery_begin(player, r.recover)) return kActEnded;
        player->parameter = 2;
      }
      break;
    default:
      if (pl01_recovery_done(player)) return kActEnded;
      break;
  }
  // A next of 0 turns this off. The exits stand after the switch, so they are open during recovery
  // too.
  if (r.next != 0 && pl_track_frame(player) >= r.next) {
    pl_action_start(player, b->action, uint8_t(b->act.combo_step + 1));
    return kActStarted;
  }
  if ((b->cut_flags & kCutBuffered) &&
      (!(r.flags & kRowGuardedFollow) || pl_action_follow_ok(player, b->req_action) ||
       (b->action_flags[0] & kActMayCut))) {
    pl_action_follow_start(player);
    return kActStarted;
  }
  pl01_chain_pose(player);
  return kActRunning;
}

int32_t pl01_combo_a(GameObject* player) { return run_table(player); }

int32_t pl01_combo_b(GameObject* player) {
  if (pl_block_of(player)->act.combo_step == 3 && (pl_track_events(player) & kEventHitReset))
    pl_part_hit_reset(player, 17, 87, 0);
  return run_table(player);
}

// Goes by the hit code, not the step: 86 is what row 3 of weapon 21 writes to action_code.
int32_t pl01_combo_d(GameObject* player) {
  if (pl_actor(player)->action_code == 86 && (pl_track_events(player) & kEventHitReset))
    pl_part_hit_reset(player, 21, 87, 0);
  return run_table(player);
}

int32_t pl01_combo_c(GameObject* player) {
  CharacterBlock* b = pl_block_of(player);
  switch (b->act.combo_step) {
    case 0:
      b->combo_count = 0;
      break;
    case 1:
      // On the row's first call run_table has not started the motion yet, so the track frame is
      // not this row's.
      if (player->parameter != 0 && pl_track_frame(player) > kContactFrame && chain_contact(player))
        b->combo_count = kCountContact;
      if (attack_follow(player)) {
        pl_action_start(player, kActAttack, b->combo_count == kCountContact ? 2 : 3);
        return kActStarted;
      }
      break;
    case 3:
    case 5:
      // Runs before run_table moves parameter on to 1, so the latches are cleared once per row.
      if (player->parameter == 0)
        if (PartObject* p = weapon_part(player, kWeaponPartKey)) p->attack_latch = p->attack_found = 0;
      if (chain_contact(player)) b->combo_count = kCountContactLater;
      if (attack_follow(player)) {
        ++b->combo_count;
        // At weapon_level 1 the limit is 4: without contact, follows count 1, 2, 3 and repeat step
        // 5, and the fourth goes to step 6. Contact sets the count to 10, so the next follow makes
        // 11 and goes straight to 6.
        const bool last = b->combo_count >= b->weapon_level + 3;
        pl_action_start(player, kActAttack, last ? 6 : 5);
        return kActStarted;
      }
      break;
    default:
      break;
  }
  return run_table(player);
}
