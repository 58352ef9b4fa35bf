/*
 * Two player services that take their arguments and do nothing.
 */
#include "game/player/player_services.h"

void pl_weapon_action_start(GameObject*, uint8_t) {}
void pl_signal_byte_set(GameObject*, uint32_t, uint8_t) {}
