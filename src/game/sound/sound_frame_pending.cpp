#include "game/sound/sound_services.h"

void snd_control(int32_t) {}
void stream_init(int32_t) {}
void bgm_channel_update() {}
void snd_frame() {}
