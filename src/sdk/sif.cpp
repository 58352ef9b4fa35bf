/*
 * Carries out sub-processor requests inside the call that makes them, so a request has finished
 * when its caller gets control back. Binding stores a client's address in one of two slots, and a
 * later remote call picks its server by comparing its client with those slots, so the bind has to
 * come first. The server functions come from SifSetDriverServers; while one is null, its call does
 * nothing. Transfers and replies share one range-checked copy. The heap is a separate piece of
 * state, a rising top address that is only ever reset as a whole.
 */
#include "sdk/sif.h"

#include <cstring>
#include <vector>

#include "diag/dbg_output.h"
#include "emu/memory/console_memory.h"

namespace {

constexpr char kSource[] = "libsif";
// Compared with the upper half of a queue command: 0x00ff0000 >> 16 is 0x00ff, which makes the
// queue run.
constexpr uint32_t kEndOfBatch = 0x00ff;
constexpr uint32_t kHeapAlign = 64;
constexpr int kLineHeapFull = 300;
constexpr int kLineDmaRange = 301;
constexpr int kLineReplyRange = 302;

struct HeapBlock {
  uint32_t address;
  uint32_t size;
};

SifDriverServers g_servers;
uint32_t g_slot_a = 0;
uint32_t g_slot_b = 0;
std::vector<HeapBlock> g_heap_blocks;
// Next free heap address. It stays a multiple of 64 above the region's base because sizes are
// rounded up before being added.
uint32_t g_heap_top = emu::kIopBase;

// Copies inside console memory only; anything else is reported once and skipped.
void CopyChecked(uint32_t destination, uint32_t source, uint32_t size, int line) {
  // Leaves before the range check, so an empty copy is not reported whatever its addresses are.
  if (size == 0) return;
  if (!emu::mem_range_ok(source, size) || !emu::mem_range_ok(destination, size)) {
    DbgReportOnce(kSource, line);
    return;
  }
  // Source and destination may overlap, since both lie in the same console memory; memcpy would
  // not allow that.
  std::memmove(emu::to_ptr(destination), emu::to_ptr(source), size);
}

}  // namespace

void SifSetDriverServers(const SifDriverServers& servers) { g_servers = servers; }

void sceSifInitRpc(uint32_t) { DbgPrintTaggedFiltered("SIF", "sceSifInitRpc\n"); }

int32_t sceSifInitIopHeap() {
  DbgPrintTaggedFiltered("SIF", "sceSifInitIopHeap\n");
  return 0;
}

int32_t sceSifBindRpc(uint32_t client, uint32_t server, int32_t mode) {
  DbgPrintTaggedFiltered("SIF", "sceSifBindRpc\n");
  if (mode != 0) DbgReportOnce(kSource, 44);
  if (server == kSifQueueServer)
    g_slot_a = client;
  else if (server == kSifDirectServer)
    g_slot_b = client;
  else
    DbgReportOnce(kSource, 54);
  // Writes 1 into the client's link word even when the server is neither of the two known ones; a
  // loop waiting for that word to change would otherwise never end.
  const uint32_t link = client + kSifClientLinkOffset;
  if (client != 0 && emu::mem_range_ok(link, 4)) {
    const uint32_t one = 1;
    std::memcpy(emu::to_ptr(link), &one, sizeof one);
  }
  return 0;
}

// Runs the request synchronously. The queue server only takes commands, with no reply copied back;
// the direct server returns a reply address, from which receive_size bytes are copied.
int32_t SifInvokeRpc(uint32_t client, uint32_t command, int32_t, uint32_t send, uint32_t send_size,
                     uint32_t receive, uint32_t receive_size, SifEndFunction end,
                     uint32_t end_parameter) {
  if (client != 0 && client == g_slot_a) {
    if (g_servers.queue_command) g_servers.queue_command(command, send, send_size);
    if ((command >> 16) == kEndOfBatch && g_servers.queue_run) g_servers.queue_run();
  } else if (client != 0 && client == g_slot_b) {
    const uint32_t reply =
        g_servers.rpc_dispatch ? g_servers.rpc_dispatch(command, send, send_size) : 0;
    if (receive != 0 && reply != 0) CopyChecked(receive, reply, receive_size, kLineReplyRange);
  } else {
    // An unbound client ends here, so its end function is not called.
    return 0;
  }
  // Called last, so the end function already finds the reply in the receive buffer.
  if (end != nullptr) end(end_parameter);
  return 0;
}

int32_t SifIsRpcBusy(uint32_t) { return 0; }

void sceSifSetRpcQueue(uint32_t, int32_t) { DbgPrintTaggedFiltered("Sif", "sceSifSetRpcQueue\n"); }

void sceSifRegisterRpc(uint32_t, uint32_t, void*, uint32_t, uint32_t, uint32_t, uint32_t) {
  DbgPrintTaggedFiltered("Sif", "sceSifRegisterRpc\n");
}

void SifServeRpcQueue(uint32_t) {}

int32_t sceSifLoadModule(const char* path, int32_t, const char*) {
  DbgPrintTaggedFiltered("Sif", "sceSifLoadModule %s\n", path ? path : "");
  return 0;
}

int32_t sceSifLoadFileReset() {
  DbgPrintTaggedFiltered("Sif", "sceSifLoadFileReset\n");
  return 0;
}

int32_t SifIopReboot(const char*) { return 1; }
int32_t SifIopIsReady() { return 1; }

uint32_t sceSifSetDma(const SifDmaEntry* entries, int32_t count) {
  DbgPrintTaggedFiltered("Sif", "sceSifSetDma len:%d\n", count);
  if (entries == nullptr || count <= 0) return 1;
  if (entries[0].mode != 0) DbgReportOnce(kSource, 258);
  if (count != 1) DbgReportOnce(kSource, 261);
  // Entries are copied in order, so a later one can read what an earlier one wrote.
  for (int32_t i = 0; i < count; ++i) {
    const SifDmaEntry& e = entries[i];
    DbgPrintTaggedFiltered("Sif", "\tdata:%x addr:%x size:%x mode:%x\n", e.source, e.destination,
                           e.size, e.mode);
    CopyChecked(e.destination, e.source, e.size, kLineDmaRange);
  }
  return 1;
}

uint32_t SifUnimplemented275(const SifDmaEntry*, int32_t) {
  DbgReportOnce(kSource, 275);
  return 0;
}

int32_t SifGetDmaStatus(uint32_t) { return -1; }
int32_t SifGetDmaStatusAlt(uint32_t) { return -1; }

uint32_t sceSifAllocIopHeap(uint32_t size) {
  DbgPrintTaggedFiltered("Sif", "sceSifAllocIopHeap (%x)\n", size);
  // Rounds up to 64 bytes: 100 becomes 163, then 128 once the low six bits are cleared. The sum is
  // 64-bit so that a size near the 32-bit limit cannot wrap and appear to fit.
  const uint64_t rounded = (uint64_t(size) + kHeapAlign - 1) & ~uint64_t(kHeapAlign - 1);
  const uint64_t end = uint64_t(emu::kIopBase) + emu::kIopSize;
  if (uint64_t(g_heap_top) + rounded > end) {
    DbgReportOnce(kSource, kLineHeapFull);
    return 0;
  }
  const uint32_t address = g_heap_top;
  g_heap_top = uint32_t(g_heap_top + rounded);
  // Keeps the size asked for, not the rounded one.
  g_heap_blocks.push_back({address, size});
  return address;
}

// Later allocations start again from the base, so addresses handed out before this call will be
// given out again.
void SifFreeIopHeapAll() {
  g_heap_blocks.clear();
  g_heap_top = emu::kIopBase;
}

uint32_t SifIopHeapBlockCount() { return uint32_t(g_heap_blocks.size()); }
uint32_t SifClientSlotA() { return g_slot_a; }
uint32_t SifClientSlotB() { return g_slot_b; }

// The heap is left as it is; SifFreeIopHeapAll resets that.
void SifReset() {
  g_slot_a = 0;
  g_slot_b = 0;
  g_servers = SifDriverServers{};
}
