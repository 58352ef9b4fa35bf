#pragma once
// The hero's actions (player types 0 and 4): the action table by weapon, the table-driven combos
// and their 24-byte step records, and the hand-written weapon actions.
#include <cstddef>
#include <cstdint>

#include "game/object/game_object.h"

// One step of a table-driven combo; constant data of the hero.
struct Pl00ComboStep {
  uint16_t motion;  // bank << 8 | motion number
  uint8_t hit_kind;
  uint8_t flags;  // 0x1 may not be cut / hold window, 0x2 guarded follow, 0x8 aux vector, 0x10 end
                  // at next
  int32_t speed;  // track 0's playback speed in 8.8; 256 leaves it alone
  uint32_t blend;
  uint16_t start;
  int16_t next;  // basic attack: frame the next step follows from; hold combo: frames to wait
  uint32_t start_flags;
  uint16_t face;
  uint8_t trail;
  uint8_t recover;  // blend and length of the recovery motion 51, 0 none
};
static_assert(sizeof(Pl00ComboStep) == 24);
static_assert(offsetof(Pl00ComboStep, speed) == 4 && offsetof(Pl00ComboStep, next) == 14 &&
              offsetof(Pl00ComboStep, face) == 20 && offsetof(Pl00ComboStep, recover) == 23);

inline constexpr uint32_t kPl00Rows = 10;
inline constexpr uint32_t kPl00Columns = 19;
// The action-step slot the hero's set-up installs its action step in.
inline constexpr uint8_t kPl00ActionSlot = 1;

using Pl00Action = int32_t (*)(GameObject* player);

int32_t pl00_action_step(GameObject* player);
// The row of the weapon (weapons without a row play row 0) and the routine of a cell.
uint32_t pl00_action_row(uint32_t weapon);
Pl00Action pl00_action_cell(uint32_t row, uint32_t action);

// Runners of one combo step; a combo step past the table ends the action.
int32_t pl00_combo_run(GameObject* player, const Pl00ComboStep* r);
int32_t pl00_hold_combo_run(GameObject* player, const Pl00ComboStep* r);
// The basic attack table of the weapon (its step count in *count).
const Pl00ComboStep* pl00_basic_attack_table(uint32_t weapon, uint32_t* count);

// Column routines.
int32_t pl00_attack_w0(GameObject* player);
int32_t pl00_attack_w1(GameObject* player);
int32_t pl00_attack_w2(GameObject* player);
int32_t pl00_attack_w3(GameObject* player);
int32_t pl00_attack_w4(GameObject* player);
int32_t pl00_attack_w13(GameObject* player);
int32_t pl00_attack_w14(GameObject* player);
int32_t pl00_attack_w15(GameObject* player);
int32_t pl00_attack_w57(GameObject* player);
int32_t pl00_attack_w58(GameObject* player);
int32_t pl00_item_attack_w3(GameObject* player);
int32_t pl00_hold_combo_w0(GameObject* player);
int32_t pl00_hold_combo_w1(GameObject* player);
int32_t pl00_hold_combo_w2(GameObject* player);
int32_t pl00_hold_combo_w3(GameObject* player);
int32_t pl00_hold_combo_w57(GameObject* player);
int32_t pl00_hold_combo_w58(GameObject* player);

int32_t pl00_special_w1(GameObject* player);
int32_t pl00_special_w2(GameObject* player);
int32_t pl00_special_w3(GameObject* player);
int32_t pl00_special_w4(GameObject* player);
int32_t pl00_special_w13(GameObject* player);
int32_t pl00_special_w14(GameObject* player);
int32_t pl00_special_w15(GameObject* player);
int32_t pl00_special_w57(GameObject* player);

int32_t pl00_back_evade(GameObject* player);
int32_t pl00_back_evade_w57(GameObject* player);
int32_t pl00_lunge(GameObject* player);
int32_t pl00_lunge_w57(GameObject* player);
int32_t pl00_close_action(GameObject* player);
int32_t pl00_close_thrust(GameObject* player);
int32_t pl00_close_thrust_w57(GameObject* player);
int32_t pl00_running_attack(GameObject* player);
int32_t pl00_strike(GameObject* player);

int32_t pl00_charge_w1(GameObject* player);
int32_t pl00_charge_w2(GameObject* player);
int32_t pl00_charge_w3(GameObject* player);
int32_t pl00_charge_w57(GameObject* player);
int32_t pl00_item_throw(GameObject* player);
