// The player's reaction to the hit recorded last frame: a guard outcome (parry, guard hit,
// heavy guard hit, guard broken) or the damage and the reaction state it leads to.
#include <algorithm>
#include <cmath>

#include "class/c_model.h"
#include "class/c_pause.h"
#include "game/effect/effect_services.h"
#include "game/flow/progress.h"
#include "game/object/hit_reception.h"
#include "game/object/hit_volume.h"
#include "game/object/object_manager.h"
#include "game/object/object_shared.h"
#include "game/object/obj_angle_heading.h"
#include "game/sound/sound_services.h"
#include "game/player/character_records.h"
#include "game/player/pl_hit.h"
#include "game/player/pl_hit_meter.h"
#include "game/player/pl_hit_pending.h"
#include "game/player/player_flow.h"
#include "game/player/player_lockon.h"
#include "game/player/player_object.h"
#include "game/player/player_services.h"
#include "game/player/player_states.h"
#include "game/player/weapon_part.h"
#include "game/stage/area_state.h"

namespace {

// Turns the hit recorded for the player into its outcome. pl_damage_react takes the record once,
// ends a running interaction and sends the hit to the guard, to a deflection or to the damage.
// guarded_hit settles on a parry or one of four guard levels, while damage_hit takes the health
// first and then lets choose and by_kind pick the reaction. Outcomes are written as state words,
// with the state in the low byte and the sub-state in the next. The guard and the damage keep
// separate stagger accumulators. The result is 1 for a reaction, 2 for a guard, 3 for health below
// zero, else 0.
constexpr uint32_t kPl2GuardLight = 0x40;
constexpr uint32_t kWeaponNoParry = 0x40000;
constexpr uint32_t kActFlinchOnly = 0x400;
constexpr uint32_t kHitStateAirborne = 0x2, kHitStateLanded = 0x1;
constexpr uint8_t kTypeFree = 4;
// Floor of the timely window, indexed by difficulty, so the index must stay within 0-3.
constexpr uint8_t kLeastWindow[4] = {4, 3, 2, 1};
// The limits are 1980, 620, 440 and 360 by difficulty. The test is strictly greater, so a sum of
// exactly 360 at difficulty 3 still holds.
constexpr uint16_t kGuardStaggerLimit[4] = {99 * 20, 31 * 20, 22 * 20, 18 * 20};
constexpr uint16_t kDamageStaggerLimit = 31 * 20;
constexpr float kLiftBelowRoot = 87.0f;
constexpr uint8_t kStStunned = 19;
constexpr uint8_t kStReaction = 10;

struct Push {
  float distance;
  uint8_t frames;
};
void push(GameObject* player, Push p) {
  obj_push_start(player, p.distance, p.frames, kPushFromAttacker);
}

// Midpoint of the player's own struck volume; without a volume the player's position stands in.
Vec4 volume_centre(GameObject* player) {
  const HitVolume* v = player->last_hit.own_volume.get();
  if (v == nullptr) return player->position;
  return Vec4{(v->world_start.x + v->world_end.x) * 0.5f, (v->world_start.y + v->world_end.y) * 0.5f,
              (v->world_start.z + v->world_end.z) * 0.5f, 1.0f};
}

bool challenge() { return (state_word_a() & kSysChallenge) != 0; }

// The recorded attacker can be gone by the time the reaction runs, so callers must handle null.
GameObject* valid_part(GameObject* player) {
  GameObject* p = pl_hit::part(player);
  return p && obj_is_valid(p) ? p : nullptr;
}

GameObject* valid_owner(GameObject* part) {
  GameObject* o = part ? part->owner.get() : nullptr;
  return o && obj_is_valid(o) ? o : nullptr;
}

// The weapon kind goes into the second byte: kind 3 turns 0xe000004 into 0xe000304.
uint32_t weapon_sound(GameObject* player, uint32_t base) {
  return base + uint32_t(pl_block_of(player)->weapon_kind) * 256;
}

// ---- The guard.
int32_t guarded_hit(GameObject* player, CharacterBlock* b, bool immune, GameObject* meter) {
  const uint32_t d = pl_hit_difficulty();
  GameObject* part = valid_part(player);
  GameObject* owner = valid_owner(part);
  // The order matters: the lock-on calls act on the player, so they run only once the timing and a
  // valid, separate owner are established. With a window of 4, guard frames 0 to 3 pass.
  const bool just = b->guard_frames < b->hit.guard_window && part && owner && part != owner &&
                    pl_lockon_set(player, owner, -1) && pl_lockon_hold(player) != 0;
  // Half as long again in whole frames, but not under the floor: a guard window of 4 gives 6, and
  // one of 1 gives 4 at difficulty 0.
  const int32_t window = std::max<int32_t>(b->hit.guard_window * 3 / 2, kLeastWindow[d]);
  const bool timely = b->guard_frames < window;
  uint32_t lo = pl_hit::attr_lo(player);
  // A parry bypasses the guard stagger and the meter; a crushing attack or a weapon with the
  // no-parry bit falls through to the ordinary guard.
  if (just && !(lo & kAtkCrushing) && !(b->weapon_flags & kWeaponNoParry)) {
    pl_state_word_set(player, 0x209);
    pad_vibrate_preset(1, 1);
    push(player, {-12.0f, 8});
    pl_guard_spark(player);
    if (challenge()) fx06_challenge_mark_01(player);
  } else {
    // The just test has already asked for a lock, which is let go when no parry comes of it.
    if (just) b->lockon_flags &= ~kLockHeld;
    if (immune) {
      pl_guard_deflect(player);
      return 0;
    }
    // Difficulty 0 adds nothing to the guard stagger.
    if (d > 0) b->hit.guard_stagger = uint16_t(b->hit.guard_stagger + pl_hit::push(player));
    // A late guard over the limit makes the hit one grade worse. At difficulty 3, 350 plus 20 is
    // 370, over 360, so a plain hit counts as heavy. Only the local copy of the flags changes, not
    // the record.
    if (!timely && b->hit.guard_stagger > kGuardStaggerLimit[d] && !(lo & kAtkCrushing))
      lo |= (lo & kAtkHeavy) ? kAtkCrushing : kAtkHeavy;
    int32_t level = (lo & kAtkCrushing) ? 3 : (lo & kAtkHeavy) ? 2 : (b->player_flags2 & kPl2GuardLight) ? 0 : 1;
    // Timely guarding eases 3 to 2 and 2 to 1 but does not reach 0, which depends on the player's
    // own flag.
    if (timely && level >= 2) --level;
    const uint8_t strength = pl_hit::strength(player);
    switch (level) {
      // Level 0 writes no state and starts no push, so the current action goes on.
      case 0:
        pad_vibrate_preset(1, strength);
        break;
      case 1:
        pl_state_word_set(player, 0x109);
        pad_vibrate_preset(1, strength);
        push(player, {10.0f, 16});
        break;
      case 2:
        pl_state_word_set(player, 0x309);
        pad_vibrate_preset(1, 4);
        push(player, {10.0f, 8});
        b->hit.guard_stagger = 0;
        break;
      default:
        pl_state_word_set(player, 0x409);
        pad_vibrate_preset(2, 6);
        b->hit.guard_stagger = 0;
        break;
    }
    // The meter gets the final level, after the stagger and the timing have shifted it.
    pl03_meter_guard(player, meter, part, level);
  }
  fx00_spawn_sparks(volume_centre(player));
  return 2;
}

// ---- The damage and the reaction.
struct Reaction {
  uint32_t word = 0;  // 0: no state written
  bool push_only = false;
  bool none = false;  // below the stagger limit with no reaction asked
  bool grabbed = false;
};

// While the action flag is set, only an attack carrying kAtkHiFlinchOnly gets its reaction
// through; others just push the player and leave the word at 0.
void flinch_or(GameObject* player, CharacterBlock* b, Reaction& r, uint32_t word, Push p) {
  if ((b->action_flags[0] & kActFlinchOnly) && !(pl_hit::attr_hi(player) & kAtkHiFlinchOnly)) {
    push(player, {10.0f, 13});
    r.push_only = true;
    return;
  }
  r.word = word;
  push(player, p);
}

void knock_down(GameObject* player, int32_t d, Reaction& r, uint32_t word) {
  pl_recovery_time(player, d);
  r.word = word;
  pl_hit::stagger_accum(player) = 0;
}

void by_kind(GameObject* player, CharacterBlock* b, uint8_t k, int32_t d, Reaction& r) {
  switch (k) {
    case 1:
      flinch_or(player, b, r, 0x10a, {6.0f, 8});
      break;
    case 2:
      knock_down(player, d, r, 0x20a);
      break;
    case 4:
      knock_down(player, d, r, 0x60a);
      break;
    case 15:
      knock_down(player, d, r, player->kind == 3 ? 0x20a : 0x40a);
      break;
    case 16:
      if (player->kind == 2) {
        knock_down(player, d, r, 0x40a);
      } else if (player->kind == 3) {
        r.word = 0x20a;
        pl_hit::stagger_accum(player) = 0;
      } else {
        r.word = 0x50a;
        // Left exactly at the limit, so the next hit that adds any stagger goes over it and choose
        // raises its reaction.
        pl_hit::stagger_accum(player) = kDamageStaggerLimit;
      }
      break;
    default:
      flinch_or(player, b, r, 0x0a, {7.0f, 10});
      break;
  }
}

Reaction choose(GameObject* player, CharacterBlock* b, int32_t d) {
  Reaction r;
  // A hit in the stunned wait becomes sub-state 3 whatever its kind, ahead of the stagger and grab
  // checks.
  if (player->state == kStStunned) {
    r.word = 0x30a;
    return r;
  }
  // A hit in the air becomes a knock-down. The height is raised to at least 87 under the model's
  // root, so a root at 100 gives 13 or more.
  if (b->hit_state & kHitStateAirborne) {
    pl_recovery_time(player, d);
    r.word = 0x20a;
    if (const Model* m = player->model.get())
      player->position.y = std::max(player->position.y, m->root.row[3].y - kLiftBelowRoot);
    b->hit_state = (b->hit_state & ~kHitStateAirborne) | kHitStateLanded;
    return r;
  }
  uint8_t k = pl_hit::reaction(player);
  uint16_t& stagger = pl_hit::stagger_accum(player);
  // Over the limit, kind 0 rises to 1, and kinds 1 and 16 become the knock-down 2. The accumulator
  // is a reference, so clearing it writes to the player.
  if (stagger > kDamageStaggerLimit) {
    if (k == 0) k = 1;
    else if (k == 1 || k == 16) k = 2;
    stagger = 0;
  } else if (pl_hit::attr_lo(player) & kAtkNoReactionBelowLimit) {
    r.none = true;
    return r;
  }
  GameObject* part = valid_part(player);
  if ((pl_hit::attr_hi(player) & kAtkHiGrab) && part) {
    const uint8_t held = b->countdown;
    b->countdown = 0;  // a grab is taken through the frames that hold off other interactions
    // The cast is unchecked, so an attacker with the grab bit has to be a PartObject.
    const auto* grabbing = static_cast<const PartObject*>(part);
    r.grabbed =
        pl_interact_begin(player, grabbing->grab_partner.get(), grabbing->grab_action, true);
    // A refused grab gives the frames back and goes on to the ordinary reaction.
    if (!r.grabbed) b->countdown = held;
    if (r.grabbed) return r;
  }
  by_kind(player, b, k, d, r);
  return r;
}

int32_t damage_hit(GameObject* player, CharacterBlock* b, GameObject* meter) {
  ActorObject* a = pl_actor(player);
  const int32_t sound = pl_hit::sound(player);
  if (sound != pl_hit::kNoSound) {
    const Vec4 c = volume_centre(player);
    se_request(uint32_t(sound), 0, &c, 0, 0, 0, 0);
  }
  if (b->player_flags2 & kPl2YawFromModel) {
    obj_yaw_from_model(player);
    b->player_flags2 &= ~kPl2YawFromModel;
  }
  if (GameObject* part = valid_part(player)) pl_hit::side(player) = uint8_t(hit_quadrant_attack(player, part));
  if (player->kind == 1 && player->state == 18 && player->sub_state == 4) pl_weapon_part_signal(player);

  b->hit.guard_stagger = 0;
  const uint32_t lo = pl_hit::attr_lo(player);
  const int32_t d = pl_damage_amount(player, pl_hit::damage(player), lo, pl_hit::attr_hi(player));
  // Below zero is what counts as death here; health of exactly 0 is alive, which is why a
  // never-lethal attack is set back to 0.
  int32_t r = pl_add_hp(player, -d, false);
  pad_vibrate_preset(2, pl_hit::strength(player));
  if (r < 0 && (lo & kAtkNeverLethal)) {
    a->hp = 0;
    r = 0;
  }
  pl_hit_effect_by_part(player);

  const Reaction re = choose(player, b, d);
  if (re.none) return 0;
  if (re.grabbed) return 1;
  if (re.word != 0) pl_state_word_set(player, re.word);
  if (re.word != 0) pl03_meter_reaction(player, meter, uint8_t(re.word >> 8));
  pl_hit_effect(player);
  if (r < 0) {
    pl_special_mode_end(player);
    const uint8_t sub = uint8_t(re.word >> 8);
    // Only the upright sub-states 0, 1 and 5 go straight to dying. A knock-down plays out first,
    // and pl_st19_step then finds the negative health. The push_only test is needed because an
    // unwritten word also reads as sub-state 0.
    if (!re.push_only && (sub == 0 || sub == 1 || sub == 5)) pl_state_word_set(player, kPlStDying);
    return 3;
  }
  return re.push_only ? 0 : 1;
}

}  // namespace

int32_t pl_damage_react(GameObject* player) {
  if (player == nullptr) return 0;
  CharacterBlock* b = pl_block_of(player);
  GameObject* meter = pl03_meter_object();
  if (b->hit.received == 0) return 0;
  // Cleared ahead of every outcome, so one record is reacted to once.
  b->hit.received = 0;
  if (b->interact_object) pl_interact_end(player, 2);

  const uint32_t lo = pl_hit::attr_lo(player), hi = pl_hit::attr_hi(player);
  const bool guarded = (b->player_flags2 & kPl2Guarding) && !(lo & kAtkUnguardable) &&
                       !(hi & kAtkHiUnguardable);
  if (guarded && challenge()) fx06_challenge_mark_01(player);
  const bool immune = ((b->player_flags & kPlSpecialMode) && !(hi & kAtkHiUnguardable)) ||
                      (player->kind == kTypeFree && g_AreaState.area != kFreeTypeArea);
  // The guard comes before immunity, so an immune player can still parry; guarded_hit does the
  // deflection itself otherwise.
  if (guarded) return guarded_hit(player, b, immune, meter);
  if (immune) {
    pl_guard_deflect(player);
    return 0;
  }
  return damage_hit(player, b, meter);
}

void pl_hit_effect(GameObject* player) {
  const uint32_t lo = pl_hit::attr_lo(player);
  if (lo & (kAtkNoEffectA | kAtkNoEffectB)) return;
  const uint32_t k = (lo & kAtkBlowAway) ? 7 : pl_actor(player)->hp < 0 ? 2 : 0;
  // The base leaves its low four bits free for the direction. Direction 3 with k 7 gives 0xf83,
  // then 0xf8300.
  const uint32_t code = ((pl_hit::dir(player) % 16) + k * 256 + 0x880) * 256;
  fx05_spawn_on_hit(player, pl_hit::part(player), code);
}

void pl_guard_deflect(GameObject* player) {
  pl_se_request(player, weapon_sound(player, 0xe000004));
  fx00_spawn_sparks(volume_centre(player));
  pad_vibrate_preset(1, pl_hit::strength(player));
  push(player, {8.0f, 12});
}

// Three units ahead of the player toward where the attack came from.
void pl_guard_spark(GameObject* player) {
  const Vec4& o = pl_hit::origin(player);
  Vec4 at = player->position;
  const float dx = o.x - at.x, dz = o.z - at.z;
  const float len = std::sqrt(dx * dx + dz * dz);
  // An attack origin straight above or on the player has no horizontal direction; the spark then
  // stays at the player's position instead of dividing by zero.
  if (len > 0.0f) {
    at.x += dx / len * 3.0f;
    at.z += dz / len * 3.0f;
  }
  fx05_spawn_on_object_three(player, at);
}
