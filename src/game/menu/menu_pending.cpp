#include "game/menu/menu_services.h"

void svld_data_add(uint32_t, uint32_t) {}
void ingame_menu_bind_data(uint32_t) {}
