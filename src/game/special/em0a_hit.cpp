// em0a's hit handling: the weapon's report, the first form's armour and break gauge, and the
// reaction decision of both forms.
#include "base/rand.h"
#include "game/effect/effect_services.h"
#include "game/effect/joint_position.h"
#include "game/enemy/core/enemy_act_common.h"
#include "game/enemy/core/enemy_damage.h"
#include "game/enemy/core/enemy_hit_player.h"
#include "game/enemy/core/enemy_hit_record.h"
#include "game/enemy/core/enemy_object.h"
#include "game/flow/progress.h"
#include "game/object/collision_sphere.h"
#include "game/object/hit_volume.h"
#include "game/object/obj_angle_heading.h"
#include "game/object/object_manager.h"
#include "game/object/object_shared.h"
#include "game/object/targeting.h"
#include "game/sound/sound_manager.h"
#include "game/sound/sound_services.h"
#include "game/special/em0a.h"
#include "game/stage/area_state.h"

namespace {

constexpr uint16_t kArea039 = 0x039, kArea309 = 0x309;
constexpr uint32_t kDefeatFlag = 3073;
constexpr uint32_t kStruckSounds = 0x8, kStruckGuarded = 0x10;
constexpr uint32_t kPlayerGuardKnock = 0x8;  // of the player's second flag word
constexpr uint32_t kVolumeArmour = 0x8;
constexpr uint32_t kHsHeld = act::kHsHeld;
constexpr uint32_t kHeavyHit = 0x3;
constexpr uint32_t kHitMetal = 0x1000;
constexpr uint32_t kVolumeChain = 0x200000;
constexpr uint16_t kStunCounter = 800, kStunReact = 600;
constexpr uint32_t kSoundMetal = 0x13000a02, kSoundArmour = 0x25000a02, kSoundGuard = 0x37000004;
constexpr int32_t kHitTurn = 256;
constexpr uint8_t kVoiceJoint = 12, kSparkJoint = 12;
constexpr uint8_t kDyingStride = 6;
constexpr float kPushSpeed = 10.0f;
constexpr uint8_t kPushFrames = 6;
constexpr int32_t kSphereBack = 30;

bool area_is(uint16_t a) { return area_current_code() == a; }
bool defeat_area() { return area_is(kArea039) || area_is(kArea309); }

Em0aWork& work() { return em0a_kind_work(); }

void sound_at(uint32_t id, GameObject* param, const Vec4& at) {
  se_request(id, int32_t(emu::to_addr(param)), &at, 0, 0, 0, 0);
}

// The weapon's strike of this frame: its sound, and for a guarded blow the enemy thrown back.
// True when the guard took the frame.
bool weapon_report(EnemyObject* e, bool guard) {
  auto* w = static_cast<PartObject*>(em0a_weapon(e));
  if (w == nullptr || w->hits_dealt == 0) return false;
  // The sound word holds the enemy's sub in its high half, its kind in the next byte and 2 in the
  // low byte: sub 0 and kind 0x0a give 0x00000a02.
  if (w->struck_volume_flags & kStruckSounds)
    sound_at(uint32_t(e->sub) << 16 | uint32_t(e->kind) << 8 | 2, w, w->contact_point);
  // With guard false the work ends at the sound, so the result can only be true for the first
  // form's call.
  if (!guard || !(w->struck_volume_flags & kStruckGuarded)) return false;
  GameObject* pl = obj_player();
  // The knock back needs the player to be the one struck with the guard flag set; against another
  // struck object the guarded blow still ends the attack below.
  if (pl != nullptr && w->struck.get() == pl &&
      (static_cast<ActorObject*>(pl)->actor_flags & kPlayerGuardKnock)) {
    e->hit_stop = 0;
    enemy_state_set(e, 3, 10, 3);
  }
  e->hit_state &= ~act::kHsAttack;
  e->last_hit.attacker_position = w->contact_point;
  act::shape_standing(e, kSphereBack);
  return true;
}

// Answers a hit with a short push and no change of state. The held bit moves from this frame's
// word to the previous frame's word.
void push_only(EnemyObject* e) {
  obj_push_start(e, kPushSpeed, kPushFrames, 0);
  e->hit_state &= ~kHsHeld;
  e->hit_state_prev |= kHsHeld;
}

bool light_first(uint8_t r) { return r <= 2 || r == 4 || r == 5 || r == 14; }
// Only 19 above 14 is left out, so it falls to the milder branch of em0a_hit_second together with
// 0-2, 4-8, 10, 11 and 14.
bool heavy_second(uint8_t r) {
  return r == 3 || r == 9 || r == 12 || r == 13 || (r >= 15 && r <= 18) || r > 19;
}

// What follows either form's decision: retaliation and, for a mortal blow, the defeat word.
int32_t decided(EnemyObject* e) {
  // Mortal means below zero: an enemy left with exactly 0 hit points keeps the state chosen before
  // this call. Below zero, the state set here replaces that choice.
  target_retaliate(e);
  if (e->hp < 0) {
    enemy_state_set(e, 3, hit_reaction(e), hit_side(e) & 1);
    e->target_level = 0;
  }
  return 1;
}

// Whether the hit goes on to the kind test, or only pushes.
bool reaches_kind_test(EnemyObject* e, int32_t taken) {
  // With the heavy signal set, the result of enemy_take_hit is ignored and only the hit's own
  // heavy flags let it through.
  if (e->prev_frame_flags & kEm0aSigHeavy) return (hit_flags(e) & kHeavyHit) != 0;
  return taken == 0;
}

// The armoured answer to a hit. It returns -1, so em0a_hit still turns the enemy but skips the hit
// sounds, the defeat flag and the hit count. The count is cleared here, which ends armour that was
// earned by repeated hits.
int32_t armoured(EnemyObject* e) {
  Em0aWork& w = work();
  w.hit_count = 0;
  uint8_t v = 0;
  switch (hit_side(e)) {
    case 1:
      v = uint8_t(rand_int32() & 1);
      break;
    case 2:
      v = 2;
      break;
    case 3:
      v = 1;
      break;
    default:
      break;
  }
  // Stun above 800 is spent on a move of state 2; up to and including 800 the enemy only plays the
  // block of state 3.
  if (e->stun > kStunCounter) {
    enemy_state_set(e, 2, 2, v);
    e->stun = 0;
  } else {
    enemy_state_set(e, 3, 33, v);
  }
  // The gauge breaks below zero, not at zero, and the break replaces the state set just above.
  // From 10, damage 4 leaves 6, a multiple of 3, and spawns the effect; a further 7 leaves -1 and
  // breaks.
  w.break_gauge = int16_t(w.break_gauge - hit_damage(e));
  if (w.break_gauge < 0) {
    hit_volume_activate_all(e);
    enemy_state_set(e, 5, 2, 0);
  } else if (w.break_gauge % 3 == 0) {
    fx06_spawn_kind_joint(e, 1);
  }
  fx00_spawn_sparks(joint_world_point(e, kSparkJoint));
  const Vec4 root = joint_world_point(e, 0);
  if (hit_flags(e) & kHitMetal) {
    sound_at(kSoundMetal, e, root);
  } else {
    sound_at(kSoundArmour, e, root);
    GameObject* pl = obj_player();
    if (hit_source(e) == kHitFromPlayer && pl != nullptr)
      sound_at(kSoundGuard | uint32_t(player_weapon_kind(pl)) << 8, pl, root);
  }
  // Called after the states are set and with its result unused, so it does not decide the reaction
  // here as it does in the two form handlers.
  enemy_take_hit(e, 0);
  e->hit_state &= ~kHsHeld;
  e->hit_state_prev |= kHsHeld;
  hit_volume_clear_flags(e, kVolumeChain);
  return -1;
}

// Armour comes from the flag on the first hit volume or from more than two counted hits: three
// counted hits in a row make the fourth one armoured. The no-armour signal overrides both.
bool armour_holds(EnemyObject* e) {
  const HitVolume* v = e->hit_volume_count > 0 ? e->hit_volumes[0].get() : nullptr;
  const bool marked = v != nullptr && (v->flags & kVolumeArmour) != 0;
  return (marked || work().hit_count > 2) && !(e->prev_frame_flags & kEm0aSigNoArmour);
}

}  // namespace

// The weapon is handled before the body, so a guarded blow returns -1 and hits taken in the same
// frame are not handled here. Armour is tested before enemy_take_hit because armoured makes that
// call itself.
int32_t em0a_hit_first(EnemyObject* e) {
  if (weapon_report(e, true)) return -1;
  if (e->hits_taken == 0) return 0;
  if (armour_holds(e)) return armoured(e);
  const int32_t taken = enemy_take_hit(e, 1);
  if (!reaches_kind_test(e, taken)) {
    push_only(e);
  } else if (!light_first(hit_reaction(e)) || e->stun > kStunReact || (hit_flags(e) & kHeavyHit)) {
    // A light reaction gets here only through stun above 600 or a heavy flag. Reaction 4 at stun
    // 600 just pushes; at 601 it plays and the stun starts again from 0. Other reactions leave the
    // stun alone.
    enemy_state_set(e, 3, hit_reaction(e), 0);
    if (light_first(hit_reaction(e))) e->stun = 0;
  } else {
    push_only(e);
  }
  return decided(e);
}

int32_t em0a_hit_second(EnemyObject* e) {
  weapon_report(e, false);
  if (e->hits_taken == 0) return 0;
  const int32_t taken = enemy_take_hit(e, 1);
  if (!reaches_kind_test(e, taken)) {
    push_only(e);
  } else if (heavy_second(hit_reaction(e))) {
    enemy_state_set(e, 3, hit_reaction(e), 0);
  } else {
    e->hit_state &= ~kHsHeld;
    e->hit_state_prev |= kHsHeld;
    // A plain hit outside the stance only pushes while stun is at most 800. In the stance, past
    // that stun or with a heavy flag, the enemy flinches by hit side and the stun is cleared.
    if (!em0a_stance(e) && e->stun <= kStunCounter && !(hit_flags(e) & kHeavyHit)) {
      obj_push_start(e, kPushSpeed, kPushFrames, 0);
    } else {
      enemy_state_set(e, 3, 0, hit_side(e));
      e->stun = 0;
    }
  }
  return decided(e);
}

// Picks the handler by form and adds what both share. The result is 0 for nothing taken, -1 for a
// guarded or armoured blow, which only turns the enemy, and 1 for a hit that also gets effect,
// sounds and count.
int32_t em0a_hit(EnemyObject* e) {
  const int32_t r = em0a_second_form(e) ? em0a_hit_second(e) : em0a_hit_first(e);
  if (r != 0) obj_turn_toward(e, e->target_angle, kHitTurn);
  if (r != 1) return r;
  fx06_spawn_kind_joint(e, 0);
  if (e->hp < 0 && defeat_area()) {
    game_flag_set(kDefeatFlag);
    se_set_voice_stride(kDyingStride);
  }
  enemy_se_hit(e);
  enemy_se_voice(e, kVoiceJoint);
  const int32_t sound = int32_t(e->last_hit.param20);
  if (sound != -1) sound_at(uint32_t(sound), e, joint_world_point(e, kVoiceJoint));
  const uint8_t k = hit_reaction(e);
  Em0aWork& w = work();
  // Feeds armour_holds: these reactions build the run of hits, and any other reaction breaks it,
  // so 1, 4, 3, 1 leaves the count at 1.
  if (k <= 2 || k == 4 || k == 9 || k == 14 || k == 15)
    ++w.hit_count;
  else
    w.hit_count = 0;
  return 1;
}
