#include "game/menu/menu_services.h"

void mc_init() {}
void scroll_layers_reset() {}
void scroll_layers_run() {}
