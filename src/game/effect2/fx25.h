#pragma once
// Effect family 25: the chain character's fire — the sweep trail along its weapon and the
// struck effect of its fire attacks (flame puffs, a ground ring of fire, a fountain of rising
// fire, spiralling sparks and flash rings) in three strengths.
#include <cstdint>

struct EffectInstance;
struct GameObject;

void fx25_main(EffectInstance* effect);

// The struck effect on the target: a light hit (heavy 0) only flares the target's joints, a
// heavy one adds its sound, the burst of its variant (0-2) and, in variant 2, the damage
// column. Both end with two flash rings at the target's joint 0. 1 for a null target, else 0.
int32_t fx25_spawn_struck(GameObject* target, uint8_t heavy, uint8_t variant);
// The sweep trails of the row (0-2: 3, 4 or 5 trails along the blade); 0.
int32_t fx25_spawn_player_set(int32_t row);
