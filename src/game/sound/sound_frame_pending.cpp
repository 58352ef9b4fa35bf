/*
 * Gives the frame's music channel step an empty body, so calling it changes nothing.
 */
#include "game/sound/sound_services.h"

void bgm_channel_update() {}
