/*
 * Gives em05's files the state numbers, the motion records and the tables that decisions draw on.
 * The think code sets a state, sub-state and parameter; the state's step then uses the parameter
 * as a row number into the records here. Reordering rows therefore changes what a decision plays.
 */
#pragma once
// What em05's files share: its records and state numbers.
#include <cstdint>

#include "game/enemy/core/enemy_actions.h"
#include "game/enemy/core/enemy_kind.h"
#include "game/enemy/core/enemy_object.h"
#include "game/enemy/kinds/kind_joint.h"
#include "game/enemy/kinds/em05.h"

namespace em05 {

// These are indices into kStates in em05_main.cpp, so numbers and table order must change
// together.
inline constexpr uint8_t kStateStand = 0, kStateWalk = 1, kStateAttack = 2, kStateReact = 3,
                         kStateAppear = 4;
inline constexpr uint8_t kSubCombo = 1;

inline constexpr ActMotionMove StandRecords[2] = {{0x1d, 0, 0x130, 1}, {0x1d, 0, 0x200, 1}};
// By kind: 0x05, then 0x20.
inline constexpr ActMotionMove WalkRecords[2][8] = {
    {{0x2b, 15, 0x100, 1}, {0x2c, 15, 0x100, 1}, {0x2d, 20, 0x100, 1}, {0x2e, 20, 0x100, 1},
     {0x30, 30, 0x100, 1}, {0x31, 30, 0x100, 1}, {0x32, 20, 0x100, 1}, {0x2f, 15, 0x100, 1}},
    {{0x2b, 20, 0x130, 1}, {0x2c, 20, 0x130, 1}, {0x2d, 30, 0x130, 1}, {0x2e, 30, 0x130, 1},
     {0x30, 40, 0x110, 1}, {0x31, 40, 0x110, 1}, {0x32, 24, 0x120, 1}, {0x2f, 20, 0x140, 1}}};
inline constexpr ActMotion AttackRecords[5] = {
    {0x59, 4, 40}, {0x58, 3, 40}, {0x56, 1, 40}, {0x54, 0, 40}, {0x57, 2, 40}};
inline constexpr ActMotionPair ComboRecords[4] = {{0x56, 33, 70, 0x58, 35, 18, 0, 40},
                                                  {0x56, 33, 75, 0x57, 34, 10, 10, 40},
                                                  {0x5c, 36, 69, 0x5c, 38, 0, 70, 40},
                                                  {0x54, 32, 78, 0x55, 37, 10, 22, 40}};

struct CircleEntry {
  uint8_t walk;
  // Yaw offset in 4096ths of a turn: 0x800 is behind, 0x400 and 0xc00 are the two sides.
  int16_t direction;
};
// The row is think_word, the column the low three bits of a random word. Repeated entries are the
// weights: row 0 gives walk 0 in three of eight draws, row 1 gives walk 1 in three.
inline constexpr CircleEntry CircleRows[3][8] = {
    {{0, 0}, {1, 0x800}, {2, 0x400}, {3, 0xc00}, {0, 0}, {0, 0}, {2, 0x400}, {3, 0xc00}},
    {{0, 0}, {1, 0x800}, {2, 0x400}, {3, 0xc00}, {1, 0x800}, {1, 0x800}, {2, 0x400}, {3, 0xc00}},
    {{0, 0}, {1, 0x800}, {2, 0x400}, {3, 0xc00}, {2, 0x400}, {2, 0x400}, {3, 0xc00}, {3, 0xc00}}};

// Attack-slot limit by difficulty and hp band.
inline constexpr uint8_t SlotLimits[4][4] = {{2, 2, 2, 2}, {2, 3, 3, 3}, {3, 3, 4, 4}, {4, 4, 5, 5}};

inline bool shielded(const GameObject* o) { return o->kind == kEm05KindShield; }
uint32_t rnd();

extern const EnemyStepTable kReactionSteps;

}  // namespace em05
