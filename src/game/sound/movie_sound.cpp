/*
 * Holds one global byte that starts at zero.
 */
#include "game/sound/sound_services.h"

uint8_t MovieSoundByte = 0;
