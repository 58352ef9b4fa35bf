// The in-area mode switch: one handler per mode, run before the world update.
#include "game/state/area_modes.h"
#include "diag/dbg_output.h"
#include "game/flow/state_words.h"
#include "game/menu/menu_services.h"
#include "game/menu/upgrade_screen.h"
#include "game/puzzle/puzzle_screen.h"
#include "game/record/game_modes.h"
#include "game/record/game_record.h"
#include "game/special/special_area.h"

namespace {

// A triggered message, then the event it leads to: the world is held for the one frame in
// which the event starts.
int32_t mode_message_event() {
  if (moji_msg_active()) return 0;
  game_end_mode();
  state_word_a() |= kSAOneFramePause;
  pause_source_set(kPauseE, kPauseOneFrame);
  return 0;
}

int32_t mode_options() {
  if (options_menu() == 0) pause_menu_return_from_options();
  return 1;
}

}  // namespace

int32_t game_area_modes() {
  switch (game_current_mode()) {
    case 0:
      return 0;
    case kModeGameOver:
      return mode_game_over();
    case kModeMessageEvent:
      return mode_message_event();
    case kModeInGameMenu:
      return ingame_menu();
    case kModeSavePoint:
      return mode_save_point();
    case kModeSave:
      return svld_screen_save();
    case kModeUpgrade:
      return upgrade_screen(&g_UpgradeScreen);
    case kModeLeaveArea:
      return mode_leave_area();
    case kModePauseMenu:
      return mode_pause_menu();
    case kModePuzzle:
      return puzzle_screen();
    case kModeOptions:
      return mode_options();
    case kModeMessageScreen:
      return message_screen();
    case kModeCharacterSwitch:
      return mode_character_switch();
    case kModeCompanion:
      return mode_companion_sequence();
    default:
      // Nothing would ever end a mode without a handler and the world would stay stopped.
      DbgReportOnce("area_modes", __LINE__);
      game_end_mode();
      return 0;
  }
}
