#pragma once
// How the player's states start motions: a motion id (bank << 8 | motion) with a start word of
// blend frames and start frame, on the first controller's banks.
#include <cstdint>

#include "game/object/game_object.h"

struct MotionControllerLayers;
// The player's first controller when it is a layered one, else null.
MotionControllerLayers* pl_layers(GameObject* player);

// Starts the motion on the player's first controller (the id's high byte picks one of its four
// banks); the controller's answer, 0 without a controller.
uint32_t pl_motion_start(GameObject* player, uint32_t motion_id, uint32_t blend, uint32_t frame,
                         uint32_t flags);

// Test seam: every motion start of the player's states goes through this routine; a test puts
// its own in and gets the one it replaced.
using PlMotionStartFn = uint32_t (*)(GameObject* player, uint32_t motion_id, uint32_t blend,
                                     uint32_t frame, uint32_t flags);
PlMotionStartFn pl_motion_start_swap(PlMotionStartFn fn);
uint32_t pl_motion_start_direct(GameObject* player, uint32_t motion_id, uint32_t blend,
                                uint32_t frame, uint32_t flags);

// The locked-on step blend over the four step motions {front, back, left, right} and the
// locked-on move blend over the eight sectors; each answers track 2's blend weight.
float pl_lock_step_blend(GameObject* player, const uint32_t motions[4]);
float pl_lock_move_blend(GameObject* player);
