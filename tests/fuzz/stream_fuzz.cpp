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
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "base/heap.h"
#include "class/c_system.h"
#include "emu/memory/console_memory.h"
#include "emu/memory/memory_map.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/fuzz_scratch.h"
#include "game/loader/loader.h"
#include "sdk/adxf.h"

namespace {
namespace fs = std::filesystem;

constexpr int32_t kIds[] = {796, 801, 804, 9000};  // area100, area101, area102, no file
constexpr const char* kNames[] = {"area100.ldt", "area101.ldt", "area102.ldt"};
// A 512 KiB piece of the loader's and a quarter more: a file may span pieces, and an input
// writes little (each byte of a file is written, copied and cleared again per input).
constexpr uint32_t kMaxFile = (1u << 19) + (1u << 17);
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

using fuzz::Reader;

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

// Each file as last written, by what made it (absent when not present): a file the next input
// leaves as it was is not built nor written again, as most mutations change only the
// operations. Comparing the recipe, a few bytes, instead of the file of up to 640 KiB it makes
// keeps a run of unchanged files from costing a full compare per input.
struct Written {
  bool present = false;
  bool link = false;
  uint32_t length = 0;
  std::vector<uint8_t> piece;
  size_t size = 0;  // the bytes written
};
Written g_written[3];

void write_file(const fs::path& path, const std::vector<uint8_t>& bytes) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return;
  for (size_t done = 0; done < bytes.size();) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) break;
    done += size_t(n);
  }
  close(fd);
}

// The file a recipe makes: the piece repeated to the length, by doubling copies rather than
// byte by byte; a LINK container starts "LINK" with at least one header.
void build_file(const Written& w, std::vector<uint8_t>& bytes) {
  bytes.assign(w.length, 0);
  size_t filled = std::min<size_t>(w.piece.size(), w.length);
  if (filled) std::memcpy(bytes.data(), w.piece.data(), filled);
  while (filled && filled < w.length) {
    const size_t n = std::min<size_t>(filled, w.length - filled);
    std::memcpy(bytes.data() + filled, bytes.data(), n);
    filled += n;
  }
  if (w.link) {
    if (bytes.size() < 24) bytes.resize(24);
    std::memcpy(bytes.data(), "LINK", 4);
    bytes[4] = std::max<uint8_t>(bytes[4], 1);
  }
}

void write_files(Reader& in) {
  static std::vector<uint8_t> bytes;
  for (int f = 0; f < 3; ++f) {
    const uint8_t flags = uint8_t(in.take(1));
    // Any 24-bit length folds into the cap, so that a mutated length is seldom the largest.
    const uint32_t length = uint32_t(in.take(3)) % (kMaxFile + 1);
    const size_t piece = std::min<size_t>(size_t(in.take(2)), in.n);
    const uint8_t* piece_at = in.p;
    in.p += piece;
    in.n -= piece;
    const bool present = flags & 1;
    g_link[f] = (flags & 3) == 3;
    Written& last = g_written[f];
    // Only the piece's bytes that reach the file take part in it.
    const size_t used = std::min<size_t>(piece, length);
    if (present == last.present &&
        (!present ||
         (g_link[f] == last.link && length == last.length && used == last.piece.size() &&
          (used == 0 || std::memcmp(piece_at, last.piece.data(), used) == 0))))
      continue;
    last.present = present;
    last.link = g_link[f];
    last.length = present ? length : 0;
    last.piece.assign(piece_at, piece_at + (present ? used : 0));
    const fs::path path = g_dir / "Area" / kNames[f];
    if (!present) {
      last.size = 0;
      fs::remove(path);
      continue;
    }
    build_file(last, bytes);
    last.size = bytes.size();
    write_file(path, bytes);
  }
}

// The system object as the run's first carve of the static-data region left it.
SystemObject g_fresh_system;
bool g_carved = false;

// How far the last input's raw copies and stream reads may have reached past kRawAt, its lent
// prefetch areas past kPrefetchArea and its callbacks' allocations past kArena.
uint32_t g_raw_reach = 0;
uint32_t g_prefetch_reach = 0;
uint32_t g_arena_reach = 0;

uint32_t page_end(uint32_t from, uint32_t reach) { return (from + reach + 0xfffu) & ~0xfffu; }

void clear_main_memory() {
  // The regions an input writes (the callbacks' arena, the raw copies', the lent areas', the main
  // cache's) keep their pages and are zeroed in place as far as the last input reached: beyond
  // that they are zero still. Giving their pages back instead made the next input fault every
  // page in afresh (an area's drop reads every quadword of it, a raw copy writes every page of
  // its file), which was most of the run. The rest of main memory, which only a stray write
  // reaches, is given back; its pages are not there, so that costs little.
  constexpr uint32_t kRawEnd = kRawAt + kMaxFile + kLoaderSectorSize;
  static_assert(kRawEnd <= kPrefetchArea);
  constexpr uint32_t kKept = emu::kMainBase + emu::kMainSize - kCacheBytes - 0x1000;
  static_assert(kPrefetchArea + kPrefetchSize <= kKept);
  static_assert(kArena + kArenaSize == kRawAt);
  fuzz::release_console(emu::kMainBase, kArena);
  fuzz::zero_console(kArena, page_end(kArena, g_arena_reach));
  fuzz::zero_console(kRawAt, page_end(kRawAt, g_raw_reach));
  fuzz::release_console(page_end(kRawEnd, 0), kPrefetchArea);
  fuzz::zero_console(kPrefetchArea, page_end(kPrefetchArea, g_prefetch_reach));
  fuzz::release_console(kPrefetchArea + kPrefetchSize, kKept);
  fuzz::zero_console(kKept, emu::kMainBase + emu::kMainSize);
  g_raw_reach = 0;
  g_prefetch_reach = 0;
  g_arena_reach = 0;
}

void start_loader() {
  clear_main_memory();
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
  // Each input writes up to three files of megabytes.
  g_dir = fuzz::scratch_folder("stream");
  if (g_dir.empty()) return 0;
  fs::create_directories(g_dir / "Area");
  setenv("VDR3_DATA", g_dir.c_str(), 1);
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
          const uint32_t bytes = uint32_t(in.take(3) % (kPrefetchArea + kPrefetchSize - at));
          loader_prefetch_register(at, bytes);
          g_prefetch_reach = std::max(g_prefetch_reach, at + bytes - kPrefetchArea);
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
  g_arena_reach = g_next - kArena + kGuard;  // the last trailing guard lies past g_next
  // Raw copies and stream reads reach as far as the longest file, or a stream's sixteen
  // sectors.
  size_t longest = 16 * kLoaderSectorSize;
  for (const Written& w : g_written) longest = std::max(longest, w.size);
  g_raw_reach = uint32_t(longest + kLoaderSectorSize);
  return 0;
}
