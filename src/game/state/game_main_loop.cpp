/*
 * Drives a running game from the root task. The state number in the game record selects a handler,
 * which runs once per frame; a handler moves the game on by writing another state there. The start
 * routine must come before the first pass, since it puts the record at state 0.
 */
#include "class/c_task.h"
#include "diag/dbg_output.h"
#include "game/menu/menu_services.h"
#include "game/player/player_object.h"
#include "game/record/game_modes.h"
#include "game/record/game_record.h"
#include "game/state/game_state.h"

namespace {

using StateHandler = void (*)();
// Indexed by the state number, so the order must match it: state 4 runs game_end.
constexpr StateHandler kStateHandlers[] = {game_init,      game_area_load, game_area_main,
                                           game_area_exit, game_end,       game_ending};

GameTaskEntry g_title_entry = title_task;

}  // namespace

// A null entry puts title_task back, so the getter has a task to return.
void game_set_title_entry(GameTaskEntry entry) { g_title_entry = entry ? entry : title_task; }
GameTaskEntry game_title_entry() { return g_title_entry; }

void game_state_pass() {
  const uint8_t state = game_record().state;
  if (state >= sizeof(kStateHandlers) / sizeof(kStateHandlers[0])) {
    DbgReportOnce("game_state", __LINE__);  // no such state: the game waits
    return;
  }
  kStateHandlers[state]();
}

void game_main_start() {
  GameRecord& r = game_record();
  // The player's free routine asks this flow for the game over.
  pl_mode_request_install(game_request_mode);
  r.state = kGameStateInit;
  r.step = 0;
  r.sub_step = 0;
}

void game_main_loop(void*) {
  game_main_start();
  for (;;) {
    game_state_pass();
    task_sleep(1);
  }
}

uint32_t game_heap_size_for(uint16_t area) {
  return area == kSmallHeapArea ? kGameHeapSizeSmall : kGameHeapSize;
}
