#pragma once
// em05 (kind codes 0x05 and 0x20): an armed foot soldier that fights in a group, keeping its
// distance while others hold the attack slots round its target, circling, side-stepping and
// striking. Kind 0x20 is the shielded form: it guards hits from the front and fights with
// two-blow combinations.
#include <cstdint>

struct GameObject;

inline constexpr uint8_t kEm05KindShield = 0x20;
inline constexpr uint32_t kEm05WeaponPart = 0xb4;

void em05_init(GameObject* enemy);
void em05_main(GameObject* enemy);

// -1 the hit step dealt with a struck weapon or a guard, 1 a hit took over, 0 nothing.
int32_t em05_hit_step(GameObject* enemy);
void em05_draw(GameObject* enemy);
// The strike window; in the two attack motions 0x54 and 0x56 an open window gives the player's
// strike code 2 (character type 0) or 1 (types 1 and 3).
uint8_t em05_strike_window(GameObject* enemy);

void em05_think_idle(GameObject* enemy);
void em05_think(GameObject* enemy);
void em05_choose(GameObject* enemy);
void em05_choose_20(GameObject* enemy);

void em05_act_rise(GameObject* enemy);
void em05_react_timed(GameObject* enemy);
void em05_react_heavy(GameObject* enemy);
void em05_react_attr(GameObject* enemy);
void em05_react_special(GameObject* enemy);
void em05_react_down_hit(GameObject* enemy);
void em05_react_part_hit(GameObject* enemy);
