#include "menu_doubles.h"

#include "class/c_task.h"
#include "game/menu/menu_services.h"

namespace menus {
namespace {
int32_t g_open_frames = 0;
}

Script& script() {
  static Script s;
  return s;
}

std::vector<int32_t>& opened_bank2() {
  static std::vector<int32_t> v;
  return v;
}

void reset() {
  script() = Script{};
  opened_bank2().clear();
  g_open_frames = 0;
}

}  // namespace menus

using menus::script;

// A window stays open for the scripted number of asks of moji_msg_active.
int32_t moji_msg_open(int32_t, uint32_t, uint32_t, int32_t) {
  menus::g_open_frames = script().window_frames;
  return 1;
}
int32_t moji_msg_open_bank2(int32_t message, uint32_t, int32_t, int32_t) {
  menus::opened_bank2().push_back(message);
  menus::g_open_frames = script().window_frames;
  return 1;
}
void moji_msg_close(int32_t) { menus::g_open_frames = 0; }
int32_t moji_msg_active() {
  if (menus::g_open_frames <= 0) return 0;
  --menus::g_open_frames;
  return 1;
}
int32_t moji_msg_choice_now() { return script().choice; }
int32_t moji_msg_choice() { return script().choice; }
uint32_t moji_msg_flags() { return kMsgWasQuestion; }
void moji_quiet() {}
void moji_print(const char*, int32_t, int32_t, int32_t, uint32_t, int32_t, ...) {}
void moji_print_prop_alt(const char*, int32_t, int32_t, int32_t, uint32_t, int32_t, ...) {}

MessageScreen g_MessageScreen;
uint32_t g_OptionsMenuFlags = 0;

void ingame_menu_open_item(int32_t, int32_t) {}
int32_t ingame_menu() { return 0; }
void options_menu_open(int32_t) {}
int32_t options_menu() { return script().options_result; }
void options_menu_reset() {}
void list_screen_init() {}
int32_t list_screen() { return script().list_result; }
void upgrade_screen_init() {}
int32_t upgrade_screen() { return 0; }
int32_t message_screen() { return 0; }
int32_t svld_screen_boot() { return 0; }
int32_t svld_screen_save() { return 0; }
int32_t svld_screen_title() { return 0; }
void results_tally() {}
int32_t results_screen() { return 1; }
void title_task(void*) {
  for (;;) task_sleep(1);
}
void save_load_apply(SaveLoadRecord*) {}
void area_warp_prepare(int32_t, int32_t) {}
