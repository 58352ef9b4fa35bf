#include "game/menu/menu_services.h"

void ingame_menu_bind_data(uint32_t) {}
