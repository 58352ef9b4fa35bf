// em00's kind main: the second part's new trails, the hit step, the wake and think, the push and
// the state table.
#include <cmath>

#include "game/enemy/kinds/em00_internal.h"
#include "game/object/object_shared.h"

namespace {

constexpr uint32_t kTrailsEnd = 0xc;

// States 6, 7 and 8 run the idle's routine.
constexpr EnemyStep kStates[9] = {em00::state_idle,   em00::state_walk,   em00::state_attack,
                                  em00::state_reaction, em00::state_appear, em00::state_grab,
                                  em00::state_idle,   em00::state_idle,   em00::state_idle};
constexpr EnemyStep kThinks[4] = {em00_think_idle, em00_think, em00_think, em00_think};

void wake(EnemyObject* e) {
  const Vec4* t = e->target_point.get();
  if (t != nullptr) {
    const float dx = t->x - e->position.x, dz = t->z - e->position.z;
    e->target_hdist = std::sqrt(dx * dx + dz * dz);
  }
  const Em00Work* w = em00_work(e);
  if (w != nullptr && e->target_hdist < w->wake_distance) e->busy = 0;
}

}  // namespace

void em00_main(GameObject* o) {
  EnemyObject* e = enemy_of(o);
  Em00Work* w = em00_work(e);
  if (w != nullptr && (w->flags & kEm00NewTrails)) {
    em00::start_second_trails(e);
    // The new trails are not the ones being ended.
    e->trail_flags &= ~kTrailsEnd;
    w->flags &= ~kEm00NewTrails;
  }
  if (!em00_hit_step(e)) {
    if (e->busy == em00::kBusyDormant) wake(e);
    if (e->busy == 0 && e->think_mode < 4) kThinks[e->think_mode](e);
  }
  obj_push_step(e);
  if (e->state < 9) kStates[e->state](e);
}
