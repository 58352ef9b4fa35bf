#pragma once
// The chain-weapon character's actions: the action table by weapon and action, the data-driven
// combo engine with its rows, the back evade, the special moves with their aim, and the type's
// own action routines. Every routine answers 0 (go on), 1 (ended), 2 (another action started) or
// 4 (restart state 8 with the buffered request).
#include <cstddef>
#include <cstdint>

struct GameObject;

// One row of a combo or special-move table.
struct ComboStep {
  uint16_t motion;  // bank << 8 | motion number
  uint8_t hit_kind;
  uint8_t flags;  // 0x1 may not be cut short, 0x2 the follow-up needs a real follow-up request
  int32_t speed;  // track 0's playback speed in 8.8; 256 leaves it alone
  uint32_t blend;
  uint16_t start;
  int16_t next;  // frame the next step follows from; 0 none
  uint32_t start_flags;
  uint16_t face;
  uint8_t trail;
  uint8_t recover;  // blend and length of the recovery motion 51; 0 none
};
static_assert(sizeof(ComboStep) == 24 && offsetof(ComboStep, next) == 14 &&
              offsetof(ComboStep, recover) == 23);

// One row of the back-evade table.
struct EvadeStep {
  uint16_t motion;
  uint8_t hit_kind;
  uint8_t flags;
  uint32_t blend;
  uint16_t start;
  int8_t light;  // joint layer to light, -1 none
  int8_t clear;  // joint layer to clear, -1 none
};
static_assert(sizeof(EvadeStep) == 12);

// One row of an aim table: the elevation limits in degrees and the three motions.
struct AimRecord {
  float middle, upper, lower;
  uint16_t base, up, down;
};
static_assert(sizeof(AimRecord) == 20);

inline constexpr uint32_t kPl01Rows = 6;
inline constexpr uint32_t kPl01Columns = 31;
// The action-step slot the set-up installs the action step in.
inline constexpr uint8_t kPl01ActionSlot = 2;

using Pl01Action = int32_t (*)(GameObject* player);
int32_t pl01_action_step(GameObject* player);
uint32_t pl01_action_row(uint32_t weapon);
Pl01Action pl01_action_cell(uint32_t row, uint32_t action);

// The recovery after a swing: motion 51 for that many frames (false for none, nothing started),
// and its frames counted down (true on the last).
bool pl01_recovery_begin(GameObject* player, uint8_t frames);
bool pl01_recovery_done(GameObject* player);

// The combo engine over one row, and the rows of a weapon (count in *count; null without).
int32_t pl01_combo_step(GameObject* player, const ComboStep& row);
const ComboStep* pl01_combo_table(uint32_t weapon, uint32_t* count);
const EvadeStep* pl01_evade_table(uint32_t* count);
// The special move's rows of a weapon (16, 17, 21, 27), count in *count.
const ComboStep* pl01_special_move_table(uint32_t weapon, uint32_t* count);
const AimRecord* pl01_special_move_aim(uint32_t weapon, uint32_t* count);
// The chain throw's aim row and its two start frames by weapon.
const AimRecord* pl01_throw_aim(uint32_t weapon, uint16_t frames[2]);

// The aim blend toward the lock from joint 10: base on track 0, the up or down layer on track 2.
void pl01_aim_pose(GameObject* player, uint16_t up, uint16_t base, uint16_t down, float upper,
                   float middle, float lower, uint16_t frame);

// Combos A-E and the special moves.
int32_t pl01_combo_a(GameObject* player);
int32_t pl01_combo_b(GameObject* player);
int32_t pl01_combo_c(GameObject* player);
int32_t pl01_combo_d(GameObject* player);
int32_t pl01_evade(GameObject* player);
int32_t pl01_special_move_step(GameObject* player, const ComboStep& row, const AimRecord& aim);
int32_t pl01_special_move_a(GameObject* player);
int32_t pl01_special_move_18(GameObject* player);

// The chain and close actions.
int32_t pl01_chain_throw(GameObject* player);
int32_t pl01_grapple_throw(GameObject* player);
int32_t pl01_charge_attack(GameObject* player);
int32_t pl01_lunge(GameObject* player);
int32_t pl01_close_thrust(GameObject* player);
int32_t pl01_running_attack(GameObject* player);
int32_t pl01_blade_draw(GameObject* player);
int32_t pl01_window_strike(GameObject* player);

// The power and chain-hold actions and their two tests.
int32_t pl01_chain_holds(GameObject* player);
int32_t pl01_enemy_answer(GameObject* player);
int32_t pl01_pull(GameObject* player);
int32_t pl01_power_combo(GameObject* player);
int32_t pl01_power_forward(GameObject* player);
int32_t pl01_power_back(GameObject* player);
int32_t pl01_power_thrust(GameObject* player);
int32_t pl01_power_special(GameObject* player);
int32_t pl01_chain_lost(GameObject* player);
int32_t pl01_jump_attack(GameObject* player);
int32_t pl01_object_pull(GameObject* player);
int32_t pl01_power_dash(GameObject* player);
int32_t pl01_power_release(GameObject* player);
// Frames of the power dash's run toward a target at the distance: never negative.
uint16_t pl01_dash_frames(float distance);

// The specials of weapons 17, 18, 21 and 27.
int32_t pl01_special_17(GameObject* player);
int32_t pl01_special_18(GameObject* player);
int32_t pl01_special_21(GameObject* player);
int32_t pl01_special_27(GameObject* player);
