/*
 * Answers the stream calls with constants: stops do nothing, nothing plays, every channel is
 * ready.
 */
#include "game/sound/sound_services.h"

void stream_stop_all() {}
void stream_stop(int32_t) {}
bool stream_is_playing(int32_t) { return false; }
bool stream_is_ready(int32_t) { return true; }
