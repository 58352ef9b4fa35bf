// libFuzzer target over archive streaming and the loader's sector cache: three area files of
// fuzzed contents under a data folder of its own, then a list of operations on the loader and
// on archive streams, each an op byte and its fixed-size arguments (missing bytes read as 0):
// requests raw and through the LINK callbacks, synchronous reads, prefetches added, cancelled,
// switched off and on, prefetch areas lent, dropped and given back, the resident top rising
// over the cache, blocks taken by hand, service steps, and streams opened, sought and read
// whole sectors at a time. The service then runs until idle. Every allocation the callbacks hand
// out lies between guard bytes that must come through untouched.
//
// Input: for each of the three files a flags byte (bit 0: present, bit 1: a LINK container,
// whose first bytes the target makes "LINK" with at least one header), a 24-bit length and a
// 16-bit piece length, then the piece, repeated to the length. The operations follow.
#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "base/heap.h"
#include "class/c_system.h"
#include "emu/memory/console_memory.h"
#include "emu/memory/memory_map.h"
#include "game/loader/loader.h"
#include "sdk/adxf.h"

namespace {
namespace fs = std::filesystem;

constexpr int32_t kIds[] = {796, 801, 804, 9000};  // area100, area101, area102, no file
constexpr const char* kNames[] = {"area100.ldt", "area101.ldt", "area102.ldt"};
// Three of the loader's 512 KiB pieces: a file may span pieces, and an input writes little.
constexpr uint32_t kMaxFile = 3u << 19;
constexpr uint32_t kCacheBytes = 2u << 20;  // the main cache, below the top of main memory
constexpr uint32_t kArena = 0x01000000;     // the callbacks' allocations
constexpr uint32_t kArenaSize = 0x00800000;
constexpr uint32_t kRawAt = kArena + kArenaSize;  // raw copies and stream reads, up to kMaxFile
constexpr uint32_t kPrefetchArea = 0x02000000;
constexpr uint32_t kPrefetchSize = 0x00200000;
constexpr uint32_t kGuard = 64;
constexpr uint8_t kGuardByte = 0xA5;
constexpr int kMaxOps = 40;
constexpr int kMaxAreas = 8;  // of the loader's 32 slots: a full table stops the game

fs::path g_dir;
bool g_link[3];

struct Reader {
  const uint8_t* p;
  size_t n;
  bool empty() const { return n == 0; }
  uint64_t take(int bytes) {
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) {
      uint64_t b = 0;
      if (n) {
        b = *p++;
        --n;
      }
      v |= b << (8 * i);
    }
    return v;
  }
};

struct Alloc {
  uint32_t at, size;
};
std::vector<Alloc> g_allocs;
uint32_t g_next = kArena;

uint32_t fuzz_alloc(uint32_t size, ResourceChunkHeader*) {
  const uint32_t at = g_next + kGuard;
  if (size > kArenaSize / 2 || at + size + kGuard > kArena + kArenaSize) return kLoaderSkipBit;
  std::memset(emu::to_ptr<uint8_t>(g_next), kGuardByte, kGuard);
  std::memset(emu::to_ptr<uint8_t>(at + size), kGuardByte, kGuard);
  g_allocs.push_back({at, size});
  g_next = (at + size + 15) & ~15u;
  return at;
}
int32_t fuzz_reg(uint32_t, ResourceChunkHeader*) { return 1; }

void check_guards() {
  for (const Alloc& a : g_allocs) {
    const uint8_t* before = emu::to_ptr<uint8_t>(a.at - kGuard);
    const uint8_t* after = emu::to_ptr<uint8_t>(a.at + a.size);
    for (uint32_t i = 0; i < kGuard; ++i)
      if (before[i] != kGuardByte || after[i] != kGuardByte) __builtin_trap();
  }
}

// Each file as last written (absent when not present): a file the next input leaves as it was
// is not written again, as most mutations change only the operations.
struct Written {
  bool present = false;
  std::vector<uint8_t> bytes;
};
Written g_written[3];

void write_files(Reader& in) {
  static std::vector<uint8_t> bytes;
  for (int f = 0; f < 3; ++f) {
    const uint8_t flags = uint8_t(in.take(1));
    const uint32_t length = std::min<uint32_t>(uint32_t(in.take(3)), kMaxFile);
    const size_t piece = std::min<size_t>(size_t(in.take(2)), in.n);
    bytes.clear();
    if (flags & 1) {
      // The piece repeated to the length, by doubling copies rather than byte by byte.
      bytes.resize(length);
      size_t filled = std::min<size_t>(piece, length);
      if (filled) std::memcpy(bytes.data(), in.p, filled);
      while (filled && filled < length) {
        const size_t n = std::min<size_t>(filled, length - filled);
        std::memcpy(bytes.data() + filled, bytes.data(), n);
        filled += n;
      }
    }
    in.p += piece;
    in.n -= piece;
    g_link[f] = (flags & 3) == 3;
    if (g_link[f]) {
      if (bytes.size() < 24) bytes.resize(24);
      std::memcpy(bytes.data(), "LINK", 4);
      bytes[4] = std::max<uint8_t>(bytes[4], 1);
    }
    Written& last = g_written[f];
    const bool present = flags & 1;
    if (present == last.present && (!present || bytes == last.bytes)) continue;
    const fs::path path = g_dir / "Area" / kNames[f];
    if (present)
      std::ofstream(path, std::ios::binary)
          .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    else
      fs::remove(path);
    last.present = present;
    last.bytes.swap(bytes);
  }
}

// The system object as the run's first carve of the static-data region left it.
SystemObject g_fresh_system;
bool g_carved = false;

void start_loader() {
  // Main memory's pages back, zero, but for the main cache's, which are zeroed in place: the
  // cache build touches every one of its pages, and faulting them in afresh per input was most
  // of the run. The system blocks and the loader's read buffers are carved from the
  // static-data region once for the run, as carving them anew per input touched megabytes of
  // fresh pages too; the heap in them starts empty again.
  constexpr uint32_t kKept = kCacheBytes + 0x1000;
  uint8_t* main = emu::g_console_base + emu::kMainBase;
  if (madvise(main, emu::kMainSize - kKept, MADV_DONTNEED) != 0)
    std::memset(main, 0, emu::kMainSize - kKept);
  std::memset(main + emu::kMainSize - kKept, 0, kKept);
  if (!g_carved) {
    emu::mem_clear_all();
    g_Loader.read_buffer[0] = g_Loader.read_buffer[1] = 0;
    g_System = SystemObject{};
    if (!sys_static_blocks_init()) __builtin_trap();
    g_fresh_system = g_System;
    g_carved = true;
  }
  g_System = g_fresh_system;
  std::memset(emu::to_ptr(g_SysBlocks.system_heap_buffer), 0, kSystemHeapSize);
  heap_init(g_System.system_heap.get(), emu::to_ptr(g_SysBlocks.system_heap_buffer),
            kSystemHeapSize);
  // A main cache of two MiB below the top of main memory, more than the largest file: the cache
  // build marks every quadword of it, and 18 MiB of that per input, or even 6, would be most of
  // the run.
  g_System.resident_top = emu::kMainBase + emu::kMainSize - kCacheBytes;
  loader_init();
  loader_cache_build();
  g_allocs.clear();
  g_next = kArena;
}

void stream_reads(Reader& in) {
  AdxfHandle* h = ADXF_OpenAfs(0, kIds[in.take(1) % 4]);
  const int32_t sectors = ADXF_GetFsizeSct(h);
  ADXF_Seek(h, int32_t(in.take(2) % uint64_t(sectors + 2)), int32_t(in.take(1) % 3));
  const int32_t count = int32_t(in.take(1) % 16);
  ADXF_SetReqRdSct(h, count);
  ADXF_ReadNw(h, count, emu::to_ptr<uint8_t>(kRawAt));
  if (in.take(1) & 1) ADXF_StopNw(h);
  ADXF_GetStat(h);
  ADXF_Close(h);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // A memory-backed folder where there is one: each input writes up to three files of
  // megabytes.
  char pattern[] = "/dev/shm/vdr3_stream_fuzz_XXXXXX";
  char fallback[] = "/tmp/vdr3_stream_fuzz_XXXXXX";
  const char* made = mkdtemp(pattern);
  if (!made) made = mkdtemp(fallback);
  if (!made) return 0;
  g_dir = made;
  fs::create_directories(g_dir / "Area");
  setenv("VDR3_DATA", g_dir.c_str(), 1);
  std::atexit([] {
    std::error_code ec;
    fs::remove_all(g_dir, ec);
  });
  setenv("VDR3_HEADLESS", "1", 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (g_dir.empty()) return 0;
  Reader in{data, size};
  write_files(in);
  start_loader();
  int areas = 0;
  for (int op = 0; op < kMaxOps && !in.empty(); ++op) {
    const uint8_t code = uint8_t(in.take(1));
    const int f = int(in.take(1) % 4);
    const int32_t id = kIds[f];
    switch (code % 13) {
      case 0:
        loader_request_id(id, kRawAt, nullptr, nullptr);
        break;
      case 1:
        // Through the callbacks only a LINK container may go: anything else stops the game.
        if (f < 3 && g_link[f]) loader_request(id, fuzz_reg, fuzz_alloc);
        break;
      case 2:
        if (!loader_busy()) loader_read_sync(id, kRawAt);
        break;
      case 3:
        loader_prefetch_add(id);
        break;
      case 4:
        loader_prefetch_cancel(id);
        break;
      case 5:
        if (areas < kMaxAreas) {
          ++areas;
          const uint32_t at = kPrefetchArea + uint32_t(in.take(2) % (kPrefetchSize / 2));
          loader_prefetch_register(at, uint32_t(in.take(3) % (kPrefetchArea + kPrefetchSize - at)));
        }
        break;
      case 6:
        if (in.take(1) & 1)
          loader_prefetch_area_drop(g_Loader.areas[0].base);
        else
          loader_prefetch_area_reset(g_Loader.areas[0].base);
        break;
      case 7:
        if (in.take(1) & 1)
          loader_prefetch_enable();
        else
          loader_prefetch_disable();
        break;
      case 8:
        for (uint64_t n = in.take(1) % 64 + 1; n; --n) loader_service();
        break;
      case 9:
        loader_close_current();
        break;
      case 10:
        // The resident top rises, up to past the end of main memory.
        sys_set_resident_top(g_System.resident_top + uint32_t(in.take(2)) * 1024);
        break;
      case 11: {
        const uint32_t first = uint32_t(in.take(2)), count = uint32_t(in.take(2));
        loader_cache_alloc(id, first, count);
        break;
      }
      default:
        stream_reads(in);
        break;
    }
  }
  for (int steps = 0; steps < 4000 && (loader_busy() || loader_prefetch_busy()); ++steps)
    loader_service();
  check_guards();
  AdxfCloseOpenHandles();
  return 0;
}
