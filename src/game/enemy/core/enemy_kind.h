#pragma once
// The frame every kind's code fills: think table by think mode, state table by state, one
// sub-state table per state (state 3's is the reaction table), and the kind main's pattern
// around them.
#include <cstdint>

struct GameObject;

using EnemyStep = void (*)(GameObject* enemy);

// A table with its length: a code past the end, or on an empty slot, runs slot 0 instead (one
// report per kind and code), since reaction codes come unchecked from the attacker.
struct EnemyStepTable {
  const EnemyStep* slots;
  uint8_t length;
};

template <uint32_t N>
constexpr EnemyStepTable enemy_steps(const EnemyStep (&slots)[N]) {
  static_assert(N > 0 && N < 256);
  return EnemyStepTable{slots, uint8_t(N)};
}

struct EnemyKindFrame {
  void (*extras)(GameObject* enemy);          // the kind's own per-frame extras; may be null
  bool (*hit_step)(GameObject* enemy);        // true when the hit took over; may be null
  float (*wake_distance)(GameObject* enemy);  // the dormant enemy's wake distance
  EnemyStepTable think;                       // by think_mode
  const EnemyStepTable* states;               // by state: each state's sub-state table
  uint8_t state_count;
};

// The reaction state.
inline constexpr uint8_t kEnemyReactionState = 3;

// Runs slot `code` of the table for the enemy (slot 0 in its place when there is no such slot).
void enemy_step_run(GameObject* enemy, const EnemyStepTable& table, uint32_t code);
// The kind main's pattern: extras, hit step, wake and think, push, the state's sub-state.
void enemy_kind_main(GameObject* enemy, const EnemyKindFrame& frame);
