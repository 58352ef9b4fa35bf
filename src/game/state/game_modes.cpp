/*
 * Holds the in-area mode in the game record, where 0 means none: a request is refused while a mode
 * is set, and an accepted one pauses the world until game_end_mode.
 */
#include "game/state/game_modes.h"

#include "game/record/game_record.h"
#include "game/state/state_words.h"

namespace {

void clear_mode_bytes(GameRecord& r) {
  r.mode_step = 0;
  r.mode_byte2 = 0;
  r.mode_byte3 = 0;
  r.step = 0;
  r.sub_step = 0;
}

}  // namespace

int32_t game_request_mode(int32_t mode) {
  GameRecord& r = game_record();
  if (r.mode != 0) return 0;
  pause_source_set(kPauseM, kPauseWorldUpdate);
  clear_mode_bytes(r);
  r.mode = int8_t(mode);
  return 1;
}

// Replaces a running mode too, and leaves the pause source untouched.
void game_set_mode(int32_t mode) {
  GameRecord& r = game_record();
  clear_mode_bytes(r);
  r.mode = int8_t(mode);
}

void game_end_mode() {
  GameRecord& r = game_record();
  pause_source_clear(kPauseM, kPauseWorldUpdate);
  r.mode = 0;
  r.step = 0;
  r.sub_step = 0;
}

int32_t game_current_mode() { return game_record().mode; }
