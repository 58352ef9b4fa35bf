// Mode 4: the save point's question, answered by the closed window's choice.
#include "class/c_system.h"
#include "diag/dbg_output.h"
#include "game/area_control/area_script_tables.h"
#include "game/flow/progress.h"
#include "game/flow/state_words.h"
#include "game/menu/menu_services.h"
#include "game/menu/upgrade_screen.h"
#include "game/menu/warp_record.h"
#include "game/record/game_modes.h"
#include "game/record/game_record.h"
#include "game/stage/area_state.h"
#include "game/state/area_modes.h"

namespace {

constexpr int32_t kAnswerSave = 1, kAnswerUpgrade = 2, kAnswerWarp = 3;
constexpr uint32_t kSASaveChosen = 0x4000000;
// The upgrade screen is offered once a character's upgrades are open.
constexpr uint32_t kFlagUpgrades0 = 256, kFlagUpgrades1 = 278;

bool upgrades_open() {
  const int32_t c = game_player().kind;
  return (c == 0 && game_flag_test(kFlagUpgrades0)) || (c == 1 && game_flag_test(kFlagUpgrades1));
}

}  // namespace

int32_t mode_save_point() {
  if (moji_msg_active()) return 0;
  switch (moji_msg_choice()) {
    case kChoiceNone:
      return 0;
    case kAnswerSave:
      game_set_mode(kModeSave);
      state_word_a() |= kSASaveChosen;
      return 0;
    case kAnswerUpgrade:
      if (upgrades_open()) {
        game_set_mode(kModeUpgrade);
        upgrade_screen_init(&g_UpgradeScreen);
        sys_arena_reserve(kMenuPacketReserve);
      } else {
        game_end_mode();
      }
      return 0;
    case kAnswerWarp:
      // The special area's screens, and the way back from it, open from its script: without
      // one the warp would leave the player there for good.
      if (area_script_of(kWarpArea) == 0) {
        DbgReportOnce("save_point_mode", __LINE__);
        game_end_mode();
        return 0;
      }
      area_warp_prepare(&g_WarpRecord, g_AreaState.area);
      g_AreaState.next_area = kWarpArea;
      g_AreaState.next_door = 0;
      game_set_mode(kModeLeaveArea);
      state_word_a() |= kSAAreaWarp;
      return 0;
    default:
      game_end_mode();
      return 0;
  }
}
