#include "class/c_task.h"
#include "game/menu/menu_services.h"

MessageScreen g_MessageScreen;
uint32_t g_OptionsMenuFlags = 0;

void ingame_menu_open_item(int32_t, int32_t) {}
int32_t ingame_menu() { return 0; }
void options_menu_open(int32_t) {}
int32_t options_menu() { return 0; }
void options_menu_reset() {}
void list_screen_init() {}
int32_t list_screen() { return kListCancelled; }
void upgrade_screen_init() {}
int32_t upgrade_screen() { return 0; }
int32_t message_screen() { return 0; }

// No title yet: the root task waits one frame at a time.
void title_task(void*) {
  for (;;) task_sleep(1);
}

void area_warp_prepare(int32_t, int32_t) {}
