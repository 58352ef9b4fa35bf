#pragma once
// The stick: the digital directions and both analog sticks summed up in stick_flags and the two
// goal records, read in camera space with a hold that keeps the player's direction steady
// across a camera cut. pl_stick_update is in player_states.h.
#include <cstdint>

#include "game/object/game_object.h"
#include "game/player/character_block.h"

struct PadInput;

inline constexpr float kStickRange = 10.0f;
inline constexpr float kStickFlick = 6.5f;

// Reads one analog stick into the goal: raw and goal angles, the goal point around position
// turned by cam_yaw - 2048, the deflection, and the flick and deflected bytes.
void pl_stick_goal_update(StickGoal* goal, const PadInput* view, uint8_t x, uint8_t y, float range,
                          const Vec4& position, int32_t cam_yaw);
// The goal of the digital directions in stick_flags, around the facing.
void pl_stick_goal_digital(GameObject* player, StickGoal* goal, uint32_t stick_flags);

// The camera hold: start (sign 0 after a cut, else the stick's turn sign) answers 2; a step
// turns cam_yaw_used toward the camera and answers 1 while still turning.
int32_t pl_cam_hold_start(GameObject* player, int32_t sign);
int32_t pl_cam_hold_step(GameObject* player, int32_t step);
void pl_cam_hold_reset(GameObject* player);
// At the area exit: the left stick's raw angle and the player type.
void pl_cam_hold_save(GameObject* player);

// Both goal records cleared (the marker byte 255).
void pl_target_record_clear(GameObject* player);
