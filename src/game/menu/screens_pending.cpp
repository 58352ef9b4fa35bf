#include "class/c_task.h"
#include "game/menu/menu_services.h"

MessageScreen g_MessageScreen;
uint32_t g_OptionsMenuFlags = 0;

void options_menu_open(int32_t) {}
int32_t options_menu() { return 0; }
void options_menu_reset() {}
void upgrade_screen_init() {}
int32_t upgrade_screen() { return 0; }
int32_t message_screen() { return 0; }
int32_t svld_screen_boot() { return 0; }
int32_t svld_screen_save() { return 0; }
int32_t svld_screen_title() { return 0; }
void results_tally() {}
int32_t results_screen() { return 1; }

// No title yet: the root task waits one frame at a time.
void title_task(void*) {
  for (;;) task_sleep(1);
}

void area_warp_prepare(int32_t, int32_t) {}
