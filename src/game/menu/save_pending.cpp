/*
 * Defines options_apply_saved with an empty body: calling it changes nothing.
 */
#include "game/menu/menu_services.h"

void options_apply_saved(const OptionSettings*) {}
