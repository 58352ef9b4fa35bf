#pragma once
// What the kinds' own code shares: calling a slot of a routine table that may be empty, a
// record by index, and measuring the target point again.
#include <cstddef>
#include <cstdint>

#include "game/enemy/core/enemy_kind.h"
#include "game/enemy/core/enemy_object.h"

// Slot n of the table, when it has one that is filled; an empty slot does nothing.
template <size_t N>
void kind_call(const EnemyStep (&table)[N], uint32_t n, GameObject* enemy) {
  if (n < N && table[n] != nullptr) table[n](enemy);
}

// Entry i of a record table, or entry 0 (reported once) for an index past its end.
template <typename T, size_t N>
const T& kind_record(const T (&table)[N], uint32_t i) {
  extern void kind_record_out_of_range(uint32_t i);
  if (i < N) return table[i];
  kind_record_out_of_range(i);
  return table[0];
}

// One more frame of a fall that has found no floor, counted in turn_count (zeroed when the fall
// starts). After kKindPitFrames frames, over 15000 units down even at the leaps' lightest
// gravity, the fall is a drop into a pit: hp -1 and the death path. True once it has ended so.
inline constexpr int16_t kKindPitFrames = 240;
bool kind_fall_into_pit(EnemyObject* e);

// The heading of the point 100 ahead through the model's matrix (the yaw without a model).
int32_t kind_model_facing(EnemyObject* e);

// target_point = the target's position, measured; nothing without a target.
void kind_target_point_on_target(EnemyObject* e);
// target_point = the next way-point toward the target, measured.
void kind_target_point_route(EnemyObject* e);
