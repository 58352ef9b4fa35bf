#pragma once
// Effect family 24: the glowing points that fill the chain weapon's segments one by one during
// its special and burst into debris, and the struck burst of that weapon at the chain tip.
#include <cstdint>

struct EffectInstance;
struct GameObject;

void fx24_main(EffectInstance* effect);

// The segment launcher on the weapon part; 0.
int32_t fx24_spawn_player(GameObject* weapon);
// The struck burst on the target at the tip of the player's chain part, its sound and debris;
// 1 without the part (nothing made), else 0.
int32_t fx24_spawn_on_enemy(GameObject* target);
