#pragma once
// em26 (kind code 0x26): a stationary enemy that idles, and fires its attack part at a player who
// comes near in front of it. Companions' hits and two of character 1's weapons are blocked; any
// other hit kills it at once.
#include <cstdint>

#include "game/enemy/core/enemy_object.h"

struct GameObject;

inline constexpr uint8_t kEm26Kind = 0x26;
inline constexpr uint8_t kEm26AttackPart = 0xdc;

// Area codes in which every em26 stands out of the pushing between bodies (ends with 0xffff).
extern const uint16_t Em26FixedAreas[18];
// The bank-0 idle motion by set_param (place_param) 0-3.
extern const uint16_t Em26IdleMotions[4];

// 1 after a blocked hit until the running motion ends.
inline uint8_t& em26_blocked(EnemyObject* e) { return e->think_special; }

void em26_init(GameObject* enemy);
void em26_main(GameObject* enemy);
// 1 when the hit took over this frame (the kill); a blocked hit answers 0.
int32_t em26_hit_step(GameObject* enemy);
void em26_think_idle(GameObject* enemy);
void em26_think(GameObject* enemy);
void em26_act_idle(GameObject* enemy);
void em26_act_fire(GameObject* enemy);
void em26_act_block(GameObject* enemy);
void em26_act_die(GameObject* enemy);
