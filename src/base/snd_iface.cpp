// The game side of the sound driver (its source file's name stands in its reports).
#include "base/snd_iface.h"

#include <cstdio>
#include <cstring>

#include "diag/dbg_output.h"
#include "emu/kernel/emu_kernel.h"
#include "emu/memory/console_memory.h"
#include "sdk/sif.h"

namespace {

constexpr const char* kSource = "base\\mxsnd_e";
constexpr int kLineBusy = 218;
constexpr uint32_t kClientBytes = 64;
constexpr uint32_t kArgAreaBytes = 136;
constexpr uint32_t kBankArgBytes = 176;
constexpr uint32_t kDmaMaxSize = 0xffff0;
// The replacements answer at once; a bound keeps a refusal from hanging the game.
constexpr int kRetries = 1000;

constexpr uint32_t kParams[kSndModuleParamCount] = {0x1ffff, 0x1fffff, 1, 0x1047, 27,
                                                    27,      27,       27, 23,    0};

struct RingEntry {
  uint32_t code;
  uint8_t block[kSndBlockBytes];
};

struct Iface {
  RingEntry ring[kSndRingEntries];
  uint8_t write;
  uint8_t read;
  uint8_t pad[2];
  uint32_t reply4;
  uint32_t reply16[4];
  uint32_t transfer_busy;
  uint8_t status[kSndStatusBytes];
  uint8_t bank_args[kBankArgBytes];
  uint8_t command_block[kSndBlockBytes];
  uint8_t arg_area[kArgAreaBytes];
  uint8_t queue_client[kClientBytes];
  uint8_t direct_client[kClientBytes];
  uint8_t server_record[kClientBytes];
  uint8_t server_queue[kClientBytes];
  uint8_t server_buffer[kSndBlockBytes];
  uint32_t driver_status;
  uint32_t ee_answer;
  uint32_t music_status;
  uint32_t stream_play_status;
  uint32_t stream_init_status;
  uint32_t disc_status;
  int32_t ring_sema;
  int32_t flush_sema;
};

Iface* g_iface = nullptr;
uint32_t g_generation = 0;
// The two emulated threads; nothing 32-bit points at their records.
ThreadParam g_server_thread;
ThreadParam g_idle_thread;

Iface& io() {
  if (g_iface == nullptr || g_generation != emu::console_static_generation()) {
    g_iface = emu::console_static<Iface>(1);
    g_generation = emu::console_static_generation();
  }
  return *g_iface;
}

uint32_t addr(const void* p) { return emu::to_addr(p); }
uint32_t queue_client() { return addr(io().queue_client); }
uint32_t direct_client() { return addr(io().direct_client); }

void wait_not_busy() {
  while (SifIsRpcBusy(queue_client()) || SifIsRpcBusy(direct_client()))
    DbgReportError(kSource, kLineBusy);
}

void transfer_done(uint32_t bit) { io().transfer_busy &= ~bit; }
void no_hook(uint32_t) {}

uint32_t busy_bit(uint32_t command) { return command == 0x10 ? 1u : 2u; }

void send_ring_entry(RingEntry& e) {
  Iface& s = io();
  const uint32_t command = e.code >> 16;
  const uint32_t block = addr(e.block), reply = addr(&s.reply4);
  switch (command) {
    case 0x00:
    case 0x01:
    case 0x02:
    case 0x12:
    case 0x28:
    case 0x29:
    case 0x2a:
    case 0x2b:
    case 0x2c:
    case 0x2e:
    case 0x31:
      SifInvokeRpc(queue_client(), e.code, 0, block, 0, reply, 4, nullptr, 0);
      break;
    case 0x05:
      SifInvokeRpc(queue_client(), e.code, 0, block, 0, reply, kSndBlockBytes, nullptr, 0);
      break;
    case 0x13:
      SifInvokeRpc(queue_client(), e.code, 0, block, 0, reply, 28, nullptr, 0);
      break;
    case 0x10:
    case 0x11:
      s.transfer_busy |= busy_bit(command);
      SifInvokeRpc(direct_client(), e.code, 0, block, kSndBlockBytes, reply, 4, transfer_done,
                   busy_bit(command));
      break;
    default:
      SifInvokeRpc(queue_client(), e.code, 0, block, kSndBlockBytes, reply, 4, nullptr, 0);
      break;
  }
}

bool bound(const uint8_t* client) {
  uint32_t link;
  std::memcpy(&link, client + kSifClientLinkOffset, 4);
  return link != 0;
}

void bind(uint8_t* client, uint32_t server) {
  for (int i = 0; i < kRetries; ++i) {
    sceSifBindRpc(addr(client), server, 0);
    if (bound(client)) return;
  }
  DbgPrintf("snd_bind_servers: server 0x%x still unbound; going on\n", unsigned(server));
}

void ee_server_thread(void*) {
  Iface& s = io();
  sceSifSetRpcQueue(addr(s.server_queue), 0);
  sceSifRegisterRpc(addr(s.server_record), kSifSoundLayerServer,
                    reinterpret_cast<void*>(&snd_ee_server), addr(s.server_buffer), 0, 0,
                    addr(s.server_queue));
  SifServeRpcQueue(addr(s.server_queue));
}

void idle_thread(void*) {
  for (;;) EmuThreadYield(&g_idle_thread);
}

uint32_t console_stack(uint32_t size) {
  void* p = emu::console_static_bytes(size, 16);
  return p ? emu::to_addr(p) : 0;
}

int32_t make_thread(ThreadParam& record, EmuThreadEntry entry, uint32_t priority,
                    uint32_t stack_size) {
  record = ThreadParam{};
  record.entry = entry;
  record.stack_size = stack_size;
  record.stack_base = console_stack(stack_size);
  record.init_priority = priority;
  return EmuCreateThread(&record);
}

}  // namespace

uint32_t snd_cmd_push(uint32_t code, uint32_t block) {
  if (code == 0 && block == 0) return 0;
  Iface& s = io();
  // One entry stays free, or a full ring would read as empty: send what waits first.
  if ((s.write + 1) % kSndRingEntries == s.read) snd_cmd_flush();
  RingEntry& e = s.ring[s.write];
  e.code = code;
  if (block != 0) {
    if (emu::mem_range_ok(block, kSndBlockBytes))
      std::memcpy(e.block, emu::to_ptr(block), kSndBlockBytes);
    else
      DbgReportOnce(kSource, kLineBusy + 1);
  }
  s.write = uint8_t((s.write + 1) % kSndRingEntries);
  return addr(&s.reply4);
}

void snd_cmd_flush() {
  Iface& s = io();
  if (s.write == s.read) return;
  do {
    while (s.read != s.write) {
      wait_not_busy();
      RingEntry& e = s.ring[s.read];
      send_ring_entry(e);
      std::memset(&e, 0, sizeof e);
      s.read = uint8_t((s.read + 1) % kSndRingEntries);
    }
    wait_not_busy();
    SifInvokeRpc(queue_client(), kSndEndMarker, 0, 0, 0, addr(&s.reply4), 4, nullptr, 0);
    if (s.flush_sema != kEmuNoId) EmuSignalSema(s.flush_sema);
  } while (s.read != s.write);
}

uint32_t snd_rpc_call(uint32_t code, uint32_t block) {
  if (code == 0 && block == 0) return 0;
  Iface& s = io();
  const uint32_t reply = addr(s.reply16);
  const uint32_t command = code >> 16;
  wait_not_busy();
  for (int i = 0; i < kRetries; ++i) {
    int32_t r = 0;
    switch (command) {
      case 0x04:
      case 0x06:
      case 0x07:
      case 0x14:
      case 0x15:
        r = SifInvokeRpc(direct_client(), code, 0, block, kSndBlockBytes, reply, 4, nullptr, 0);
        break;
      case 0x10:
      case 0x11:
        s.transfer_busy |= busy_bit(command);
        r = SifInvokeRpc(direct_client(), code, 0, block, kSndBlockBytes, reply, 4, transfer_done,
                         busy_bit(command));
        break;
      case 0x26:
        r = SifInvokeRpc(direct_client(), code, 0, block, kArgAreaBytes, reply, 4, nullptr, 0);
        break;
      case 0x27:
        r = SifInvokeRpc(direct_client(), code, 0, block, kArgAreaBytes, reply, 4, no_hook, 0);
        break;
      case 0x2c:
        r = SifInvokeRpc(direct_client(), code, 0, 0, 0, reply, 4, nullptr, 0);
        break;
      case 0x31:
        r = SifInvokeRpc(direct_client(), code, 0, 0, 0, reply, 16, nullptr, 0);
        break;
      default:
        return reply;
    }
    if (r == 0) break;
  }
  return reply;
}

int32_t snd_transfer_wait(uint32_t code, int32_t poll) {
  const uint32_t command = code >> 16;
  if (command != 0x10 && command != 0x11) return -1;
  const uint32_t bit = busy_bit(command);
  if (poll == 0)
    while (io().transfer_busy & bit) {
    }
  return int32_t(io().transfer_busy & bit);
}

int32_t snd_dma_transfer(uint32_t source, uint32_t destination, uint32_t size, uint32_t attribute,
                         int32_t mode) {
  if (size > kDmaMaxSize) return -1;
  if (mode != 0 && mode != 1) return -2;
  const SifDmaEntry entry{source, destination, size, attribute};
  EmuWriteBackDataCache();
  uint32_t id = 0;
  for (int i = 0; i < kRetries && id == 0; ++i)
    id = mode == 0 ? sceSifSetDma(&entry, 1) : SifUnimplemented275(&entry, 1);
  if (id == 0) return -3;
  for (int i = 0; i < kRetries; ++i)
    if ((mode == 0 ? SifGetDmaStatus(id) : SifGetDmaStatusAlt(id)) < 0) return 0;
  return -4;
}

void snd_iface_reset() {
  Iface& s = io();
  std::memset(s.bank_args, 0, sizeof s.bank_args);
  std::memset(s.command_block, 0, sizeof s.command_block);
  std::memset(s.arg_area, 0, sizeof s.arg_area);
  std::memset(s.status, 0, sizeof s.status);
  s.reply4 = 0;
  std::memset(s.reply16, 0, sizeof s.reply16);
  s.transfer_busy = 0;
}

void snd_ee_server_start(uint32_t priority, uint32_t stack_size) {
  // It registers the game-side server when it first runs, and ends.
  make_thread(g_server_thread, ee_server_thread, priority, stack_size);
}

void snd_rpc_init(uint32_t, uint32_t stack_size) {
  Iface& s = io();
  std::memset(s.ring, 0, sizeof s.ring);
  s.write = s.read = 0;
  const EmuSemaParam sema{};
  s.ring_sema = EmuCreateSema(&sema);
  s.flush_sema = EmuCreateSema(&sema);
  constexpr uint32_t kIdlePriority = 8;
  const int32_t idle = make_thread(g_idle_thread, idle_thread, kIdlePriority, stack_size);
  if (idle > 0) EmuSuspendThread(idle);
}

int32_t snd_build_module_args(char* out, const uint32_t* params) {
  constexpr int32_t kLimit = 251;
  char text[kSndModuleParamCount * 12] = {};
  int32_t length = 0;
  for (uint32_t i = 0; i < kSndModuleParamCount; ++i) {
    char* at = text + length;
    const size_t room = sizeof text - size_t(length);
    // The words after the third are written in decimal; the last six are 16-bit values.
    const int n = i < 3 ? std::snprintf(at, room, "0x%X", unsigned(params[i]))
                        : std::snprintf(at, room, "%d", int(i < 4 ? params[i] : uint16_t(params[i])));
    length += n + 1;  // each value keeps its NUL
  }
  if (length >= kLimit) return 0;
  std::memcpy(out, text, size_t(length));
  return length;
}

const uint32_t* snd_module_params() { return kParams; }

void snd_bind_servers() {
  Iface& s = io();
  bind(s.queue_client, kSifQueueServer);
  bind(s.direct_client, kSifDirectServer);
}

void snd_status_fetch() {
  Iface& s = io();
  std::memset(s.command_block, 0, sizeof s.command_block);
  const uint32_t area = addr(s.status);
  std::memcpy(s.command_block + 8, &area, 4);
  const uint32_t reply = snd_rpc_call(snd_code(0x04), addr(s.command_block));
  std::memcpy(&s.driver_status, emu::to_ptr(reply), 4);
  if (s.driver_status != 0) snd_dma_transfer(s.driver_status, area, kSndStatusBytes, 0, 0);
}

uint32_t snd_ee_server(uint32_t command, uint32_t block) {
  Iface& s = io();
  if (block == 0 || !emu::mem_range_ok(block, kSndBlockBytes)) return 0;
  auto word = [&](uint32_t n) {
    uint32_t v;
    std::memcpy(&v, emu::to_ptr<uint8_t>(block) + 4 * n, 4);
    return v;
  };
  switch (command) {
    case 1:
      s.ee_answer = kParams[kSndModuleParamCount - 1] == 1
                        ? word(2)
                        : uint32_t(snd_dma_transfer(word(2), word(3), word(4), word(5),
                                                    int32_t(word(6))));
      return addr(&s.ee_answer);
    case 2:
      s.music_status = word(2);
      break;
    case 3:
      s.stream_play_status = word(2);
      break;
    case 4:
      s.stream_init_status = word(2);
      break;
    case 5:
      s.disc_status = word(2);
      break;
    default:
      return 0;
  }
  s.ee_answer = 0;
  return addr(&s.ee_answer);
}

uint32_t snd_status_area() { return addr(io().status); }
uint32_t snd_driver_status_address() { return io().driver_status; }
uint32_t snd_transfer_busy() { return io().transfer_busy; }
uint32_t snd_ring_waiting() {
  const Iface& s = io();
  return (s.write + kSndRingEntries - s.read) % kSndRingEntries;
}
