#pragma once
// Effect family 22: the chain weapon's special: a charge watcher on the player, a point that runs
// along the chain leaving sparkling sprites, and at the chain's end a burst of sparks and a
// rising mist on the object the weapon last struck.
#include <cstdint>

struct EffectInstance;
struct GameObject;

void fx22_main(EffectInstance* effect);

// The charge watcher on the weapon part for the player. Answers 0.
int32_t fx22_spawn_player(GameObject* weapon);
