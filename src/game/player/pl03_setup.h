#pragma once
// Player type 3: its grip record and press counter, its set-up differences from the hero's, its
// equipment, its one-row action table and its frame hooks.
#include <cstdint>

#include "sdk/vu0_types.h"

struct GameObject;

struct Pl03State {
  Mat4 grip_matrix;  // the hand's pose captured in model space
  uint32_t grip_flags;
  int16_t press_count;
  uint8_t spare[10];
};
static_assert(sizeof(Pl03State) == 80);

// Grip flags.
inline constexpr uint32_t kPl03Recapture = 0x2;
inline constexpr uint32_t kPl03Captured = 0x4;
inline constexpr uint32_t kPl03ResetCount = 0x8;
inline constexpr uint32_t kPl03Counting = 0x10;

// The record, in console memory.
Pl03State& pl03_state();

// The action-step slot type 3's set-up installs its action step in.
inline constexpr uint8_t kPl03ActionSlot = 4;

int32_t pl03_action_step(GameObject* player);
// The grip's two controller callbacks: the capture after each sample, the hold during blends.
struct MotionController;
void pl03_grip_capture(MotionController* controller, GameObject* player);
void pl03_grip_hold(Mat4* pose, GameObject* player, float weight);
// Puts them in their slots of the controllers' callback table.
void pl03_motion_callbacks_bind();
void pl03_press_count(GameObject* player);
void pl03_frame_tail(GameObject* player);
void pl03_form_release(GameObject* player);
void pl03_grip_flags_set(uint32_t bits);
void pl03_grip_flags_clear(uint32_t bits);
int16_t pl03_press_count_get();

// The press checks of the multi-stage attacks, the stage kept in move_timer. Check A, only on a
// frame with event bit 0: -1 too few presses, 1 passed (the next stage), else 0. Check B: 1
// passed, 0 too few.
int32_t pl03_press_check_a(GameObject* player);
int32_t pl03_press_check_b(GameObject* player);
// 0-3 by how far the locked target lies above.
int32_t pl03_height_band(GameObject* player);

int32_t pl03_attack(GameObject* player);
int32_t pl03_special(GameObject* player);
int32_t pl03_back_evade(GameObject* player);
int32_t pl03_lunge(GameObject* player);
int32_t pl03_close_action(GameObject* player);
int32_t pl03_close_thrust(GameObject* player);
int32_t pl03_running_attack(GameObject* player);
int32_t pl03_strike(GameObject* player);
int32_t pl03_hold_attack(GameObject* player);
int32_t pl03_lunge_far(GameObject* player);
int32_t pl03_burst(GameObject* player);
