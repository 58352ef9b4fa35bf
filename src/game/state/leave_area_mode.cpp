// Mode 7: leave the area. Everything stops and the screen is held while the loader waits, then
// the area change is committed and the game leaves the area; a cut skips the hold.
#include "class/c_draw2d.h"
#include "class/c_system.h"
#include "game/area_control/area_control.h"
#include "game/flow/fade.h"
#include "game/flow/state_words.h"
#include "game/record/game_modes.h"
#include "game/record/game_record.h"
#include "game/stage/area_state.h"
#include "game/state/area_modes.h"

namespace {

constexpr int32_t kLoaderHoldWhileLeaving = 55;
constexpr int32_t kHoldFrames = 16;

int32_t commit_and_leave(GameRecord& r) {
  area_commit_change(&g_AreaState);
  r.state = kGameStateAreaExit;
  r.step = 0;
  r.sub_step = 0;
  game_end_mode();
  return 1;
}

}  // namespace

int32_t mode_leave_area() {
  GameRecord& r = game_record();
  if (r.step == 0) {
    if (r.flag_word & kFlagCutToBlack) {
      r.flag_word &= ~kFlagCutToBlack;
      fade_out(0, 0, 0, 0, -1);
      return commit_and_leave(r);
    }
    pause_source_set(kPauseM, kPauseFullStop);
    g_System.frame_countdown = kLoaderHoldWhileLeaving;
    if (r.flag_word & kFlagFadeWhite) {
      fade_hold_white(kHoldFrames);
      sys_set_clear_color(255, 255, 255);
    } else {
      fade_hold_black(kHoldFrames);
    }
    r.step = 1;
    return 0;
  }
  if (r.flag_word & kFlagFadeWhite)
    fade_release_white();
  else
    fade_release_black();
  return commit_and_leave(r);
}
