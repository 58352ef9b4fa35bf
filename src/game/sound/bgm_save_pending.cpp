/*
 * Saves the area flags as zeros and ignores them on load.
 */
#include <cstring>

#include "game/sound/sound_services.h"

void bgm_area_flags_save(uint8_t* block) { std::memset(block, 0, kBgmAreaFlagBytes); }
void bgm_area_flags_load(const uint8_t*) {}
