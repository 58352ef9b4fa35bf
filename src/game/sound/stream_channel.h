#pragma once
// The two music and voice stream channels, as the loader sees them.

// The channels' per-frame status poll.
void stream_poll();
// False while a playing channel is still filling its buffer.
bool stream_none_starting();
