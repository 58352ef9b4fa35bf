// em28's hit step (the struck guard part, the guarded volumes, a hit that takes over, the hits
// that leave its action running) and its reaction table of state 3 with its own reactions.
#include "game/effect/effect_services.h"
#include "game/enemy/core/enemy_act_common.h"
#include "game/enemy/core/enemy_actions.h"
#include "game/enemy/core/enemy_damage.h"
#include "game/enemy/core/enemy_hit_record.h"
#include "game/enemy/core/enemy_special.h"
#include "game/enemy/kinds/em28.h"
#include "game/enemy/core/kind_common.h"
#include "game/object/hit_volume.h"
#include "game/object/obj_angle_heading.h"
#include "game/object/targeting.h"
#include "game/part/part.h"
#include "game/sound/sound_services.h"

namespace {

constexpr ActFlinch kFlinch[2] = {{0x80, 0, 0, 0xb9, 0, 0, 5, 3}, {0x81, 0, 0, 0xb8, 0, 0, 5, 3}};
constexpr ActKnockdown kKnockdown[2] = {{0xb9, 0, 0xc1, 60, 10, 4}, {0xb8, 1, 0xc0, 60, 10, 4}};
constexpr ActKnockdown kSide[2] = {{0x84, 0, 0xc1, 60, 10, 4}, {0x83, 1, 0xc0, 60, 10, 4}};
constexpr ActDownMotion kDown[2] = {{0x86, 0xc1, 3}, {0x85, 0xc0, 3}};
constexpr ActFlinchPush kPush{0x83, 4, 0x1a, 1, 0xc0, 60, 0, 0};
constexpr ActHeld kHeld{0x8d, 0x81, 300};
constexpr ActFlinchTurn kTurn{0x81, 15};
constexpr ActReactTurn kReactTurn{{0xba, 0xba, 8, 0x81}};
constexpr ActMotionFace kGuard[2] = {{0xc8, 10, 15}, {0x00, 9, 5}};
// Flinch record 0's motions as the knock-back's two halves.
constexpr ActKnockback kKnockback[2] = {{0x80}, {0xb9}};
constexpr ActLimbDeath kLimb{0xb9, 0x18, 9, {5, {0, 0x0a}}, {0, {0, 0x0a}}, 0x86};
constexpr ActLimbDeath kSplit{0x84, 0x18, 9, {5, {0, 0x0a}}, {0, {0, 0x0a}}, 0x86};
constexpr ActPartFlyDeath kPartFly{0x8d,          0, 0, 7.0f, -0.93f, 0x18, 9, {5, {0, 0x0a}},
                                   {0, {0, 0x0a}}};
constexpr ActStagger kStagger{0x8d, 0x81};
constexpr ActSwept kSwept{0x83, 2, 0, 15};
constexpr ActThrown kThrown[3] = {{0xad, 0xc1}, {0xae, 0xc1}, {0xaf, 0xc1}};

constexpr uint16_t kKnockdownBlend = 8;
constexpr uint32_t kFlagFinishing = 0x40000000, kFlagStagger = 0x80000000;
constexpr uint32_t kFlagBreaksGuard = 0x400, kFlagKeepAction = 0x8000;
constexpr uint8_t kAttackThrownA = 99, kAttackThrownB = 100;
constexpr uint8_t kAttackLimbA = 0x71, kAttackLimbB = 0x99;
constexpr uint32_t kVolumeGuard = 0x8, kStruckGuard = 0x8;
constexpr uint32_t kGuardedSound = 0x300070f;
constexpr uint8_t kReactionHeavy = 9, kReactGuard = 32;
constexpr uint32_t kVoiceJoint = 13;
constexpr int32_t kHitTurn = 256;
constexpr uint32_t kDieMotion = 141;

// Zero hp still counts as alive; death starts below zero.
bool dead(const EnemyObject* e) { return e->hp < 0; }
// A turn step that isn't zero means the attacker stands outside kFacingWindow, which is taken as a
// hit from behind.
bool from_behind(GameObject* o) {
  return obj_turn_step(o, act::angle_to_attacker(o), act::kFacingWindow) != 0;
}

// Start point of the volume that struck, or the attacker's position when the hit has no such
// volume.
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

void flinch(GameObject* o) { enemy_act_flinch(o, &kind_record(kFlinch, o->parameter)); }
void knock_down(GameObject* o) {
  enemy_act_knockdown(o, &kind_record(kKnockdown, o->parameter), kKnockdownBlend, 0);
}
void react_2(GameObject* o) {
  // Chosen at step 0 and then kept, so the record can't change sides while the knockdown plays.
  if (o->step == 0) o->parameter = from_behind(o) ? 1 : 0;
  enemy_act_knockdown(o, &kind_record(kSide, o->parameter), kKnockdownBlend, 0);
}
void down_motion(GameObject* o) {
  enemy_act_down_motion(o, &kind_record(kDown, enemy_of(o)->act_index));
}
void flinch_push(GameObject* o) { enemy_act_flinch_push(o, &kPush); }
void held(GameObject* o) { enemy_act_held(o, &kHeld); }
void react_7(GameObject* o) {
  if (o->step == 0) {
    // Attack 99 takes record 0, attack 100 record 1 and other ids record 2.
    const uint8_t id = hit_attack_id(o);
    o->parameter = id == kAttackThrownA ? 0 : id == kAttackThrownB ? 1 : 2;
  }
  enemy_act_thrown(o, &kind_record(kThrown, o->parameter));
}
// Reads hp and the last hit's flags on each call. The dead take the down death with kFlagFinishing
// and a knockdown without it; the living stagger with kFlagStagger and flinch otherwise.
void react_hit(GameObject* o) {
  if (dead(enemy_of(o))) {
    if (hit_flags(o) & kFlagFinishing)
      enemy_act_down_die(o);
    else
      knock_down(o);
  } else if (hit_flags(o) & kFlagStagger) {
    enemy_act_stagger(o, &kStagger);
  } else {
    flinch(o);
  }
}
void knockback(GameObject* o) { enemy_act_knockback(o, kKnockback); }
void flinch_turn(GameObject* o) { enemy_act_flinch_turn(o, &kTurn); }
void react_turn(GameObject* o) { enemy_act_react_turn(o, &kReactTurn); }
void down_rise(GameObject* o) { enemy_act_down_rise(o); }
void guard(GameObject* o) { enemy_act_motion_face(o, &kind_record(kGuard, o->parameter)); }

void limb_throwing_death(GameObject* o) {
  if (enemy_option_finish_effect())
    enemy_act_part_fly_death(o, &kPartFly);
  else
    enemy_act_limb_death(o, &kLimb);
}

void react_die(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  // Step 0 starts the motion and sets busy, which keeps em28_main from thinking over the death.
  // Later calls advance the motion and go on to death_path once motion_advance reports true.
  if (e->step == 0) {
    act::motion_start(e, kDieMotion, 10, 71, act::kModeRoot);
    e->busy = 1;
    e->no_hit_frames = 2;
    e->step = 1;
    return;
  }
  if (act::motion_advance(e)) act::death_path(e);
}

// The class is read on each call while the chosen routine counts its progress in the object's
// step, so both must belong to the same hit.
void react_12(GameObject* o) {
  switch (hit_attr_class(o)) {
    case 1:
    case 8:
      react_die(o);
      return;
    case 3:
      enemy_act_swept(o, &kSwept);
      return;
    case 5:
      knock_down(o);
      return;
    case 6:
      limb_throwing_death(o);
      return;
    case 9:
      enemy_act_down_die(o);
      return;
    default:
      react_2(o);
      return;
  }
}

void react_13(GameObject* o) {
  const uint8_t id = hit_attack_id(o);
  if (id == kAttackLimbA || id == kAttackLimbB)
    limb_throwing_death(o);
  else
    enemy_act_split_death(o, &kSplit);
}

// Indexed by sub_state, which em28_hit_step fills from hit_reaction. Slot 32 is kReactGuard,
// entered by guard_struck; slots with no reaction of their own flinch.
constexpr EnemyStep kReactions[36] = {
    flinch, knock_down, react_2,   down_motion, flinch_push, flinch,   held,       react_7,
    flinch, react_hit,  knockback, flinch_turn, react_12,    react_13, react_turn, knock_down,
    flinch, flinch,     flinch,    down_rise,   flinch,      flinch,   flinch,     flinch,
    flinch, flinch,     flinch,    flinch,      flinch,      flinch,   flinch,     flinch,
    guard,  guard,      react_die, flinch,
};

// Step 1: the player struck the guard part.
bool guard_struck(EnemyObject* e) {
  const uint32_t kind = e->kind == kEm33Kind ? kEm33GuardPart : kEm28GuardPart;
  PartObject* g = part_find(e, kind, kPartKeyAny);
  // A missing part, no dealt hit or a struck volume without bit 0x8 leaves the normal hit path to
  // run.
  if (g == nullptr || g->hits_dealt == 0 || !(g->struck_volume_flags & kStruckGuard)) return false;
  // The attack is cut short, so its flag and shape are reset here instead of being left to the
  // action's own ending.
  e->hit_state &= ~act::kHsAttack;
  act::shape_standing(e, act::kStandFrames);
  // Whatever reads the attacker's position during the guard reaction now gets the guard part's
  // place.
  e->last_hit.attacker_position = g->position;
  enemy_state_set(e, act::kStateReaction, kReactGuard);
  // The sound id packs sub, kind and 2 into bytes: sub 0 of kind 0x33 gives 0x003302.
  se_request(uint32_t(e->sub) << 16 | uint32_t(e->kind) << 8 | 2u, 0, &g->position, 0, 0, 0, 0);
  return true;
}

bool volume_guarded(EnemyObject* e) {
  const HitVolume* v = e->last_hit.own_volume.get();
  return v != nullptr && (v->flags & kVolumeGuard) && !(hit_flags(e) & kFlagBreaksGuard);
}

}  // namespace

void em28_state_react(GameObject* o) {
  if (o->hit_stop != 0) return;
  enemy_step_run(o, enemy_steps(kReactions), o->sub_state);
}

// Returns -1 for a guarded hit, 1 for a hit that takes over, and 0 when there is no hit or the
// action goes on; em28_main thinks only on 0. The guard part is asked first, because its hits are
// counted on the part and not in the body's hits_taken.
int32_t em28_hit_step(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  if (guard_struck(e)) return -1;
  if (e->hits_taken == 0) return 0;
  if (volume_guarded(e)) {
    fx00_spawn_sparks(volume_point(e));
    if (hit_reaction(e) == kReactionHeavy)
      se_request(kGuardedSound, 0, &e->last_hit.attacker_position, 0, 0, 0, 0);
    // enemy_take_hit is not reached, so a guarded hit leaves the state as it was and skips this
    // frame's thinking.
    return -1;
  }
  // Taken before enemy_take_hit and the state change, so that a kFlagKeepAction hit can put the
  // action back where it was.
  const uint32_t saved_word = enemy_state_word(e);
  const uint8_t saved_routine = e->routine;
  int32_t result = 0;
  if (enemy_take_hit(e, 1) == 0) {
    // The interrupted action won't reach its own ending, so the held posture, the spin mesh, the
    // no-push flag and the shape are put back here.
    em28_hold_posture(e, false);
    em28_spin_mesh(e, false);
    e->body_flags &= ~act::kBodyNoPush;
    act::shape_standing(e, act::kStandFrames);
    e->last_hit.direction_class = from_behind(e) ? 1 : 0;
    enemy_state_set(e, act::kStateReaction, hit_reaction(e), hit_side(e));
    target_retaliate(e);
    if (e->kind == kEm33Kind) e->think_word = 0;
    result = 1;
  }
  // Death is tested first, so a killing hit can't keep the old action. The side is cut to its low
  // bit, as the dying reactions pick from two records: 2 becomes 0 and 3 becomes 1.
  if (dead(e)) {
    e->target_level = 0;
    enemy_state_set(e, act::kStateReaction, hit_reaction(e), hit_side(e) & 1);
  } else if (hit_flags(e) & kFlagKeepAction) {
    enemy_state_word_set(e, saved_word);
    e->routine = saved_routine;
    e->hit_stop = hit_stun(e);
    result = 0;
  }
  // Side 1 adds a half turn, so the enemy turns its back to the attacker instead of its front.
  obj_turn_toward(e, act::angle_to_attacker(e) + (hit_side(e) == 1 ? act::kHalfTurn : 0), kHitTurn);
  enemy_se_hit(e);
  enemy_se_voice(e, kVoiceJoint);
  hit_sound(e);
  return result;
}
