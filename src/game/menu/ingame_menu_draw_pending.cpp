#include "game/menu/ingame_menu.h"

void ingame_menu_draw() {}
void ingame_menu_layout_reset() {}
