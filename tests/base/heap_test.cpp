/*
 * Checks a first-fit heap whose block headers live in the buffer it manages and link to each other
 * by console address. A header counts, in units of 16 bytes, what its block uses and the free room
 * behind it, so free space belongs to the block before it; a sentinel at the start of the buffer
 * owns the room ahead of the first allocation. Freeing hands a block's units to its predecessor,
 * so once all blocks are freed the largest free run is back at its starting value.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <vector>

#include "base/heap.h"
#include "emu/memory/console_memory.h"

namespace {

constexpr uint32_t kSize = 0x300000;

class HeapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Clearing console memory comes first so that the heap and buffer are reserved afresh for each
    // test. heap_init comes last, as it writes the sentinel into the buffer.
    emu::mem_clear_all();
    heap = emu::console_static<HeapAllocator>(1);
    buffer = emu::console_static_bytes(kSize, 16);
    heap_init(heap, buffer, kSize);
  }
  HeapAllocator* heap = nullptr;
  void* buffer = nullptr;
  const uint32_t full = (kSize - 32) / 16 * 16;
};

TEST_F(HeapTest, InitLeavesOneSentinelWithTheWholeBufferFree) {
  EXPECT_EQ(heap_largest_free(heap), full);
  auto* first = static_cast<HeapBlock*>(buffer);
  EXPECT_EQ(first->used_units, 2u);
  EXPECT_EQ(first->free_units, (kSize - 32) / 16);
  EXPECT_EQ(heap->anchor.next_free.addr, emu::to_addr(first));
}

TEST_F(HeapTest, OneByteTakesFourUnits) {
  ASSERT_NE(heap_alloc(heap, 1, 16), nullptr);
  // Two units of header, one of data and one of slack: 4 * 16 = 64.
  EXPECT_EQ(heap_largest_free(heap), full - 64);
}

TEST_F(HeapTest, ZeroSizeAndNonPowerOfTwoAlignmentGiveNull) {
  EXPECT_EQ(heap_alloc(heap, 0, 16), nullptr);
  EXPECT_EQ(heap_alloc(heap, 16, 48), nullptr);
  EXPECT_EQ(heap_largest_free(heap), full);
}

TEST_F(HeapTest, ResultsAreAlignedAndDoNotOverlap) {
  struct Case {
    uint32_t size, align;
  } cases[] = {{1, 16}, {100, 64}, {7, 256}, {4096, 4096}, {33, 8}, {5000, 1024}};
  std::vector<std::pair<uint8_t*, uint32_t>> blocks;
  for (const Case& c : cases) {
    auto* p = static_cast<uint8_t*>(heap_alloc(heap, c.size, c.align));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(emu::to_addr(p) % std::max(c.align, 16u), 0u) << c.size << " " << c.align;
    // Each block is filled with its own number and read back after the last allocation, so a
    // header or neighbour written over it shows.
    std::memset(p, int(blocks.size() + 1), c.size);
    blocks.push_back({p, c.size});
  }
  for (size_t i = 0; i < blocks.size(); ++i)
    for (uint32_t k = 0; k < blocks[i].second; ++k)
      ASSERT_EQ(blocks[i].first[k], uint8_t(i + 1)) << "block " << i << " overwritten";
}

TEST_F(HeapTest, HeadersLinkByConsoleAddress) {
  auto* a = static_cast<uint8_t*>(heap_alloc(heap, 32, 16));
  auto* b = static_cast<uint8_t*>(heap_alloc(heap, 32, 16));
  // At 16-byte alignment the header sits directly before the data, 32 bytes back.
  auto* ha = reinterpret_cast<HeapBlock*>(a - 32);
  auto* hb = reinterpret_cast<HeapBlock*>(b - 32);
  EXPECT_EQ(ha->links.next.addr, emu::to_addr(hb));
  EXPECT_EQ(hb->links.prev.addr, emu::to_addr(ha));
  EXPECT_EQ(reinterpret_cast<HeapBlock*>(buffer)->links.next.addr, emu::to_addr(ha));
}

TEST_F(HeapTest, FreeingEveryBlockInAnyOrderRestoresTheWholeHeap) {
  std::vector<std::vector<int>> orders = {
      {0, 1, 2, 3, 4, 5}, {5, 4, 3, 2, 1, 0}, {2, 0, 4, 1, 5, 3}, {1, 3, 5, 0, 2, 4}};
  // The heap is not set up again between orders, so units lost in one would spoil the next.
  for (const auto& order : orders) {
    std::vector<void*> blocks;
    for (uint32_t i = 0; i < 6; ++i) blocks.push_back(heap_alloc(heap, 100 + 300 * i, 16 << i));
    for (int i : order) heap_free(heap, blocks[i]);
    EXPECT_EQ(heap_largest_free(heap), full);
    EXPECT_EQ(heap->anchor.next_free.addr, emu::to_addr(buffer));
    EXPECT_FALSE(reinterpret_cast<HeapBlock*>(buffer)->links.next);
    // Whole again: one allocation of all of it fits.
    void* all = heap_alloc(heap, full - 64, 16);
    EXPECT_NE(all, nullptr);
    heap_free(heap, all);
  }
}

TEST_F(HeapTest, FreedSpaceBetweenBlocksIsReusedFirstFit) {
  void* a = heap_alloc(heap, 1000, 16);
  void* b = heap_alloc(heap, 1000, 16);
  void* c = heap_alloc(heap, 1000, 16);
  ASSERT_TRUE(a && b && c);
  heap_free(heap, b);
  EXPECT_EQ(heap_alloc(heap, 900, 16), b);  // a's tail now holds b's room
}

TEST_F(HeapTest, ExhaustionAndSizesNearFourGigabytesGiveNull) {
  EXPECT_EQ(heap_alloc(heap, kSize, 16), nullptr);
  // Rounding and the header can wrap 32 bits: 0xffffffd1 rounds up to 0xffffffe0, and 32 more
  // gives 0, which would look like a tiny request.
  for (uint32_t size : {0xffffffffu, 0xfffffff0u, 0xffffffd1u, 0x80000000u})
    EXPECT_EQ(heap_alloc(heap, size, 16), nullptr) << size;
  EXPECT_EQ(heap_alloc(heap, 16, 0x80000000u), nullptr);
  EXPECT_EQ(heap_largest_free(heap), full);
  // With 48 bytes of header and slack this leaves one unit free, too little for the four that even
  // one byte needs.
  void* big = heap_alloc(heap, full - 64, 16);
  ASSERT_NE(big, nullptr);
  EXPECT_EQ(heap_alloc(heap, 1, 16), nullptr);
  heap_free(heap, big);
  EXPECT_NE(heap_alloc(heap, 1, 16), nullptr);
}

TEST_F(HeapTest, FreeIgnoresNullTheSentinelAndASecondFree) {
  void* a = heap_alloc(heap, 64, 16);
  void* b = heap_alloc(heap, 64, 16);
  heap_free(heap, nullptr);
  // The sentinel's data would begin 32 bytes in, so this asks to free the sentinel itself.
  heap_free(heap, static_cast<uint8_t*>(buffer) + 32);
  heap_free(heap, a);
  uint32_t after_one = heap_largest_free(heap);
  heap_free(heap, a);
  EXPECT_EQ(heap_largest_free(heap), after_one);
  heap_free(heap, b);
  EXPECT_EQ(heap_largest_free(heap), full);
}

TEST_F(HeapTest, TrimGivesTheEndOfABlockBack) {
  void* a = heap_alloc(heap, 1024, 16);                    // 67 units: 2 header, 64 data, 1 slack
  // The 48 bytes are this block's own header and slack. With no unit left over, free space seen
  // later must come from the trim.
  void* rest = heap_alloc(heap, full - 67 * 16 - 48, 16);  // exactly the rest
  ASSERT_TRUE(a && rest);
  EXPECT_EQ(heap_largest_free(heap), 0u);
  heap_trim(heap, a, 15);  // below one unit: nothing
  EXPECT_EQ(heap_largest_free(heap), 0u);
  // 520 bytes round down to 32 whole units, which is 512 bytes.
  heap_trim(heap, a, 512 + 8);
  EXPECT_EQ(heap_largest_free(heap), 512u);
  // The released units become allocatable once the block is freed.
  heap_free(heap, a);
  EXPECT_EQ(heap_largest_free(heap), 67u * 16);
}

TEST_F(HeapTest, TrimThatWouldLeaveNoDataFreesTheBlock) {
  void* a = heap_alloc(heap, 64, 16);  // 6 units
  void* b = heap_alloc(heap, 64, 16);
  heap_trim(heap, a, 5 * 16);  // would cut into its header
  // a is gone: b's header still intact and the space is allocatable again.
  EXPECT_EQ(heap_alloc(heap, 64, 16), a);
  heap_free(heap, b);
}

}  // namespace
