// The chain-weapon character's blade draw (the close action with the blade part) and its window
// strikes in three variants.
#include <algorithm>

#include "game/object/collision_sphere.h"
#include "game/object/obj_angle_heading.h"
#include "game/part/part.h"
#include "game/part/part_kinds.h"
#include "game/player/pl01_actions.h"
#include "game/player/pl01_state.h"
#include "game/player/player_action_util.h"
#include "game/player/player_actions.h"
#include "game/player/player_state_util.h"

using namespace pl_action;

namespace {

constexpr uint32_t kBank1 = 0x100;
constexpr uint32_t kPlain = 0x40;
constexpr uint32_t kBladeKind = 19;
constexpr uint32_t kEventFlash = 0x80000000, kEventToggle = 0x1, kEventHitReset = 0x40000;
// Indexed by the strike variant 0-2, as is kStrikeKinds. The kinds become the action code that the
// chain pose looks up: weapons 16 and 27 have rows of their own for 113-115, while 17, 18 and 21
// fall to their table's row for any other kind.
constexpr uint16_t kDelays[3] = {5, 9, 2};
constexpr uint8_t kStrikeKinds[3] = {113, 114, 115};
constexpr int32_t kActionJoint = 1;
constexpr float kPushSpeed = 12.0f;
constexpr uint16_t kPushFrames = 8;

GameObject* blade(GameObject* player) { return part_find(player, kBladeKind, 0); }

// Weapon 18 has no case here, so its draw starts without a trail call; a missing weapon part is
// passed over.
void trails_on(GameObject* player) {
  GameObject* part = weapon_part(player, kWeaponPartKey);
  if (part == nullptr) return;
  switch (pl_block_of(player)->weapon_kind) {
    case 16:
    case 27:
      wp10_trail_set(part, true);
      break;
    case 17:
      wp11_trail_set(part, true);
      break;
    case 21:
      wp15_trail_set(part, true, false);
      break;
    default:
      break;
  }
}

uint8_t strike_trail(uint8_t weapon, uint8_t variant) {
  switch (weapon) {
    case 16:
      return 1;
    case 17:
      return 4;
    case 18:
      return 10;
    case 21:
      return variant == 1 ? 22 : 7;
    case 27:
      return 28;
    default:
      return 0;
  }
}

bool has_strike_motions(uint8_t weapon) {
  return weapon == 16 || weapon == 17 || weapon == 18 || weapon == 21 || weapon == 27;
}

// The frame the strike's motion starts from. Variant 0 uses 8 for every weapon; variant 1 on
// weapon 18 gives 25 and on weapon 16 gives 23.
uint16_t strike_frame(uint8_t weapon, uint8_t variant) {
  if (variant == 0) return 8;
  if (variant == 1) return weapon == 17 ? 24 : weapon == 18 ? 25 : weapon == 21 ? 16 : 23;
  return (weapon == 17 || weapon == 18) ? 15 : weapon == 21 ? 14 : 13;
}

// Step 0 of the strike. It must set the action code before pl01_window_strike runs the chain pose
// in the same call, because the pose picks its row by that code.
void strike_begin(GameObject* player, uint8_t v) {
  CharacterBlock* b = pl_block_of(player);
  const uint8_t w = b->weapon_kind;
  pl_timed_window_begin(player, kDelays[v]);
  pl_weapon_chain_release(player);
  b->act.trail_kind = strike_trail(w, v);
  b->action_flags[0] |= kActNoLockRequest;
  // Weapon 21 carries two chains, so both are pulled in. The others have only chain 0 handled, and
  // a weapon without strike motions gets this only for variant 0.
  if (w == 21) {
    pl_weapon_chain_blend(player, 4, 3.0f, true, 0);
    pl_weapon_chain_blend(player, 4, 3.0f, true, 1);
  } else if (v == 0 || has_strike_motions(w)) {
    pl_weapon_chain_blend(player, 4, 0.0f, true, 0);
  }
  pl_actor(player)->action_code = kStrikeKinds[v];
  // Bank 1, motions 45, 46 and 47 for variants 0, 1 and 2.
  const uint32_t motion = kBank1 | (45 + v);
  switch (v) {
    case 0:
      collision_sphere_set(player, 0, b->coll_spheres[2], kActionJoint);
      pl_lunge_scale(player);
      pl_motion_start(player, motion, 0, strike_frame(w, v), 0x200040);
      break;
    case 1:
      collision_sphere_set_aux(player, 0, b->coll_spheres[3], 0);
      // A weapon without strike motions starts nothing here, so strike_frame_step goes by whatever
      // motion is already playing.
      if (has_strike_motions(w)) pl_motion_start(player, motion, 0, strike_frame(w, v), kPlain);
      // Both fields start equal: move_timer counts down while combo_count stays as the divisor of
      // the push.
      b->move_timer = kPushFrames;
      b->combo_count = kPushFrames;
      break;
    default:
      collision_sphere_set(player, 0, b->coll_spheres[2], kActionJoint);
      pl_lunge_reset(player);
      if (has_strike_motions(w)) pl_motion_start(player, motion, 0, strike_frame(w, v), kPlain);
      break;
  }
  player->parameter = 1;
}

// Step 1 of the variant; true once its motion has ended.
bool strike_frame_step(GameObject* player, uint8_t v) {
  CharacterBlock* b = pl_block_of(player);
  if (v == 0) pl_motion_event_speed_reset(player, 0x80000000);
  // The timer drops before it is used, so the push starts at 12 * 7 / 8 = 10.5 and falls by 1.5 a
  // call to 0 on the eighth. The combo_count test also keeps the division from a zero divisor.
  if (v == 1 && b->move_timer != 0 && b->combo_count != 0) {
    --b->move_timer;
    obj_move_along_yaw(player, 0, kPushSpeed * float(b->move_timer) / float(b->combo_count));
  }
  if (v == 2) pl_lunge_slide(player);
  if (pl_keep(player) == 0) return false;
  // Variants 0 and 2 began by putting sphere 0 on coll_spheres[2]; at the end it goes back to
  // coll_spheres[0], on a joint that depends on the variant.
  if (v == 0) collision_sphere_set(player, 0, b->coll_spheres[0], 8);
  if (v == 2) collision_sphere_set(player, 0, b->coll_spheres[0], 12);
  return true;
}

}  // namespace

// Step 0 starts the draw, step 1 waits for a hit or the end of the motion, and step 2 plays the
// follow-through after a hit. Without a hit the action ends from step 1.
int32_t pl01_blade_draw(GameObject* player) {
  CharacterBlock* b = pl_block_of(player);
  const uint32_t ev = pl_track_events(player);
  int32_t r = kActRunning;
  switch (player->parameter) {
    case 0:
      pl_motion_start(player, 15, 5, 0, kPlain);
      pl_actor(player)->action_code = 78;
      // move_timer counts toggle events here, not frames. Zero goes with the sheathed blade set on
      // the next line, so the first toggle draws it.
      b->move_timer = 0;
      if (GameObject* p = blade(player)) wp13_sheathe(p);
      trails_on(player);
      player->parameter = 1;
      break;
    case 1:
      if (b->action_flags[0] & kActHitLanded) {
        // Motion 14 takes over at the frame motion 15 had reached. The clamp matters because a
        // negative frame cast to unsigned would become a huge start frame.
        pl_motion_start(player, 14, 4, uint32_t(std::max(pl_track_frame(player), 0)), kPlain);
        pl_actor(player)->action_code = 79;
        player->parameter = 2;
      } else if (pl_keep(player) != 0) {
        r = kActEnded;
      }
      break;
    default:
      if (ev & kEventFlash)
        if (GameObject* p = blade(player)) wp13_light_flash(p);
      if (ev & kEventHitReset) pl_part_hit_reset(player, kBladeKind, 80, 0);
      if (pl_keep(player) != 0) r = kActEnded;
      break;
  }
  if (ev & kEventFlash) b->action_flags[0] |= kActNoLockRequest;
  // Even counts draw and odd counts sheathe: the first event draws, the second sheathes, the third
  // draws again. The count advances even when the blade part is missing.
  if (ev & kEventToggle) {
    if (GameObject* p = blade(player)) {
      if (b->move_timer & 1)
        wp13_sheathe(p);
      else
        wp13_draw(p);
    }
    ++b->move_timer;
  }
  return r;
}

int32_t pl01_window_strike(GameObject* player) {
  CharacterBlock* b = pl_block_of(player);
  // The variant is chosen once and kept in the block, so later calls go on with the same strike
  // even if the conditions for choosing it change.
  if (b->act.strike_variant == kStrikeOpen) b->act.strike_variant = pl_strike_variant(player);
  // Anything outside 0-2 becomes variant 0, which keeps the index inside kDelays and kStrikeKinds.
  const uint8_t v = b->act.strike_variant < 3 ? b->act.strike_variant : 0;
  int32_t r = kActRunning;
  if (player->parameter == 0)
    strike_begin(player, v);
  else if (strike_frame_step(player, v))
    r = kActEnded;
  pl01_chain_pose(player);
  pl_timed_window_restart(player);
  pl_timed_window_chain(player);
  // A press inside the window counts only while the strike still runs; if the motion ends in this
  // same call, kActEnded is returned instead.
  if (r == kActRunning && (b->action_flags[0] & kActPressedInside)) {
    pl_action_start_unlocked(player, kActTimedFollow, uint8_t(b->act.combo_step + 1));
    return kActStarted;
  }
  return r;
}
