#include "game/loader/loader.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include "base/heap.h"
#include "box_recorder.h"
#include "class/c_system.h"
#include "emu/memory/console_memory.h"
#include "emu/memory/memory_map.h"
#include "fixtures/fixtures.h"
#include "platform/os/file.h"
#include "sdk/adxf.h"

namespace {
namespace fs = std::filesystem;
using fixture::Bytes;

// File numbers of the table used here.
constexpr int32_t kArea100 = 796;  // "Area\area100.ldt"
constexpr int32_t kArea101 = 801;  // "Area\area101.ldt"
constexpr int32_t kArea102 = 804;  // "Area\area102.ldt"
constexpr uint32_t kArena = 0x01000000;
constexpr uint32_t kPrefetchArea = 0x02000000;
constexpr uint32_t kMainEnd = emu::kMainBase + emu::kMainSize;
constexpr int32_t kFiller = 9000;  // holds cache room; no file behind it

struct Reg {
  uint32_t destination;
  uint8_t type;
  uint32_t size;
};
uint32_t g_next = kArena;
std::vector<Reg> g_regs;
int g_allocs = 0;

uint32_t alloc_cb(uint32_t size, ResourceChunkHeader*) {
  ++g_allocs;
  uint32_t at = g_next;
  g_next += (size + 15) & ~15u;
  return at;
}
int32_t reg_cb(uint32_t dest, ResourceChunkHeader* h) {
  g_regs.push_back({dest, h ? h->type : uint8_t(0), h ? h->size : 0});
  return dest != 0;
}

// Counts the reads that reach the files on disc while it lives: every archive read, whatever
// handle it comes through, ends in one of them.
class ReadCounter {
 public:
  ReadCounter() {
    os::set_io_fault_hook([this](os::IoOp op, uint64_t, uint32_t bytes) {
      if (op == os::IoOp::Read) {
        ++reads_;
        bytes_ += bytes;
      }
      return os::IoFault{};
    });
  }
  ~ReadCounter() { os::set_io_fault_hook(nullptr); }
  ReadCounter(const ReadCounter&) = delete;
  ReadCounter& operator=(const ReadCounter&) = delete;
  int reads() const { return reads_; }
  // What the reads asked for, in sectors.
  uint64_t sectors() const { return bytes_ / kLoaderSectorSize; }

 private:
  int reads_ = 0;
  uint64_t bytes_ = 0;
};

class Loader : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vdr3_loader_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    fs::create_directories(dir_ / "Area");
    setenv("VDR3_DATA", dir_.c_str(), 1);
    start_loader();
  }
  // Console memory, the system object's blocks and the loader as at start.
  void start_loader() {
    emu::mem_clear_all();
    g_Loader.read_buffer[0] = g_Loader.read_buffer[1] = 0;
    ASSERT_TRUE(sys_static_blocks_init());
    heap_init(g_System.system_heap.get(), emu::to_ptr(g_SysBlocks.system_heap_buffer),
              kSystemHeapSize);
    g_System.resident_top = 3u << 20;
    loader_init();
    loader_cache_build();
    g_next = kArena;
    g_regs.clear();
    g_allocs = 0;
  }
  void TearDown() override {
    AdxfCloseOpenHandles();
    unsetenv("VDR3_DATA");
    fs::remove_all(dir_);
  }
  void write(const char* name, const Bytes& b) {
    std::ofstream(dir_ / "Area" / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
  }
  // Runs the service until the loader is idle (bounded, so a stall fails instead of hanging).
  int run_until_idle() {
    for (int steps = 1; steps < 10000; ++steps) {
      loader_service();
      if (!loader_busy() && !loader_prefetch_busy()) return steps;
    }
    return -1;
  }
  Bytes write_noise(const char* name, uint32_t size, uint32_t seed) {
    Bytes b = fixture::noise_bytes(size, seed);
    write(name, b);
    return b;
  }
  // Runs the service until done() holds (bounded).
  bool run_until(const std::function<bool()>& done) {
    for (int steps = 0; steps < 10000; ++steps) {
      if (done()) return true;
      loader_service();
    }
    return done();
  }
  static bool first_prefetch_in(int32_t state) {
    return g_Loader.prefetch_count > 0 && g_Loader.prefetch[0].state == state;
  }
  // Takes all of the main cache but `sectors` for a file that is not there.
  void leave_main_cache(uint32_t sectors) {
    uint32_t room = block(g_Loader.cache_head)->capacity;
    ASSERT_GE(room, sectors);
    ASSERT_EQ(loader_cache_alloc(kFiller, 0, room - sectors), g_Loader.cache_head);
  }
  static SectorCacheBlock* block(uint32_t addr) { return emu::to_ptr<SectorCacheBlock>(addr); }
  static bool tagged(uint32_t addr) { return std::memcmp(emu::to_ptr(addr), "DCHE", 4) == 0; }
  Bytes at(uint32_t addr, uint32_t n) {
    const uint8_t* p = emu::to_ptr(addr);
    return Bytes(p, p + n);
  }
  void put(uint32_t addr, const Bytes& b) { std::memcpy(emu::to_ptr(addr), b.data(), b.size()); }
  fs::path dir_;
};

Bytes sample_container(uint32_t seed, uint32_t raw_size, uint32_t packed_size) {
  return fixture::link_container(
      {{.type = 3, .bytes = fixture::noise_bytes(raw_size, seed)},
       {.type = 4,
        .bytes = fixture::packed_block(fixture::compressible_bytes(packed_size, seed))}});
}

TEST_F(Loader, LinkFileIsDeliveredThroughTheCallbacks) {
  // Larger than one piece, so entries cross piece boundaries.
  write("area100.ldt", sample_container(1, 700000, 900000));
  ASSERT_EQ(loader_request(kArea100, reg_cb, alloc_cb), 0);
  ASSERT_GT(run_until_idle(), 0);
  ASSERT_EQ(g_regs.size(), 3u);
  EXPECT_EQ(at(g_regs[0].destination, 700000), fixture::noise_bytes(700000, 1));
  EXPECT_EQ(g_regs[1].size, 900000u);
  EXPECT_EQ(at(g_regs[1].destination, 900000), fixture::compressible_bytes(900000, 1));
  EXPECT_EQ(g_regs[2].destination, 0u);
}

TEST_F(Loader, TheSystemObjectsLoadHoldKeepsTheReadWaitingUntilCleared) {
  write("area101.ldt", sample_container(2, 1000, 3000));
  ASSERT_EQ(loader_request(kArea101, reg_cb, alloc_cb), 0);
  g_System.frame_countdown = 55;
  for (int i = 0; i < 50; ++i) loader_service();
  EXPECT_TRUE(g_regs.empty());
  EXPECT_NE(loader_busy(), 0);
  g_System.frame_countdown = 0;
  ASSERT_GT(run_until_idle(), 0);
  EXPECT_EQ(g_regs.size(), 3u);
}

TEST_F(Loader, SeventeenthRequestIsRefused) {
  for (int i = 0; i < kLoaderRequestSlots; ++i)
    EXPECT_EQ(loader_request_id(kArea100, kArena, nullptr, nullptr), 0);
  EXPECT_EQ(loader_request_id(kArea100, kArena, nullptr, nullptr), -1);
  EXPECT_EQ(loader_request_name("x", kArena, nullptr, nullptr), -1);
}

TEST_F(Loader, MissingFileEndsWithoutCallbackAndDoesNotStallTheQueue) {
  write("area101.ldt", sample_container(2, 1000, 3000));
  ASSERT_EQ(loader_request(kArea100, reg_cb, alloc_cb), 0);  // not written: missing
  ASSERT_EQ(loader_request(kArea101, reg_cb, alloc_cb), 0);
  ASSERT_GT(run_until_idle(), 0);
  ASSERT_EQ(g_regs.size(), 3u);  // the second file's two entries and its end call only
  EXPECT_EQ(g_allocs, 2);
  EXPECT_EQ(at(g_regs[0].destination, 1000), fixture::noise_bytes(1000, 2));
}

TEST_F(Loader, TruncatedContainerThenGoodFileDeliversTheGoodFileIntact) {
  test::BoxRecorder boxes;
  Bytes broken = sample_container(3, 5000, 20000);
  broken.resize(4096);  // the second sector ends inside the first entry
  // Entry 0 (its size field at 16) now fits the two sectors; entry 1 (size at 32) claims 200
  // bytes from offset 4048, past the file's end.
  broken[16] = uint8_t(4000 & 0xff);
  broken[17] = uint8_t(4000 >> 8);
  broken[32] = 200;
  broken[33] = 0;
  write("area101.ldt", broken);
  write("area102.ldt", sample_container(4, 3000, 7000));
  ASSERT_EQ(loader_request(kArea101, reg_cb, alloc_cb), 0);
  ASSERT_EQ(loader_request(kArea102, reg_cb, alloc_cb), 0);
  ASSERT_GT(run_until_idle(), 0);
  // The broken file's first entry fits; its second cannot come: no end call for it.
  ASSERT_EQ(g_regs.size(), 4u);
  EXPECT_EQ(g_regs[0].type, 3);
  EXPECT_EQ(at(g_regs[0].destination, 4000), Bytes(broken.begin() + 48, broken.begin() + 4048));
  EXPECT_EQ(g_regs[1].type, 3);
  EXPECT_EQ(at(g_regs[1].destination, 3000), fixture::noise_bytes(3000, 4));
  EXPECT_EQ(g_regs[2].type, 4);
  EXPECT_EQ(at(g_regs[2].destination, 7000), fixture::compressible_bytes(7000, 4));
  EXPECT_EQ(g_regs[3].destination, 0u);
  EXPECT_GE(boxes.count(), 1u);
}

TEST_F(Loader, CloseCurrentMidContainerLeavesNothingForTheNextFile) {
  test::BoxRecorder boxes;
  write("area101.ldt", sample_container(5, 1200000, 1000));  // three pieces
  write("area102.ldt", sample_container(6, 3000, 7000));
  ASSERT_EQ(loader_request(kArea101, reg_cb, alloc_cb), 0);
  ASSERT_EQ(loader_request(kArea102, reg_cb, alloc_cb), 0);
  loader_service();  // the first piece
  loader_close_current();
  ASSERT_GT(run_until_idle(), 0);
  ASSERT_EQ(g_regs.size(), 3u);
  EXPECT_EQ(at(g_regs[0].destination, 3000), fixture::noise_bytes(3000, 6));
  EXPECT_EQ(at(g_regs[1].destination, 7000), fixture::compressible_bytes(7000, 6));
  EXPECT_EQ(boxes.count(), 1u);
}

TEST_F(Loader, FullyPrefetchedFileLoadsWithoutAnArchiveRead) {
  loader_prefetch_register(kPrefetchArea, 2u << 20);
  write("area100.ldt", sample_container(7, 300000, 200000));
  loader_prefetch_add(kArea100);
  for (int i = 0; i < 50; ++i) loader_service();
  ASSERT_EQ(g_Loader.prefetch_count, 1);
  ASSERT_EQ(g_Loader.prefetch[0].state, kPrefetchComplete);
  // The file is gone from the disc, though the handle the request takes over could still read
  // it: only the count of reads tells the cache from the disc.
  fs::remove(dir_ / "Area" / "area100.ldt");
  ReadCounter disc;
  ASSERT_EQ(loader_request(kArea100, reg_cb, alloc_cb), 0);
  ASSERT_GT(run_until_idle(), 0);
  EXPECT_EQ(disc.reads(), 0);
  ASSERT_EQ(g_regs.size(), 3u);
  EXPECT_EQ(at(g_regs[0].destination, 300000), fixture::noise_bytes(300000, 7));
  EXPECT_EQ(at(g_regs[1].destination, 200000), fixture::compressible_bytes(200000, 7));
  EXPECT_EQ(g_Loader.prefetch_count, 0);
  // Its blocks are free again: the whole main cache can be taken in one block.
  uint32_t b = loader_cache_alloc(99, 0, 0xFFFF);
  ASSERT_NE(b, 0u);
  EXPECT_EQ(b, g_Loader.cache_head);
}

TEST_F(Loader, ReadSyncCopiesTheWholeFile) {
  Bytes data = fixture::noise_bytes(5000, 8);
  write("area100.ldt", data);
  EXPECT_EQ(loader_read_sync(kArea100, kArena), 3 * 2048);
  EXPECT_EQ(at(kArena, 5000), data);
}

TEST_F(Loader, PrefetchListHoldsTwentyFilesEachOnce) {
  for (int32_t id = 1; id < kLoaderPrefetchSlots; ++id) loader_prefetch_add(id);
  loader_prefetch_add(5);  // listed already
  loader_prefetch_add(kLoaderPrefetchSlots);
  loader_prefetch_add(kLoaderPrefetchSlots + 1);  // the 21st
  ASSERT_EQ(g_Loader.prefetch_count, kLoaderPrefetchSlots);
  EXPECT_EQ(loader_prefetch_find(kLoaderPrefetchSlots + 1), -1);
  for (int i = 0; i < kLoaderPrefetchSlots; ++i) {
    EXPECT_EQ(g_Loader.prefetch[i].file_id, i + 1);
    EXPECT_EQ(g_Loader.prefetch[i].state, kPrefetchQueued);
  }
  // A cancelled file makes room; the others keep their order.
  loader_prefetch_cancel(3);
  loader_prefetch_add(kLoaderPrefetchSlots + 1);
  ASSERT_EQ(g_Loader.prefetch_count, kLoaderPrefetchSlots);
  EXPECT_EQ(g_Loader.prefetch[2].file_id, 4);
  EXPECT_EQ(g_Loader.prefetch[kLoaderPrefetchSlots - 1].file_id, kLoaderPrefetchSlots + 1);
}

TEST_F(Loader, PartlyPrefetchedFileTakesTheCachedSectorsAndReadsOnlyTheRest) {
  struct Case {
    const char* what;
    int32_t state;  // of the prefetch when the request comes
  };
  const Case cases[] = {
      {"while its read runs", kPrefetchReading},
      {"while it waits for a free block", kPrefetchWaiting},
  };
  constexpr uint32_t kSectors = 600;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AdxfCloseOpenHandles();
    start_loader();
    Bytes data = write_noise("area100.ldt", kSectors * 2048 - 1000, 9);
    leave_main_cache(100);  // and no prefetch area: the cache holds a part only
    loader_prefetch_add(kArea100);
    ASSERT_TRUE(run_until([&] { return first_prefetch_in(c.state); }));
    const uint32_t cached = g_Loader.prefetch[0].next_sector;
    ASSERT_GT(cached, 0u);
    ASSERT_LT(cached, kSectors);

    ReadCounter disc;
    ASSERT_EQ(loader_request_id(kArea100, kArena, nullptr, nullptr), 0);
    ASSERT_GT(run_until_idle(), 0);
    EXPECT_EQ(at(kArena, uint32_t(data.size())), data);
    EXPECT_EQ(disc.sectors(), kSectors - cached);
    EXPECT_EQ(g_Loader.prefetch_count, 0);
    // The cached part's block is free again.
    EXPECT_NE(loader_cache_alloc(99, 0, cached), 0u);
  }
}

TEST_F(Loader, RequestDuringAPrefetchReadHasTheDiscUntilItIsDone) {
  loader_prefetch_register(kPrefetchArea, 2u << 20);
  leave_main_cache(100);  // the prefetch needs a block here and one in the area
  Bytes x = write_noise("area100.ldt", 600 * 2048, 10);
  Bytes y = write_noise("area101.ldt", 300 * 2048 - 7, 11);
  loader_prefetch_add(kArea100);
  ASSERT_TRUE(run_until([] { return first_prefetch_in(kPrefetchReading); }));
  ASSERT_EQ(loader_request_id(kArea101, kArena, nullptr, nullptr), 0);
  {
    ReadCounter disc;
    ASSERT_TRUE(run_until([] { return g_Loader.queue_count == 0; }));
    EXPECT_EQ(at(kArena, uint32_t(y.size())), y);
    EXPECT_EQ(disc.sectors(), 300u);  // the request's sectors, nothing for the prefetch
  }
  // Then the prefetch goes on and caches the whole file, as it is on the disc.
  ASSERT_TRUE(run_until([] { return first_prefetch_in(kPrefetchComplete); }));
  ReadCounter disc;
  ASSERT_EQ(loader_request_id(kArea100, kArena + (2u << 20), nullptr, nullptr), 0);
  ASSERT_GT(run_until_idle(), 0);
  EXPECT_EQ(disc.reads(), 0);
  EXPECT_EQ(at(kArena + (2u << 20), uint32_t(x.size())), x);
}

TEST_F(Loader, FreedNeighbouringBlocksMergeOnTheNextAllocation) {
  const uint32_t a = loader_cache_alloc(1, 0, 10);
  const uint32_t b = loader_cache_alloc(2, 0, 20);
  const uint32_t c = loader_cache_alloc(3, 0, 30);
  ASSERT_EQ(b, a + 64 + 10 * 2048);
  ASSERT_EQ(c, b + 64 + 20 * 2048);
  loader_prefetch_cancel(1);
  loader_prefetch_cancel(2);
  // Together with b's header the two hold 30 sectors: 25 taken leave a free block of 5.
  ASSERT_EQ(loader_cache_alloc(4, 0, 25), a);
  EXPECT_EQ(block(a)->capacity, 25);
  const uint32_t rest = loader_cache_alloc(5, 7, 30);
  ASSERT_EQ(rest, a + 64 + 25 * 2048);
  EXPECT_EQ(block(rest)->capacity, 5);
  EXPECT_EQ(block(rest)->first_sector, 7);
  EXPECT_EQ(block(rest)->next, c);
  // The merge stops at the taken block.
  EXPECT_TRUE(tagged(c));
  EXPECT_EQ(block(c)->file_id, 3);
  EXPECT_EQ(block(c)->capacity, 30);
}

TEST_F(Loader, RisingResidentTopMovesTheCacheStartPastItself) {
  struct Case {
    const char* what;
    uint32_t taken;          // sectors taken at the cache's head
    uint32_t top;            // new resident top, past the old head
    uint32_t start;          // new head, past the old one
    uint16_t free_capacity;  // of the new head, a free block
  };
  const Case cases[] = {
      {"at the start", 10, 0, 0, 0},
      // The rounded top (one sector in) lies one header below the free block after the taken one.
      {"just below a block", 1, 1, 64 + 2048, 0},
      {"one sector and a header below a block", 2, 1, 64 + 2 * 2048, 0},
      // A gap that holds a sector gets a block of its own.
      {"further below a block", 3, 1, 2048, 2},
      {"far below a block", 10, 2048, 2048, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_System.resident_top = 3u << 20;
    loader_cache_build();
    const uint32_t head = g_Loader.cache_head;
    const uint32_t size = g_Loader.cache_size;
    ASSERT_EQ(loader_cache_alloc(1, 0, c.taken), head);
    const uint32_t after_taken = block(head)->next;
    const uint16_t after_capacity = block(after_taken)->capacity;
    sys_set_resident_top(head + c.top);
    const uint32_t start = head + c.start;
    EXPECT_EQ(g_Loader.cache_head, start);
    EXPECT_EQ(g_Loader.cache_size, c.top ? kMainEnd - start : size);
    if (c.top == 0) continue;
    ASSERT_TRUE(tagged(start));
    EXPECT_EQ(block(start)->file_id, kCacheIdFree);
    if (start == after_taken) {
      EXPECT_EQ(block(start)->capacity, after_capacity);
    } else {
      EXPECT_EQ(block(start)->next, after_taken);
      EXPECT_EQ(block(start)->capacity, c.free_capacity);
    }
    // Nothing below the top is handed out again.
    uint32_t b = loader_cache_alloc(2, 0, 1);
    EXPECT_GE(b, head + c.top);
  }
}

TEST_F(Loader, ResidentTopRisingOverCachedBlocksKeepsResidentAndCachedDataApart) {
  Bytes data = write_noise("area100.ldt", 40 * 2048, 12);
  loader_prefetch_add(kArea100);
  ASSERT_TRUE(run_until([] { return first_prefetch_in(kPrefetchComplete); }));
  const uint32_t head = g_Loader.cache_head;
  ASSERT_EQ(block(head)->file_id, kArea100);
  // Resident data now fills the first 5000 bytes of the file's block.
  sys_set_resident_top(head);
  const uint32_t start = emu::to_addr(sys_resident_alloc(5000));
  ASSERT_EQ(start, head);
  Bytes resident = fixture::noise_bytes(5000, 13);
  put(start, resident);

  ReadCounter disc;
  ASSERT_EQ(loader_request_id(kArea100, kArena, nullptr, nullptr), 0);
  ASSERT_GT(run_until_idle(), 0);
  EXPECT_EQ(at(kArena, uint32_t(data.size())), data);
  EXPECT_EQ(disc.sectors(), 40u);  // its block went under the top
  EXPECT_EQ(g_Loader.prefetch_count, 0);
  // The cache goes on above the top.
  Bytes y = write_noise("area101.ldt", 40 * 2048, 14);
  loader_prefetch_add(kArea101);
  ASSERT_TRUE(run_until([] { return first_prefetch_in(kPrefetchComplete); }));
  ReadCounter disc_y;
  ASSERT_EQ(loader_request_id(kArea101, kArena, nullptr, nullptr), 0);
  ASSERT_GT(run_until_idle(), 0);
  EXPECT_EQ(disc_y.reads(), 0);
  EXPECT_EQ(at(kArena, uint32_t(y.size())), y);
  EXPECT_EQ(at(start, uint32_t(resident.size())), resident);
}

TEST_F(Loader, ResidentTopPastTheLastBlockLeavesNoCacheBelowIt) {
  // Told before the system object stores the new top, and again when it rises further.
  sys_set_resident_top(kMainEnd - 64);
  EXPECT_EQ(loader_cache_alloc(1, 0, 1), 0u);
  Bytes resident = fixture::noise_bytes(8192, 15);
  put(kMainEnd - 64 - 8192, resident);
  sys_set_resident_top(kMainEnd - 32);
  EXPECT_EQ(loader_cache_alloc(1, 0, 1), 0u);
  EXPECT_EQ(at(kMainEnd - 64 - 8192, 8192), resident);
  // The cache comes back when the top falls and the cache is rebuilt.
  g_System.resident_top = 3u << 20;
  loader_cache_reset();
  EXPECT_NE(loader_cache_alloc(1, 0, 1), 0u);
}

TEST_F(Loader, DroppedAreaIsLeftToItsOwnerUntilItIsReset) {
  loader_prefetch_register(kPrefetchArea, 2u << 20);
  leave_main_cache(0);  // prefetches go to the area
  Bytes x = write_noise("area100.ldt", 100 * 2048, 15);
  loader_prefetch_add(kArea100);
  ASSERT_TRUE(run_until([] { return first_prefetch_in(kPrefetchComplete); }));
  const PrefetchArea area = g_Loader.areas[0];
  ASSERT_EQ(area.base, kPrefetchArea);
  ASSERT_EQ(block(area.base)->file_id, kArea100);

  loader_prefetch_area_drop(area.base + 16);  // not an area's base
  EXPECT_TRUE(g_Loader.areas[0].active);
  EXPECT_TRUE(g_Loader.prefetch_enabled);
  loader_prefetch_area_drop(area.base);
  EXPECT_FALSE(g_Loader.areas[0].active);
  EXPECT_FALSE(g_Loader.prefetch_enabled);
  int tags = 0;
  for (uint32_t p = area.base; p < area.base + area.size; p += 16) tags += tagged(p);
  EXPECT_EQ(tags, 0);

  // The owner fills the memory; the loader reads the file from the disc and touches nothing.
  Bytes owner = fixture::noise_bytes(area.size, 16);
  put(area.base, owner);
  Bytes y = write_noise("area101.ldt", 50 * 2048, 17);
  loader_prefetch_add(kArea101);
  {
    ReadCounter disc;
    ASSERT_EQ(loader_request_id(kArea100, kArena, nullptr, nullptr), 0);
    ASSERT_GT(run_until_idle(), 0);
    EXPECT_EQ(disc.sectors(), 100u);
  }
  EXPECT_EQ(at(kArena, uint32_t(x.size())), x);
  EXPECT_EQ(at(area.base, area.size), owner);
  ASSERT_EQ(g_Loader.prefetch_count, 1);
  EXPECT_EQ(g_Loader.prefetch[0].state, kPrefetchQueued);  // prefetching is off

  loader_prefetch_area_reset(area.base + 16);  // not an area's base
  EXPECT_FALSE(g_Loader.areas[0].active);
  loader_prefetch_area_reset(area.base);
  EXPECT_EQ(g_Loader.areas[0].base, area.base);
  EXPECT_EQ(g_Loader.areas[0].size, area.size);
  EXPECT_TRUE(g_Loader.areas[0].active);
  EXPECT_TRUE(g_Loader.prefetch_enabled);
  ASSERT_TRUE(tagged(area.base));
  EXPECT_EQ(block(area.base)->file_id, kCacheIdFree);
  EXPECT_EQ(block(area.base)->capacity, (area.size - 128) / 2048);
  ASSERT_TRUE(run_until([] { return first_prefetch_in(kPrefetchComplete); }));
  ReadCounter disc;
  ASSERT_EQ(loader_request_id(kArea101, kArena, nullptr, nullptr), 0);
  ASSERT_GT(run_until_idle(), 0);
  EXPECT_EQ(disc.reads(), 0);
  EXPECT_EQ(at(kArena, uint32_t(y.size())), y);
}

TEST(LoaderFatal, FileWithoutLinkMagicStopsTheGame) {
  EXPECT_EXIT(
      {
        char pattern[] = "/tmp/vdr3_loader_XXXXXX";
        fs::path dir = mkdtemp(pattern);
        fs::create_directories(dir / "Area");
        setenv("VDR3_DATA", dir.c_str(), 1);
        Bytes junk(3000, 'x');
        std::ofstream(dir / "Area" / "area100.ldt", std::ios::binary)
            .write(reinterpret_cast<const char*>(junk.data()), 3000);
        sys_static_blocks_init();
        heap_init(g_System.system_heap.get(), emu::to_ptr(g_SysBlocks.system_heap_buffer),
                  kSystemHeapSize);
        loader_init();
        loader_cache_build();
        loader_request(kArea100, reg_cb, alloc_cb);
        for (int i = 0; i < 10; ++i) loader_service();
      },
      testing::ExitedWithCode(EXIT_FAILURE), "not a LINK container");
}

}  // namespace
