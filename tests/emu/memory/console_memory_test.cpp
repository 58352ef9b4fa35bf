#include "emu/memory/console_memory.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using emu::cptr;
using emu::to_addr;
using emu::to_ptr;

TEST(ConsoleMemory, AddressZeroIsNullBothWays) {
  EXPECT_EQ(to_ptr<int>(0), nullptr);
  EXPECT_EQ(to_addr(nullptr), 0u);
}

TEST(ConsoleMemory, AddressesRoundTripInEveryRegion) {
  for (const emu::MemRegionInfo& r : emu::kMemRegions) {
    for (uint32_t addr : {r.base + 16, r.base + r.size - 4}) {
      uint32_t* p = to_ptr<uint32_t>(addr);
      *p = addr ^ 0x5a5a5a5a;
      EXPECT_EQ(to_addr(p), addr) << r.name;
      EXPECT_EQ(*to_ptr<uint32_t>(addr), addr ^ 0x5a5a5a5a) << r.name;
    }
  }
}

TEST(ConsoleMemory, FixedGameAddressLiesInMainMemory) {
  EXPECT_EQ(emu::mem_region_of(0x2452800), emu::MemRegion::Main);
}

TEST(ConsoleMemory, RangeCheckStopsAtRegionEnds) {
  struct Case {
    uint32_t addr;
    uint64_t size;
    bool ok;
  } cases[] = {
      {emu::kMainBase, emu::kMainSize, true},
      {emu::kMainBase + emu::kMainSize - 4, 4, true},
      {emu::kMainBase + emu::kMainSize - 4, 5, false},
      {emu::kMainBase + emu::kMainSize - 2, 4, false},  // runs into the next region
      {emu::kVu1Base, emu::kVu1Size, true},
      {emu::kVu1Base, emu::kVu1Size + 1, false},
      {emu::kVu1Base - 1, 1, false},
      {emu::kScratchBase + emu::kScratchSize, 1, false},
      {0xffffffffu, 1, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(emu::mem_range_ok(c.addr, c.size), c.ok) << std::hex << c.addr << " +" << c.size;
  }
}

TEST(ConsoleMemory, OutOfRangeAddressIsCaughtInCheckedBuilds) {
  if (!emu::kCheckedMemory) GTEST_SKIP() << "unchecked build";
  EXPECT_DEATH(to_ptr<uint32_t>(emu::kVu1Base + emu::kVu1Size - 2), "outside every region");
}

struct Node {
  uint32_t value;
  cptr<Node> next;
};

TEST(ConsoleMemory, StaticPoolsLinkThroughConsoleAddresses) {
  Node* pool = emu::console_static<Node>(3);
  ASSERT_NE(pool, nullptr);
  EXPECT_EQ(to_addr(pool) % 16, 0u);
  EXPECT_EQ(emu::mem_region_of(to_addr(pool)), emu::MemRegion::Static);
  pool[0] = {1, &pool[1]};
  pool[1] = {2, &pool[2]};
  pool[2] = {3, nullptr};
  uint32_t sum = 0;
  for (cptr<Node> n = &pool[0]; n; n = n->next) sum += n->value;
  EXPECT_EQ(sum, 6u);
  EXPECT_EQ(pool[0].next.addr, to_addr(&pool[1]));
}

TEST(ConsoleMemory, StaticRegionRefusesWhatDoesNotFit) {
  EXPECT_EQ(emu::console_static_bytes(uint64_t(emu::kStaticSize) + 1, 16), nullptr);
}

// The zero scan skips untouched pages unread and reads the rest: each case puts one byte after
// a stretch of memory in some state and must find it exactly.
TEST(ConsoleMemory, ZeroScanFindsTheFirstOtherByteWhateverTheMemoryBefore) {
  constexpr uint32_t kFrom = 0x00100008;  // not page-aligned
  struct Case {
    const char* name;
    uint32_t byte_at;       // offset from kFrom of the non-zero byte
    bool write_zeros;       // the stretch before it written with zeros (pages present)
    bool dirty_then_clear;  // written non-zero, then given back by a clear
  };
  const Case cases[] = {
      {"untouched pages", 5u << 20, false, false},
      {"zeros written", 3u << 20, true, false},
      {"given back", 2u << 20, false, true},
      {"inside the first page", 100, false, false},
      {"at a page border", 0x1000 - 8, false, false},
      {"one past a batch of pages", (512u << 12) + 0x1000 + 3, false, false},
  };
  for (const Case& c : cases) {
    emu::mem_clear_all();
    uint8_t* p = to_ptr<uint8_t>(kFrom);
    if (c.dirty_then_clear) {
      std::memset(p, 0x11, c.byte_at);
      emu::mem_clear_all();
      p = to_ptr<uint8_t>(kFrom);
    }
    if (c.write_zeros) std::memset(p, 0, c.byte_at);
    p[c.byte_at] = 7;
    EXPECT_EQ(emu::mem_zero_bytes(kFrom, 64u << 20), c.byte_at) << c.name;
    EXPECT_EQ(emu::mem_zero_bytes(kFrom, c.byte_at / 2), c.byte_at / 2) << c.name;
  }
  // Never past the region: all of main memory after kFrom is zero but for nothing.
  emu::mem_clear_all();
  EXPECT_EQ(emu::mem_zero_bytes(kFrom, ~0ull), uint64_t(emu::kMainSize - kFrom));
  EXPECT_EQ(emu::mem_zero_bytes(0x08000000, 16), 0u);  // no region there
}

TEST(ConsoleMemory, ClearZeroesRegionsAndEmptiesStatic) {
  *to_ptr<uint32_t>(0x100000) = 0xdeadbeef;
  ASSERT_NE(emu::console_static<uint32_t>(4), nullptr);
  emu::mem_clear_all();
  EXPECT_EQ(*to_ptr<uint32_t>(0x100000), 0u);
  EXPECT_EQ(emu::console_static_used(), 0u);
}

}  // namespace
