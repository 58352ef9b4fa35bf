/*
 * Turns a hit on one of these enemies, or on its weapon or guard, into a sound and a reaction. The
 * two tests, for the struck part and for the guard, set the reaction state themselves and return
 * true, or return false having changed nothing. The routers choose a death, stagger or flinch from
 * the hit's class, attack id or flags, and take the records and steps to use from the caller's
 * Routing. What they share is the enemy's last hit, its hp and its step.
 */
#include "game/enemy/core/em04_em05_common.h"

#include "game/enemy/core/enemy_act_common.h"
#include "game/enemy/core/enemy_damage.h"
#include "game/enemy/core/enemy_hit_record.h"
#include "game/object/hit_volume.h"
#include "game/part/part.h"
#include "game/player/character_records.h"
#include "game/sound/sound_services.h"

namespace em0405 {

namespace {
constexpr uint32_t kStruckGuard = 0x8, kVolumeGuard = 0x8;
constexpr uint32_t kFlagBreaksGuard = 0x400, kFlagGuardHit = 0x1000;
constexpr uint32_t kFlagFinishing = 0x40000000, kFlagStagger = 0x80000000;
constexpr uint8_t kReactPartDead = 1, kReactPart = 32, kReactGuard = 33;
constexpr uint8_t kLimbAttackA = 0x71, kLimbAttackB = 0x99;

Vec4 volume_point(GameObject* o) {
  // A hit without an attack volume falls back to the attacker's position, so the sound still has a
  // place to play.
  const HitVolume* v = o->last_hit.attack_volume.get();
  return v != nullptr ? v->world_start : o->last_hit.attacker_position;
}
// Death is hp below 0; an enemy at exactly 0 still counts as alive here.
bool dead(const GameObject* o) { return static_cast<const ActorObject*>(o)->hp < 0; }

void fly_or_limb(GameObject* o, const Routing& r) {
  if (enemy_option_finish_effect())
    enemy_act_part_fly_death(o, r.part_fly);
  else
    enemy_act_limb_death(o, r.limb);
}
}  // namespace

uint32_t own_sound(const GameObject* o) {
  // Variant 1 of kind 4 gives 0x10402.
  return uint32_t(o->sub) << 16 | uint32_t(o->kind) << 8 | 2u;
}

void sound_at_hit(GameObject* o, uint32_t id) {
  const Vec4 at = volume_point(o);
  se_request(id, 0, &at, 0, 0, 0, 0);
}

void hit_se(GameObject* o) {
  const int32_t id = int32_t(o->last_hit.param20);
  if (id != -1) sound_at_hit(o, uint32_t(id));
}

uint32_t target_hit_state(GameObject* t) {
  if (t == nullptr) return 0;
  if (t->class_id == 2) return enemy_of(t)->hit_state;
  if (t->class_id == 0 || t->class_id == 1) return pl_block_of(t)->hit_state;
  return 0;
}

bool own_part_struck(GameObject* o, uint32_t part_kind) {
  PartObject* part = part_find(o, part_kind, 0);
  // All three must hold: the part exists, it dealt a hit, and what it struck was marked as a
  // guard.
  if (part == nullptr || part->hits_dealt == 0 || !(part->struck_volume_flags & kStruckGuard))
    return false;
  if (dead(o)) {
    enemy_state_set(o, act::kStateReaction, kReactPartDead);
  } else {
    se_request(own_sound(o), 0, &part->position, 0, 0, 0, 0);
    enemy_state_set(o, act::kStateReaction, kReactPart);
  }
  return true;
}

bool guard_hit(GameObject* o, uint32_t first_sound, uint32_t second_sound) {
  const HitVolume* v = o->hit_volumes[0].get();
  if (v == nullptr || !(v->flags & kVolumeGuard) || (hit_flags(o) & kFlagBreaksGuard) ||
      hit_reaction(o) != 0)
    return false;
  // Cleared only once every test has passed, so a refused hit keeps its hit stop for the reaction
  // that handles it instead.
  o->hit_stop = 0;
  if (hit_flags(o) & kFlagGuardHit) {
    sound_at_hit(o, first_sound);
    sound_at_hit(o, own_sound(o));
  } else {
    sound_at_hit(o, second_sound);
  }
  enemy_state_set(o, act::kStateReaction, kReactGuard);
  return true;
}

void react_attr(GameObject* o, const Routing& r) {
  switch (hit_attr_class(o)) {
    case 1:
    case 8:
      enemy_act_death_motion(o, r.death_motion);
      break;
    case 3:
      enemy_act_swept(o, r.swept);
      break;
    case 5:
      r.timed(o);
      break;
    case 6:
      fly_or_limb(o, r);
      break;
    case 9:
      enemy_act_down_die(o);
      break;
    default:
      r.heavy(o);
      break;
  }
}

void react_special(GameObject* o, const Routing& r) {
  const uint8_t id = hit_attack_id(o);
  // These two attacks take the same path as attribute class 6; any other id picks its split record
  // by the finishing-effect option, index 1 when it is on.
  if (id == kLimbAttackA || id == kLimbAttackB)
    fly_or_limb(o, r);
  else
    enemy_act_split_death(o, &r.split[enemy_option_finish_effect() ? 1 : 0]);
}

void react_down_hit(GameObject* o, const Routing& r) {
  if (dead(o)) {
    if (hit_flags(o) & kFlagFinishing)
      enemy_act_down_die(o);
    else
      r.timed(o);
  } else if (hit_flags(o) & kFlagStagger) {
    enemy_act_stagger(o, r.stagger);
  } else {
    r.flinch(o);
  }
}

// Runs once a frame from step 0: the first call only starts the motion, later calls advance it.
// Step 2 does nothing, so the finish runs a single time.
void react_part_hit(GameObject* o, uint32_t motion) {
  EnemyObject* e = enemy_of(o);
  if (e->step == 0) {
    act::motion_start(e, motion, 4, 0, act::kModeRoot);
    e->hit_state = act::kHsReaction;
    e->busy = 1;
    e->step = 1;
    return;
  }
  if (e->step == 1 && act::motion_advance(e)) {
    act::finish(e);
    e->step = 2;
  }
}

}  // namespace em0405
