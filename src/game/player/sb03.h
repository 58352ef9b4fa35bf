#pragma once
// Kind sb03: the fighter with a kind-40 weapon part. Variant 0 keeps beside the player and only
// takes a stance; variant 1 is the duel opponent with its attack rules, guard and counters.
#include <cstdint>

#include "emu/memory/console_memory.h"
#include "sdk/vu0_types.h"

struct GameObject;
struct PartObject;
struct SbWork;

// The kind's own record (the object's extra work).
struct Sb03Work {
  uint8_t seq;  // the running action sequence (0-12; 13 and 14 the two stance sequences)
  uint8_t row;  // its current row
  uint8_t loop_count;
  uint8_t combo_go;
  uint8_t parts_hidden;
  uint8_t ended;  // the duel's end has had its one-time effects
  uint16_t combo_angle;
  uint16_t duel_time_limit;
  uint16_t duel_guard_window;
  emu::cptr<GameObject> sound_part;
};
static_assert(sizeof(Sb03Work) <= 20);

// One row of an action sequence; a sequence ends with motion word 0xffff.
struct Sb03Row {
  uint16_t motion;  // bank << 8 | motion
  uint16_t turn;
  uint16_t speed;
  uint16_t flags;
  uint8_t blend;
  uint8_t start;
  uint8_t code;
  uint8_t busy;
  uint8_t invuln;
  uint16_t cancel;  // 0: none
};
inline constexpr uint16_t kSb03RowEnd = 0xffff;
inline constexpr uint8_t kSb03StanceSeq = 13;  // + sub-state
inline constexpr uint8_t kSb03Sequences = 15;
// The rows of sequence s (null past the table).
const Sb03Row* sb03_sequence(uint8_t s);
// Action 9's row after a weapon hit.
extern const Sb03Row kSb03CatchHitRow;

struct Sb03MoveRow {
  uint16_t motion;
  uint16_t turn;
  uint16_t speed;
  uint8_t busy;
};
inline constexpr uint32_t kSb03MoveRows = 9;
extern const Sb03MoveRow kSb03Moves[kSb03MoveRows];

enum Sb03Chance : uint8_t { kChanceA, kChanceB, kChanceC, kChanceD, kChanceE, kChanceF };
// One random bit of the chance row's mask for the current difficulty.
bool sb03_chance(Sb03Chance row);
// The wait of a finished action by difficulty (random column).
uint16_t sb03_wait_of(uint32_t difficulty, uint32_t column);

struct Sb03Rule {
  uint16_t type1, cmp1;
  float value1;
  uint16_t type2, cmp2;
  float value2;
  uint32_t action;
  uint8_t chance;  // Sb03Chance
};
inline constexpr uint16_t kSb03RuleEnd = 255;
// The rule list of the area (area 0x504 has its own).
const Sb03Rule* sb03_rules(uint16_t area);

// The grab and throw tables as the player's grab reads them, in console memory.
struct Sb03GrabTables {
  Vec4 grab_a[6];
  Vec4 grab_b[6];
  Vec4 throw_a[6];
  Vec4 throw_b[2];
  uint16_t throw_motions[6];
};
Sb03GrabTables* sb03_grab_tables();

Sb03Work* sb03_work(GameObject* o);
void sb03_body_setup(GameObject* o);
void sb03_weapon_setup(GameObject* o, uint8_t weapon, uint8_t level);
void sb03_frame_hook(GameObject* o);
// False once the duel has ended (the character is then hidden).
bool sb03_timer_check(GameObject* o);
// The kind-40 weapon part, or null.
PartObject* sb03_weapon_part(GameObject* o);
// Mode 1 of the duel opponent and its attack rules (true: a rule set the state word).
void sb03_fight(GameObject* o);
bool sb03_rule_pick(GameObject* o);
// The state handlers by state, and the action family by sub-state.
void sb03_state_step(SbWork* w);
int32_t sb03_action_step(SbWork* w);
// Row starts and the shared parts of the state handlers.
void sb03_row_start(SbWork* w, const Sb03Row& r, uint32_t flags);
bool sb03_wait_start(SbWork* w);
void sb03_turn(SbWork* w, float step);
float& sb03_turn_speed(SbWork* w);
