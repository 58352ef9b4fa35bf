/*
 * Runs one update of an enemy from the functions and tables its kind supplies: extras, hit step,
 * waking and thinking, push, then the state's own step. A hit step that returns true skips waking
 * and thinking, yet the push and the state step still run. A missing step is reported and replaced
 * by slot 0 of the same table.
 */
#include "game/enemy/core/enemy_kind.h"

#include <cmath>

#include "diag/dbg_output.h"
#include "game/enemy/core/enemy_object.h"
#include "game/object/object_shared.h"

namespace {
constexpr uint8_t kBusyDormant = 2;
}  // namespace

void enemy_step_run(GameObject* o, const EnemyStepTable& table, uint32_t code) {
  if (table.slots == nullptr || table.length == 0) return;
  EnemyStep step = code < table.length ? table.slots[code] : nullptr;
  if (step == nullptr) {
    DbgReportOnce("enemy step slot missing", int(uint32_t(o->kind) << 16 | (code & 0xffff)));
    step = table.slots[0];
  }
  if (step) step(o);
}

void enemy_kind_main(GameObject* o, const EnemyKindFrame& f) {
  EnemyObject* e = enemy_of(o);
  if (f.extras) f.extras(e);
  const bool hit = f.hit_step != nullptr && f.hit_step(e);
  if (!hit) {
    if (e->busy == kBusyDormant && f.wake_distance) {
      if (const Vec4* t = e->target_point.get()) {
        const float dx = t->x - e->position.x, dz = t->z - e->position.z;
        e->target_hdist = std::sqrt(dx * dx + dz * dz);
      }
      if (e->target_hdist < f.wake_distance(e)) e->busy = 0;
    }
    if (e->busy == 0) enemy_step_run(e, f.think, e->think_mode);
  }
  obj_push_step(e);
  if (e->state >= f.state_count) return;
  // Hit stop freezes only the reaction state; other states keep running.
  if (e->state == kEnemyReactionState && e->hit_stop != 0) return;
  enemy_step_run(e, f.states[e->state], e->sub_state);
}
