#pragma once
// em25 (kind code 0x25): a small creature that swims and leaps at the player, latches onto one of
// the player's joints, then fades out and dies; any hit that reaches it, or a stomp, kills it.
#include <cstdint>

#include "game/enemy/core/enemy_object.h"

struct GameObject;

inline constexpr uint8_t kEm25Kind = 0x25;
inline constexpr uint8_t kEm25Part = 0xe1;
inline constexpr uint16_t kEm25HoldFrames = 300;

// The player's model joint of a latch, by the player's character (0-3) and the latch slot.
extern const uint8_t Em25LatchJoints[4][4];
// The slot the next latch of any em25 takes; each latch advances it modulo 4.
extern uint8_t em25_latch_slot;

// 1 while latched onto the player (the stomp is not tested then).
inline uint8_t& em25_latched(EnemyObject* e) { return e->think_special; }

void em25_init(GameObject* enemy);
void em25_main(GameObject* enemy);
void em25_draw(GameObject* enemy);
// 1 when it took over this frame (a stomp or a hit).
int32_t em25_hit_step(GameObject* enemy);
void em25_think_idle(GameObject* enemy);
void em25_think(GameObject* enemy);
void em25_choose(GameObject* enemy);
void em25_act_idle(GameObject* enemy);
void em25_act_swim(GameObject* enemy);
void em25_act_leap(GameObject* enemy);
void em25_act_die(GameObject* enemy);
void em25_act_think(GameObject* enemy);
void em25_act_appear(GameObject* enemy);
void em25_act_appear2(GameObject* enemy);
void em25_act_lurk(GameObject* enemy);
