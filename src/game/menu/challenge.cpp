/*
 * Keeps the counters of a challenge run in one global record: a run reset, a level counter and a
 * rule that counts hits and misses.
 */
#include "game/menu/challenge.h"

#include "game/menu/game_settings.h"
#include "game/sound/sound_manager.h"

ChallengeRecord g_Challenge;

// Level, combo, highest combo, misses and score keep their old values here.
void challenge_reset(int32_t n) {
  ChallengeRecord& r = g_Challenge;
  r.challenge_number = uint16_t(n);
  r.mode_option = g_Settings.special_mode;
  r.start_value = kChallengeStartValue;
  r.total = 0;
  r.result_kind = 0;
  r.best_combo = 0;
  bgm_area_variant(kChallengeArea, 0);
}

void challenge_level_reset() { g_Challenge.level = 0; }

void challenge_level_up() { ++g_Challenge.level; }

void challenge_combo_update(int32_t hit) {
  challenge_combo_count(g_Challenge, hit, challenge_player_flags());
}

void challenge_combo_count(ChallengeRecord& record, int32_t hit, uint32_t player_flags) {
  if (hit) {
    ++record.combo;
    if (record.combo > record.highest_combo) record.highest_combo = record.combo;
    return;
  }
  ++record.misses;
  // The miss is counted either way; the flag just spares the combo.
  if (!(player_flags & kPlayerSpecialMode)) record.combo = 0;
}
