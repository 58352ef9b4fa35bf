// em05's kind main, its hit step and the state routines it runs.
#include "class/c_jbody.h"
#include "class/c_model.h"
#include "class/c_motion.h"
#include "game/enemy/core/enemy.h"
#include "game/enemy/core/enemy_act_common.h"
#include "game/enemy/core/enemy_damage.h"
#include "game/enemy/core/enemy_hit_record.h"
#include "game/enemy/core/enemy_tables.h"
#include "game/enemy/core/em04_em05_common.h"
#include "game/enemy/kinds/em05_internal.h"
#include "game/enemy/core/kind_common.h"
#include "game/object/object_shared.h"
#include "game/object/targeting.h"
#include "game/part/part.h"

namespace {

using namespace em05;

constexpr uint32_t kMotionNoHit = 0x10;
constexpr uint32_t kControllerHold = 0x2, kHsLifted = 0x2;
constexpr uint32_t kFlagKeepAction = 0x8000;
constexpr uint32_t kSoundGuardA = 0x19000502, kSoundGuardB = 0x29000502;
constexpr uint16_t kStunReset = 800;
constexpr uint8_t kReactSpecial = 13;
constexpr uint32_t kVoiceJoint = 12;
constexpr uint32_t kTrailsEnd = 0x4 | 0x8;
constexpr uint8_t kLookJoint = 13, kLookSecond = 12;

// The weapon part's joint bodies (the joints with a hull) thrown loose.
void kick_weapon(EnemyObject* e) {
  PartObject* part = part_find(e, kEm05WeaponPart, 0);
  // A missing part, or one without joint bodies, ends the routine with nothing changed.
  if (part == nullptr || part->joint_bodies.addr == 0) return;
  JointBodySet* set = obj_joint_bodies(part);
  const Model* m = set->model.get();
  const JointBodyRecord* records = set->records.get();
  if (m == nullptr || records == nullptr) return;
  // The records run parallel to the model's joints, so joint_count bounds both.
  for (uint32_t j = 0; j < m->joint_count; ++j)
    if (records[j].hull_count != 0) jbody_kick_random(set, j);
}

void stand(GameObject* o) { enemy_act_motion_move(o, &kind_record(StandRecords, o->parameter), 0); }
void walk(GameObject* o) {
  enemy_act_motion_move(o, &kind_record(WalkRecords[shielded(o) ? 1 : 0], o->parameter), 0);
}
void attack(GameObject* o) { enemy_act_motion(o, &kind_record(AttackRecords, o->parameter)); }
void combo(GameObject* o) { enemy_act_motion_pair(o, &kind_record(ComboRecords, o->parameter)); }

constexpr ActMotionThink kAppearThink{0x1d, 1, 0, 0, 512, 300, 200};
constexpr ActAppear kAppearRise{0x00, {1, 0, 0}, 512, 300, 250, 250, 50};
constexpr ActAppear kAppearDepth{0x1d, {1, 0, 0}, 512, 300, 250, 250, 155};
// The record's height window (200) has no place in the shared step's record.
constexpr ActAppear3 kAppearHiding{0x05, {1, 0, 0}, 682, 150, 150, 6, {0, 1}};

void think_wait(GameObject* o) { enemy_act_motion_think(o, &kAppearThink); }
void appear(GameObject* o) { enemy_act_appear(o, &kAppearRise); }
void appear2(GameObject* o) { enemy_act_appear2(o, &kAppearDepth); }
void appear3(GameObject* o) { enemy_act_appear3(o, &kAppearHiding); }

constexpr EnemyStep kStand[] = {stand};
constexpr EnemyStep kWalk[] = {walk};
// Slot 1 has to stay the combo, because the think code selects it as kSubCombo.
constexpr EnemyStep kAttack[] = {attack, combo};
// The sub-state comes from the low four bits of spawn_mode, set in em05_think_idle.
constexpr EnemyStep kAppear[] = {think_wait, appear, appear2, em05_act_rise, appear3};

void state_stand(GameObject* o) { enemy_step_run(o, enemy_steps(kStand), o->sub_state); }
void state_walk(GameObject* o) { enemy_step_run(o, enemy_steps(kWalk), o->sub_state); }
void state_attack(GameObject* o) {
  // While hit_stop is non-zero the step is not called, so the attack holds its place and resumes
  // from there.
  if (o->hit_stop == 0) enemy_step_run(o, enemy_steps(kAttack), o->sub_state);
}
void state_react(GameObject* o) {
  if (o->hit_stop == 0) enemy_step_run(o, kReactionSteps, o->sub_state);
}
void state_appear(GameObject* o) { enemy_step_run(o, enemy_steps(kAppear), o->sub_state); }

// Slots 5 to 8 have no state of their own and fall back to standing.
constexpr EnemyStep kStates[9] = {state_stand, state_walk,  state_attack, state_react, state_appear,
                                  state_stand, state_stand, state_stand,  state_stand};
// Mode 0 only starts the appearance. The enemy keeps returning to it until a step sets another
// mode, as em05_act_rise does at its end.
constexpr EnemyStep kThinks[4] = {em05_think_idle, em05_think, em05_think, em05_think};

}  // namespace

void em05_main(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  // The hit step runs every frame, even when busy. A non-zero result skips thinking, so a new
  // decision cannot overwrite the reaction just set; busy lets a running action finish first.
  if (em05_hit_step(e) == 0 && e->busy == 0) kind_call(kThinks, e->think_mode, e);
  obj_push_step(e);
  kind_call(kStates, e->state, e);
  if (!(e->coll_flags & act::kCollNoFloor)) {
    MotionController* c = act::controller(e);
    // Both flags follow the motion's key bit frame by frame: set while it is present, cleared on
    // the first frame without it. With kCollNoFloor set, neither is touched.
    if (act::motion_keys(e) & kMotionNoHit) {
      if (c != nullptr) c->flags |= kControllerHold;
      e->hit_state |= kHsLifted;
    } else {
      if (c != nullptr) c->flags &= ~kControllerHold;
      e->hit_state &= ~kHsLifted;
    }
  }
  // Tested after the state step, so a state chosen or left during this frame already counts.
  if (e->routine == kRoutineMain && (e->state == kStateStand || e->state == kStateWalk))
    enemy_look_at_player(e, kLookJoint, kLookSecond);
}

// Returns -1 when the weapon part or the guard took the hit, 1 when a reaction was set, and 0 when
// there was no hit, the current action was kept or enemy_take_hit returned non-zero. em05_main
// thinks only on 0.
int32_t em05_hit_step(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  if (em0405::own_part_struck(e, kEm05WeaponPart)) return -1;
  if (e->hits_taken == 0) return 0;
  if (shielded(e) && em0405::guard_hit(e, kSoundGuardA, kSoundGuardB)) return -1;
  // Saved before the hit is processed, since the reaction below replaces the state word and a kept
  // action needs the old one back.
  const uint32_t saved_word = enemy_state_word(e);
  const uint8_t saved_routine = e->routine;
  int32_t result = 0;
  if (enemy_take_hit(e, 1) == 0) {
    enemy_state_set(e, kStateReact, hit_reaction(e));
    result = 1;
  }
  obj_push_start(e, 8.0f, 4, 0);
  // Zero hp still counts as alive; only a negative value is death, as in dead() in em05_react.cpp.
  if (e->hp >= 0) {
    bool kept = false;
    // The stun test comes before the keep flag, so enough stun breaks through it. With the flag
    // set, stun 800 keeps the action, while 801 is cleared to 0 and the reaction stands.
    if (e->stun > kStunReset) {
      e->stun = 0;
    } else if (hit_flags(e) & kFlagKeepAction) {
      // Puts back the interrupted action, reaction and all undone. The hit then shows only as
      // hit_stop, which holds an attack for that time.
      enemy_state_word_set(e, saved_word);
      e->routine = saved_routine;
      e->hit_stop = hit_stun(e);
      result = 0;
      kept = true;
    }
    if (!kept) {
      enemy_se_hit(e);
      enemy_se_voice(e, kVoiceJoint);
    }
  } else {
    e->trail_flags |= kTrailsEnd;
    enemy_se_hit(e);
    enemy_se_voice(e, kVoiceJoint);
    // Code 13 is the slot of em05_react_special in kReactions, so the two must stay in step.
    if (hit_reaction(e) == kReactSpecial) kick_weapon(e);
  }
  target_retaliate(e);
  em0405::hit_se(e);
  return result;
}
