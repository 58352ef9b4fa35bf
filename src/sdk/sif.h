#pragma once
// The sub-processor interface answered in place: remote calls to the sound driver's two servers
// become direct calls, module loads and reboots succeed at once, transfers are copies inside
// console memory and the sub-processor heap is handed out from the sub-processor region.
//
// Client records, buffers and transfer addresses are console addresses. Threads: the main
// thread and the emulated console threads, one at a time (the hand-over), so no lock.
#include <cstdint>

inline constexpr uint32_t kSifQueueServer = 0x77777777;
inline constexpr uint32_t kSifDirectServer = 0x77777778;
inline constexpr uint32_t kSifSoundLayerServer = 0x77777779;
// The client record's tenth word: the server link the bind loops wait on.
inline constexpr uint32_t kSifClientLinkOffset = 9 * 4;

// The driver's two servers as the calls reach them. The driver registers them at start (it
// sits above this library).
struct SifDriverServers {
  int32_t (*queue_command)(uint32_t command, uint32_t send, uint32_t send_size) = nullptr;
  void (*queue_run)() = nullptr;
  // The console address of the reply, or 0.
  uint32_t (*rpc_dispatch)(uint32_t command, uint32_t send, uint32_t send_size) = nullptr;
};
void SifSetDriverServers(const SifDriverServers& servers);

using SifEndFunction = void (*)(uint32_t parameter);

// One sceSifSetDma entry, as the game lays it out.
struct SifDmaEntry {
  uint32_t source;
  uint32_t destination;
  uint32_t size;
  uint32_t mode;
};
static_assert(sizeof(SifDmaEntry) == 16);

void sceSifInitRpc(uint32_t mode);
int32_t sceSifInitIopHeap();
int32_t sceSifBindRpc(uint32_t client, uint32_t server, int32_t mode);
int32_t SifInvokeRpc(uint32_t client, uint32_t command, int32_t mode, uint32_t send,
                     uint32_t send_size, uint32_t receive, uint32_t receive_size,
                     SifEndFunction end, uint32_t end_parameter);
int32_t SifIsRpcBusy(uint32_t client);
void sceSifSetRpcQueue(uint32_t queue, int32_t thread);
void sceSifRegisterRpc(uint32_t server, uint32_t id, void* handler, uint32_t buffer, uint32_t a,
                       uint32_t b, uint32_t queue);
void SifServeRpcQueue(uint32_t queue);
int32_t sceSifLoadModule(const char* path, int32_t argument_length, const char* arguments);
int32_t sceSifLoadFileReset();
int32_t SifIopReboot(const char* image);
int32_t SifIopIsReady();
uint32_t sceSifSetDma(const SifDmaEntry* entries, int32_t count);
uint32_t SifUnimplemented275(const SifDmaEntry* entries, int32_t count);
int32_t SifGetDmaStatus(uint32_t id);
int32_t SifGetDmaStatusAlt(uint32_t id);
// A console address in the sub-processor region, or 0 when the block does not fit.
uint32_t sceSifAllocIopHeap(uint32_t size);
void SifFreeIopHeapAll();
uint32_t SifIopHeapBlockCount();
// The bound clients (console addresses, 0 until bound), for tests.
uint32_t SifClientSlotA();
uint32_t SifClientSlotB();
// Unbinds both slots and detaches the servers (tests).
void SifReset();
