#pragma once
// The player's state machine: the state word, each character type's table of state routines
// (built afresh every frame), the frame routines' shared steps, the action reset and the
// questions enemies, companions and stage objects ask about the player's state.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "game/object/game_object.h"

// The state word: four consecutive head bytes written together, low byte first, so entering a
// state always clears the lower levels (0x20a is state 10, sub-state 2).
static_assert(offsetof(GameObject, sub_state) == offsetof(GameObject, state) + 1);
static_assert(offsetof(GameObject, parameter) == offsetof(GameObject, state) + 2);
static_assert(offsetof(GameObject, step) == offsetof(GameObject, state) + 3);
inline void pl_state_word_set(GameObject* o, uint32_t word) {
  const uint8_t bytes[4] = {uint8_t(word), uint8_t(word >> 8), uint8_t(word >> 16),
                            uint8_t(word >> 24)};
  std::memcpy(&o->state, bytes, sizeof(bytes));
}
inline uint32_t pl_state_word(const GameObject* o) {
  return uint32_t(o->state) | uint32_t(o->sub_state) << 8 | uint32_t(o->parameter) << 16 |
         uint32_t(o->step) << 24;
}

// The states the shared code names.
inline constexpr uint8_t kPlStIdle = 0;
inline constexpr uint8_t kPlStLockStand = 1;
inline constexpr uint8_t kPlStRun = 2;
inline constexpr uint8_t kPlStWalk = 3;
inline constexpr uint8_t kPlStLockStep = 4;
inline constexpr uint8_t kPlStLockMove = 5;
inline constexpr uint8_t kPlStQuickTurn = 6;
inline constexpr uint8_t kPlStPower = 7;
inline constexpr uint8_t kPlStAction = 8;
inline constexpr uint8_t kPlStGuard = 9;
inline constexpr uint8_t kPlStDying = 12;
inline constexpr uint8_t kPlStStockSpecial = 22;
inline constexpr uint8_t kPlStForced = 23;

// Bits of the first and second flag words that the state machine reads.
inline constexpr uint32_t kPlLockButtonHeld = 0x1;
inline constexpr uint32_t kPlRunBarred = 0x1000;
inline constexpr uint32_t kPlForcedRequest = 0x10000;
inline constexpr uint32_t kPl2YawFromModel = 0x1;
inline constexpr uint32_t kPl2CountsFree = 0x8000;

// State routines take the player and answer 1 when their state ended or changed.
using PlStateFn = int32_t (*)(GameObject* player);

// The choice routines, by index. No-choice rows share one routine that answers 0.
enum PlChoiceId : uint32_t {
  kPlChoiceNone,
  kPlChoiceSt0,
  kPlChoiceSt1,
  kPlChoiceSt2,
  kPlChoiceSt3,
  kPlChoiceSt4,
  kPlChoiceSt5,
  kPlChoiceSt7,
  kPlChoiceSt8,
  kPlChoiceSt9,
  kPlChoiceSt10,
  kPlChoiceSt11,
  kPlChoiceSt19,
  kPlChoicePl01St18,
  kPlChoicePl00St23,
  kPlChoiceCount,
};
// The step routines, by index. Idle-return writes state word 0 and answers 1.
enum PlStepId : uint32_t {
  kPlStepIdleReturn,
  kPlStepSt0,
  kPlStepSt1,
  kPlStepSt2,
  kPlStepSt3,
  kPlStepSt4,
  kPlStepSt5,
  kPlStepSt6,
  kPlStepSt7,
  kPlStepSt8,
  kPlStepSt9,
  kPlStepSt10,
  kPlStepSt11,
  kPlStepSt12,
  kPlStepSt13,
  kPlStepSt16,
  kPlStepSt19,
  kPlStepSt20,
  kPlStepSt22,
  kPlStepPl02St0,
  kPlStepPl02St1,
  kPlStepPl01St18,
  kPlStepPl00St23,
  kPlStepCount,
};

// One row per state: the choice and step routines (indices) and whether the player is free.
struct PlayerStateRow {
  uint32_t choice;
  uint32_t step;
  uint32_t free;  // 0 or 1
  bool operator==(const PlayerStateRow&) const = default;
};
inline constexpr uint32_t kPlStateRowsMax = 24;
struct PlayerStateTable {
  uint32_t count;  // 24 for types 0 and 4, 23 for types 1-3
  PlayerStateRow rows[kPlStateRowsMax];
};
// The table of character type 0-4 (any other type gets type 0's).
void pl_state_table_build(int32_t type, PlayerStateTable* table);
PlStateFn pl_choice_routine(uint32_t id);  // null for an id past the table
PlStateFn pl_step_routine(uint32_t id);
// Test seam: replaces one entry of a routine table and answers the one it replaced; the frame
// routines reach every row through these tables.
PlStateFn pl_choice_routine_swap(uint32_t id, PlStateFn fn);
PlStateFn pl_step_routine_swap(uint32_t id, PlStateFn fn);

// The frame routine of the player's character type (type 4 and unknown types run type 0's).
void pl_type_frame(GameObject* player);

// The shared steps of the frame routines.
// 1 (and state word 12) when hp is negative and, with honour_timer, invuln_timer is 0.
int32_t pl_death_check(GameObject* player, int32_t honour_timer);
// a when the motion's frame flags have 0x20000000, else b with 0x10000000, else current.
uint8_t pl_foot_phase_update(GameObject* player, uint8_t current, uint8_t a, uint8_t b);
// Clears the motion's frame flags and track 0's events when the first flag word has 0x200.
void pl_motion_hooks_drop(GameObject* player);
// Body radius and the three bodies' class masks; the collision-state bit 0x1 cleared.
void pl_collision_init(GameObject* player);
// The state's class 0-10 for the code outside the player.
int32_t pl_state_class(GameObject* player);
// what 0: the class; what 1: 1 while an attack that may be cut short runs; else 0.
int32_t pl_state_query(GameObject* player, int32_t what);
// Sets every attached hit volume's state byte (its kind); the number of volumes.
uint32_t hit_volume_set_state_all(GameObject* object, uint8_t value);

// The lock-on button (bit 0x200 of the held word): held asks for a search, released drops the
// lock unless the action or the motion keeps it.
void pl_lockon_button(GameObject* player, uint32_t held);

// The shared tests of the free states' choices.
bool pl_stock_special_ready(GameObject* player, uint32_t pressed);
bool pl_guard_input(GameObject* player);
bool pl_quick_turn_requested(GameObject* player);
uint8_t pl_lock_move_dir(GameObject* player);
bool pl_run_check(GameObject* player);
bool pl_power_input(GameObject* player, uint32_t held);

// The states' own routines.
int32_t pl_st0_choice(GameObject* player);
int32_t pl_st1_choice(GameObject* player);
int32_t pl_st2_choice(GameObject* player);
int32_t pl_st3_choice(GameObject* player);
int32_t pl_st4_choice(GameObject* player);
int32_t pl_st5_choice(GameObject* player);
int32_t pl_st7_choice(GameObject* player);
int32_t pl_st_no_choice(GameObject* player);
int32_t pl_st_idle_return(GameObject* player);
// The locked-on stand's step; the shooting weapon (23) of type 1 hands it to type 2's.
int32_t pl_st1_step(GameObject* player);

// The idle motion: 304 (bank 1, motion 48) for the types and weapons that carry their own,
// else 48 of bank 0.
int32_t pl_idle_motion(GameObject* player);

// Services of the other player states, built by their own code.
int32_t pl_damage_react(GameObject* player);
void pl_stick_update(GameObject* player, uint32_t held, uint32_t pressed);
int32_t pl_action_available(GameObject* player, uint32_t pressed);
int32_t pl_st0_step(GameObject* player);
int32_t pl_st1_stand_step(GameObject* player);
int32_t pl_st2_step(GameObject* player);
int32_t pl_st3_step(GameObject* player);
int32_t pl_st4_step(GameObject* player);
int32_t pl_st5_step(GameObject* player);
int32_t pl_st6_step(GameObject* player);
int32_t pl_st7_step(GameObject* player);
int32_t pl_st8_choice(GameObject* player);
int32_t pl_st8_step(GameObject* player);
int32_t pl_st9_choice(GameObject* player);
int32_t pl_st9_step(GameObject* player);
int32_t pl_st10_choice(GameObject* player);
int32_t pl_st10_step(GameObject* player);
int32_t pl_st11_choice(GameObject* player);
int32_t pl_st11_step(GameObject* player);
int32_t pl_st12_step(GameObject* player);
int32_t pl_st13_step(GameObject* player);
int32_t pl_st16_step(GameObject* player);
int32_t pl_st19_choice(GameObject* player);
int32_t pl_st19_step(GameObject* player);
int32_t pl_st20_step(GameObject* player);
int32_t pl_st22_step(GameObject* player);
// The slide sub-states 4-6 of the run and the locked move.
int32_t pl_slide_step(GameObject* player);
int32_t pl02_st0_step(GameObject* player);
int32_t pl02_st1_step(GameObject* player);
int32_t pl01_st18_choice(GameObject* player);
int32_t pl01_st18_step(GameObject* player);
int32_t pl00_st23_choice(GameObject* player);
int32_t pl00_st23_step(GameObject* player);
