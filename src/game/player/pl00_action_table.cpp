// The hero's action step: the row of the current weapon, the routine of the current action.
#include "game/player/pl00_actions.h"
#include "game/player/player_actions.h"
#include "game/player/player_object.h"

namespace {

constexpr Pl00Action N = pl_act_none;
constexpr Pl00Action B = pl_act_special_burst;

// Columns: attack, special, back evade, lunge, close action, close thrust, running attack,
// window strike, guard counter, strike follow-up, charge, special mode, 12-15, hold combo,
// item attack, item throw.
#define PL00_ROW(attack, special, evade, lunge, thrust, charge, hold, item)                     \
  {                                                                                             \
    attack, special, evade, lunge, pl00_close_action, thrust, pl00_running_attack, pl00_strike, \
        pl00_strike, pl00_strike, charge, B, N, N, N, N, hold, item, pl00_item_throw            \
  }

// The row order must match pl00_action_row: weapon 13 is row 4, and weapon 4 comes after weapon 15
// in row 7. The last two rows, for weapons 57 and 58, differ only in their attack and hold combo.
constexpr Pl00Action kTable[kPl00Rows][kPl00Columns] = {
    PL00_ROW(pl00_attack_w0, N, pl00_back_evade, pl00_lunge, pl00_close_thrust, N,
             pl00_hold_combo_w0, N),
    PL00_ROW(pl00_attack_w1, pl00_special_w1, pl00_back_evade, pl00_lunge, pl00_close_thrust,
             pl00_charge_w1, pl00_hold_combo_w1, N),
    PL00_ROW(pl00_attack_w2, pl00_special_w2, pl00_back_evade, pl00_lunge, pl00_close_thrust,
             pl00_charge_w2, pl00_hold_combo_w2, N),
    PL00_ROW(pl00_attack_w3, pl00_special_w3, pl00_back_evade, pl00_lunge, pl00_close_thrust,
             pl00_charge_w3, pl00_hold_combo_w3, pl00_item_attack_w3),
    PL00_ROW(pl00_attack_w13, pl00_special_w13, pl00_back_evade, pl00_lunge, pl00_close_thrust, N,
             N, N),
    PL00_ROW(pl00_attack_w14, pl00_special_w14, pl00_back_evade, pl00_lunge, pl00_close_thrust, N,
             N, N),
    PL00_ROW(pl00_attack_w15, pl00_special_w15, pl00_back_evade, pl00_lunge, pl00_close_thrust, N,
             N, N),
    PL00_ROW(pl00_attack_w4, pl00_special_w4, pl00_back_evade, pl00_lunge, pl00_close_thrust, N,
             pl00_hold_combo_w0, N),
    PL00_ROW(pl00_attack_w57, pl00_special_w57, pl00_back_evade_w57, pl00_lunge_w57,
             pl00_close_thrust_w57, pl00_charge_w57, pl00_hold_combo_w57, N),
    PL00_ROW(pl00_attack_w58, pl00_special_w57, pl00_back_evade_w57, pl00_lunge_w57,
             pl00_close_thrust_w57, pl00_charge_w57, pl00_hold_combo_w58, N),
};
#undef PL00_ROW

}  // namespace

uint32_t pl00_action_row(uint32_t weapon) {
  switch (weapon) {
    case 1:
    case 2:
    case 3:
      return weapon;
    case 13:
    case 14:
    case 15:
      // Weapons 13, 14 and 15 become rows 4, 5 and 6, right behind the rows of weapons 1 to 3.
      return weapon - 9;
    case 4:
      return 7;
    case 57:
      return 8;
    case 58:
      return 9;
    default:
      // Row 0 has pl_act_none as its special, charge and item attack, so an unlisted weapon has
      // only the common moves, its basic attack and the hold combo.
      return 0;
  }
}

Pl00Action pl00_action_cell(uint32_t row, uint32_t action) {
  // Both indices are checked because the action number comes straight from the character block.
  // Action 19 is one past the last column and gives pl_act_none, so the caller has a routine to
  // call in either case.
  if (row >= kPl00Rows || action >= kPl00Columns) return pl_act_none;
  return kTable[row][action];
}

int32_t pl00_action_step(GameObject* player) {
  const CharacterBlock* b = pl_block_of(player);
  // Weapon and action are read anew on each step, so a change of either takes effect at the next
  // step, even in the middle of an action. The player must not be null, and the result is whatever
  // the chosen routine returns.
  return pl00_action_cell(pl00_action_row(b->weapon_kind), b->action)(player);
}
