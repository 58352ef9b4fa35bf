#include "game/sound/stream_channel.h"

void stream_poll() {}
bool stream_none_starting() { return true; }
