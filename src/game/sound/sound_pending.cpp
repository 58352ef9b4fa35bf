/*
 * Gives the bank-load and area sound services bodies that do nothing; se_bank_load answers 0.
 */
#include "game/sound/sound_services.h"

void se_ambient_set(uint32_t) {}
void snd_area_settings_load(uint32_t) {}
void se_bank_transfer(const ResourceChunkHeader*, uint32_t, int32_t) {}
int32_t se_bank_load() { return 0; }
void snd_driver_wait() {}
