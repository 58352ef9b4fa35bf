#pragma once
// The game side of the sound driver: the 32-entry command ring and its flush, the direct call,
// the transfer-busy word, one sub-processor DMA, and the start-up steps (which the driver
// start-up runs in order). Codes are SoundCommand words (command << 16 | argument); blocks and
// reply areas are console addresses, 0 for none.
#include <cstdint>

inline constexpr uint32_t kSndBlockBytes = 800;
inline constexpr uint32_t kSndRingEntries = 32;
inline constexpr uint32_t kSndStatusBytes = 128;
inline constexpr uint32_t kSndEndMarker = 0xff0000;

inline constexpr uint32_t snd_code(uint32_t command, uint32_t argument = 0) {
  return command << 16 | (argument & 0xffff);
}

// Queues a command (block: 800 bytes copied, or none). The 4-byte reply area, or 0 when both
// arguments are 0. A full ring is flushed first, so no waiting command is lost.
uint32_t snd_cmd_push(uint32_t code, uint32_t block);
// Sends every queued command in ring order, then the end marker: the driver has run them when
// this returns.
void snd_cmd_flush();
// One direct command; the 16-byte reply area (its old contents for a code that is not a direct
// command), 0 when both arguments are 0.
uint32_t snd_rpc_call(uint32_t code, uint32_t block);
// The transfer-busy bit of command 0x10 (bit 0) or 0x11 (bit 1); poll 0 first waits for it to
// clear. -1 for other codes.
int32_t snd_transfer_wait(uint32_t code, int32_t poll);
// 0, or -1 (size above 0xffff0), -2 (mode not 0 or 1), -3 (no transfer started), -4 (it did not
// finish).
int32_t snd_dma_transfer(uint32_t source, uint32_t destination, uint32_t size, uint32_t attribute,
                         int32_t mode);

// Start-up steps.
void snd_iface_reset();
void snd_ee_server_start(uint32_t priority, uint32_t stack_size);
void snd_rpc_init(uint32_t priority, uint32_t stack_size);
// The module's argument string into out (at least 251 bytes): its length, or 0 when it would
// not be below 251.
int32_t snd_build_module_args(char* out, const uint32_t* params);
void snd_bind_servers();
void snd_status_fetch();

// The module parameters: four words, then six 16-bit values.
inline constexpr uint32_t kSndModuleParamCount = 10;
const uint32_t* snd_module_params();

// The game-side server (0x77777779), commands 1-5: the console address of its answer, or 0.
uint32_t snd_ee_server(uint32_t command, uint32_t block);

// The game's copy of the driver's status area, and the driver's own (as answered at start).
uint32_t snd_status_area();
uint32_t snd_driver_status_address();
uint32_t snd_transfer_busy();
// Commands waiting in the ring.
uint32_t snd_ring_waiting();
