// The driver's two servers: the double-banked command queue and the direct dispatch.
#include <cstring>

#include "DRIVER/drv_commands.h"
#include "DRIVER/drv_state.h"
#include "diag/dbg_output.h"
#include "emu/memory/console_memory.h"
#include "sdk/sif.h"

namespace {

constexpr uint32_t kEndMarker = 0xff;

DrvState* g_state = nullptr;
uint32_t g_generation = 0;

void carve() {
  g_state = emu::console_static<DrvState>(1);
  g_generation = emu::console_static_generation();
  // The banks must start out different; swapping only exchanges the two indices, so they stay
  // different.
  if (g_state != nullptr) g_state->running_bank = 1;
}

// The block a command brings, or zeros when it brings none (or one outside console memory).
const uint8_t* block_of(uint32_t send) {
  static const uint8_t kZeros[kDrvBlockBytes] = {};
  if (send == 0) return kZeros;
  if (!emu::mem_range_ok(send, kDrvBlockBytes)) {
    DbgReportOnce(drv::kSource, drv::kLineAssert);
    return kZeros;
  }
  return emu::to_ptr<const uint8_t>(send);
}

// Empties both banks but leaves the filling and running indices alone.
void clear_banks(DrvState& s) {
  for (DrvQueueBank& b : s.banks) {
    std::memset(b.entries, 0, sizeof b.entries);
    b.count = 0;
  }
}

void swap_banks(DrvState& s) {
  std::swap(s.filling, s.running_bank);
}

}  // namespace

DrvState& drv_state() {
  // A changed generation means console memory was reset and the old pointer is stale, so a
  // reference must not be kept across a reset.
  if (g_state == nullptr || g_generation != emu::console_static_generation()) carve();
  return *g_state;
}

int32_t drv_queue_command(uint32_t command, uint32_t send, uint32_t) {
  DrvState& s = drv_state();
  if ((command >> 16) == kEndMarker) {
    // Swapping during a run would send new commands into the bank being read, so the swap waits
    // for the end of drv_queue_run.
    if (s.running) {
      s.swap_pending = 1;
      return 0;
    }
    swap_banks(s);
    // The bank that now fills may still hold a batch that was never run; it is dropped here.
    s.banks[s.filling].count = 0;
    s.swap_pending = 0;
    return 0;
  }
  DrvQueueBank& bank = s.banks[s.filling];
  // The 257th command of a batch is dropped, and the answer is still 0.
  if (bank.count >= kDrvQueueEntries) {
    DbgPrintf("Sound Driver:Queue Command Over.\n");
    return 0;
  }
  DrvQueueEntry& e = bank.entries[bank.count++];
  e.code = command;
  // The block is copied in full, so the caller may reuse its buffer before the command runs.
  std::memcpy(e.block, block_of(send), kDrvBlockBytes);
  return 0;
}

void drv_queue_run() {
  DrvState& s = drv_state();
  s.running = 1;
  DrvQueueBank& bank = s.banks[s.running_bank];
  // The count is read again each step: a reset may empty the bank under way.
  for (uint32_t i = 0; i < bank.count; ++i) {
    if (s.reset_pending) {
      clear_banks(s);
      s.reset_pending = 0;
      break;
    }
    const DrvQueueEntry& e = bank.entries[i];
    drv::run_queued(e.code, e.block);
  }
  // Emptied so that another run without a new batch repeats nothing.
  bank.count = 0;
  s.running = 0;
  // A batch closed during this run becomes the ready bank here and waits for the next run.
  if (s.swap_pending) {
    swap_banks(s);
    s.swap_pending = 0;
  }
}

uint32_t drv_rpc_dispatch(uint32_t command, uint32_t send, uint32_t) {
  // A send address outside console memory also reads as zeros, but still counts as a block sent.
  return drv::run_direct(command, block_of(send), send != 0);
}

void drv_queue_reset() {
  DrvState& s = drv_state();
  if (s.running) {
    s.reset_pending = 1;
    return;
  }
  clear_banks(s);
  s.running = s.swap_pending = s.reset_pending = 0;
}

void drv_register_sif_servers() {
  SifDriverServers servers;
  servers.queue_command = drv_queue_command;
  servers.queue_run = drv_queue_run;
  servers.rpc_dispatch = drv_rpc_dispatch;
  SifSetDriverServers(servers);
}
