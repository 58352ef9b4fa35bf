/*
 * Defines mc_init with an empty body, so calling it changes nothing.
 */
#include "game/menu/menu_services.h"

void mc_init() {}
