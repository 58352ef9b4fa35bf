/*
 * Switches the game record between in-area modes. game_request_mode pauses the world update and
 * sets a mode if none is running, game_set_mode writes one unconditionally, and game_end_mode
 * lifts the pause and returns to mode 0.
 */
#include "game/record/game_modes.h"

#include "game/camera/trigger_view.h"
#include "game/flow/state_words.h"
#include "game/flow/trigger_records.h"
#include "game/record/game_record.h"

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
  // Returns before touching the pause bits or steps, so a refused request leaves the running mode
  // as it was.
  if (r.mode != 0) return 0;
  pause_source_set(kPauseM, kPauseWorldUpdate);
  clear_mode_bytes(r);
  r.mode = int8_t(mode);
  return 1;
}

void game_set_mode(int32_t mode) {
  GameRecord& r = game_record();
  clear_mode_bytes(r);
  r.mode = int8_t(mode);
}

void game_end_mode() {
  GameRecord& r = game_record();
  cam_trigger_view_end(&g_MapTriggers);
  pause_source_clear(kPauseM, kPauseWorldUpdate);
  r.mode = 0;
  r.step = 0;
  r.sub_step = 0;
}

int32_t game_current_mode() { return game_record().mode; }

int32_t game_mode_idle() {
  return (state_word_a() & kSAEventRuns) == 0 && game_record().mode == 0 ? 1 : 0;
}
