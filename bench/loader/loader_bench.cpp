// Loader throughput: a 20 MB LINK file (half raw, half packed entries) read from disk, split
// and unpacked into place, in MB/s of file bytes.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "base/heap.h"
#include "class/c_system.h"
#include "emu/memory/console_memory.h"
#include "fixtures/fixtures.h"
#include "game/loader/loader.h"
#include "sdk/adxf.h"

namespace {
namespace fs = std::filesystem;

constexpr int32_t kArea100 = 796;  // "Area\area100.ldt"
constexpr uint32_t kDestination = 0x01000000;
constexpr uint32_t kEntryBytes = 1 << 20;
constexpr int kEntries = 20;

// Next free destination address, moved on by alloc_cb and put back to the start before each pass.
uint32_t g_next = kDestination;

// Hands out consecutive blocks and never frees one. Sizes round up to 16 bytes, so a request for
// 1,048,577 moves the cursor by 1,048,592 and each block starts aligned.
uint32_t alloc_cb(uint32_t size, ResourceChunkHeader*) {
  uint32_t at = g_next;
  g_next += (size + 15) & ~15u;
  return at;
}
// Accepts any destination but 0 and does nothing with the data, so only the loader's own work is
// timed.
int32_t reg_cb(uint32_t dest, ResourceChunkHeader*) { return dest != 0; }

uint64_t write_file(const fs::path& dir) {
  std::vector<fixture::Chunk> chunks;
  for (int i = 0; i < kEntries; ++i) {
    // Odd entries are raw noise and even ones packed, which gives ten of each, interleaved.
    if (i % 2)
      chunks.push_back({.type = 3, .bytes = fixture::noise_bytes(kEntryBytes, uint32_t(i))});
    else
      chunks.push_back(
          {.type = 4,
           .bytes = fixture::packed_block(fixture::compressible_bytes(kEntryBytes, uint32_t(i)))});
  }
  fixture::Bytes file = fixture::link_container(chunks);
  fs::create_directories(dir / "Area");
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // the loader opens the file.
  std::ofstream(dir / "Area" / "area100.ldt", std::ios::binary)
      .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
  return file.size();
}

void BM_LoaderReadsA20MbFile(benchmark::State& state) {
  // mkdtemp overwrites the six X's in place, so this has to be a writable array and not a pointer
  // to a literal.
  char pattern[] = "/tmp/vdr3_loader_bench_XXXXXX";
  if (!mkdtemp(pattern)) {
    state.SkipWithError("no temporary folder");
    return;
  }
  fs::path dir = pattern;
  uint64_t bytes = write_file(dir);
  setenv("VDR3_DATA", dir.c_str(), 1);
  emu::mem_clear_all();
  sys_static_blocks_init();
  heap_init(g_System.system_heap.get(), emu::to_ptr(g_SysBlocks.system_heap_buffer),
            kSystemHeapSize);
  g_System.resident_top = 3u << 20;
  loader_init();
  loader_cache_build();
  for (auto _ : state) {
    // Each pass loads over the last one. Without this reset the destinations would climb through
    // console memory from pass to pass.
    g_next = kDestination;
    loader_request(kArea100, reg_cb, alloc_cb);
    while (loader_busy()) loader_service();
  }
  // Counts the bytes of the file as stored, so a packed entry adds its packed size and not its
  // unpacked one.
  state.SetBytesProcessed(int64_t(state.iterations() * bytes));
  AdxfCloseOpenHandles();
  unsetenv("VDR3_DATA");
  fs::remove_all(dir);
}

BENCHMARK(BM_LoaderReadsA20MbFile)->Unit(benchmark::kMillisecond);

}  // namespace
