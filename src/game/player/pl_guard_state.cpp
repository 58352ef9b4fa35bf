// The guard (state 9): the raised guard, the guard hits by level, the parry and the guard broken;
// and the easiest difficulty's guard by itself in the locked stand.
#include <algorithm>

#include "game/object/obj_angle_heading.h"
#include "game/object/object_manager.h"
#include "game/part/part.h"
#include "game/part/part_kinds.h"
#include "game/player/pl_hit.h"
#include "game/player/pl_hit_pending.h"
#include "game/player/pl_hit_states.h"
#include "game/player/player_actions.h"
#include "game/player/player_move_services.h"
#include "game/player/player_object.h"
#include "game/player/player_services.h"
#include "game/player/player_state_util.h"
#include "game/player/player_states.h"

namespace {

using namespace pl_hit_st;

constexpr uint32_t kPl2ParryStrike = 0x4;
constexpr uint32_t kPl2GuardCounter = 0x8;
constexpr uint32_t kPl2GuardReleased = 0x200;
constexpr uint32_t kPl2Raised = 0x8000 | kPl2Guarding;
constexpr uint32_t kPl2StrikeOpen = 0x8000 | kPl2ActionsAgain;
constexpr uint32_t kGuardDownSound = 0x12000104;
constexpr uint32_t kGuardUpSound = 0x11000004;
constexpr uint32_t kGuardHitSound = 0xe000004;
constexpr uint32_t kHeavyGuardSound = 0x6000004;
constexpr uint32_t kGuardJoint = 10;
constexpr uint8_t kGuardChain = 6;
constexpr uint8_t kGuardHitsWindow = 20;
constexpr uint32_t kEventParryWindow = 0x4, kEventStrikeOpen = 0x8;
constexpr int32_t kNormalSpeed = 256;
constexpr uint8_t kTrailWeapons[] = {16, 27};

enum : uint8_t { kRaise, kGuardHit, kParry, kHeavyHit, kBroken };

void guard_trail(GameObject* player) {
  const uint8_t w = pl_block_of(player)->weapon_kind;
  // The part is looked up only for kind 1 with one of the two listed weapons.
  if (player->kind == 1 && (w == kTrailWeapons[0] || w == kTrailWeapons[1]))
    wp10_trail_preset_a(part_find(player, w, 0));
}

int32_t back_to_guard(GameObject* player) {
  // Writes sub-state 0 with step 1, which raise() takes as a guard already held: it restarts the
  // guard motion and goes to step 3, so the raising sound is not repeated after each hit.
  pl_state_word_set(player, uint32_t(kPlStGuard) | 1u << 16);
  return 0;
}

int32_t raise(GameObject* player, CharacterBlock* b) {
  switch (step(player)) {
    case 0:
    case 1: {
      const bool held = step(player) == 1;
      pl_motion_start(player, kBank1 | 96, 8, 0, 0x50);
      b->player_flags2 |= kPl2Raised;
      b->chain_set = kGuardChain;
      guard_trail(player);
      step(player) = held ? 3 : 2;
      return 0;
    }
    case 2:
      // The sound waits until the blend into the guard motion has run out, then step 3 holds the
      // pose.
      if (pl_track_blend(player) == 0.0f) {
        pl_joint_sound(player, weapon_sound(player, kGuardUpSound), kGuardJoint);
        step(player) = 3;
      }
      return 0;
    // Nothing here ends the guard; pl_st9_choice does that when the guard input is gone.
    default:
      return 0;
  }
}

// Guard levels 1 and the parry: the side's recoil motion toward the attack.
int32_t guard_hit(GameObject* player, CharacterBlock* b, bool parry) {
  if (step(player) == 0) {
    // With a fixed hit direction the player turns to face against it, half a turn round: an angle
    // of 1000 gives (1000 - 2048) & 0xfff = 3048.
    b->hit.guard_turn = int16_t(pl_hit::dir_fixed(player) ? (pl_hit::angle(player) - 2048) & 0xfff
                                                          : toward_origin(player));
    constexpr uint8_t kSideByDir[3] = {3, 2, 0};
    // The remainder keeps the index inside the table. Directions 0, 1 and 2 give sides 3, 2 and 0,
    // and so motions 99, 98 and 97.
    const uint8_t side = kSideByDir[pl_hit::dir(player) % 3];
    const uint32_t motion = side <= 1 ? 97 : side == 2 ? 98 : 99;
    pl_motion_start(player, kBank1 | motion, 2, 0, kPlainFlags);
    // pl_st9_step set the speed for this call before the hit-stop was loaded, so the new motion
    // has to be frozen by hand. Later calls hold it at 0 until the hit-stop is over.
    pl_track_speed(player, 0);
    pl_guard_hit_begin(player);
    pl_hit::side(player) = side;
    guard_trail(player);
    if (parry) {
      // A parry faces the attack at once, while a plain guard hit eases round over the following
      // calls.
      obj_set_yaw_matrix(player, b->hit.guard_turn);
      b->player_flags2 |= kPl2GuardCounter;
      b->act.guard_hits = kGuardHitsWindow;
    }
    step(player) = 1;
    return 0;
  }
  if (parry) {
    // guard_hits serves as a countdown here: from 20, the twentieth call after the parry began
    // takes the counter flag away.
    if (b->act.guard_hits != 0 && --b->act.guard_hits == 0) b->player_flags2 &= ~kPl2GuardCounter;
  } else {
    ease_yaw(player, b->hit.guard_turn);
  }
  return pl_keep(player) ? back_to_guard(player) : 0;
}

int32_t heavy_hit(GameObject* player, CharacterBlock* b, bool broken) {
  if (step(player) == 0) {
    b->hit.guard_turn = int16_t(toward_origin(player));
    pl_motion_start(player, kBank1 | (broken ? 101 : 100), 0, 0, kPlainFlags);
    pl_guard_hit_begin(player);
    // Must follow pl_guard_hit_begin, which has just set the guarding bit. Heavy and broken hits
    // both end with that bit clear and the strike bit set.
    b->player_flags2 = broken ? (b->player_flags2 & ~(kPl2ParryStrike | kPl2Guarding)) | kPl2ParryStrike
                              : (b->player_flags2 | kPl2ParryStrike) & ~kPl2Guarding;
    if (player->kind != 3) pl_se_request(player, weapon_sound(player, kHeavyGuardSound));
    step(player) = 1;
    return 0;
  }
  ease_yaw(player, b->hit.guard_turn);
  const uint32_t e = pl_track_events(player);
  // Opening the window also forgets an earlier try, so the parry can be attempted afresh.
  if (e & kEventParryWindow) b->action_flags[0] = (b->action_flags[0] | kActParryReady) & ~kActParryTried;
  if (e & kEventStrikeOpen) b->player_flags2 |= kPl2StrikeOpen;
  return pl_keep(player) ? back_to_guard(player) : 0;
}

}  // namespace

// The first match wins: the stock special, then an action, and only then the release of the guard.
int32_t pl_st9_choice(GameObject* player) {
  CharacterBlock* b = pl_block_of(player);
  if (pl_stock_special_ready(player, b->input_pressed)) {
    pl_state_word_set(player, kPlStStockSpecial);
    return 1;
  }
  if (pl_action_available(player, b->input_pressed)) {
    pl_state_word_set(player, kPlStAction);
    return 1;
  }
  const bool g = pl_guard_input(player);
  // The release is remembered even if the input comes back; the next guarded hit clears it.
  if (!g) b->player_flags2 |= kPl2GuardReleased;
  constexpr uint32_t kFollow = kPl2ActionsAgain | kPl2GuardReleased;
  // Once the input has been let go and actions are open again, the guarding bit follows the input
  // on each call. Until then a guard hit keeps it whatever the player holds.
  if ((b->player_flags2 & kFollow) == kFollow)
    b->player_flags2 = g ? b->player_flags2 | kPl2Guarding : b->player_flags2 & ~kPl2Guarding;
  // Letting go ends the state only from the raised guard. A recoil plays out first and returns to
  // the raised guard, where this test then applies.
  if (player->sub_state == kRaise && !g) {
    b->player_flags2 &= ~kPl2Guarding;
    pl_joint_sound(player, kGuardDownSound, kGuardJoint);
    pl_state_word_set(player, kPlStIdle);
    return 1;
  }
  return 0;
}

int32_t pl_st9_step(GameObject* player) {
  CharacterBlock* b = pl_block_of(player);
  // The speed is written on every call, so playback resumes by itself once the hit-stop reaches
  // zero.
  pl_track_speed(player, b->hit_stop ? 0 : kNormalSpeed);
  switch (player->sub_state) {
    case kRaise:
      return raise(player, b);
    case kGuardHit:
      return guard_hit(player, b, false);
    case kParry:
      return guard_hit(player, b, true);
    case kHeavyHit:
      return heavy_hit(player, b, false);
    case kBroken:
      return heavy_hit(player, b, true);
    // An unknown sub-state falls back to the raised guard.
    default:
      return back_to_guard(player);
  }
}

void pl_guard_hit_begin(GameObject* player) {
  CharacterBlock* b = pl_block_of(player);
  b->player_flags2 = (b->player_flags2 | kPl2Guarding) & ~kPl2GuardReleased;
  b->hit_stop = pl_hit::stop_frames(player);
  b->chain_set = kGuardChain;
  pl_joint_sound(player, weapon_sound(player, kGuardHitSound), kGuardJoint);
  GameObject* part = pl_hit::part(player);
  // The attacking part and its owner are each checked for null and validity before use; if either
  // fails, the lock-on stays as it is.
  GameObject* owner = part && obj_is_valid(part) ? part->owner.get() : nullptr;
  if (owner && obj_is_valid(owner)) pl_lockon_set(player, owner, -1);
}

// On any difficulty but 0 this returns false and changes nothing; on 0 it raises the guard and
// starts the frame count over.
bool pl_auto_guard(GameObject* player) {
  if (pl_hit_difficulty() != 0) return false;
  CharacterBlock* b = pl_block_of(player);
  b->player_flags2 |= kPl2Guarding;
  b->guard_frames = 0;
  return true;
}

bool pl_auto_guard_count(GameObject* player) {
  if (pl_hit_difficulty() != 0) return false;
  CharacterBlock* b = pl_block_of(player);
  // The count stops at 255: one more would give 256, which wraps to 0 in the byte and would look
  // like a fresh guard. The result is true even when nothing was counted.
  if (b->player_flags2 & kPl2Guarding) b->guard_frames = uint8_t(std::min(255, b->guard_frames + 1));
  return true;
}
