// The options menu's plain forms, on the one options record.
#include "game/menu/options_menu.h"

void options_menu_open(int32_t from_title) { options_menu_open(&g_OptionsRecord, from_title); }
int32_t options_menu() { return options_menu(&g_OptionsRecord); }
void options_menu_reset() { options_menu_reset(&g_OptionsRecord); }
