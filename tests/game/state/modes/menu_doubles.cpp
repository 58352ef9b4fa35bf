/*
 * Stands in for the menu screens that the in-area modes call. The options menu and the list screen
 * answer from one shared script that a test may change, and the rest do nothing or give a fixed
 * answer.
 */
#include "menu_doubles.h"

#include "class/c_task.h"
#include "game/menu/menu_services.h"
#include "game/menu/upgrade_screen.h"
#include "game/special/special_area.h"

namespace menus {

Script& script() {
  static Script s;
  return s;
}

void window_answers(int32_t frames, int32_t choice) {
  fixture::MessageWindow& w = fixture::message_window();
  w.open_frames = frames;
  w.choice_now = choice;
  w.choice = choice;
}

void reset() {
  // The window is replaced before window_answers() writes to it; the other way round the answers
  // would be lost.
  script() = Script{};
  fixture::message_window() = fixture::MessageWindow{};
  fixture::message_window().flags = kMsgWasQuestion;
  window_answers(0);
}

}  // namespace menus

using menus::script;

UpgradeScreen g_UpgradeScreen;

void ingame_menu_open_item(int32_t, int32_t) {}
int32_t ingame_menu() { return 0; }
void options_menu_open(int32_t) {}
int32_t options_menu() { return script().options_result; }
void options_menu_reset() {}
void list_screen_init() {}
int32_t list_screen() { return script().list_result; }
void upgrade_screen_init(UpgradeScreen*) {}
int32_t upgrade_screen(UpgradeScreen*) { return 0; }
int32_t message_screen() { return 0; }
int32_t svld_screen_boot() { return 0; }
int32_t svld_screen_save() { return 0; }
int32_t svld_screen_title() { return 0; }
void results_tally() {}
int32_t results_screen() { return 1; }
// Never returns: it sleeps a frame at a time.
void title_task(void*) {
  for (;;) task_sleep(1);
}
void save_load_apply(SaveLoadRecord*) {}
