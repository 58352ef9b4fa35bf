#include "game/loader/loader.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "box_recorder.h"
#include "class/c_system.h"
#include "emu/memory/console_memory.h"
#include "fixtures/fixtures.h"
#include "base/heap.h"
#include "platform/os/file.h"

namespace {
namespace fs = std::filesystem;
using fixture::Bytes;

// File numbers of the table used here.
constexpr int32_t kArea100 = 796;  // "Area\area100.ldt"
constexpr int32_t kArea101 = 801;  // "Area\area101.ldt"
constexpr int32_t kArea102 = 804;  // "Area\area102.ldt"
constexpr uint32_t kArena = 0x01000000;
constexpr uint32_t kPrefetchArea = 0x02000000;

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
  Bytes at(uint32_t addr, uint32_t n) {
    const uint8_t* p = emu::to_ptr(addr);
    return Bytes(p, p + n);
  }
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
