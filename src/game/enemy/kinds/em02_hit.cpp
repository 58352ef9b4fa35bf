// em02's hit step: its own strike blocked, the guard, a received hit with the last strike of a
// dying em02, the stun knock-down and the hits its armoured motions shrug off.
#include "base/rand.h"
#include "class/c_model.h"
#include "game/effect/effect_services.h"
#include "game/enemy/core/enemy_act_common.h"
#include "game/enemy/core/enemy_damage.h"
#include "game/enemy/core/enemy_hit_record.h"
#include "game/enemy/kinds/em02.h"
#include "game/enemy/core/kind_common.h"
#include "game/object/hit_volume.h"
#include "game/object/targeting.h"
#include "game/part/part.h"
#include "game/sound/sound_services.h"

namespace {

constexpr uint32_t kStruckBlocked = 0x8;
constexpr uint32_t kSoundBlocked = 0x202;
constexpr uint32_t kVolumeGuard = 0x8;
constexpr uint32_t kFlagBreaksGuard = 0x400, kFlagFinish = 0x1, kFlagKeepAction = 0x8000;
constexpr uint32_t kHsPinnedDead = 0x100;
constexpr uint32_t kMotionArmour = 0x2000000;
constexpr uint16_t kStunLimit = 800;
constexpr uint32_t kVoiceJoint = 14;
constexpr uint8_t kReactBlockedDead = 1, kReactBlocked = 32, kReactGuard = 33,
                  kReactLastStrike = 35, kReactLastStrike2 = 36, kReactStunned = 15;

// Reactions 0, 1 and 14 are the flinch, the knockdown and react_turn in Em02ReactionTable; a last
// strike can replace only these.
bool light(uint8_t r) { return r == 0 || r == 1 || r == 14; }

// An empty volume handle falls back on the attacker's position, so the sound and the sparks still
// get a place.
Vec4 volume_point(GameObject* o) {
  const HitVolume* v = o->last_hit.attack_volume.get();
  return v != nullptr ? v->world_start : o->last_hit.attacker_position;
}

void hit_sound(GameObject* o) {
  const int32_t id = int32_t(o->last_hit.param20);
  if (id == -1) return;
  const Vec4 at = volume_point(o);
  se_request(uint32_t(id), 0, &at, 0, 0, 0, 0);
}

void sounds(EnemyObject* e) {
  enemy_se_hit(e);
  enemy_se_voice(e, kVoiceJoint);
  e->hit_state &= ~act::kHsAttack;
  hit_sound(e);
}

// Step 1: the strike part met a guard.
bool strike_blocked(EnemyObject* e) {
  PartObject* part = part_find(e, kEm02StrikePart, 0);
  if (part == nullptr || part->hits_dealt == 0 || !(part->struck_volume_flags & kStruckBlocked))
    return false;
  // Dead means hp below zero, here and in em02_hit_step; exactly 0 still counts as alive.
  if (e->hp < 0) {
    enemy_state_set(e, act::kStateReaction, kReactBlockedDead);
  } else {
    enemy_state_set(e, act::kStateReaction, kReactBlocked);
    se_request(kSoundBlocked, 0, &part->position, 0, 0, 0, 0);
  }
  e->hit_state &= ~act::kHsAttack;
  e->last_hit.attacker_position = part->position;
  act::shape_standing(e);
  ++part->hits_taken;
  return true;
}

bool guards(EnemyObject* e) {
  // em02_volumes_refresh sets this mark on the volumes, so the guard goes by the pose at the last
  // refresh.
  const HitVolume* v = e->hit_volumes[0].get();
  return v != nullptr && (v->flags & kVolumeGuard) && !(hit_flags(e) & kFlagBreaksGuard) &&
         !(e->hit_state & kHsPinnedDead);
}

}  // namespace

// Returns 0 to let em02_main think and count its timers, nonzero to skip both for this frame. The
// order decides which answer wins: blocked strike, guard, death, stun, then armour.
int32_t em02_hit_step(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  if (strike_blocked(e)) return -1;
  if (e->hits_taken == 0) return 0;
  if (PartObject* part = part_find(e, kEm02StrikePart, 0)) ++part->hits_taken;
  // Saved before any reaction is set below, since the armour case has to put the interrupted
  // action back.
  const uint32_t saved_word = enemy_state_word(e);
  const uint8_t saved_routine = e->routine;
  e->body_flags &= ~act::kBodyNoPush;
  if (guards(e)) {
    enemy_pin_release(e);
    e->hit_stop = 0;
    enemy_state_set(e, act::kStateReaction, kReactGuard);
    fx00_spawn_sparks(volume_point(e));
    return -1;
  }
  int32_t result = 0;
  if (enemy_take_hit(e, 1) == 0) {
    enemy_state_set(e, act::kStateReaction, hit_reaction(e));
    result = 1;
  }
  target_retaliate(e);
  if (e->hp < 0) {
    e->target_level = 0;
    e->last_hit.direction_class = act::attacker_ahead(e) ? 0 : 1;
    // One in 32 light killing hits without the finish flag leads to a last strike, which replaces
    // the reaction set above; the two forms are equally likely.
    if (!(hit_flags(e) & kFlagFinish) && (rand_int32() & 31) == 0 && light(hit_reaction(e)))
      enemy_state_set(e, act::kStateReaction,
                      (rand_int32() & 1) ? kReactLastStrike : kReactLastStrike2);
    sounds(e);
    return result;
  }
  // 801 triggers this, 800 does not. The stun is spent even when the reaction is above 2, and that
  // reaction then stays in place.
  if (e->stun > kStunLimit) {
    e->stun = 0;
    if (hit_reaction(e) <= 2) {
      enemy_state_set(e, act::kStateReaction, kReactStunned);
      result = 1;
    }
    sounds(e);
    return result;
  }
  // Death and stun have returned by now, so armour cannot hold them off. Returning 0 discards a
  // result of 1, so the restored action goes on and the think is not skipped; only hit_stop and
  // the hit sound are added.
  if ((hit_flags(e) & kFlagKeepAction) ||
      ((act::motion_keys(e) & kMotionArmour) && hit_reaction(e) == 0)) {
    enemy_state_word_set(e, saved_word);
    e->routine = saved_routine;
    e->hit_stop = hit_stun(e);
    hit_sound(e);
    return 0;
  }
  sounds(e);
  return result;
}
