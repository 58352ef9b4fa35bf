#pragma once
// em1a's shots and the chain step that the attack table shares with the reactions' unit.
#include <cstdint>

#include "sdk/vu0_types.h"

struct GameObject;
struct EnemyObject;

// State 2, sub-state 0: motion chain state_param.
void em1a_act_chain(EnemyObject* enemy);

// State 2, sub-state 8: the grab, the hold on the player and the bite, or the miss.
void em1a_act_grab(EnemyObject* enemy);
// Whether the player may be seized now: one of the two grabbing joints within reach of it.
bool em1a_grab_in_reach(EnemyObject* enemy);
// The held player's interaction step, run on the player each frame with em1a as its
// interaction object: 0 while held, 1 once released.
int32_t em1a_grab_player_step(GameObject* player);

// v turned about the vertical axis by the angle: (x cos a + z sin a, y, z cos a - x sin a).
Vec4 em1a_turned(const Vec4& v, int32_t angle);
// Up to count shots of kind 0xe5 from the origin toward the points, each flying at 20.0 a frame
// with the variant as its number; a shot that cannot be made is skipped and the next takes its
// point. The number made.
uint32_t em1a_shoot(EnemyObject* enemy, uint32_t count, const Vec4& origin, const Vec4* points,
                    uint8_t variant);
// Shot pattern 0-6 toward the aim point that move_vel holds.
void em1a_volley(EnemyObject* enemy, int32_t pattern);
