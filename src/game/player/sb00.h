#pragma once
// Kind sb00: the computer-controlled form of the hero. It follows the player or keeps a post,
// fights with sword combos, the bow's shot and the hero's weapon specials, and guards; its hit
// points are refilled every frame.
#include <cstdint>

#include "emu/memory/console_memory.h"
#include "game/player/sb_hero.h"

struct GameObject;
struct SbWork;

// The kind's own record (the object's extra work). The sequence and its step are kept as
// indices into the built-in sequence table.
struct Sb00Work {
  SbBow bow;
  uint8_t seq;       // the running attack sequence
  uint8_t seq_step;  // its current step
  uint8_t combo_left;
  uint8_t attack_kind;  // 0-8, 0xff none
  uint16_t counter_wait;
  uint8_t ledge_rule;  // 1 while the area-0x500 ledge rule holds
  uint8_t show_extra;  // 0 hides the bow
  uint32_t idle_motion;  // the placement pose: motion in the low byte, bank above
  emu::cptr<GameObject> combo_target;
};
static_assert(sizeof(Sb00Work) <= 80);

// One step of an attack sequence; a sequence ends with motion word 0xffff.
struct Sb00Seq {
  uint16_t motion;  // bank << 8 | motion
  uint16_t turn;
  uint16_t speed;
  uint16_t flags;
  uint8_t blend;
  uint8_t unused;
  uint8_t hit_kind;
  uint8_t busy;
  uint8_t invuln;
  uint8_t pad[3];
};
static_assert(sizeof(Sb00Seq) == 16);
inline constexpr uint16_t kSb00SeqEnd = 0xffff;
inline constexpr uint8_t kSb00Sequences = 10;
// The steps of sequence s (sequence 0 past the table).
const Sb00Seq* sb00_sequence(uint8_t s);

// The idle rows 0-4 and move rows 0-3: motion, turn step, busy value.
struct Sb00MoveRow {
  uint16_t motion;
  uint16_t turn;
  uint8_t busy;
};
const Sb00MoveRow& sb00_idle_row(uint8_t i);
const Sb00MoveRow& sb00_move_row(uint8_t i);

// The attack kind of table A (lone 0) or B (lone 1) for the enemy's situation row (0, 1, 3 or 4)
// and the random column; 0xff no attack.
uint8_t sb00_attack_table(uint8_t lone, uint8_t row, uint32_t column);
// The horizontal reach of attack kinds 0-7, and kind 4's ranged reach by weapon (0 none).
float sb00_reach(uint8_t kind);
float sb00_ranged_reach(uint8_t weapon);

Sb00Work* sb00_work(GameObject* o);
void sb00_body_setup_own(GameObject* o);
void sb00_weapon_setup(GameObject* o, uint8_t weapon, uint8_t level);
void sb00_frame_hook(GameObject* o);
void sb00_place(GameObject* o);
void sb00_area500_rule(GameObject* o);
bool sb00_needs_turn(GameObject* o);
void sb00_mode_fight(GameObject* o);
void sb00_mode_guard(GameObject* o);
bool sb00_attack_pick(GameObject* o);
void sb00_attack_start(GameObject* o);
bool sb00_counter_check(GameObject* o);
void sb00_counter_attack(GameObject* o);
// The state handlers by state.
void sb00_state_step(SbWork* w);

// The aim: side 0 up, 1 down, 0xff none, and the aim layer's weight.
struct Sb00Aim {
  uint8_t side;
  float weight;
};
// The side and weight for a pitch in degrees.
Sb00Aim sb00_aim_of(float pitch);
// The pitch in degrees from the character's joint 22 to the target's joint 0 raised by 18
// (0 when the two points meet); the side is none without a target.
Sb00Aim sb00_aim_pitch(GameObject* o);
void sb00_aim_motion(GameObject* o, uint32_t motion, uint32_t up, uint32_t down, bool keep);
