#pragma once
// Kind sb05: the companion without a weapon of its own. It throws free kind-0x3b parts at its
// enemy, picks them up and sends one off again, strikes close with its first kind-0x29 part,
// keeps its enemy at 300 or more and runs from the player who holds the lock-on close to it.
#include <cstdint>

#include "emu/memory/console_memory.h"

struct GameObject;
struct SbWork;

// The kind's own record (the object's extra work).
struct Sb05Work {
  uint32_t run_flag;    // bit 0: the last row started with step 1
  uint16_t flee_angle;  // what the back-away and the flee turn toward
  uint8_t thrown_count;
  uint8_t pad;
  emu::cptr<GameObject> found_part;
};
static_assert(sizeof(Sb05Work) <= 12);

// One motion row: bank << 8 | motion, turn step, playback speed, busy value.
struct Sb05Row {
  uint16_t motion;
  uint16_t turn;
  uint16_t speed;
  uint8_t busy;
};
inline constexpr uint32_t kSb05Rows = 19;
const Sb05Row& sb05_row(uint32_t i);

inline constexpr uint8_t kSb05ThrowLimit = 5;
inline constexpr uint8_t kSb05ThrownKind = 0x3b, kSb05StrikeKind = 0x29;

Sb05Work* sb05_work(GameObject* o);
void sb05_body_setup(GameObject* o);
void sb05_frame_hook(GameObject* o);
void sb05_place(GameObject* o);
// The first kind-0x3b part within 50 becomes found_part: true when there is one.
bool sb05_find_part(GameObject* o);
// True (state word 0x70701, the flee) when the player holds the lock-on within 300 and the two
// face each other or the player stands behind facing the same way.
bool sb05_player_check(GameObject* o);
uint8_t sb05_facing(GameObject* o);
uint8_t sb05_player_state();
bool sb05_needs_turn(GameObject* o);
void sb05_sub_follow(GameObject* o);
void sb05_sub_fight(GameObject* o);
void sb05_state_step(SbWork* w);
