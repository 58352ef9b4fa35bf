// em01's reaction table (state 3, by reaction code) and its own reaction steps: the throw by
// attack, the heavy and attribute hits, the dismembering attacks, the turns and the recoil of a
// blocked blade.
#include "class/c_motion.h"
#include "game/enemy/core/enemy_act_common.h"
#include "game/enemy/core/enemy_actions.h"
#include "game/enemy/core/enemy_damage.h"
#include "game/enemy/core/enemy_hit_record.h"
#include "game/enemy/core/enemy_special.h"
#include "game/enemy/kinds/em01_internal.h"
#include "game/object/obj_angle_heading.h"
#include "game/object/object_shared.h"

namespace {

// Looks up the step for a reaction by the code em01_hit_step leaves as sub-state, with the hit's
// side as parameter. Many of the steps just choose a record and pass it to a shared action; the
// turn, the spin and the recoil run their own motion. A step that depends on where the attacker
// stood decides on its first frame and keeps the answer in the enemy, so that later movement
// cannot switch records halfway. Codes without a reaction of their own share the flinch.
constexpr uint32_t kFlagFinishing = 0x40000000, kFlagStagger = 0x80000000;

constexpr ActFlinch kFlinch[4] = {
    {0x80, 0, 0, 0xb8, 0, 0, 10, 4},
    {0x81, 0, 0, 0xb9, 0, 0, 10, 4},
    {0x82, 0, 0, 0xb9, 0, 0, 10, 4},
    {0x83, 0, 0, 0xb9, 0, 0, 10, 4},
};
constexpr ActKnockdown kKnockdown[2] = {{0xb8, 0, 0xc0, 40, 10, 4}, {0xb9, 1, 0xc1, 40, 10, 4}};
constexpr ActBlownLedge kBlown[2] = {
    {0x8a, 0x8b, 0x8f, 0x01, 0xc1, 0, 0x8f, 0x01, 0xc1, 0x0d, 0x93, 0, 0xc0, 40},
    {0x8c, 0x8d, 0x8e, 0, 0xc0, 0, 0x8e, 0, 0xc0, 0x0d, 0x85, 0x01, 0xc1, 40},
};
// Read with the same act_index as kKnockdown: entry 0 carries 0xc0 in both tables and entry 1
// carries 0xc1, so the pairs have to stay in the same order.
constexpr ActDownMotion kDown[2] = {{0x90, 0xc0, 40}, {0x8f, 0xc1, 40}};
constexpr ActFlinchPush kFlinchPush{0x88, 8, 43, 1, 0xc1, 60, 10, 4};
constexpr ActHeld kHeld{0x92, 0x81, 300};
constexpr ActThrown kThrown[3] = {{0xad, 0xc0}, {0xae, 0xc0}, {0xaf, 0xc0}};
constexpr ActStagger kStagger{0x92, 0x80};
// The flinch record's two halves: behind, ahead.
constexpr ActKnockback kKnockback[2] = {{0x80}, {0xb8}};
constexpr ActDeathMotion kFallingDeath{0x92, 2, 0, 35};
constexpr ActSwept kSwept{0xb8, 2, 0, 15};
constexpr ActPartFlyDeath kPartFly{0x81, 0x0d, 0, 7.5f, -0.93f, 9, 11, {0, {10, 11}}, {255, {255, 255}}};
constexpr ActLimbDeath kLimb{0x86, 9, 11, {0, {10, 11}}, {255, {255, 255}}, 0x8d};
constexpr ActLimbDeath kSplit{0xb8, 9, 11, {0, {10, 11}}, {255, {255, 255}}, 0x90};
constexpr ActKnockdown kFace[2] = {{0x86, 0, 0xc0, 60, 10, 4}, {0x87, 0, 0xc0, 60, 10, 4}};

constexpr uint8_t kThrow99 = 0x63, kThrow100 = 0x64;
constexpr uint8_t kLimbAttackA = 0x71, kLimbAttackB = 0x99;
constexpr uint32_t kTurnMotion = 129, kSpinDeadA = 134, kSpinDeadB = 135, kStruckMotion = 148;
constexpr int16_t kTurnFrames = 15, kSpinFrames = 8;
constexpr int32_t kEaseLimit = 128;
constexpr int32_t kSpinFar = 3328, kSpinNear = 768;

bool dead(const GameObject* o) { return static_cast<const ActorObject*>(o)->hp < 0; }

// The mask keeps the side within the four records.
void flinch(GameObject* o) { enemy_act_flinch(o, &kFlinch[hit_side(o) & 3]); }

void knock_down(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  // Chosen once and left in act_index, where down_motion reads it too.
  if (e->step == 0) e->act_index = act::attacker_ahead(e) ? 0 : 1;
  enemy_act_knockdown(e, &kKnockdown[e->act_index & 1], 8, 0);
}

void blown(GameObject* o) {
  // The sense is the reverse of knock_down: an attacker ahead picks entry 1 here and entry 0
  // there.
  if (o->step == 0) o->parameter = act::attacker_ahead(o) ? 1 : 0;
  enemy_act_blown_ledge(o, &kBlown[o->parameter & 1]);
}

void down_motion(GameObject* o) { enemy_act_down_motion(o, &kDown[enemy_of(o)->act_index & 1]); }
void flinch_push(GameObject* o) { enemy_act_flinch_push(o, &kFlinchPush); }
void held(GameObject* o) { enemy_act_held(o, &kHeld); }
void held2(GameObject* o) { enemy_act_held2(o, &kHeld); }

void react_id(GameObject* o) {
  if (o->step == 0) {
    const uint8_t id = hit_attack_id(o);
    // On entry the parameter holds the hit's side, so it is replaced on the first frame: attack
    // 0x63 gives 0, 0x64 gives 1, and others give 2.
    o->parameter = id == kThrow99 ? 0 : id == kThrow100 ? 1 : 2;
  }
  enemy_act_thrown(o, &kThrown[o->parameter < 3 ? o->parameter : 2]);
}

// The dead either die where they lie, on a finishing hit, or are knocked down; the living stagger
// or flinch. The test is made anew on each frame, so hp and the hit's flags must hold still while
// the reaction plays.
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

void knockback(GameObject* o) { enemy_act_knockback(o, kKnockback); }

void react_turn(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  if (e->step == 0) {
    act::motion_start(e, kTurnMotion, 0, 0, act::kModeRoot);
    e->hit_state |= act::kHsReaction;
    // The goal is the opposite of the present heading, wrapped to 12 bits. It is fixed once, as
    // the heading itself changes during the turn.
    e->turn_angle = int16_t((e->angles.y - act::kHalfTurn) & 0xfff);
    e->hit_stop = hit_stun(e);
    e->turn_count = kTurnFrames;
    e->busy = 1;
    obj_push_start(e, 10.0f, 7, 0);
    e->step = 1;
    return;
  }
  if (e->turn_count > 0) {
    // Given the frames left, 15 down to 1, so the turn is finished by the time the count runs out,
    // while the motion may go on longer.
    obj_turn_ease(e, e->turn_angle, e->turn_count, kEaseLimit);
    --e->turn_count;
  }
  if (act::motion_advance(e)) act::finish(e);
}

void react_spin(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  if (e->step == 0) {
    const int32_t a = act::angle_to_attacker(e);
    // Every third swing value counts as not far: 3 leaves 0 and is near, 4 leaves 1 and is far.
    const bool far = hit_swing(e) % 3 != 0;
    if (dead(e)) {
      act::face(e, a);
      act::motion_start(e, far ? kSpinDeadA : kSpinDeadB, 0, 0, act::kModeRoot);
    } else {
      // An enemy struck from behind is set with its back square to the attacker, not turned round
      // to face it.
      act::face(e, act::attacker_ahead(e) ? a : a - act::kHalfTurn);
      // Measured from the heading just set. Since 3328 is 4096 - 768, the two cases turn equally
      // far in opposite directions: from 1000, far goes to 232 and near to 1768.
      e->turn_angle = int16_t((e->angles.y + (far ? kSpinFar : kSpinNear)) & 0xfff);
      e->turn_count = kSpinFrames;
      act::motion_start(e, kTurnMotion, 0, 0, act::kModeRoot);
    }
    e->hit_state |= act::kHsReaction;
    e->hit_stop = hit_stun(e);
    e->busy = 1;
    obj_push_start(e, 10.0f, 7, 0);
    e->step = 1;
    return;
  }
  // The dead never got a turn goal on the first frame, so they leave before the turning and go to
  // the death path when the motion ends.
  if (dead(e)) {
    if (act::motion_advance(e)) act::death_path(e);
    return;
  }
  if (e->turn_count > 0) {
    obj_turn_ease(e, e->turn_angle, e->turn_count, kEaseLimit);
    --e->turn_count;
  }
  if (act::motion_advance(e)) act::finish(e);
}

void react_face(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  if (e->step == 0) {
    act::face(e, act::angle_to_attacker(e));
    // Written into the hit record ahead of the hit_side call that picks the kFace entry: a swing
    // of 3 stores 1, a swing of 4 stores 0.
    e->last_hit.direction_class = hit_swing(e) % 3 == 0 ? 1 : 0;
  }
  enemy_act_knockdown(e, &kFace[hit_side(e) & 1], 8, 0);
}

void react_struck(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  // The first frame is known by parameter here and not by step, so the reaction has to be entered
  // with parameter 0.
  if (e->parameter == 0) {
    act::motion_start(e, kStruckMotion, 3, 0, act::kModeRoot);
    e->busy = 1;
    // Replaces the whole of hit_state, where the turn and the spin add their bit to what is there.
    e->hit_state = act::kHsReaction;
    e->parameter = 1;
    return;
  }
  if (act::motion_advance(e)) act::finish(e);
}

void dismember(GameObject* o) {
  const uint8_t id = hit_attack_id(o);
  // Attacks 0x71 and 0x99 take off a limb, flying off when the finish effect option is on; other
  // attacks split the body.
  if (id != kLimbAttackA && id != kLimbAttackB)
    enemy_act_split_death(o, &kSplit);
  else if (enemy_option_finish_effect())
    enemy_act_part_fly_death(o, &kPartFly);
  else
    enemy_act_limb_death(o, &kLimb);
}

// The attribute class picks the reaction, and classes not named here are blown away. Class 6 goes
// on to dismember, which then chooses by attack id.
void react_attr(GameObject* o) {
  switch (hit_attr_class(o)) {
    case 1:
    case 8:
      enemy_act_death_motion(o, &kFallingDeath);
      break;
    case 3:
      enemy_act_swept(o, &kSwept);
      break;
    case 5:
      knock_down(o);
      break;
    case 6:
      dismember(o);
      break;
    case 9:
      enemy_act_down_die(o);
      break;
    default:
      blown(o);
      break;
  }
}

void down_rise(GameObject* o) { enemy_act_down_rise(o); }

// The position is the reaction code, so the order must not change: weapon_struck relies on 1 being
// knock_down and 32 being react_struck.
constexpr EnemyStep kReactions[38] = {
    flinch,      knock_down,  blown,      down_motion, flinch_push, flinch,     held,
    react_id,    held2,       react_heavy, knockback,  react_turn,  react_attr, dismember,
    react_spin,  react_face,  flinch,     flinch,     flinch,      down_rise,  flinch,
    flinch,      flinch,      flinch,     flinch,     flinch,      flinch,     flinch,
    flinch,      flinch,      flinch,     flinch,     react_struck, flinch,    flinch,
    flinch,      flinch,      flinch,
};

}  // namespace

namespace em01 {
const EnemyStepTable kReactionSteps = enemy_steps(kReactions);
}  // namespace em01
