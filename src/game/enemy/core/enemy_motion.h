#pragma once
// The enemy's reading of its motion controller and of the water it stands in.
#include <cstdint>

struct GameObject;
struct MotionController;

// The key word of the running motion's current frame (track 0 of a layered controller): window
// bits, foot keys, steering.
uint32_t enemy_motion_flags(MotionController* c);
void enemy_motion_flags_clear(MotionController* c);
// In water: the stage has water at the enemy's place above its height, unless flagged 0x400.
bool enemy_in_water(GameObject* enemy);
// The wake of an enemy that moved more than 1.0 since last frame.
void enemy_water_impulse(GameObject* enemy);
