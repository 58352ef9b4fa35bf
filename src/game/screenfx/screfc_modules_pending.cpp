/*
 * Does nothing for the module-list calls: find and add return null, the rest are empty.
 */
#include "game/screenfx/screenfx_services.h"

void screfc_reset() {}
void screfc_draw() {}
PostEffectModule* screfc_find_module(int32_t, PostEffectModule*) { return nullptr; }
PostEffectModule* screfc_add_module(int32_t, int32_t) { return nullptr; }
void screfc_remove_module(PostEffectModule*) {}
