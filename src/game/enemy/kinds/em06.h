#pragma once
// em06 (kind codes 0x06 and 0x2d, the stronger form): a huge armoured brute with a club. Ordinary
// hits do not stop it until enough stun has built up; it charges with its shoulder, stamps in
// series, swings chains and seizes the player to squeeze and slam it.
#include <cstdint>

#include "sdk/vu0_types.h"

struct GameObject;

inline constexpr uint8_t kEm06Kind = 0x06, kEm06KindStrong = 0x2d;

// The kind's own work block, at kind_work.
struct Em06Work {
  Vec4 trail[10];  // the position in each of the last 10 frames, entry 0 this frame's
  uint32_t sense;  // kEm06Sense bits
  uint16_t rel_angle;
  uint8_t range;  // 0 near, 1 middle, 2 far
  uint8_t pad;
  int16_t stomps;
  uint16_t pad2;
  float approach;  // where the approach walk stops
};

// Sense bits.
inline constexpr uint32_t kEm06WallBehind = 0x1, kEm06WallLeft = 0x2, kEm06WallRight = 0x4;
inline constexpr uint32_t kEm06PlayerClass7 = 0x8;
inline constexpr uint32_t kEm06TargetBehind = 0x200, kEm06TargetSide = 0xc00,
                          kEm06TargetSide3 = 0x800;
inline constexpr uint32_t kEm06ClearToTarget = 0x100000;

void em06_init(GameObject* enemy);
void em06_main(GameObject* enemy);
void em06_draw(GameObject* enemy);
// The enemy's work block (null for an enemy without one).
Em06Work* em06_work(GameObject* enemy);

int32_t em06_hit_step(GameObject* enemy);
uint16_t em06_stun_limit(GameObject* enemy);
int32_t em06_stun_check(GameObject* enemy);
void em06_sense_update(GameObject* enemy);
// The predicates tried on frames whose motion carries 0x40; true when one fired (and its step
// was taken).
bool em06_interrupt_check(GameObject* enemy);

void em06_think_idle(GameObject* enemy);
void em06_think(GameObject* enemy);
void em06_think_301(GameObject* enemy);
// True when it took the decision itself.
bool em06_target(GameObject* enemy);
void em06_choose(GameObject* enemy);
void em06_choose_2d(GameObject* enemy);
void em06_choose_301(GameObject* enemy);

void em06_act_stand(GameObject* enemy);
void em06_act_face(GameObject* enemy);
void em06_act_walk(GameObject* enemy);
void em06_act_turn90(GameObject* enemy);
void em06_act_turn180(GameObject* enemy);
void em06_act_attack(GameObject* enemy);
void em06_act_grab(GameObject* enemy);
void em06_act_charge(GameObject* enemy);
void em06_act_chain(GameObject* enemy);
void em06_act_stomp(GameObject* enemy);
void em06_act_roar(GameObject* enemy);
void em06_act_break_in(GameObject* enemy);
void em06_act_fall_in(GameObject* enemy);
void em06_act_appear3(GameObject* enemy);

// The grab: the player within reach to be seized; the player's hold step.
bool em06_grab_check(GameObject* enemy);
int32_t em06_grab_hold(GameObject* player);
