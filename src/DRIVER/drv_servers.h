#pragma once
// The in-process sound driver's two remote-call servers and its bank registration record, as the
// sub-processor calls reach them. Buffers are console addresses. The driver runs no thread of
// its own: every command runs inside the game thread's remote call.
#include <cstddef>
#include <cstdint>

// The queued-command server (0x77777777): stores a command in the filling bank; the command
// 0xff0000 closes the batch. Returns 0.
int32_t drv_queue_command(uint32_t command, uint32_t send, uint32_t send_size);
// Runs the ready bank's commands through their handlers.
void drv_queue_run();
// The direct server (0x77777778): runs the command at once; the console address of its reply
// (the result word or an answer area), 0 for a command that gives no answer.
uint32_t drv_rpc_dispatch(uint32_t command, uint32_t send, uint32_t send_size);
// Hands the two servers to the sub-processor calls.
void drv_register_sif_servers();

inline constexpr uint32_t kDrvBankSlots = 32;
inline constexpr uint32_t kDrvVoices = 48;
inline constexpr uint32_t kDrvBlockBytes = 800;
// The bank header buffer on the sound side: a registered header must lie inside it.
inline constexpr uint32_t kDrvHeaderBufferBytes = 0x2000;

// The registration record that command 0x09 copies into its slot (176 bytes). The loader names
// the bank in the first bytes; the words are console addresses or sound-memory addresses.
struct SoundBankRecord {
  char name[128];
  uint32_t header;     // console address of the bank header, 0 when the slot holds no bank
  uint32_t second;     // a second sound-side buffer
  uint32_t body_base;  // sound-memory address of the bank body
  uint32_t words[7];
  uint8_t bytes[4];
  uint32_t status;  // the answer of command 0x12
};
static_assert(sizeof(SoundBankRecord) == 176);
inline constexpr uint32_t kDrvClearedBodyBase = 0x5010;
