#pragma once
// The two music and voice stream channels, as the loader sees them: the stream player's
// handles, of which a freshly started one holds the disc until it has been found ready.

// The channels' per-frame status poll: a started stream whose input buffer the player reports
// safe is ready.
void stream_poll();
// False while a playing channel is still filling its buffer (started and not yet polled ready).
bool stream_none_starting();
