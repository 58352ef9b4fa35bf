// The menu buttons of pad port 0: the pause menu, the in-game menu and its map page.
#include "class/c_draw2d.h"
#include "class/c_pad.h"
#include "class/c_system.h"
#include "game/flow/fade.h"
#include "game/flow/state_words.h"
#include "game/menu/menu_services.h"
#include "game/record/game_modes.h"
#include "game/record/game_record.h"
#include "game/sound/sound_services.h"
#include "game/stage/area_state.h"
#include "game/state/area_modes.h"

namespace {

constexpr uint32_t kS0NoPad = 0x4;
constexpr uint32_t kPauseBlockA = 0x68800000, kMenuBlockA = 0x6880d000;
constexpr uint32_t kMenuBlockB = 0x60000000;
constexpr int32_t kMapHoldFrames = 60;
constexpr int32_t kMapPage = 2;
constexpr uint32_t kSoundRefused = 0x300030f;

// Frames the map button has been held.
int32_t g_map_hold = 0;

// A fade counts as busy while it runs, while it is held, or while the screen record still carries
// a hold alpha; a null record merely drops that last test.
bool screen_fade_busy() {
  const ScreenFade* f = screen_fade();
  return fade_busy() != 0 || fade_hold_active() || (f != nullptr && f->hold_alpha != 0);
}

bool menu_allowed(const GameRecord& r) {
  return !(state_word_a() & kMenuBlockA) && !(state_word_b() & kMenuBlockB) && r.menu_lockout == 0;
}

// Returns 1 once the mode request is accepted. A refused request returns before the page is opened
// or the arena reserved, so the caller can go on to its next test.
int32_t open_ingame_menu(int32_t page, int32_t value) {
  if (!game_request_mode(kModeInGameMenu)) return 0;
  ingame_menu_open_item(page, value);
  sys_arena_reserve(kMenuPacketReserve);
  return 1;
}

}  // namespace

int32_t game_menu_buttons() {
  GameRecord& r = game_record();
  const PadInput& pad = g_Pad.views[0];
  // Counting down comes before the tests below, so a lockout of 1 becomes 0 here and no longer
  // blocks the menu in this same call.
  if (r.menu_lockout > 0) --r.menu_lockout;

  if (((pad.game_pressed & kGameSelect) || (state_word_0() & kS0NoPad)) &&
      !(state_word_a() & kPauseBlockA) && !(state_word_b() & kMenuBlockB) && !screen_fade_busy())
    game_request_mode(kModePauseMenu);

  if ((pad.game_pressed & kGameStart) && menu_allowed(r) && open_ingame_menu(0, 0)) return 1;

  if (pad.game_held & kGameL2) {
    // With 60 frames the branch is entered on the 61st held call. While the menu is barred the
    // count keeps growing, so the map opens on the first allowed frame; the reset makes a refusal
    // wait out a whole hold again.
    if (++g_map_hold > kMapHoldFrames && menu_allowed(r)) {
      g_map_hold = 0;
      const uint32_t value = snd_area_map_value(g_AreaState.area);
      if (value != kNoAreaMapValue) {
        if (open_ingame_menu(kMapPage, int32_t(value))) return 1;
      } else if (game_current_mode() == 0) {
        se_request(kSoundRefused, 0, nullptr, 0, 0, 0, 0);
      }
    }
  } else {
    g_map_hold = 0;
  }
  return 0;
}
