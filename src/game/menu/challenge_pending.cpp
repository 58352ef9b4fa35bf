/*
 * Supplies zero player flags, so a miss through challenge_combo_update ends the combo.
 */
#include "game/menu/challenge.h"

uint32_t challenge_player_flags() { return 0; }
