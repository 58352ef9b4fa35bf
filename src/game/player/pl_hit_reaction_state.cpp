// The hit reactions (state 10): flinch, knock-back, knock-down, hit while down, blown away,
// stagger, fall, forced flinch; and the stunned wait after a knock-down (state 19).
#include <algorithm>

#include "game/object/collision_sphere.h"
#include "game/object/obj_angle_heading.h"
#include "game/player/chain_weapon.h"
#include "game/player/character_switch.h"
#include "game/player/pl_hit.h"
#include "game/player/pl_hit_states.h"
#include "game/player/player_actions.h"
#include "game/player/player_lockon.h"
#include "game/player/player_object.h"
#include "game/player/player_services.h"
#include "game/player/player_state_util.h"
#include "game/player/player_states.h"
#include "game/player/weapon_part.h"

namespace {

using namespace pl_hit_st;

// Plays the hit reactions and the wait on the ground that follows a fall. Step 0 of a reaction
// starts its motion, and later frames poll pl_keep until the motion ends. Upright reactions then
// return to idle, while the down ones pass to the stunned state, which counts the recovery down
// and leads to getting up, or to state 12 when health is below zero. The recorded side, ik_mode
// and the recovery count carry choices from one step or state to the next. Step functions return 0
// to stay, 1 for idle and 2 for another down state.
constexpr uint32_t kPl2Reacting = kPl2Free | kPl2ActionsAgain;
constexpr uint32_t kPlLockBits = 0x20001;
constexpr uint32_t kHitStateReacting = 0x8;
constexpr uint32_t kHitStateStunned = 0x40;
constexpr uint32_t kReactionSound = 0x4000004;
constexpr uint32_t kLandSound = 0xa00050f;
constexpr uint32_t kLandJoint = 12;
constexpr uint32_t kObjFlagReacting = 0x20000000;
constexpr uint8_t kReactionChain = 8;
constexpr uint32_t kEventContact = 0x1;
constexpr uint32_t kFromFrameFlags = 0x840;
constexpr uint8_t kStStunned = 19, kStGetUp = 11, kStReaction = 10;
constexpr int32_t kBehind = 1024;
constexpr uint8_t kStickTakes = 8;

enum : uint8_t { kFlinch, kKnockBack, kKnockDown, kHitDown, kBlownAway, kStagger, kFall, kForced };

// Ends the hold begun by pl_hit_reaction_begin: the reacting bit and any remaining invulnerability
// go together.
int32_t to_idle(GameObject* player, CharacterBlock* b) {
  b->hit_state &= ~kHitStateReacting;
  pl_state_word_set(player, kPlStIdle);
  b->invuln_timer = 0;
  return 1;
}

// Invulnerability is renewed here so that it carries over the change of state.
int32_t to_stunned(GameObject* player, CharacterBlock* b) {
  contact_off(player);
  pl_state_word_set(player, kStStunned);
  b->invuln_timer = kHoldInvuln;
  return 2;
}

void reaction_motion(GameObject* player, uint32_t m, uint32_t start = 0, uint32_t flags = kPlainFlags) {
  pl_motion_start(player, m, 0, start, flags);
}

// Flinch, knock-back, stagger, forced flinch: actions again past the frame, idle at the end.
int32_t upright(GameObject* player, CharacterBlock* b, int32_t from_frame) {
  // A negative frame opens actions at once; 20 opens them from frame 21, since the test is strict.
  if (from_frame < 0 || pl_track_frame(player) > from_frame) b->player_flags2 |= kPl2Reacting;
  return pl_keep(player) ? to_idle(player, b) : 0;
}

int32_t knock_down(GameObject* player, CharacterBlock* b) {
  hold_invuln(b);
  if (step(player) == 0) {
    const Vec4& o = pl_hit::origin(player);
    const int32_t to = toward_origin(player);
    // Read before the branch below overwrites the side, because the motion choice still needs the
    // old value.
    const uint8_t prev = pl_hit::side(player);
    // Angles run 4096 to the turn, so 1024 is a quarter. Further off than that, the attack came
    // from behind and the player is turned to face directly away from it. The mask wraps
    // negatives: 500 - 2048 becomes 2548.
    if (obj_angle_off_point(player, o.x, o.z) > kBehind) {
      obj_set_yaw_matrix(player, (to - 2048) & 0xfff);
      reaction_motion(player, 153);
      pl_hit::side(player) = 1;
      b->hit.ik_mode = 0;
    } else {
      const int32_t turn = turn_between(player->angles.y, to);
      obj_set_yaw_matrix(player, to);
      // Type 3 and side 2 take motion 152, and side 3 takes 169; for the remaining sides a
      // negative turn decides for 152.
      const bool first = player->kind == 3 || prev == 2 || (prev != 3 && turn < 0);
      reaction_motion(player, first ? 152 : 169);
      if (player->kind != 3) b->player_flags |= kPlTurnAtGetUp;
      // Kept past this reaction: hit_down reads it to match its motion and contact to the way the
      // player fell.
      b->hit.ik_mode = player->kind == 3 ? 1 : 0;
    }
    posture_hold(player);
    down_sparks(player);
    step(player) = 1;
    return 0;
  }
  // Contact waits for the motion's own event, and the mode passed is the inverse of ik_mode.
  if (pl_track_events(player) & kEventContact) contact_on(player, b->hit.ik_mode == 0 ? 1 : 0, 16);
  return pl_keep(player) ? to_stunned(player, b) : 0;
}

int32_t hit_down(GameObject* player, CharacterBlock* b) {
  if (step(player) == 0) {
    pending_turn(player);
    if (player->kind == 2)
      reaction_motion(player, 153, 17, kFromFrameFlags);
    else
      reaction_motion(player, b->hit.ik_mode ? 143 : 165);
    posture_hold(player);
    contact_on(player, b->hit.ik_mode == 0 ? 1 : 0, 0);
    step(player) = 1;
    return 0;
  }
  if (!pl_keep(player)) return 0;
  contact_off(player);
  pl_state_word_set(player, kStStunned);
  return 2;
}

// Half a turn, wrapped: 3000 becomes 952.
void turn_round(GameObject* player) { obj_set_yaw_matrix(player, (player->angles.y + 2048) & 0xfff); }

int32_t blown_away(GameObject* player, CharacterBlock* b) {
  switch (step(player)) {
    case 0: {
      obj_set_yaw_matrix(player, toward_origin(player));
      const uint8_t d = pl_hit::dir(player);
      // These three directions take the sideways motion 154 and record side 1; the others take 155
      // and side 0.
      const bool side = d == 3 || d == 6 || d == 9;
      pl_hit::side(player) = side ? 1 : 0;
      reaction_motion(player, side ? 154 : 155);
      posture_hold(player);
      down_sparks(player);
      step(player) = 1;
      return 0;
    }
    case 1:
      if (pl_track_events(player) & kEventContact) contact_on(player, 1, 6);
      if (!pl_keep(player)) return 0;
      // The flight has ended, and each type lands with its own motion. Type 3 has none and goes
      // straight to the stunned wait.
      switch (player->kind) {
        case 1:
          turn_round(player);
          pl_motion_start(player, 153, 7, 16, kPlainFlags);
          break;
        case 2:
          pl_motion_start(player, 152, 5, 30, kPlainFlags);
          break;
        case 3:
          return to_stunned(player, b);
        default:
          turn_round(player);
          pl_motion_start(player, 165, 5, 20, kPlainFlags);
          break;
      }
      pl_joint_sound(player, kLandSound, kLandJoint);
      step(player) = 2;
      return 0;
    default:
      if (!pl_keep(player)) return 0;
      // Type 2 makes its half turn after the landing motion, where types 1 and the default make it
      // before theirs.
      if (player->kind == 2) turn_round(player);
      return to_stunned(player, b);
  }
}

int32_t fall(GameObject* player, CharacterBlock* b) {
  if (step(player) == 0) {
    down_sparks(player);
    b->hit.ik_mode = 0;
    switch (player->kind) {
      case 1:
        reaction_motion(player, 156, 22, kFromFrameFlags);
        break;
      case 2:
        reaction_motion(player, 153, 17, kFromFrameFlags);
        break;
      case 3:
        reaction_motion(player, 165, 0, kFromFrameFlags);
        break;
      default:
        reaction_motion(player, 165);
        break;
    }
    contact_on(player, 1, 0);
    posture_hold(player);
    step(player) = 1;
    return 0;
  }
  constexpr int32_t kType3Leaves = 40;
  // pl_keep is called first on every frame, so type 3's early exit past frame 40 does not skip it.
  const bool ended = pl_keep(player) != 0;
  if (!ended && !(player->kind == 3 && pl_track_frame(player) > kType3Leaves)) return 0;
  return to_stunned(player, b);
}

// Returns 0 once it has started a motion. The down reactions get -1 with the step still at 0, so
// their own functions set up in the same frame.
int32_t first_step(GameObject* player, CharacterBlock* b) {
  pl_hit_reaction_begin(player);
  // Masked to 0-3, which picks motions 144-147 for a flinch and 148-151 for a knock-back.
  const uint8_t side = pl_hit::side(player) & 3;
  switch (player->sub_state) {
    case kFlinch:
      reaction_motion(player, 144 + side);
      // Has to follow pl_hit_reaction_begin, which clears the whole flag word.
      b->player_flags2 |= kPl2Reacting;
      break;
    case kKnockBack:
      reaction_motion(player, 148 + side);
      break;
    case kStagger:
      obj_set_yaw_matrix(player, toward_origin(player));
      reaction_motion(player, 166);
      break;
    case kForced:
      pl_action_reset(player);
      reaction_motion(player, 148);
      pl_weapon_part_signal(player);
      pl_weapon_resync_request(player);
      break;
    default:
      return -1;  // the down reactions start their own motions
  }
  step(player) = 1;
  return 0;
}

}  // namespace

void pl_hit_reaction_begin(GameObject* player) {
  CharacterBlock* b = pl_block_of(player);
  pl_lockon_clear(player);
  collision_sphere_set(player, 0, b->coll_spheres[0], 8);
  b->player_flags &= ~kPlLockBits;
  b->hit_state |= kHitStateReacting;
  // pl_st10_step does nothing while this count is non-zero, so the reaction freezes just after its
  // first step.
  b->hit_stop = pl_hit::stop_frames(player);
  // Drops the guarding bit too, so a guard does not last into the reaction.
  b->player_flags2 = 0;
  b->chain_set = kReactionChain;
  b->act.ramp_left = b->act.ramp_len = 0;
  b->hit.getup_latch = 0;
  pl_charge_reset(player);
  if (!(pl_hit::attr_lo(player) & kAtkSilent)) pl_se_request(player, weapon_sound(player, kReactionSound));
  if (b->colour_set != 0) pl_costume_textures(player, 0);
  pl_actor(player)->actor_flag_word |= kObjFlagReacting;
  if (player->kind == 1) {
    if (JointChain* c = pl_weapon_chain_get(player, 0)) {
      // The mode is read before the release, which may change it; pulling needs both the release
      // and the detach.
      const uint32_t mode = c->mode;
      if (mode == kChainModePull) chain_release(c);
      if (mode == kChainModeWrap || mode == kChainModePull) pl_weapon_chain_detach(player);
    }
  }
}

int32_t pl_st10_choice(GameObject* player) {
  CharacterBlock* b = pl_block_of(player);
  if ((b->player_flags2 & kPl2ActionsAgain) && reaction_choice(player, true)) return 1;
  pl_stick_update(player, b->input_held, b->input_pressed);
  // A get-up press during the knock-down skips the stunned wait altogether. Recovery direction 2
  // gives sub-state 4 of the get-up, other directions 3.
  if (player->sub_state == kKnockDown && pl_getup_input(player, b->input_pressed)) {
    if (player->kind == 3)
      pl_state_word_set(player, kStGetUp);
    else
      pl_state_word_set(player, pl_recovery_dir(player) == 2 ? 0x40b : 0x30b);
    return 1;
  }
  return 0;
}

int32_t pl_st10_step(GameObject* player) {
  CharacterBlock* b = pl_block_of(player);
  if (b->hit_stop != 0) return 0;
  if (step(player) == 0 && first_step(player, b) == 0) return 0;
  switch (player->sub_state) {
    case kFlinch:
      return upright(player, b, -1);
    case kKnockBack:
    case kForced:
      return upright(player, b, 20);
    case kStagger:
      return upright(player, b, 50);
    case kKnockDown:
      return knock_down(player, b);
    case kHitDown:
      return hit_down(player, b);
    case kBlownAway:
      return blown_away(player, b);
    case kFall:
      return fall(player, b);
    default:
      // An unknown sub-state restarts as sub-state 0, the flinch.
      pl_state_word_set(player, kStReaction);
      return 0;
  }
}

int32_t pl_st19_choice(GameObject* player) {
  CharacterBlock* b = pl_block_of(player);
  pl_stick_update(player, b->input_held, b->input_pressed);
  const bool turned = stick_turn_read(player);
  // Each changed stick reading shortens the wait by 8 frames once it has begun. The subtraction is
  // done in int and clamped before the cast, so 5 gives 0 and not a wrapped byte.
  if (step(player) == 1 && b->hit.recovery != 0 && turned)
    b->hit.recovery = uint8_t(std::max(0, b->hit.recovery - kStickTakes));
  return 0;
}

int32_t pl_st19_step(GameObject* player) {
  CharacterBlock* b = pl_block_of(player);
  if (step(player) == 0) {
    // Deaths that damage_hit let fall first are caught here, before the wait is set up.
    if (pl_actor(player)->hp < 0) {
      pl_state_word_set(player, 0x10c);
      b->invuln_timer = kHoldInvuln;
      return 2;
    }
    hit_volume_set_state_all(player, 8);
    collision_sphere_set(player, 0, b->coll_spheres[0], 1);
    b->hit_state |= kHitStateStunned;
    step(player) = 1;
    return 0;
  }
  // Tested before and after the decrement, so a count the stick has already brought to 0 does not
  // wrap and ends the wait this frame.
  if (b->hit.recovery != 0) --b->hit.recovery;
  if (b->hit.recovery != 0) return 0;
  b->hit_state &= ~kHitStateStunned;
  const uint32_t dir = player->kind == 3 ? 0 : uint32_t(pl_recovery_dir(player));
  // The shift binds before the or: direction 2 gives 0x20b.
  pl_state_word_set(player, kStGetUp | dir << 8);
  return 2;
}
