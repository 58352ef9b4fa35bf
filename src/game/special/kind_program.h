#pragma once
// The program every special kind's main follows. A kind describes itself once, in a constant
// KindProgram: its think table (by think_mode), an optional think sub-mode table, nine state
// routines and a sub-state table per state (state 3's is the action table: hit reactions and the
// kind's own actions); its departures from the common order are hooks, never copies of the
// runner. A kind's main is then one call:
//
//   void em_main(GameObject* o) { kind_program_run(enemy_of(o), kProgram); }
//
// The order of a frame (kind_program_run):
//   1. the voice stride (unless 0; after think when stride_after_think);
//   2. counters: the kind's per-frame counters; non-zero ends the main for this frame;
//   3. hit_handler: reads hit_pending, calls enemy_take_hit and starts a reaction by storing
//      (3, hit_reaction, ...) whole; non-zero (a reaction started) skips think for the frame;
//   4. release: while busy is 2, a non-zero answer sets busy 0;
//   5. think, when the hit handler gave 0 and busy is 0 (any busy with think_gate kAlways):
//      before_think, then think_runner when set, else the think table by think_mode;
//   6. before_push, obj_push_step, after_push;
//   7. the state routine: states[state] when set, else the standard dispatch: state 3 idles
//      while hit_stop is non-zero, every state dispatches through its sub-state table;
//   8. post: look-at, motion-event sounds and effects, holds, defeat checks.
//
// The action step contract: a step runs once a frame while its sub-state is current and keeps
// its progress in `step` (0 on entry). When done it stores the next state word whole
// (enemy_state_word_set: step 0, or a later step when it hands over in the middle of another
// action) and clears busy so that think runs next frame, or keeps busy 1 for a follow-up. The
// shared steps of the enemy core return non-zero when done; a kind's wrapper stores its
// follow-up then.
//
// Every index is checked against its table's length: one past it is reported once (kind, table
// and index) and entry 0 runs instead; an empty table runs nothing.
#include <cstddef>
#include <cstdint>

#include "game/enemy/core/enemy_object.h"

// Think, state and action routines and the plain hooks.
using KindStep = void (*)(EnemyObject* enemy);
// The counters, the hit handler and the busy-2 release: their non-zero answers as above.
using KindTest = int32_t (*)(EnemyObject* enemy);

struct KindTable {
  const KindStep* entries = nullptr;
  uint8_t count = 0;

  constexpr KindTable() = default;
  template <size_t N>
  constexpr KindTable(const KindStep (&table)[N]) : entries(table), count(uint8_t(N)) {
    static_assert(N > 0 && N <= 255);
  }
};

inline constexpr uint32_t kKindStates = 9;
inline constexpr uint8_t kKindActionState = 3;
inline constexpr uint8_t kKindVoiceStride = 24;

enum class KindThinkGate : uint8_t {
  kWhenIdle,  // think only while busy is 0
  kAlways,    // think whatever busy holds (the think routine tests it, or never cares)
};

struct KindProgram {
  uint8_t kind = 0;  // named in the reports
  KindTable think;
  KindTable think_sub;
  KindStep states[kKindStates] = {};
  KindTable sub_states[kKindStates];
  uint8_t voice_stride = kKindVoiceStride;  // 0: the main sets none
  bool stride_after_think = false;
  KindThinkGate think_gate = KindThinkGate::kWhenIdle;
  KindTest counters = nullptr;
  KindTest hit_handler = nullptr;
  KindTest release = nullptr;
  KindStep before_think = nullptr;
  KindStep think_runner = nullptr;
  KindStep before_push = nullptr;
  KindStep after_push = nullptr;
  KindStep post = nullptr;
};

// One frame of the kind's main.
void kind_program_run(EnemyObject* enemy, const KindProgram& program);
// Step 7 alone, for kinds whose state routine does more around it.
void kind_state_run(EnemyObject* enemy, const KindProgram& program);
// The current state's sub-state table by sub_state (what the standard dispatch runs).
void kind_sub_state_run(EnemyObject* enemy, const KindProgram& program);
// The think sub-mode table by think_sub_mode, for think routines that dispatch on it.
void kind_think_sub_run(EnemyObject* enemy, const KindProgram& program);
