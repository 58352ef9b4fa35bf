// The in-game menu's one record, on its own so that the map-data chunk's registration (which
// writes the bound map into it) links without the menu's run and drawing.
#include "game/menu/ingame_menu.h"

IngameMenu g_IngameMenu;
