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
