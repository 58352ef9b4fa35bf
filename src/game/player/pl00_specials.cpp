// The hero's gauge specials of every weapon.
#include <algorithm>

#include "game/effect/fx14.h"
#include "game/effect2/fx16.h"
#include "game/effect2/fx17.h"
#include "game/effect2/fx19.h"
#include "game/effect2/fx20.h"
#include "game/effect2/fx21.h"
#include "game/object/hit_volume.h"
#include "game/object/obj_angle_heading.h"
#include "game/part/part.h"
#include "game/player/character_records.h"
#include "game/player/pl00_actions.h"
#include "game/player/pl00_spawns.h"
#include "game/player/pl00_state.h"
#include "game/player/pl00_util.h"
#include "game/player/player_action_util.h"
#include "game/player/player_actions.h"
#include "game/player/player_lockon.h"
#include "game/player/player_services.h"
#include "game/stage/area_state.h"

using namespace pl00;

namespace {

constexpr uint32_t kPl2Special = 0x80;
constexpr uint32_t kVolumeSpecialHit = 0x100000;
constexpr uint32_t kHitStateHeld = 0x2;
constexpr uint32_t kEventSecondKind = 1u << 18;
constexpr uint32_t kLockHoldRequest = 0x10002;
constexpr uint16_t kDashArea = 0x111;

// One row of a combo: the weapon motion with its blend and start frame, the frame that must be
// passed before the next combo step starts, and the action code the hero carries meanwhile.
struct Hit {
  uint16_t motion;
  uint8_t blend;
  uint8_t start;
  uint8_t next;
  uint8_t kind;
};

// The action codes run on through the three tables, 12-15, 16-21 and 22-30, and w1_finish takes
// 31, so no two hits share a code.
constexpr Hit kW1Level0[] = {
    {29, 3, 5, 16, 12}, {31, 3, 10, 20, 13}, {34, 3, 12, 26, 14}, {32, 5, 12, 33, 15}};
constexpr Hit kW1Level1[] = {{30, 3, 10, 22, 16}, {2, 3, 10, 20, 17},  {34, 3, 14, 25, 18},
                             {31, 3, 10, 21, 19}, {33, 3, 10, 24, 20}, {32, 3, 12, 32, 21}};
constexpr Hit kW1Level2[] = {{30, 3, 10, 20, 22}, {32, 4, 13, 25, 23}, {29, 4, 5, 16, 24},
                             {31, 3, 10, 20, 25}, {34, 4, 13, 25, 26}, {2, 3, 8, 19, 27},
                             {33, 3, 10, 20, 28}, {10, 5, 14, 35, 29}, {32, 4, 8, 32, 30}};
struct HitList {
  const Hit* hits;
  uint8_t count;
};
// The counts must match the table lengths: they bound the index in pl00_special_w1 and decide
// which combo step is the finish.
constexpr HitList kW1Levels[3] = {{kW1Level0, 4}, {kW1Level1, 6}, {kW1Level2, 9}};
constexpr uint8_t kW1Trail[3] = {3, 12, 13};

constexpr Hit kW13Hits[] = {{29, 12, 8, 23, 1}, {30, 4, 3, 18, 2}, {29, 4, 7, 23, 3},
                            {30, 4, 3, 18, 4},  {29, 4, 7, 23, 5}, {28, 8, 0, 32, 6}};

// The special's level; the gauge tables give only 0-2, so a larger byte is held to the last.
uint32_t level(const CharacterBlock* b) { return std::min<uint32_t>(b->attack_pct, 2); }

bool ended(GameObject* player) { return pl_keep(player) != 0; }

void special_on(CharacterBlock* b) { b->player_flags2 |= kPl2Special; }
void special_off(CharacterBlock* b) { b->player_flags2 &= ~kPl2Special; }

// One hit of a table-driven special: started at step 0, chained to the next combo step once
// its next frame is passed.
int32_t special_hit(GameObject* player, CharacterBlock* b, const Hit& h, uint8_t trail, bool w13) {
  if (step(player) == 0) {
    weapon_motion(player, h.motion, h.blend, h.start);
    b->action_flags[0] |= kActSpecialHit;
    if (w13) b->action_flags[1] |= kAct2NoBuffer;
    special_on(b);
    hit_kind(player, h.kind);
    b->act.trail_kind = trail;
    step(player) = 1;
    return kActRunning;
  }
  // The first level 0 row starts at frame 5 with next at 16, so the chain comes on the first call
  // that reads a frame above 16. This is tested before the motion's end, which therefore only
  // matters if that frame was never passed.
  if (pl_track_frame(player) > h.next) {
    pl_action_start(player, kActSpecial, uint8_t(b->act.combo_step + 1));
    return kActStarted;
  }
  return ended(player) ? kActEnded : kActRunning;
}

// Takes the special-hit flag off the hit volume of one weapon part; a part that is not found is
// passed over.
void clear_special_hit(GameObject* player, uint32_t kind, uint8_t key) {
  if (PartObject* p = part_find(player, kind, key)) hit_volume_clear_flags(p, kVolumeSpecialHit);
}

// Combo step 0 of the weapon 1 special. Only a strike on the lock leads on to the table's hits;
// otherwise the lunge plays out and the action ends.
int32_t w1_lunge(GameObject* player, CharacterBlock* b) {
  if (step(player) == 0) {
    weapon_motion(player, 28, 8, 3);
    b->action_flags[0] |= kActContinueClosed;
    special_on(b);
    hit_kind(player, 11);
    step(player) = 1;
    return kActRunning;
  }
  if (pl_track_frame(player) == 27) fx19_spawn_player_pair();
  // The event takes back both flags set at the start. A strike seen in the same call or later sets
  // the special flag again below, so this test has to stay ahead of the strike test.
  if (event(player, kEventHit)) {
    special_off(b);
    b->action_flags[0] &= ~kActContinueClosed;
  }
  if (pl_lock_struck(player, 1)) {
    pl_special_hit_setup(player);
    special_on(b);
    pl_action_start(player, kActSpecial, 1);
    return kActStarted;
  }
  return ended(player) ? kActEnded : kActRunning;
}

int32_t w1_finish(GameObject* player, CharacterBlock* b, uint8_t trail) {
  if (step(player) == 0) {
    weapon_motion(player, 5, 4, 3);
    b->action_flags[0] |= kActSpecialHit;
    special_on(b);
    hit_kind(player, 31);
    b->act.trail_kind = trail;
    step(player) = 1;
    return kActRunning;
  }
  if (!ended(player)) return kActRunning;
  // Both weapon 1 parts, keys 1 and 0, lose the flag only once the closing motion has ended,
  // together with the hero's special state.
  clear_special_hit(player, 1, 1);
  clear_special_hit(player, 1, 0);
  special_off(b);
  return kActEnded;
}

// The weapon-2 shot: at the lock when it is valid and the player faces it.
GameObject* w2_shot(GameObject* player, CharacterBlock* b, int32_t shot) {
  const Vec4* target = nullptr;
  if (pl_lockon_target_valid(player)) {
    const Vec4* at = b->lock_point.get();
    // The lock's own point is preferred; the target object's position is used when there is none.
    // If the turn step does not come back as 0, target stays null and the shot is spawned without
    // a point.
    const Vec4& p = at ? *at : b->lockon_target.get()->position;
    if (obj_turn_step_to_point(player, p.x, p.z, 128) == 0) target = &p;
  }
  return wp37_spawn(player, target, shot);
}

// Weapon 57's dash: the target's distance and the two radii, when it has a body.
bool dash_measure(GameObject* player, CharacterBlock* b, float* d, float* r) {
  if (!pl_lockon_target_valid(player)) return false;
  GameObject* t = b->lockon_target.get();
  float own = 0.0f, theirs = 0.0f;
  // With no body radius for the target nothing is measured, and d and r keep the values the caller
  // gave them.
  if (!pl_action::body_radius(t, &theirs)) return false;
  // The hero's result is not tested, own having started at 0. The sum is raised to at least 40:
  // radii of 12 and 20 give 40, while 25 and 25 give 50.
  pl_action::body_radius(player, &own);
  *d = pl_action::horizontal_distance(t->position, player->position);
  *r = std::max(own + theirs, 40.0f);
  return true;
}

// Changes the hold on the first two motion layers and the held bit in hit_state together, so that
// the two agree.
void dash_hold(GameObject* player, CharacterBlock* b, bool on) {
  layer_hold(player, true, on);
  if (on)
    b->hit_state |= kHitStateHeld;
  else
    b->hit_state &= ~kHitStateHeld;
}

// Shared last phase of the near and far dash: the hold is dropped at the motion's end even if no
// second event has released it.
int32_t dash_end(GameObject* player, CharacterBlock* b) {
  if (!ended(player)) return kActRunning;
  dash_hold(player, b, false);
  return kActEnded;
}

}  // namespace

int32_t pl00_special_w1(GameObject* player) {
  CharacterBlock* b = pl_block_of(player);
  // Read again on every call, so the table and the finish step follow attack_pct if it changes
  // during the combo.
  const uint32_t lv = level(b);
  const HitList& list = kW1Levels[lv];
  const uint8_t at = b->act.combo_step;
  // The combo step picks the phase: 0 lunges, 1 to count play the table and count + 1 finishes.
  // Level 0 has four hits, so its finish is step 5; level 2 has nine, so its finish is step 10.
  if (at == 0) return w1_lunge(player, b);
  if (at <= list.count) return special_hit(player, b, list.hits[at - 1], kW1Trail[lv], false);
  if (at == list.count + 1) return w1_finish(player, b, kW1Trail[lv]);
  return kActEnded;
}

int32_t pl00_special_w2(GameObject* player) {
  CharacterBlock* b = pl_block_of(player);
  const uint32_t lv = level(b);
  // Action codes before and after the kEventSecondKind event: level 0 stays at 34, level 1 goes
  // from 35 to 36 and level 2 from 37 to 38.
  static constexpr uint8_t kFirst[3] = {34, 35, 37}, kSecond[3] = {34, 36, 38};
  // Only level 1 has three different motions to aim between; the other levels put one motion in
  // all three places.
  static constexpr uint32_t kMotions[3][3] = {{33, 33, 33}, {30, 31, 32}, {36, 36, 36}};
  switch (step(player)) {
    case 0:
      hit_kind(player, kFirst[lv]);
      special_on(b);
      b->action_flags[0] |= kActLockSteer;
      b->act.trail_kind = 5;
      step(player) = 1;
      return kActRunning;
    case 1: {
      PlAimBlend a{};
      for (int i = 0; i < 3; ++i) a.motions[i] = kBank1 | kMotions[lv][i];
      a.limits[0] = -0.2944f;
      a.limits[1] = 26.2921f;
      a.limits[2] = -26.8367f;
      a.joint = uint32_t(-1);
      a.blend = 10;
      a.start = 0;
      pl_lock_aim_blend(player, a);
      step(player) = 2;
      return kActRunning;
    }
    default:
      break;
  }
  const uint32_t e = pl_track_events(player);
  if (e & kEventSecondKind) hit_kind(player, kSecond[lv]);
  if (e & kEventHit) {
    // The first hit event only spawns the effect; the next asks for shot 0. If no part comes back,
    // step2 stays at 1, the gauge is left alone and the next event tries shot 0 again. Once a shot
    // is made, later events ask for shot 1.
    if (step2(player) == 0) {
      fx21_spawn_on_part2(player);
      step2(player) = 1;
    } else if (w2_shot(player, b, step2(player) - 1) != nullptr && step2(player) == 1) {
      // The first shot made pays for the special; the second is free.
      pl_gauge_drain(player);
      step2(player) = 2;
    }
  }
  // Track 2 is stepped as well, but its result is not used: the call inside ended alone decides
  // when the action is over.
  pl_keep(player, 2);
  return ended(player) ? kActEnded : kActRunning;
}

int32_t pl00_special_w3(GameObject* player) {
  CharacterBlock* b = pl_block_of(player);
  if (step(player) == 0) {
    weapon_motion(player, 27 + level(b), 8);
    special_on(b);
    hit_kind(player, 32);
    b->act.trail_kind = 4;
    step(player) = 1;
    return kActRunning;
  }
  if (event(player, kEventHit)) {
    // One and the same event bit means three things in turn, told apart by step2: hold both
    // layers, let them go, then raise the pillars. Further events do nothing.
    switch (step2(player)) {
      case 0:
        layer_hold(player, true, true);
        fx20_spawn_on_part3(player);
        step2(player) = 1;
        break;
      case 1:
        layer_hold(player, true, false);
        step2(player) = 2;
        break;
      case 2:
        // The gauge is paid only when the spawner's answer is not zero; the shake comes either
        // way.
        if (wp39_spawn_targets(player) != 0) pl_gauge_drain(player);
        shake(1024, 12, 4);
        step2(player) = 3;
        break;
      default:
        break;
    }
  }
  return ended(player) ? kActEnded : kActRunning;
}

int32_t pl00_special_w13(GameObject* player) {
  CharacterBlock* b = pl_block_of(player);
  const uint8_t trail = player->class_id == 1 ? 27 : 6;
  const uint8_t at = b->act.combo_step;
  // The table covers combo steps 1 to 6, with kAct2NoBuffer added to each hit; step 7 is the
  // finish and does not set it.
  if (at >= 1 && at <= 6) return special_hit(player, b, kW13Hits[at - 1], trail, true);
  if (at == 7) {
    if (step(player) == 0) {
      weapon_motion(player, 27, 12, 19);
      b->action_flags[0] |= kActSpecialHit;
      special_on(b);
      hit_kind(player, 7);
      b->act.trail_kind = trail;
      step(player) = 1;
      return kActRunning;
    }
    if (!ended(player)) return kActRunning;
    clear_special_hit(player, 13, 0);
    special_off(b);
    return kActEnded;
  }
  if (at != 0) return kActEnded;
  switch (step(player)) {
    case 0:
      weapon_motion(player, 1, 12, 3);
      b->action_flags[0] |= kActContinueClosed;
      special_on(b);
      hit_kind(player, 0);
      step(player) = 1;
      return kActRunning;
    case 1:
      // Here the strike is tested before the event, the reverse of w1_lunge: a strike in the same
      // call returns first, so the effect is not spawned and kActContinueClosed is not cleared.
      if (pl_lock_struck(player, 0)) {
        pl_special_hit_setup(player);
        weapon_motion(player, 26, 8);
        special_on(b);
        step(player) = 2;
        return kActRunning;
      }
      if (event(player, kEventHit)) {
        fx16_spawn_on_part13(player);
        b->action_flags[0] &= ~kActContinueClosed;
        special_off(b);
      }
      return ended(player) ? kActEnded : kActRunning;
    // The motion begun by the strike has to play to its end before the first table hit starts.
    default:
      if (!ended(player)) return kActRunning;
      pl_action_start(player, kActSpecial, 1);
      return kActStarted;
  }
}

int32_t pl00_special_w14(GameObject* player) {
  CharacterBlock* b = pl_block_of(player);
  if (step(player) == 0) {
    weapon_motion(player, 26, 8);
    special_on(b);
    // Paid on the starting call, before any wave exists, unlike weapons 2 and 3, which wait until
    // something has been spawned.
    pl_gauge_drain(player);
    hit_kind(player, 9);
    b->act.trail_kind = player->class_id == 1 ? 28 : 7;
    fx17_spawn_on_part14(player);
    step(player) = 1;
    return kActRunning;
  }
  // No count is kept: each call that sees the hit event spawns a wave along the hero's yaw at that
  // moment.
  if (event(player, kEventHit)) wp09_spawn(player, player->angles.y);
  return ended(player) ? kActEnded : kActRunning;
}

// Runs like pl00_special_w14, but sets the pull flag, writes no trail kind and spawns no effect at
// the start.
int32_t pl00_special_w15(GameObject* player) {
  CharacterBlock* b = pl_block_of(player);
  if (step(player) == 0) {
    weapon_motion(player, 26, 8);
    special_on(b);
    b->action_flags[1] |= kAct2Pull;
    pl_gauge_drain(player);
    hit_kind(player, 10);
    step(player) = 1;
    return kActRunning;
  }
  if (event(player, kEventHit)) wp0a_spawn(player, player->angles.y);
  return ended(player) ? kActEnded : kActRunning;
}

// All the work is done on the starting call; later calls only wait for the motion's end.
int32_t pl00_special_w4(GameObject* player) {
  CharacterBlock* b = pl_block_of(player);
  if (step(player) == 0) {
    weapon_motion(player, 6, 8);
    special_on(b);
    pl_gauge_drain(player);
    hit_kind(player, 61);
    b->act.trail_kind = 31;
    fx14_spawn_player_weapon_set(player, 1);
    step(player) = 1;
    return kActRunning;
  }
  return ended(player) ? kActEnded : kActRunning;
}

int32_t pl00_special_w57(GameObject* player) {
  CharacterBlock* b = pl_block_of(player);
  Pl00State& s = pl00_state();
  // Step 0 is left out because step2 is reset there. Afterwards the first event sets the hold and
  // the second drops it, and the slide below runs while step2 is 1.
  if (step(player) != 0 && event(player, kEventHit)) {
    if (step2(player) == 0) {
      dash_hold(player, b, true);
      step2(player) = 1;
    } else if (step2(player) == 1) {
      dash_hold(player, b, false);
      step2(player) = 2;
    }
  }
  if (step2(player) == 1) obj_move_along_yaw(player, 0, s.slide_speed);
  switch (step(player)) {
    case 0:
      // Without a valid target the lock is requested instead; the distance is measured on the next
      // call.
      if (pl_lockon_target_valid(player))
        pl_lockon_hold(player);
      else
        b->lockon_flags |= kLockHoldRequest;
      b->act.trail_kind = b->weapon_kind == 58 ? 36 : 33;
      step(player) = 1;
      step2(player) = 0;
      return kActRunning;
    case 1: {
      float d = 0.0f, r = 0.0f;
      const bool measured = dash_measure(player, b, &d, &r);
      float divisor = 25.0f;
      // With r = 50 the near branch takes distances under 130. A dash with nothing measured goes
      // to the far branch.
      if (measured && d < r + 80.0f) {
        weapon_motion(player, 9, 12, 0, 0x840);
        hit_kind(player, 66);
        step(player) = 2;
        divisor = 30.0f;
      } else {
        if (area_current_code() == kDashArea) {
          weapon_motion(player, 42, 12);
          hit_kind(player, 67);
        } else {
          weapon_motion(player, 40, 12, 8);
          hit_kind(player, 65);
        }
        step(player) = 4;
      }
      // Cleared first so that no earlier speed remains. The way left beyond r + 30, at most 280,
      // is spread over the divisor: with r = 50, d = 100 gives 20 / 30, about 0.67 a frame, and d
      // = 200 gives 120 / 25 = 4.8. Code 65 does not slide, so a far dash moves only in kDashArea.
      s.slide_speed = 0.0f;
      if (measured && pl_actor(player)->action_code != 65)
        s.slide_speed = std::clamp(d - (r + 30.0f), 0.0f, 280.0f) / divisor;
      return kActRunning;
    }
    case 2:
      if (ended(player)) {
        dash_hold(player, b, false);
        return kActEnded;
      }
      // Past frame 28 the near attack goes over to motion 42 at that same frame, now held. Step 3
      // then shares the default case with the far dash's step 4.
      if (pl_track_frame(player) > 28) {
        weapon_motion(player, 42, 10, 28);
        dash_hold(player, b, true);
        hit_kind(player, 67);
        step(player) = 3;
      }
      return kActRunning;
    default:
      return dash_end(player, b);
  }
}
