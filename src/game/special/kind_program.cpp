/*
 * Runs one frame of a special kind from its constant description. The hit handler's answer and
 * busy decide whether think runs, and the state routine then acts on the state left by both, so a
 * reaction or a decision takes effect in the same frame. Table lookups go through one range check,
 * which reports a bad index and falls back to entry 0.
 */
#include "game/special/kind_program.h"

#include "diag/dbg_output.h"
#include "game/object/object_shared.h"
#include "game/sound/sound_manager.h"

namespace {

// Sub-state tables are numbered from kFirstSubStateTable by state, so state 3's table is 6.
enum TableId : uint32_t { kThinkTable, kThinkSubTable, kStateTable, kFirstSubStateTable };

const char* table_name(uint32_t table) {
  switch (table) {
    case kThinkTable:
      return "think mode";
    case kThinkSubTable:
      return "think sub-mode";
    case kStateTable:
      return "state";
    default:
      return "sub-state";
  }
}

// A stored index past its table is the kind data's fault: told once, and entry 0 stands in.
uint32_t checked(const KindProgram& p, uint32_t table, uint32_t index, uint32_t count) {
  if (index < count) return index;
  // One key per kind, table and index: kind 0x2b, table 6, index 0x28 gives 0x2b0628.
  const int key = int(uint32_t(p.kind) << 16 | table << 8 | index);
  if (DbgFirstTime("special kind table index", key)) {
    if (table >= kFirstSubStateTable)
      DbgErrorBox(
          "special kind 0x%02x: sub-state %u of state %u is past its table of %u; entry 0 "
          "runs",
          p.kind, index, table - kFirstSubStateTable, count);
    else
      DbgErrorBox("special kind 0x%02x: %s %u is past its table of %u; entry 0 runs", p.kind,
                  table_name(table), index, count);
  }
  return 0;
}

void run_entry(EnemyObject* e, const KindProgram& p, const KindTable& t, uint32_t table,
               uint32_t index) {
  // Must come before the check, whose fallback to entry 0 needs a table with at least one entry.
  if (t.count == 0) return;
  if (KindStep step = t.entries[checked(p, table, index, t.count)]) step(e);
}

void think(EnemyObject* e, const KindProgram& p) {
  if (p.before_think) p.before_think(e);
  if (p.think_runner)
    p.think_runner(e);
  else
    run_entry(e, p, p.think, kThinkTable, e->think_mode);
}

}  // namespace

void kind_sub_state_run(EnemyObject* e, const KindProgram& p) {
  const uint32_t state = checked(p, kStateTable, e->state, kKindStates);
  run_entry(e, p, p.sub_states[state], kFirstSubStateTable + state, e->sub_state);
}

void kind_state_run(EnemyObject* e, const KindProgram& p) {
  const uint32_t state = checked(p, kStateTable, e->state, kKindStates);
  if (KindStep own = p.states[state]) {
    own(e);
    return;
  }
  // Reached only without an own routine; a kind that sets states[3] has to test hit_stop itself.
  if (state == kKindActionState && e->hit_stop != 0) return;
  kind_sub_state_run(e, p);
}

void kind_think_sub_run(EnemyObject* e, const KindProgram& p) {
  run_entry(e, p, p.think_sub, kThinkSubTable, e->think_sub);
}

void kind_program_run(EnemyObject* e, const KindProgram& p) {
  if (p.voice_stride != 0 && !p.stride_after_think) se_set_voice_stride(p.voice_stride);
  if (p.counters && p.counters(e) != 0) return;
  const int32_t reacted = p.hit_handler ? p.hit_handler(e) : 0;
  // Done before the think test, so a release lets think run in this same frame.
  if (e->busy == 2 && p.release && p.release(e) != 0) e->busy = 0;
  if (reacted == 0 && (e->busy == 0 || p.think_gate == KindThinkGate::kAlways)) think(e, p);
  if (p.voice_stride != 0 && p.stride_after_think) se_set_voice_stride(p.voice_stride);
  if (p.before_push) p.before_push(e);
  obj_push_step(e);
  if (p.after_push) p.after_push(e);
  kind_state_run(e, p);
  if (p.post) p.post(e);
}
