// Title state 3: loads the extras file, runs the extras menu and the extra-mode screens, and
// either starts the chosen mode as a game or goes back to the title menu.
#include "game/menu/extras_screen.h"
#include "class/c_system.h"
#include "diag/dbg_output.h"
#include "game/loader/loader.h"
#include "game/menu/challenge.h"
#include "game/menu/extras_internal.h"
#include "game/menu/extras_link.h"
#include "game/menu/game_settings.h"
#include "game/menu/menu_services.h"
#include "game/menu/title_task.h"
#include "game/menu/warp_record.h"
#include "game/stage/background.h"

namespace {

using namespace extras;

constexpr const char* kModule = "extras_screen";
constexpr uint32_t kSoundOpen = 0x400030f;
constexpr int32_t kWarpReturnArea = 0x64;
constexpr int32_t kTitleMusic = 994;
constexpr uint32_t kMusicStart = 0x100;
constexpr uint8_t kTitleMenuResume = 4;

// The usual path is start, request, loaded, menu. A mode screen returns through kBackToMenu or
// ends in start_game; going back to the title takes kStopPrefetch and then kLeave, with
// kProfileSave first when there is something to save.
enum Step : uint8_t {
  kStart,
  kRequest,
  kLoaded,
  kMenu,
  kKind2,
  kKind3,
  kKind4,
  kKind5,
  kBackToMenu,
  kProfileSave,
  kStopPrefetch,
  kLeave,
};

// A chosen mode starts as the game: the title task ends and becomes the game task.
void start_game(TitleRecord* t, uint8_t start_request) {
  bg_disable();
  g_Settings.start_kind = start_request;
  extras_options_store(t);
  t->state = kTitleLeave;
  // step counts within a state, so it goes back to 0 along with the change of state.
  t->step = 0;
}

// extras_row picks the first screen: on 1-4 that mode's screen opens with flag 1, as after a run,
// and any other row opens the menu. Row order and kind numbers differ: rows 1, 2, 3 and 4 go to
// kinds 3, 4, 2 and 5, and menu() must keep the same pairs for results 2-5.
void loaded(TitleRecord* t) {
  if (loader_busy()) return;
  loader_prefetch_enable();
  loader_prefetch_add(title_extras_file());
  find_choice_set(t);
  switch (t->extras_row) {
    case 1:
      extras_kind3_prepare(t, 1);
      t->step = kKind3;
      break;
    case 2:
      extras_kind4_prepare(t, 1);
      t->step = kKind4;
      break;
    case 3:
      extras_kind2_prepare(t, 1);
      t->step = kKind2;
      break;
    case 4:
      extras_kind5_prepare(t, 1);
      t->step = kKind5;
      break;
    default:
      sound(kSoundOpen);
      t->step = kMenu;
      break;
  }
}

void menu(TitleRecord* t) {
  switch (extras_menu(t)) {
    case 0:
      break;
    case 1:
      if (g_TitleSaveNeeded) {
        // Cleared before the save step, so one change leads to one save.
        g_TitleSaveNeeded = 0;
        bg_disable();
        t->step = kProfileSave;
      } else {
        t->step = kStopPrefetch;
      }
      break;
    case 2:
      extras_kind3_prepare(t, 0);
      t->step = kKind3;
      break;
    case 3:
      extras_kind4_prepare(t, 0);
      t->step = kKind4;
      break;
    case 4:
      extras_kind2_prepare(t, 0);
      t->step = kKind2;
      break;
    case 5:
      extras_kind5_prepare(t, 0);
      t->step = kKind5;
      break;
    default:
      DbgReportOnce(kModule, __LINE__);  // no such result: back to the title
      t->step = kStopPrefetch;
      break;
  }
}

// A mode screen: back to the menu, or the mode's game.
void mode_screen(TitleRecord* t, int32_t result, uint8_t start_request) {
  // A result of 0 leaves step alone, so the same screen runs again next frame.
  if (result == 1) {
    t->step = kBackToMenu;
  } else if (result == 2) {
    if (start_request == 2) area_warp_prepare(&g_WarpRecord, kWarpReturnArea);
    if (start_request == 3) challenge_reset(0);
    start_game(t, start_request);
  }
}

// Waits for the prefetching that kStopPrefetch switched off to go idle, and only then hands back
// to the title and switches it on again.
void leave(TitleRecord* t) {
  if (loader_prefetch_busy()) return;
  extras_return_to_title(t);
  loader_prefetch_enable();
  fade_in(kFadeFrames);
  music(kMusicStart, -1, kTitleMusic);
  t->state = kTitleMenu;
  t->step = kTitleMenuResume;
}

}  // namespace

void extras_screen(TitleRecord* t) {
  switch (t->step) {
    case kStart:
      sys_set_resident_top(t->resident_top);
      g_TitleChunks.count = 0;
      g_TitleChunks.address = t->chunk_addr;
      loader_prefetch_disable();
      t->step = kRequest;
      break;
    case kRequest:
      // kStart switched prefetching off; the file is requested only once that work has drained.
      if (loader_prefetch_busy()) break;
      loader_request(title_extras_file(), title_chunk_register, title_chunk_alloc);
      t->step = kLoaded;
      break;
    case kLoaded:
      loaded(t);
      break;
    case kMenu:
      menu(t);
      break;
    case kKind2:
      mode_screen(t, extras_kind2_screen(t), 2);
      break;
    case kKind3:
      mode_screen(t, extras_kind3_screen(t), 3);
      break;
    case kKind4:
      mode_screen(t, extras_kind4_screen(t), 4);
      break;
    case kKind5:
      mode_screen(t, extras_kind5_screen(t), 5);
      break;
    case kBackToMenu:
      bg_disable();
      // Without this the menu would still be in its closing state and would return the last
      // extras_result again, reopening the mode just left.
      t->extras_state = 0;
      t->step = kMenu;
      break;
    case kProfileSave:
      // Any answer but 0 keeps the save screen running for another frame.
      if (svld_screen_title() == 0) t->step = kStopPrefetch;
      break;
    case kStopPrefetch:
      loader_prefetch_disable();
      t->step = kLeave;
      break;
    case kLeave:
      leave(t);
      break;
    default:
      DbgReportOnce(kModule, __LINE__);  // no such step: back to the title
      t->step = kStopPrefetch;
      break;
  }
}
