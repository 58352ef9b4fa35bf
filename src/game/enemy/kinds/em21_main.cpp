// em21's main and hit step.
#include "game/enemy/core/enemy_act_common.h"
#include "game/enemy/core/enemy_hit_record.h"
#include "game/enemy/kinds/em02.h"
#include "game/enemy/kinds/em21_internal.h"
#include "game/object/object_shared.h"

namespace {

constexpr uint8_t kReactSplit = 13, kReactSplitAsHeavy = 2, kReactLedge = 38;
constexpr uint32_t kFlagTurns = 0x100;

template <typename T>
void count_down(T& v) {
  if (v) --v;
}

}  // namespace

// A hit drops both the loaded shot and the reload, so the enemy must arm again. The reaction edits
// come after em02_hit_step because they rewrite the state it chose; a dying gunner with reaction 0
// to 2 gets 38 instead.
int32_t em21_hit_step(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  const int32_t hit = em02_hit_step(o);
  if (hit == 0) return 0;
  Em21KindWork& w = em21_kw(o);
  w.armed = 0;
  w.reloading = 0;
  if (e->state == act::kStateReaction && e->sub_state == kReactSplit) {
    e->sub_state = kReactSplitAsHeavy;
    hit_flags(e) &= ~kFlagTurns;
  }
  if (e->hp < 0 && em21_gunner(e) && hit_reaction(e) <= 2)
    enemy_state_set(e, act::kStateReaction, kReactLedge);
  return hit;
}

void em21_main(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  em21_work_select(o);
  Em21KindWork& w = em21_kw(o);
  // Cleared before the states run, so a signal raised in this step stays readable until the next
  // one.
  w.signal_flags = 0;
  if (em21_hit_step(o) == 0) {
    // Thinking waits for busy to clear, and the timers also stand still on a step that takes a
    // hit.
    if (e->busy == 0) em21_think(o);
    count_down(w.strike_cooldown);
    count_down(e->think_timer);
    count_down(e->think_timer2);
  }
  obj_push_step(e);
  em21_states(o);
  if (e->kind_bits & kEm21Posted) em21_post_step(o);
  obj_lod_update(e);
}
