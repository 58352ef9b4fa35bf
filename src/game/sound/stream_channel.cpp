#include "game/sound/stream_channel.h"

#include "sdk/stream_player.h"

namespace {

bool StillStarting(const AdxtHandle* h) {
  return h->channel < kAdxtStreamChannels && h->status == kAdxtStatPlaying && h->starting;
}

}  // namespace

void stream_poll() {
  for (AdxtHandle* h : AdxtOpenHandles())
    if (StillStarting(h) && ADXT_IsIbufSafety(h) != 0) h->starting = false;
}

bool stream_none_starting() {
  for (const AdxtHandle* h : AdxtOpenHandles())
    if (StillStarting(h)) return false;
  return true;
}
