#include "game/flow/progress.h"

ProgressRecord g_Progress;
uint8_t game_difficulty = 0;
GameRecord g_GameRecord;
TriggerList g_MapTriggers;

bool game_flag_test(uint32_t n) {
  return n < 32u * kGameFlagWords && (g_Progress.game_flags[n >> 5] >> (n & 31) & 1) != 0;
}
void game_flag_clear(uint32_t n) {
  if (n < 32u * kGameFlagWords) g_Progress.game_flags[n >> 5] &= ~(1u << (n & 31));
}
