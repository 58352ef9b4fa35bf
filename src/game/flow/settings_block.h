#pragma once
// The game flow's settings block; the start-up resets the two entries it owns.
#include <cstdint>

struct GameSettingsBlock {
  float matrix[4][4] = {};
  uint32_t word = 0;
};
extern GameSettingsBlock g_GameSettings;

// The matrix to identity and the word to 0.
void game_settings_start_reset();
