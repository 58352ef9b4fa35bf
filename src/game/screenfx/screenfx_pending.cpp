/*
 * Defines a one-argument screfc_load_set whose empty body ignores its value.
 */
#include "game/screenfx/screenfx_services.h"

void screfc_load_set(uint32_t) {}
