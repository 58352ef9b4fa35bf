// Getting up after a knock-down (state 11): standing up, the rolls to either side and the rise,
// with the get-up input, the roll side and the faster playback of a mashed stick.
#include "class/c_motion.h"
#include "game/player/pl_hit.h"
#include "game/player/pl_hit_states.h"
#include "game/player/player_motion.h"
#include "game/player/player_object.h"
#include "game/player/player_state_util.h"
#include "game/player/player_states.h"
#include "game/player/player_stick.h"

namespace {

using namespace pl_hit_st;

constexpr uint32_t kHitStateReacting = 0x8;
constexpr uint32_t kHitStateDown = 0x3;
constexpr uint32_t kGetUpPads = 0x3600;
constexpr uint8_t kLatchFrames = 8;
constexpr uint32_t kMotionAllowsGetUp = 0x20000;
constexpr uint32_t kStandFlags = 0x40040;
constexpr uint32_t kRiseFlags = 0x840;
constexpr uint32_t kLayerHeldFlag = 0x20;
constexpr uint32_t kEventContact = 0x1, kEventRiseFree = 0x8;
constexpr uint32_t kStickLeft = 0x8, kStickRight = 0x10;
constexpr uint32_t kStickGiven = 0x1;
constexpr uint32_t kPadDigital = 0x8000 | 0x10000 | 0x20000 | 0x40000;
constexpr int32_t kGoalCone = 512;
constexpr uint8_t kRiseChain = 8;
constexpr uint8_t kRiseInvuln = 6;
constexpr int32_t kRiseFreeFrame = 7;
constexpr uint32_t kRiseState = 0x50b;

enum : uint8_t { kStand, kRollLeft, kRollRight, kRollLeftQuick, kRollRightQuick, kRise };

void layer_flag_clear(GameObject* player) {
  MotionControllerLayers* l = pl_layers(player);
  // Only the first layer is touched; a missing layer array or a count of zero skips it.
  if (l && l->layers && l->layer_count > 0) l->layers.get()[0].flags &= ~kLayerHeldFlag;
}

int32_t stand(GameObject* player, CharacterBlock* b) {
  switch (step(player)) {
    case 0: {
      const bool ik = b->hit.ik_mode != 0;
      pl_motion_start(player, ik ? 162 : 159, 0, 0, kStandFlags);
      contact_on(player, ik ? 0 : 1, player->kind == 2 || player->kind == 3 ? 30 : 20);
      step(player) = 1;
      return 0;
    }
    case 1:
      pl_mash_speed(player);
      if (!pl_keep(player)) return 0;
      b->hit_state &= ~kHitStateReacting;
      b->invuln_timer = 0;
      contact_off(player);
      layer_flag_clear(player);
      posture_reset(player);
      // The change of state is put off by one call: step 2 makes the next call write the rise's
      // state word.
      step(player) = 2;
      return 0;
    default:
      // 0x50b reads as state 11, sub-state 5 (the rise), step 0.
      pl_state_word_set(player, kRiseState);
      return 1;
  }
}

int32_t roll(GameObject* player, bool quick) {
  const bool left = player->sub_state == kRollLeft || player->sub_state == kRollLeftQuick;
  if (step(player) == 0) {
    // A quick roll uses the same motion as the plain one for its side, but passes 6 in place of 0
    // and ignores the mashed stick below.
    pl_motion_start(player, left ? 157 : 158, 8, quick ? 6 : 0, kPlainFlags);
    step(player) = 1;
    return 0;
  }
  if (!quick) pl_mash_speed(player);
  if (pl_track_events(player) & kEventContact) contact_on(player, 1, 10);
  if (!pl_keep(player)) return 0;
  pl_state_word_set(player, kRiseState);
  return 0;
}

int32_t rise(GameObject* player, CharacterBlock* b) {
  if (step(player) == 0) {
    pl_motion_start(player, 163, 8, 0, kRiseFlags);
    b->player_flags2 |= kPl2Free;
    b->chain_set = kRiseChain;
    b->invuln_timer = kHoldInvuln;
    step(player) = 1;
    return 0;
  }
  // Runs once, on the first call that sees a frame past 7, because step 2 closes the test. From
  // here the invulnerability is cut to its short closing value.
  if (step(player) == 1 && pl_track_frame(player) > kRiseFreeFrame) {
    b->player_flags2 |= kPl2ActionsAgain;
    b->invuln_timer = kRiseInvuln;
    step(player) = 2;
  }
  if (player->kind == 3 && (pl_track_events(player) & kEventRiseFree)) step(player) = 3;
  const bool leave = player->kind == 3 && step(player) == 3 && (b->stick_flags & kStickGiven);
  // pl_keep stands first so that it is called on every pass, even when kind 3 is about to leave
  // early with the stick.
  if (!pl_keep(player) && !leave) return 0;
  pl_motion_start(player, 48, 8, 0, 0);
  pl_state_word_set(player, kPlStIdle);
  return 1;
}

}  // namespace

int32_t pl_st11_choice(GameObject* player) {
  CharacterBlock* b = pl_block_of(player);
  // The rise sets this flag after its frame 7, which is what opens the reactions during a get-up.
  if (!(b->player_flags2 & kPl2ActionsAgain)) return 0;
  return reaction_choice(player, false);
}

int32_t pl_st11_step(GameObject* player) {
  CharacterBlock* b = pl_block_of(player);
  pending_turn(player);
  hold_invuln(b);
  switch (player->sub_state) {
    case kStand:
      return stand(player, b);
    case kRollLeft:
    case kRollRight:
      return roll(player, false);
    case kRollLeftQuick:
    case kRollRightQuick:
      return roll(player, true);
    default:
      return rise(player, b);
  }
}

bool pl_getup_input(GameObject* player, uint32_t pressed) {
  CharacterBlock* b = pl_block_of(player);
  // Hit points of exactly 0 still pass. This early return also leaves the latch as it was, without
  // counting it down.
  if (pl_actor(player)->hp < 0 || (b->hit_state & kHitStateDown)) return false;
  // A press stays usable for a while: it sets the latch to 8 and counts in that call and the next
  // seven, so a button pushed slightly before the motion allows getting up still works.
  if (pressed & kGetUpPads)
    b->hit.getup_latch = kLatchFrames;
  else if (b->hit.getup_latch != 0)
    --b->hit.getup_latch;
  const MotionController* c = player->motion_links.motion.get();
  return c && (c->event & kMotionAllowsGetUp) && b->hit.getup_latch != 0;
}

void pl_mash_speed(GameObject* player) {
  // 256 is normal playback, so a turning stick doubles the speed; it is decided afresh on each
  // call.
  pl_track_speed(player, stick_turn_read(player) ? 512 : 256);
}

int32_t pl_recovery_dir(GameObject* player) {
  const CharacterBlock* b = pl_block_of(player);
  if (b->stick_flags & kStickLeft) return 1;
  if (b->stick_flags & kStickRight) return 2;
  // Past the two flags only a stick pushed beyond the flick limit is judged by angle, and not
  // while a digital direction is held.
  if (b->stick_goal.deflection <= kStickFlick || (b->input_held & kPadDigital)) return 0;
  const int32_t goal = b->stick_goal.goal_angle;
  auto near = [&](int32_t turn) {
    // A full turn is 4096 units, and the mask wraps the sum: facing 3500 plus 1024 gives 428. The
    // cone reaches 512 units (45 degrees) to either side, so goals near the front or back match
    // neither side and give 0.
    const int32_t d = turn_between((player->angles.y + turn) & 0xfff, goal);
    return d >= -kGoalCone && d <= kGoalCone;
  };
  // The swap applies to the angle test alone; the two stick flags above keep their sides.
  const bool swapped = (b->player_flags & kPlTurnAtGetUp) != 0;
  if (near(1024)) return swapped ? 2 : 1;
  if (near(3072)) return swapped ? 1 : 2;
  return 0;
}
