// em03's kind main with its think and state tables.
#include "game/enemy/core/enemy_act_common.h"
#include "game/enemy/core/enemy_actions.h"
#include "game/enemy/kinds/em03_data.h"
#include "game/enemy/kinds/em03_internal.h"
#include "game/object/object_shared.h"
#include "game/part/part.h"

namespace {

// Sub-step 1 picks the appearance from the low four bits of spawn_mode: 0x13 gives 3, the drop.
// em03_init starts the think with that sub-step; sub-step 0 goes straight to think mode 1.
void think_start(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  if (e->think_sub == 0)
    enemy_think_set(e, 1);
  else if (e->think_sub == 1)
    enemy_state_set(e, em03::kStateAppear, e->spawn_mode & 15);
}

// The weapon part starts again from its set-up.
void think_weapon_restart(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  if (PartObject* p = em03_weapon(e)) p->routine = 0;
  e->think_mode = 1;
}

// Indexed by think_mode; em03_main's test against 8 must match the number of entries.
constexpr EnemyStep kThinks[8] = {think_start, em03_think,           em03_think, think_weapon_restart,
                                  em03_think,  em03_think,           em03_think, em03_think};

void stand(GameObject* o) { enemy_act_motion_move(o, &Em03StandRecord, 0); }
void walk(GameObject* o) {
  const Em03Work* w = em03_work(o);
  // Rows 0 to 3 are the plain moves and 4 to 7 the powered ones: parameter 2 while powered reads
  // row 6. A row past the table falls back to 0.
  const uint32_t row = o->parameter + (w != nullptr && w->powered ? 4u : 0u);
  enemy_act_motion_move(o, &Em03MoveRecords[row < 8 ? row : 0], 0);
}
void seq_run(GameObject* o) { em03_seq_run(o); }

void appear_wait(GameObject* o) { em03_appear_wait(o); }
void appear_rise(GameObject* o) { enemy_act_appear(o, &Em03AppearRise); }
void appear_depth(GameObject* o) { enemy_act_appear2(o, &Em03AppearDepth); }
void appear_drop(GameObject* o) { em03_appear_drop(o); }
void appear_stand(GameObject* o) { enemy_act_motion_think(o, &Em03AppearStand); }
void appear_land(GameObject* o) { enemy_act_appear3(o, &Em03AppearLand); }

// The position in these arrays is the sub-state, so reordering entries changes what callers start.
// The sequence runner is sub-state 1 when standing or walking but 0 when attacking.
constexpr EnemyStep kStand0[] = {stand, seq_run, em03_power_up};
constexpr EnemyStep kWalk0[] = {walk, seq_run, em03_turn_round};
constexpr EnemyStep kAttack0[] = {seq_run, em03_spin, em03_swing, em03_throw};
constexpr EnemyStep kAppear0[] = {appear_wait, appear_rise,  appear_depth,
                                  appear_drop, appear_stand, appear_land};

}  // namespace

namespace em03 {
const EnemyStepTable kStandSteps = enemy_steps(kStand0);
const EnemyStepTable kWalkSteps = enemy_steps(kWalk0);
const EnemyStepTable kAttackSteps = enemy_steps(kAttack0);
const EnemyStepTable kAppearSteps = enemy_steps(kAppear0);
}  // namespace em03

// The hit step runs first because its result gates the think and it may replace the state that
// runs below. The guard marks are refreshed after the state step, so they follow this frame's
// movement and are what the next hit step finds.
void em03_main(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  if (em03_hit_step(e) == 0 && e->busy == 0 && e->think_mode < 8) kThinks[e->think_mode](e);
  obj_push_step(e);
  static const EnemyStepTable* const kStates[5] = {&em03::kStandSteps, &em03::kWalkSteps,
                                                   &em03::kAttackSteps, &em03::kReactionSteps,
                                                   &em03::kAppearSteps};
  // Hit stop freezes only the reaction state. An attack resumed through super armour keeps
  // stepping here although its hit_stop was set.
  if (e->state < 5 && !(e->state == em03::kStateReaction && e->hit_stop != 0))
    enemy_step_run(e, *kStates[e->state], e->sub_state);
  em03_weapon_sparks(e);
  em03_screen_upkeep(e);
  em03_guard_flags(e);
  em03_loop_sound(e);
}
