// em04's kind main with its evasion, its hit step and the state routines it runs.
#include "class/c_motion.h"
#include "game/effect/effect_services.h"
#include "game/enemy/core/enemy_act_common.h"
#include "game/enemy/core/enemy_damage.h"
#include "game/enemy/core/enemy_hit_record.h"
#include "game/enemy/core/em04_em05_common.h"
#include "game/enemy/kinds/em04_internal.h"
#include "game/enemy/core/kind_common.h"
#include "game/object/object_shared.h"
#include "game/object/targeting.h"

namespace {

using namespace em04;

// Runs one enemy kind per call and decides how it answers blows. em04_main takes the hit step
// first, then the evasion, and thinks when both return 0 and busy is 0. The state routine follows
// in the same call, so a state set by any of the three is acted on at once. The choice travels in
// three fields: state picks a row of kStates, sub_state a step in that state's table, and
// parameter a motion record.
constexpr uint32_t kMotionNoHit = 0x10, kMotionBreath = 0x40, kMotionHold = 0x800000;
constexpr uint32_t kMotionRecover = 0x20;
constexpr uint32_t kControllerHold = 0x2;
constexpr uint32_t kBreathId = 0x00ff0000, kBreathCategory = 0x40000;
constexpr uint32_t kFlagKeepAction = 0x8000;
constexpr uint32_t kFlagNoCounter = 0x401, kHsNoRecover = 0x500;
constexpr uint32_t kSoundGuardA = 0x19000402, kSoundGuardB = 0x1c000402;
constexpr uint16_t kStunKeep = 400, kStunReset = 800;
constexpr uint8_t kReactRecover = 34, kReactCounter = 35;
constexpr uint32_t kVoiceJoint = 12;
constexpr float kEvadeNear = 300.0f;
constexpr int32_t kEvadeAhead = 34;

void walk(GameObject* o, uint8_t p) { enemy_state_set(o, kStateWalk, 0, p); }

// A blow with reaction 1 from side 3 can be countered by the strong form but not by the ordinary
// one, which needs reaction 0 there.
bool counters(EnemyObject* e) {
  const uint8_t side = hit_side(e), r = hit_reaction(e);
  if (strong(e)) return side != 1 && r <= 1;
  return side == 3 && r == 0;
}

void breath(EnemyObject* e) {
  EffectInstance* fx = effect_create(kBreathId, kBreathCategory);
  if (fx == nullptr) return;
  fx->update = effect_routine_id(em04_fx_update);
  fx->owner = e;
}

// The states.
void stand(GameObject* o) { enemy_act_motion_move(o, &kind_record(StandRecords, o->parameter), 0); }
void walk_step(GameObject* o) {
  enemy_act_motion_move(o, &kind_record(WalkRecords, o->parameter), 0);
}
void attack_record(GameObject* o) {
  enemy_act_motion(o, &kind_record(AttackRecords[strong(o) ? 1 : 0], o->parameter));
}
void pair(GameObject* o) { enemy_act_motion_pair(o, &PairRecords[strong(o) ? 1 : 0]); }
void chain(GameObject* o) { enemy_act_motion_chain(o, kind_record(Chains, o->parameter)); }

constexpr EnemyStep kStand[] = {stand};
constexpr EnemyStep kWalk[] = {walk_step};
// The position in the table is the sub_state number, so the kSub constants used by the think must
// keep to this order.
constexpr EnemyStep kAttack[] = {attack_record, em04_act_charge, em04_act_spit,
                                 pair,          chain,           em04_act_pounce};
constexpr EnemyStep kSpecial[] = {em04_act_turn_back, em04_act_turn_jump, em04_act_climb};

void state_stand(GameObject* o) { enemy_step_run(o, enemy_steps(kStand), o->sub_state); }
void state_walk(GameObject* o) { enemy_step_run(o, enemy_steps(kWalk), o->sub_state); }
void state_attack(GameObject* o) {
  // A running hit stop freezes the step and its motion; the state resumes where it was once the
  // count is 0.
  if (o->hit_stop == 0) enemy_step_run(o, enemy_steps(kAttack), o->sub_state);
}
void state_react(GameObject* o) {
  if (o->hit_stop == 0) enemy_step_run(o, kReactionSteps, o->sub_state);
}
void state_special(GameObject* o) { enemy_step_run(o, enemy_steps(kSpecial), o->sub_state); }

constexpr EnemyStep kStates[9] = {state_stand, state_walk,    state_attack,
                                  state_react, em04_state_appear, state_special,
                                  state_stand, state_stand,   state_stand};
// Indexed by think_mode: mode 0 makes the enemy appear, and modes 1 to 3 share one think.
constexpr EnemyStep kThinks[4] = {em04_think_idle, em04_think, em04_think, em04_think};

}  // namespace

void em04_main(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  // The order matters: em04_evade can clear busy, so the last test lets the enemy think in this
  // same call. A busy of 1 shuts out both evasion and think.
  if (em04_hit_step(e) == 0 && e->busy != 1 && em04_evade(e) == 0 && e->busy == 0)
    kind_call(kThinks, e->think_mode, e);
  obj_push_step(e);
  kind_call(kStates, e->state, e);
  const uint32_t keys = act::motion_keys(e);
  // Raises the count from 0 only, so a longer protection already running is not cut short.
  if ((keys & kMotionNoHit) && e->no_hit_frames == 0) e->no_hit_frames = 1;
  if (keys & kMotionBreath) breath(e);
  if (MotionController* c = act::controller(e)) {
    // Once hp is below 0 the hold flag is no longer cleared, so a dead enemy stays held after the
    // motion key goes.
    if (keys & kMotionHold)
      c->flags |= kControllerHold;
    else if (e->hp >= 0)
      c->flags &= ~kControllerHold;
  }
}

int32_t em04_evade(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  GameObject* t = e->target.get();
  if (e->think_mode != 1 || e->think_sub >= 2 || t == nullptr) return 0;
  if (!(em0405::target_hit_state(t) & act::kHsAttack)) {
    // With no attack coming, an enemy turned away from its target gives up its busy mark and may
    // choose again.
    if (off_facing(e, act::kFacingWindow)) e->busy = 0;
    return 0;
  }
  if (e->target_distance >= kEvadeNear) return 0;
  // Each of the two moves comes up once in 32 draws for the strong form and once in 64 for the
  // ordinary one.
  const uint32_t r = rnd() & (strong(e) ? 31 : 63);
  if (r == 0) {
    walk(e, !off_facing(e, kEvadeAhead) ? 2 : turn_sign(e) >= 0 ? 5 : 7);
    return 1;
  }
  if (r == 1) {
    walk(e, 3);
    return 1;
  }
  return 0;
}

// Returns 1 when the blow took over and the think must be skipped, and 0 when there was no blow or
// the current action goes on.
int32_t em04_hit_step(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  if (em0405::own_part_struck(e, kEm04BitePart)) return 1;
  if (e->hits_taken == 0) return 0;
  // A blow during the surfacing doesn't cause a reaction: the enemy jumps ahead to the leap out,
  // with hit stop cleared so it starts at once.
  if (e->state == kStateAppear && e->sub_state == kSubSurface && e->step < kStepSurfaceEnd) {
    e->hit_stop = 0;
    e->no_hit_frames = 1;
    e->step = kStepLeapOut;
    return 1;
  }
  if (strong(e) && em0405::guard_hit(e, kSoundGuardA, kSoundGuardB)) return 1;
  obj_push_start(e, 8.0f, 4, 0);
  // Read before the state changes below, so the recover test sees the keys of the motion that was
  // struck.
  const uint32_t keys = act::motion_keys(e);
  int32_t result = 0;
  const bool kept = enemy_take_hit(e, 1) != 0;
  // A blow with the keep flag leaves the action running up to a stun of 400; at 401 it becomes a
  // reaction.
  if (kept || ((hit_flags(e) & kFlagKeepAction) && e->hp >= 0 && e->stun <= kStunKeep)) {
    e->hit_stop = hit_stun(e);
  } else {
    e->body_flags &= ~act::kBodyNoPush;
    target_retaliate(e);
    if (e->stun > kStunReset) e->stun = 0;
    enemy_state_set(e, kStateReact, hit_reaction(e));
    if (!(e->hit_state & act::kHsHeld) && !(hit_flags(e) & kFlagNoCounter) && e->hp >= 0 &&
        (rnd() & 3) != 0 && counters(e))
      enemy_state_set(e, kStateReact, kReactCounter);
    enemy_think_set(e, 1);
    // Set after the counter, so recovery wins when both apply. hp isn't tested here because the
    // recover steps handle death themselves.
    if (!(e->hit_state & kHsNoRecover) && (keys & kMotionRecover))
      enemy_state_set(e, kStateReact, kReactRecover);
    enemy_se_voice(e, kVoiceJoint);
    result = 1;
  }
  em0405::hit_se(e);
  enemy_se_hit(e);
  return result;
}
