/*
 * Defines the shared settings block and puts its matrix and word back.
 */
#include "game/flow/settings_block.h"

GameSettingsBlock g_GameSettings;

void game_settings_start_reset() {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) g_GameSettings.matrix[r][c] = r == c ? 1.0f : 0.0f;
  g_GameSettings.word = 0;
}
