// em02's main and its state routines: the think of the think mode while no step owns the enemy,
// the think countdowns, the model detail, the push, then the state's sub-state table.
#include "game/enemy/kinds/em02.h"
#include "game/enemy/kinds/em02_tables.h"
#include "game/enemy/core/kind_common.h"
#include "game/object/object_shared.h"

namespace {

// Stops at 0, so an unsigned timer cannot wrap round.
template <typename T>
void count_down(T& v) {
  if (v) --v;
}

constexpr EnemyStep kState0[] = {em02_act_stand};
constexpr EnemyStep kState1[] = {em02_act_walk};
constexpr EnemyStep kState5[] = {em02_act_special, em02_act_special};
// The position is the sub-state number: em02_strike_window and appear_attack rely on 2 being the
// pounce.
constexpr EnemyStep kState2[] = {em02_act_strike, em02_act_chain, em02_act_pounce};

void state_stand(GameObject* o) { enemy_step_run(o, enemy_steps(kState0), o->sub_state); }
void state_attack(GameObject* o) {
  // Hit stop holds the attack where it is; the stand and walk routines have no such check.
  if (o->hit_stop != 0) return;
  enemy_step_run(o, enemy_steps(kState2), o->sub_state);
}

constexpr EnemyStep kStates[] = {state_stand, em02_state_walk, state_attack,
                                 em02_state_react, em02_state_appear, em02_state_special};

}  // namespace

// The hit step comes first and the state table last, so a reaction set by a hit or an action
// picked by the think starts in the same frame.
void em02_main(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  if (em02_hit_step(e) == 0) {
    if (e->busy == 0) kind_call(Em02ThinkTable, e->think_mode, e);
    count_down(e->think_timer);
    count_down(e->think_timer2);
  }
  if (e->lod >= 0) obj_lod_update(e);
  obj_push_step(e);
  kind_call(kStates, e->state, e);
}

void em02_state_walk(GameObject* o) { enemy_step_run(o, enemy_steps(kState1), o->sub_state); }

void em02_state_react(GameObject* o) {
  enemy_of(o)->busy = 1;
  if (o->hit_stop != 0) return;
  enemy_step_run(o, enemy_steps(Em02ReactionTable), o->sub_state);
}

void em02_state_appear(GameObject* o) {
  // Set before the step runs: a step that clears busy, as appear_wait does at its end, leaves it 0
  // for the next frame's think.
  enemy_of(o)->busy = 1;
  enemy_step_run(o, enemy_steps(Em02AppearTable), o->sub_state);
  obj_lod_refresh(o);
}

void em02_state_special(GameObject* o) { enemy_step_run(o, enemy_steps(kState5), o->sub_state); }
