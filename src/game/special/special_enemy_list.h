#pragma once
// The special enemy list: the enemy kinds whose routines come from the special enemies in place
// of the main enemy kind table. Its routine words are indices into the kind routines
// (game/stageobj/kind_ops.h), 0 = none.
#include <cstdint>

inline constexpr uint8_t kSpecialListEnd = 0xff;

struct SpecialEnemyRow {
  uint8_t kind;  // kSpecialListEnd ends the list
  uint8_t spare[3];
  uint32_t init;
  uint32_t main;
  uint32_t extra;  // kind 25 alone has one
};
static_assert(sizeof(SpecialEnemyRow) == 16);

inline constexpr uint32_t kSpecialEnemyKinds = 10;
// Kinds 10, 13, 23-29 and 43, then the end row.
extern const SpecialEnemyRow SpecialEnemyList[kSpecialEnemyKinds + 1];
