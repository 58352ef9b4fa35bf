// em00's reaction table (state 3, by reaction code) and its plain death.
#include "class/c_motion.h"
#include "game/enemy/core/enemy_act_common.h"
#include "game/enemy/core/enemy_actions.h"
#include "game/enemy/core/enemy_damage.h"
#include "game/enemy/core/enemy_hit_record.h"
#include "game/enemy/core/enemy_special.h"
#include "game/enemy/kinds/em00_internal.h"
#include "game/object/obj_angle_heading.h"

namespace {

// Answers em00's hits: kReactions maps the sub-state, a reaction code from 0 to 35, to a small
// routine that picks a constant record and hands it to a shared enemy_act step. The state runs the
// same routine again on later calls, with progress kept in e->step, so a choice that must hold for
// the whole reaction is made at step 0 and stored in act_index or parameter. Deaths branch on hp,
// the hit's flags, its attribute class and its attack id.
constexpr uint32_t kRoot = 0x40;
constexpr uint32_t kFlagFinishing = 0x40000000, kFlagStagger = 0x80000000;
constexpr uint32_t kKeyDown = 0x80000;
constexpr int32_t kOutsideWindow = 1536;

constexpr ActFlinch kFlinch[4] = {
    {0x80, 0, 0, 0xb9, 0, 0, 10, 4},
    {0x81, 0, 0, 0xb8, 0, 0, 10, 4},
    {0x82, 0, 0, 0xb9, 0, 0, 10, 4},
    {0x83, 0, 0, 0xb8, 0, 0, 10, 4},
};
constexpr ActDieFacing kDieFacing{0x88, 255, 35, 0};
constexpr ActKnockdown kKnockdown[2] = {{0xb9, 0, 0xc1, 10, 10, 4}, {0xb8, 1, 0xc0, 10, 10, 4}};
constexpr ActDownMotion kDownMotion[2] = {{0x8b, 0xc1, 10}, {0x8a, 0xc0, 10}};
constexpr ActHeld kHeld{0x8d, 0x81, 300};
constexpr ActThrown kThrown99{0xad, 0xc1}, kThrown100{0xae, 0xc1}, kThrownOther{0xaf, 0xc1};
constexpr ActFlinchDir kThrownDir[2] = {{0x80, 0, 0}, {0x81, 0, 0}};
constexpr ActStagger kStagger{0x8d, 0x80};
constexpr ActFlinchTurn kFlinchTurn{0x81, 14};
constexpr ActDeathMotion kFallingDeath{0xb8, 0, 2, 116};
constexpr ActMotionFace kPushBack{0xcd, 10, 10};
// The special deaths' records come with the kind's data file; these name the head (joint 10)
// flying from the neck (joint 9) and the fall that follows.
constexpr ActSwept kSwept{0xb8, 8, 0, 116};
constexpr ActPartFlyDeath kPartFly{0xb8, 0, 0, 12.0f, -0.8f, 10, 9, {0, {10, 9}}, {1, {10, 9}}};
constexpr ActLimbDeath kLimb{0xb8, 10, 9, {0, {10, 9}}, {1, {10, 9}}, 0xb8};
constexpr ActLimbDeath kSplit[2] = {{0xb8, 10, 9, {0, {10, 9}}, {1, {10, 9}}, 0xb8},
                                    {0xb9, 10, 9, {0, {10, 9}}, {1, {10, 9}}, 0xb9}};

constexpr uint8_t kDeathFrame = 116, kDeathStart = 15;
constexpr uint8_t kAttackDieFacing = 31;
constexpr uint8_t kThrow99 = 99, kThrow100 = 100, kThrowDir = 102;
constexpr uint8_t kLimbAttackA = 113, kLimbAttackB = 153;

// Only hp below zero counts as dead; an enemy left with exactly 0 still takes the living branches
// of knock_down and struck_hard.
bool dead(const GameObject* o) { return static_cast<const ActorObject*>(o)->hp < 0; }

// The mask keeps the side inside the four rows of kFlinch.
void flinch(GameObject* o) { enemy_act_flinch(o, &kFlinch[hit_side(o) & 3]); }

// Shared by finished (class 6) and split (attacks 113 and 153), so one option decides between the
// flying part and the limb death for both.
void fly_or_limb(GameObject* o) {
  if (enemy_option_finish_effect())
    enemy_act_part_fly_death(o, &kPartFly);
  else
    enemy_act_limb_death(o, &kLimb);
}

// Motion 0xb9 with the attacker ahead, else 0xb8, from frame 15; attribute classes 4 and 5
// dissolve the body at once.
void plain_death(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  if (e->step == 0) {
    const Vec4& from = e->last_hit.attacker_position;
    // Side 1 settles it alone; for the other sides a non-zero turn step means the attacker's
    // position lies outside the window of 1536, which also picks 0xb8.
    const bool behind = hit_side(e) == 1 ||
                        obj_turn_step_to_point(e, from.x, from.z, kOutsideWindow) != 0;
    act::motion_start(e, behind ? 0xb8 : 0xb9, 0, kDeathStart, kRoot);
    e->busy = 1;
    // Step 10 leads to dissolve_step on later calls and step 1 to the motion below, so the choice
    // is made once, when the death starts.
    e->step = act::dissolve_at_once(e) ? 10 : 1;
    return;
  }
  if (e->step == 10) {
    act::dissolve_step(e);
    return;
  }
  const bool ended = act::motion_advance(e);
  MotionController* c = act::controller(e);
  // The low byte is the motion's number. Only 0xb9 may leave early, at frame 116; 0xb8, or an
  // enemy with no controller, has to wait for motion_advance to report the end.
  const bool front = c != nullptr && (motion_get_current_motion(c) & 0xff) == 0xb9;
  if (ended || (front && act::motion_frame(e) >= kDeathFrame)) act::death_path(e);
}

void knock_down(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  // Tested on each call, before the side is chosen: a living enemy hit by attack 31 still takes
  // the ordinary knockdown.
  if (dead(e) && hit_attack_id(e) == kAttackDieFacing) {
    enemy_act_die_facing(e, &kDieFacing);
    return;
  }
  // Picked at step 0 only, so the record cannot switch sides if the attacker moves during the
  // fall.
  if (e->step == 0) e->act_index = act::attacker_ahead(e) ? 0 : 1;
  enemy_act_knockdown(e, &kKnockdown[e->act_index & 1], 8, 0);
}

// Reads act_index without setting it, so the side knock_down stored carries over: index 0 gives
// 0x8b with 0xc1, the same 0xc1 that row 0 of kKnockdown holds.
void down_motion(GameObject* o) { enemy_act_down_motion(o, &kDownMotion[enemy_of(o)->act_index & 1]); }
void held(GameObject* o) { enemy_act_held(o, &kHeld); }
void held2(GameObject* o) { enemy_act_held2(o, &kHeld); }

void thrown(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  // The parts break on the motion's key, not when the throw begins, and only with guard below
  // zero. The gone tests keep a part from being broken twice if the key is seen on several calls.
  if (e->dispose.copy_state == 0 && (act::motion_keys(e) & kKeyDown)) {
    const Em00Work* w = em00_work(e);
    if (w != nullptr && w->guard < 0) {
      if (!em00::first_gone(e)) em00_break_part(e, 0);
      if (!em00::second_gone(e)) em00_break_part(e, 1);
    }
  }
  // The attack id is stored at step 0 and the switch reads the stored copy, so a change in the hit
  // record cannot swap the throw's record half way.
  if (e->step == 0) e->parameter = hit_attack_id(e);
  switch (e->parameter) {
    case kThrow99:
      enemy_act_thrown(e, &kThrown99);
      break;
    case kThrow100:
      enemy_act_thrown(e, &kThrown100);
      break;
    case kThrowDir:
      enemy_act_flinch_dir(e, kThrownDir);
      break;
    default:
      enemy_act_thrown(e, &kThrownOther);
      break;
  }
}

void struck_hard(GameObject* o) {
  // Death is tested before stagger, so a killing hit that carries both flags ends in
  // enemy_act_down_die. With hp 5 the finishing flag is ignored: the stagger flag staggers,
  // otherwise the enemy flinches.
  if (dead(o)) {
    if (hit_flags(o) & kFlagFinishing)
      enemy_act_down_die(o);
    else
      plain_death(o);
  } else if (hit_flags(o) & kFlagStagger) {
    enemy_act_stagger(o, &kStagger);
  } else {
    flinch(o);
  }
}

void flinch_turn(GameObject* o) { enemy_act_flinch_turn(o, &kFlinchTurn); }

void finished(GameObject* o) {
  // hp is not looked at: reaching this reaction is itself a death. Classes 4 and 5 take the
  // default, where plain_death dissolves the body.
  switch (hit_attr_class(o)) {
    case 1:
    case 8:
      enemy_act_death_motion(o, &kFallingDeath);
      break;
    case 3:
      enemy_act_swept(o, &kSwept);
      break;
    case 6:
      fly_or_limb(o);
      break;
    case 9:
      enemy_act_down_die(o);
      break;
    default:
      plain_death(o);
      break;
  }
}

void split(GameObject* o) {
  const uint8_t id = hit_attack_id(o);
  // Other attacks use the option as an index: on gives row 1 with motion 0xb9, off gives row 0
  // with 0xb8.
  if (id == kLimbAttackA || id == kLimbAttackB)
    fly_or_limb(o);
  else
    enemy_act_split_death(o, &kSplit[enemy_option_finish_effect() ? 1 : 0]);
}

void down_rise(GameObject* o) { enemy_act_down_rise(o); }
void push_back(GameObject* o) { enemy_act_motion_face(o, &kPushBack); }

// The position is the reaction code, so entries must not shift: 7 is thrown, 12 finished, 13
// split, 19 down_rise and 33 push_back. Codes without a reaction of their own flinch.
constexpr EnemyStep kReactions[36] = {
    flinch,      knock_down, knock_down, down_motion, flinch,    flinch, held,   thrown,
    held2,       struck_hard, flinch,    flinch_turn, finished,  split,  flinch, flinch,
    flinch,      flinch,     flinch,     down_rise,   flinch,    flinch, flinch, flinch,
    flinch,      flinch,     flinch,     flinch,      flinch,    flinch, flinch, flinch,
    flinch,      push_back,  flinch,     flinch,
};

}  // namespace

namespace em00 {
const EnemyStepTable kReactionSteps = enemy_steps(kReactions);
}  // namespace em00
