#include "game/sound/sound_services.h"

void stream_init(int32_t) {}
void bgm_channel_update() {}
