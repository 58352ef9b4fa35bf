#pragma once
// Effect family 23: the lightning that runs down the chain character's weapon in five steps, and
// the struck burst of that weapon (bolts, smoke, flashes and ground rings on the struck object).
#include <cstdint>

struct EffectInstance;
struct GameObject;

void fx23_main(EffectInstance* effect);

// The launcher on the weapon part for the player; its two sounds are asked for even when no
// instance could be made. Answers 0.
int32_t fx23_spawn_player(GameObject* weapon);
// The struck burst on the target at the chain's tip: 1 (nothing made, no sound) while the
// player has no part of kind 0x15, else 0.
int32_t fx23_spawn_struck(GameObject* target);
