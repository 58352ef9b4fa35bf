#pragma once
// The in-process sound driver's two remote-call servers and its bank record, as the
// sub-processor calls and the sound chip reach them. Buffers are console addresses.
#include <cstddef>
#include <cstdint>

// The queued-command server (0x77777777): stores a command in the filling bank; the command
// 0xff0000 closes the batch. Returns 0.
int32_t drv_queue_command(uint32_t command, uint32_t send, uint32_t send_size);
// Runs the ready bank's commands through their handlers.
void drv_queue_run();
// The direct server (0x77777778): runs the command at once; the console address of its reply.
uint32_t drv_rpc_dispatch(uint32_t command, uint32_t send, uint32_t send_size);
// Hands the two servers to the sub-processor calls.
void drv_register_sif_servers();

// One sample of a loaded bank.
struct SoundBankSample {
  uint32_t start;  // in sound memory
  uint8_t rest[16];
};
static_assert(sizeof(SoundBankSample) == 20);

// The driver's record of a sound bank loaded into memory; the sound chip reads the sample
// count and the sample entries.
struct SoundBankRecord {
  uint8_t head[0x24];
  uint8_t sample_count;
  uint8_t middle[0x54 - 0x25];
  SoundBankSample samples[1];
};
static_assert(offsetof(SoundBankRecord, sample_count) == 0x24);
static_assert(offsetof(SoundBankRecord, samples) == 0x54);
