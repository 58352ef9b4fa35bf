// em0b's hit step and its reaction table (state 3). Light hits only push it until enough stun
// has piled up.
#include "base/rand.h"
#include "game/enemy/core/enemy_act_common.h"
#include "game/enemy/core/enemy_damage.h"
#include "game/enemy/core/enemy_hit_record.h"
#include "game/enemy/core/enemy_special.h"
#include "game/enemy/kinds/em0b_internal.h"
#include "game/object/hit_volume.h"
#include "game/object/obj_angle_heading.h"
#include "game/object/targeting.h"
#include "game/part/part.h"
#include "game/sound/sound_services.h"

namespace {

constexpr uint32_t kStruckBlocked = 0x8;
constexpr uint32_t kSoundBlocked = 0x1002;
constexpr uint32_t kFlagLight = 0x8000;
constexpr uint32_t kFlagFinishing = 0x40000000, kFlagStagger = 0x80000000;
constexpr uint32_t kMotionRootless = 0x40;
constexpr int32_t kHitTurn = 0x11c;
constexpr uint16_t kStunLimit = 800;
constexpr int32_t kPushDistance = 6;
constexpr uint8_t kPushFrames = 3;
constexpr uint32_t kVoiceJoint = 12;
constexpr uint32_t kStandMotion = 0x18;
constexpr uint8_t kLimbAttackA = 0x71, kLimbAttackB = 0x99;

// Gives the point where the hit sounds: the start of the attacking volume, or the attacker's
// position when the record no longer leads to a volume.
Vec4 volume_point(GameObject* o) {
  const HitVolume* v = o->last_hit.attack_volume.get();
  return v != nullptr ? v->world_start : o->last_hit.attacker_position;
}

void sounds(EnemyObject* e) {
  enemy_se_hit(e);
  // An id of -1 means the hit has no sound of its own; the general hit sound above has already
  // been requested by then.
  const int32_t id = int32_t(e->last_hit.param20);
  if (id == -1) return;
  const Vec4 at = volume_point(e);
  se_request(uint32_t(id), 0, &at, 0, 0, 0, 0);
}

// Concerns this enemy's own blow, not one it received. The part must exist, have dealt a hit and
// have struck a volume flagged as blocking; otherwise nothing sounds.
void blocked_sound(EnemyObject* e) {
  PartObject* part = part_find(e, kEm0bSoundingPart, 0);
  if (part != nullptr && part->hits_dealt != 0 && (part->struck_volume_flags & kStruckBlocked))
    se_request(kSoundBlocked, 0, &part->position, 0, 0, 0, 0);
}

void react(EnemyObject* e) {
  enemy_se_voice(e, kVoiceJoint);
  e->body_flags &= ~act::kBodyNoPush;
  // A motion with this key is left before the reaction starts: the heading is first taken over
  // from the model, then the stand motion starts in root mode. The yaw has to be read while the
  // old motion still poses the model.
  if (act::motion_keys(e) & kMotionRootless) {
    obj_yaw_from_model(e);
    act::motion_start(e, kStandMotion, 4, 0, act::kModeRoot);
  }
  // The reaction code becomes the sub-state, which state_reaction uses as the index into
  // kReactions.
  enemy_state_set(e, em0b::kStateReaction, hit_reaction(e));
  target_retaliate(e);
}

// Reactions.
constexpr ActFlinch kFlinch[4] = {
    {0x80, 0, 0, 0x92, 0, 0, 10, 4},
    {0x81, 0, 0, 0x93, 0, 0, 10, 4},
    {0x82, 0, 0, 0x92, 0, 0, 10, 4},
    {0x83, 0, 0, 0x92, 0, 0, 10, 4},
};
// Row 1 is used for hit side 1 alone and row 0 for every other side; kBlown is chosen in the same
// way.
constexpr ActKnockdown kKnockdown[2] = {{0x92, 0, 0xc0, 30, 10, 4}, {0x93, 1, 0xc1, 30, 10, 4}};
constexpr ActBlownLedge kBlown[2] = {
    {0x88, 0x89, 0x8a, 0, 0xc0, 0, 0x8a, 0, 0xc0, 0, 0x8e, 1, 0xc1, 30},
    {0x8b, 0x8c, 0x8d, 1, 0xc1, 0, 0x8d, 1, 0xc1, 0, 0x8f, 0, 0xc0, 30},
};
constexpr ActDownMotion kDown[2] = {{0x90, 0xc0, 30}, {0x91, 0xc1, 30}};
constexpr ActHeld kHeld{0x94, 0x80, 60};
constexpr ActThrown2 kThrown2{{0x98, 0x97, 0x96}, 0x96, 0xc0, {0x80, 0x81}};
constexpr ActLimbDeath kLimb{0x8f, 0x18, 9, {5, {9, 0}}, {5, {10, 0}}, 0x8a};
constexpr ActLimbDeath kSplit{0x92, 0x18, 9, {5, {9, 0}}, {5, {10, 0}}, 0x8a};
constexpr ActPartFlyDeath kPartFly{0x84, 14, -1100, 4.0f, -1.3f, 0x18, 9, {5, {9, 0}}, {5, {10, 0}}};
constexpr ActFlinchTurn kFlinchTurn{0x0081, 15};
constexpr ActDeathMotion kAttrDeath{0x92, 2, 30, 60};
constexpr ActSwept kSwept{0x92, 2, 25, 40};
constexpr ActStagger kStagger{0x94, 0x80};
constexpr ActKnockback kKnockback[2] = {{0x80}, {0x92}};

// Death means hp below zero, so an enemy with exactly 0 is still alive. em0b_hit_step and
// em0b_step_events test it the same way.
bool dead(const GameObject* o) { return static_cast<const ActorObject*>(o)->hp < 0; }

// The mask keeps the side within the four rows whatever hit_side returns.
void flinch(GameObject* o) { enemy_act_flinch(o, &kFlinch[hit_side(o) & 3]); }
void knock_down(GameObject* o) {
  enemy_act_knockdown(o, &kKnockdown[hit_side(o) == 1 ? 1 : 0], 8, 0);
}
void blown(GameObject* o) { enemy_act_blown_ledge(o, &kBlown[hit_side(o) == 1 ? 1 : 0]); }
void down_motion(GameObject* o) { enemy_act_down_motion(o, &kDown[enemy_of(o)->act_index & 1]); }
void held(GameObject* o) { enemy_act_held(o, &kHeld); }
void thrown(GameObject* o) { enemy_act_thrown2(o, &kThrown2); }
void knockback(GameObject* o) { enemy_act_knockback(o, kKnockback); }
void flinch_turn(GameObject* o) { enemy_act_flinch_turn(o, &kFlinchTurn); }
void down_rise(GameObject* o) { enemy_act_down_rise(o); }

// Death is tested before the stagger flag, so a dead enemy never staggers. A finishing hit on it
// goes to the down death, any other to the knockdown; a living enemy staggers or flinches.
void react_heavy(GameObject* o) {
  if (dead(o)) {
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

// The same hit ends in one of two deaths, depending on the finish-effect option.
void limb_or_part_fly(GameObject* o) {
  if (enemy_option_finish_effect())
    enemy_act_part_fly_death(o, &kPartFly);
  else
    enemy_act_limb_death(o, &kLimb);
}

// The class is read again on each run, so the hit record has to stay the same until the reaction
// is over; a changed class would hand the current step number to a different reaction.
void react_attr(GameObject* o) {
  switch (hit_attr_class(o)) {
    case 1:
    case 8:
      enemy_act_death_motion(o, &kAttrDeath);
      break;
    case 2:
    case 4:
      blown(o);
      break;
    case 3:
      enemy_act_swept(o, &kSwept);
      break;
    case 6:
      limb_or_part_fly(o);
      break;
    case 9:
      enemy_act_down_die(o);
      break;
    default:  // 0, 5, 7 and above 9
      knock_down(o);
      break;
  }
}

// Ids 0x71 and 0x99 take the limb or part-fly death, any other id the split. kSplit differs from
// kLimb only in its first value, 0x92 against 0x8f.
void dismember(GameObject* o) {
  const uint8_t id = hit_attack_id(o);
  if (id == kLimbAttackA || id == kLimbAttackB)
    limb_or_part_fly(o);
  else
    enemy_act_split_death(o, &kSplit);
}

// Codes 32 and up run slot 0 (the flinch) through the shared dispatcher.
constexpr EnemyStep kReactions[32] = {
    flinch, knock_down, blown,  down_motion, knock_down, flinch,     held,      thrown,
    flinch, react_heavy, knockback, flinch_turn, react_attr, dismember, flinch, flinch,
    flinch, flinch,     flinch, down_rise,   flinch,     flinch,     flinch,    flinch,
    flinch, flinch,     flinch, flinch,      flinch,     flinch,     flinch,    flinch,
};

}  // namespace

namespace em0b {

// While hit_stop is nonzero the reaction stands still; its step is kept and goes on from there
// afterwards.
void state_reaction(GameObject* o) {
  if (o->hit_stop != 0) return;
  enemy_step_run(o, enemy_steps(kReactions), o->sub_state);
}

}  // namespace em0b

// Sorts a hit into a mere push (0) or a full reaction (1). The branches are ordered: a nonzero
// enemy_take_hit ends it with a push, then death, then full stun, then the light flag; whatever is
// left reacts.
int32_t em0b_hit_step(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  // Stands before the early return because a blocked blow must sound even on frames in which the
  // enemy itself was not hit.
  blocked_sound(e);
  if (e->hits_taken == 0) return 0;
  // The call returns a reference, so this raises the stored count. It goes up once per hit step
  // with a hit, including hits that only push.
  ++em0b::hits_since_attack(e);
  // Turns toward the attacker by at most 284 units, about 25 degrees with 4096 to the circle.
  // Motions with the key are left out; react takes their heading from the model instead.
  if (!(act::motion_keys(e) & kMotionRootless))
    obj_turn_toward(e, act::angle_to_attacker(e), kHitTurn);
  int32_t result = 0;
  if (enemy_take_hit(e, 1) != 0) {
    act::push(e, kPushDistance, kPushFrames);
  } else if (e->hp < 0) {
    react(e);
    result = 1;
  } else if (e->stun > kStunLimit) {
    e->stun = 0;
    react(e);
    result = 1;
  } else if (hit_flags(e) & kFlagLight) {
    act::push(e, kPushDistance, kPushFrames);
    e->hit_stop = hit_stun(e);
  } else {
    react(e);
    result = 1;
  }
  sounds(e);
  return result;
}
