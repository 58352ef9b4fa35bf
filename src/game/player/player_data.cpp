/*
 * Defines the shared data table and the model-reload flag, both starting at zero.
 */
#include "game/player/player_data.h"

uint32_t pl_data_table[2] = {};
uint8_t ModelReloadFlag = 0;
