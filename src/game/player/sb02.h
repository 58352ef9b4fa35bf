#pragma once
// Kind sb02: the computer-controlled form of player character 2. It follows the player across
// ledges (jumping at fixed points), keeps a post, fights at range with its weapon drawn and
// close with single attacks, and can run a small table of behaviour rules; it never dies.
#include <cstdint>

#include "emu/memory/console_memory.h"
#include "sdk/vu0_types.h"

struct GameObject;
struct SbWork;

// The kind's own record (the object's extra work).
struct Sb02Work {
  uint8_t drawn;  // the weapon is drawn
  uint8_t attack_kind;
  // A state word kept across a forced turn-around: flag, routine, state, sub-state, step, step2.
  uint8_t saved_state[6];
  emu::cptr<GameObject> combo_target;
  uint8_t point_rule;  // an area point rule set the target point this frame
  uint8_t climb_wait;  // a climb rule found the player at its first point
  uint16_t spare;
  float aim_weight;  // the aim layer's weight of the running shot
};
static_assert(sizeof(Sb02Work) <= 40);

// One idle or move row: motion word, turn step, speed, busy value, the frame a row may end at.
struct Sb02Row {
  uint16_t motion;
  uint16_t turn;
  uint16_t speed;
  uint8_t busy;
  uint16_t frame;
};
const Sb02Row& sb02_idle_row(uint32_t i);
const Sb02Row& sb02_move_row(uint32_t i);

// The attack kind of table A (lone 0) or B (lone 1) for the situation row and random column.
uint8_t sb02_attack_table(uint8_t lone, uint8_t row, uint32_t column);
// True when kind k reaches h (strictly less than its reach; kind 1 also 300 or more).
bool sb02_reaches(uint8_t kind, float h);

struct Sb02PointRule {
  uint16_t area;
  uint8_t type;
  Vec4 first, second;
};
struct Sb02LedgeRow {
  uint16_t area;
  uint8_t kind;  // 1 up, 2 down
  int16_t yaw;
  uint8_t mode;  // 0: the player more than 100 above or below, 1: within 50
  float radius;
  Vec4 stand, facing;
};
struct Sb02Rule {
  uint16_t type;  // 3 condition, 4 distance, 5 chance; 0xff ends
  uint16_t test[3];
  uint16_t action;  // 80 the stage object, 81 fight, 82 follow
  uint16_t args[2];
};
const Sb02PointRule* sb02_point_rules(uint32_t* count);
const Sb02LedgeRow* sb02_ledge_rows(uint32_t* count);
const Sb02Rule* sb02_rule_rows();

Sb02Work* sb02_work(GameObject* o);
void sb02_body_setup(GameObject* o);
void sb02_weapon_setup(GameObject* o);
void sb02_frame_hook(GameObject* o);
void sb02_place(GameObject* o);
void sb02_area_points(GameObject* o);
// 0 no jump, 1 up, 2 down (the character put on the stand point), 3 stand still.
uint8_t sb02_ledge_jump(GameObject* o);
bool sb02_rules(GameObject* o);
void sb02_mode_fight(GameObject* o);
void sb02_mode_guard(GameObject* o);
void sb02_mode_fight_near(GameObject* o);
bool sb02_attack_pick(GameObject* o);
void sb02_attack_start(GameObject* o);
void sb02_state_step(SbWork* w);
// The aim: side 0 up, 1 down, and the aim layer's weight (motion 5 at 0 without a target).
struct Sb02Aim {
  uint8_t side;
  float weight;
};
Sb02Aim sb02_aim_of(float pitch);
Sb02Aim sb02_aim_pitch(GameObject* o);
// True while the first kind-2 companion (number 0) jumps a ledge (state 1, sub-state 5 or 6).
bool sb02_is_jumping();
