#pragma once
// Effect family 26: the chain character's thunder — a line of lightning strikes that walks away
// from it (a glow in the air, bolts to the ground, a ground ring with sparks and debris, and the
// damage column under each), and the crackle of lightning along its weapon.
#include <cstdint>

struct EffectInstance;
struct GameObject;

void fx26_main(EffectInstance* effect);

// The weapon crackle: seven lightning trails between joints of the player's part 0x15 and its
// sound. 1 without the part or at the first trail the pool refuses, else 0.
int32_t fx26_spawn_player_a();
// The line of strikes of the strength row (0-2: 6, 12 or 18 strikes) from the player's weapon.
// 1 without the weapon or at the first strike the pool refuses, else 0.
int32_t fx26_spawn_player_b(int32_t row);
