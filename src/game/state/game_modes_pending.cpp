// Stand-ins until the in-area modes and the menu buttons are built: no button opens a screen and
// no mode's handler runs, so a set mode takes no frame and never ends by itself.
#include "game/record/game_modes.h"

void game_menu_buttons() {}
int32_t game_area_modes() { return 0; }
