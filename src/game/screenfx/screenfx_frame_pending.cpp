/*
 * Defines three screen filter functions with empty bodies, so calls change nothing.
 */
#include "game/screenfx/screenfx_services.h"

void screfc_filter_reset() {}
void screfc_shake_apply() {}
void screfc_filter_frame() {}
