#pragma once
// Services of the sound manager that take loaded chunks (console addresses).
#include <cstdint>

struct ResourceChunkHeader;

void se_ambient_set(uint32_t data);
void snd_area_settings_load(uint32_t data);
// Starts a bank transfer; se_bank_load then steps it, non-zero while it is in progress.
void se_bank_transfer(const ResourceChunkHeader* header, uint32_t data, int32_t dynamic);
int32_t se_bank_load();
// The driver's wait step between bank-load steps.
void snd_driver_wait();

// The sound manager's command switch: 0 initialise, 1 allocate the transfer buffers.
void snd_control(int32_t command);
// Creates the two stream channel handles and resets their state.
void stream_init(int32_t mode);
// Last step of the frame: the two music channels' command records.
void bgm_channel_update();
// Last step of the frame end: kept loops, this frame's effect requests, the music service.
void snd_frame();
