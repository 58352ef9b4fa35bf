// The chain-weapon character's action step: the row of the current weapon, the routine of the
// current action.
#include "game/player/pl01_actions.h"
#include "game/player/player_actions.h"
#include "game/player/player_object.h"

namespace {

constexpr Pl01Action N = pl_act_none;
constexpr Pl01Action S = pl_act_shoot;

// Columns 0-30: combo, special, back evade, lunge, close action, close thrust, running attack,
// window strikes 7-9, charge attack, special-mode attack, 12-15, chain throw, 17, pull, power
// attack, power forward, power back, power special, chain lost, special move, jump attack,
// grapple throw, object pull, power thrust, power dash, power release.
#define PL01_ROW(combo, special, special_move)                                                   \
  {                                                                                              \
    combo, special, pl01_evade, pl01_lunge, pl01_blade_draw, pl01_close_thrust,                  \
        pl01_running_attack, pl01_window_strike, pl01_window_strike, pl01_window_strike,         \
        pl01_charge_attack, pl_act_special_burst, N, N, N, N, pl01_chain_throw,                  \
        pl01_charge_attack, pl01_pull, pl01_power_combo, pl01_power_forward, pl01_power_back,    \
        pl01_power_special, pl01_chain_lost, special_move, pl01_jump_attack, pl01_grapple_throw, \
        pl01_object_pull, pl01_power_thrust, pl01_power_dash, pl01_power_release                 \
  }

constexpr Pl01Action kTable[kPl01Rows][kPl01Columns] = {
    PL01_ROW(pl01_combo_a, N, pl01_special_move_a),
    PL01_ROW(pl01_combo_b, pl01_special_17, pl01_special_move_a),
    PL01_ROW(pl01_combo_c, pl01_special_18, pl01_special_move_18),
    PL01_ROW(pl01_combo_d, pl01_special_21, pl01_special_move_a),
    // Weapon 23 has no chain: it shoots where the others swing.
    {S, N, pl01_evade, S, S, S, S, S, S, N, N, pl_act_special_burst, N, N, N, N, N, N, N, N, N, N, N,
     N, N, N, N, N, pl01_power_thrust, pl01_power_dash, pl01_power_release},
    PL01_ROW(pl01_combo_a, pl01_special_27, pl01_special_move_a),
};
#undef PL01_ROW

}  // namespace

uint32_t pl01_action_row(uint32_t weapon) {
  switch (weapon) {
    case 17:
      return 1;
    case 18:
      return 2;
    case 21:
      return 3;
    case 23:
      return 4;
    case 27:
      return 5;
    default:
      return 0;
  }
}

Pl01Action pl01_action_cell(uint32_t row, uint32_t action) {
  if (row >= kPl01Rows || action >= kPl01Columns) return pl_act_none;
  return kTable[row][action];
}

int32_t pl01_action_step(GameObject* player) {
  const CharacterBlock* b = pl_block_of(player);
  return pl01_action_cell(pl01_action_row(b->weapon_kind), b->action)(player);
}
