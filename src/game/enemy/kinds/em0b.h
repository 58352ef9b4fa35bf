#pragma once
// em0b (kind codes 0x0b and 0x10, which differ only in their data file and the stage object they
// carry): a heavy, slow fighter on foot that walks, strafes and turns with turn motions of its
// own, shrugs off light hits until enough stun has piled up, shakes the ground on its heavy
// steps and has four entrances of its own beside the shared ones.
#include <cstdint>

struct GameObject;

inline constexpr uint8_t kEm0bKind = 0x0b, kEm10Kind = 0x10;
// The class-6 stage objects the two kinds carry on model joint 11.
inline constexpr uint8_t kEm0bCarried = 0x58, kEm10Carried = 0x57;
// Its own part that sounds when its hit is blocked.
inline constexpr uint8_t kEm0bSoundingPart = 0xb6;

void em0b_init(GameObject* enemy);
void em0b_main(GameObject* enemy);

// 1 when a hit took over (the enemy is in the reaction state), else 0.
int32_t em0b_hit_step(GameObject* enemy);
// The think modes and the choice of the next action once the target is in sight.
void em0b_think_start(GameObject* enemy);
void em0b_think(GameObject* enemy);
void em0b_choose(GameObject* enemy);
// The motion events of the running motion: the joint channels' flags and the heavy step.
void em0b_step_events(GameObject* enemy);
void em0b_draw_cb(GameObject* enemy);
void em0b_extra(GameObject* enemy);
